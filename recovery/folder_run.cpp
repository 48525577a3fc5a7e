#include "recovery/folder_run.h"

#include <algorithm>
#include <cstring>

#include "dirent/score.h"
#include "disk/sector_reader.h"
#include "platform/end_program.h"
#include "recovery/outcome.h"
#include "recovery/slot_rules.h"
#include "recovery/volume_layout.h"

bool ENDSFOLDER(const DIRTYPE& SLOT) {
  if (SLOT.FILENAME[0] == DELETEDMARK || SLOT.ATTRIBUTE == LONGNAMEMARK) return false;
  // A slot whose first byte is 0 (the end slot as writers leave it) scores 0: spared the score.
  return SLOT.FILENAME[0] == 0 || DIRSCORE(SLOT) <= 2;
}

uint32_t ENDSLOTOF(const uint8_t& BYTES, const uint32_t& SLOTS) {
  for (uint32_t S = 0; S < SLOTS; ++S) {
    DIRTYPE SLOT;
    std::memcpy(&SLOT, &BYTES + 32 * S, sizeof SLOT);
    if (ENDSFOLDER(SLOT)) return S;
  }
  return SLOTS;
}

// A run's buffer: one unit's bytes, on a page boundary.
static void MAKEBUFFER(RUNCURSOR& RUN) {
  RUN.BUFFER = NEWPAGEBUFFER(RUN.BYTES);
  if (!RUN.BUFFER) OUTOFMEMORY();
}

void OPENFOLDERRUN(RUNCURSOR& RUN, const uint32_t& FIRST, const bool& BYCHAIN) {
  RUN = RUNCURSOR();
  RUN.FIRST = FIRST;
  RUN.CLUSTER = FIRST;
  RUN.PREVIOUS = FIRST;
  if (BYCHAIN) {
    const CLUSTERCHAIN CHAIN = FOLDERCHAIN(FIRST);
    RUN.CHAINWAY = CHAIN.KIND;
    RUN.CHAIN = CHAINLIST(CHAIN);
  }
  RUN.BYTES = 512u * LAYOUTSECTORSPERCLUSTER();
  RUN.SLOTS = RUN.BYTES / 32;
  RUN.ENDSAT = RUN.SLOTS;
  MAKEBUFFER(RUN);
}

void OPENCHAINRUN(RUNCURSOR& RUN, const std::vector<uint32_t>& CHAIN) {
  OPENFOLDERRUN(RUN, CHAIN.front(), false);
  RUN.CHAINWAY = FATCHAIN;
  RUN.CHAIN = CHAIN;
}

void OPENAREARUN(RUNCURSOR& RUN, const uint64_t& FIRSTSECTOR, const uint32_t& SECTORS) {
  RUN = RUNCURSOR();
  RUN.AREA = true;
  RUN.AREASTART = FIRSTSECTOR;
  RUN.AREASECTORS = SECTORS;
  RUN.EVERYSLOT = true;
  RUN.BYTES = 512;
  RUN.SLOTS = 16;
  RUN.ENDSAT = RUN.SLOTS;
  MAKEBUFFER(RUN);
}

// The next sector of a fixed area: every slot of it is the root's.
static bool NEXTAREASECTOR(RUNCURSOR& RUN) {
  if (RUN.READ == RUN.AREASECTORS) {
    RUN.END = AREAENDS;
    return false;
  }
  // Sector numbers are kept modulo 2^32, as the edition's reads take them.
  const uint32_t SECTOR = static_cast<uint32_t>(RUN.AREASTART + RUN.READ);
  RUN.SECTOR = SECTOR;
  READSECTOR(SECTOR, RUN.BUFFER[0], RUN.BYTES);
  ++RUN.READ;
  RUN.NEXTSLOT = 0;
  return true;
}

bool NEXTRUNCLUSTER(RUNCURSOR& RUN) {
  if (RUN.END != RUNGOESON) return false;
  if (RUN.AREA) return NEXTAREASECTOR(RUN);
  const bool LATER = RUN.READ > 0;
  const uint32_t BEFORE = RUN.CLUSTER;
  if (!RUN.CHAIN.empty()) {
    if (RUN.READ == RUN.CHAIN.size()) {
      RUN.END = CHAINENDS;
      return false;
    }
    RUN.CLUSTER = RUN.CHAIN[size_t(RUN.READ)];
  } else if (LATER) {
    if (RUN.READ >= MOSTDIRECTORYCLUSTERS()) {
      RUN.END = VOLUMEENDS;  // every cluster number once, all inside the volume
      return false;
    }
    RUN.CLUSTER = NEXTDIRECTORYCLUSTER(RUN.CLUSTER);
  }
  if (LATER) RUN.PREVIOUS = BEFORE;
  const uint64_t VOLUME = LAYOUTVOLUMESECTORS();
  RUN.SECTOR = LAYOUTCLUSTERSECTOR(RUN.CLUSTER);
  if (RUN.SECTOR < 0 || uint64_t(RUN.SECTOR) >= VOLUME) {
    RUN.END = VOLUMEENDS;  // the volume ends before the folder does, or the folder lies outside
    return false;
  }
  // Never past the volume's last sector: a cluster cut short by it is read as far as it goes.
  const uint16_t COUNT =
      static_cast<uint16_t>(std::min<uint64_t>(RUN.BYTES / 512, VOLUME - uint64_t(RUN.SECTOR)));
  std::memset(RUN.BUFFER.get(), 0, RUN.BYTES);
  READSECTORS(static_cast<uint32_t>(RUN.SECTOR), RUN.BUFFER[0], RUN.BYTES, COUNT);
  if (LATER && RUN.WALKED != nullptr && RUN.WALKED->count(RUN.CLUSTER) > 0) {
    RUN.END = WALKEDBEFORE;
    return false;
  }
  if (LATER && RUN.CHAIN.empty() && DIRECTORYHEAD(RUN.BUFFER[0], RUN.BYTES, RUN.CLUSTER)) {
    RUN.END = NEXTFOLDERHEAD;
    return false;
  }
  ++RUN.READ;
  RUN.NEXTSLOT = 0;
  RUN.ENDSAT = RUN.EVERYSLOT ? RUN.SLOTS : ENDSLOTOF(RUN.BUFFER[0], RUN.SLOTS);
  if (RUN.ENDSAT < RUN.SLOTS) RUN.END = ENDSLOTMET;
  return true;
}

bool NEXTRUNSLOT(RUNCURSOR& RUN, DIRTYPE& SLOT) {
  while (RUN.READ == 0 || RUN.NEXTSLOT == RUN.ENDSAT) {
    if (RUN.READ > 0 && RUN.ENDSAT < RUN.SLOTS) return false;  // the end slot: RUN.END says so
    if (!NEXTRUNCLUSTER(RUN)) return false;
  }
  std::memcpy(&SLOT, RUN.BUFFER.get() + 32 * RUN.NEXTSLOT, sizeof SLOT);
  ++RUN.NEXTSLOT;
  return true;
}

bool ENDEDATFULLCLUSTER(const RUNCURSOR& RUN) {
  if (RUN.AREA || !RUN.CHAIN.empty()) return false;
  if (RUN.END == NEXTFOLDERHEAD || RUN.END == WALKEDBEFORE) return true;
  return RUN.END == ENDSLOTMET && RUN.ENDSAT == 0 && RUN.READ > 1;
}

void NOTERUNEND(const RUNCURSOR& RUN, const int16_t& PATHDIRNO) {
  if (RUN.END == NEXTFOLDERHEAD) LOOKED.NEXTHEAD = RUN.CLUSTER;
  if (RUN.END != VOLUMEENDS) return;
  if (RUN.READ > 0) {
    LOOKED.VOLUMEENDED = true;
    return;
  }
  LOOKFOR(static_cast<int16_t>(PATHDIRNO - 1));
  NOTEREFUSAL(REFUSEDOUTSIDE, RUN.CLUSTER);
}
