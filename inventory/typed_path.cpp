#include "inventory/typed_path.h"

#include <cstring>
#include <string>

#include "dirent/slot_name.h"
#include "disk/sector_reader.h"
#include "inventory/folder_runs.h"
#include "recovery/driver.h"
#include "recovery/folder_run.h"
#include "recovery/outcome.h"
#include "recovery/slot_rules.h"

namespace {

// The long-name run that stands right before the slot at POSITION (16 x sector + slot), read
// back from the two sectors in front of it.
LONGNAMERUN RUNBEFORE(const uint64_t& SECTOR, const uint32_t& S) {
  LONGNAMERUN RUN;
  uint8_t BYTES[3 * 512] = {};
  const uint64_t FROM = SECTOR >= 2 ? SECTOR - 2 : 0;
  const uint32_t COUNT = static_cast<uint32_t>(SECTOR - FROM + 1);
  READSECTORS(static_cast<uint32_t>(FROM), BYTES[0], sizeof BYTES, static_cast<uint16_t>(COUNT));
  const uint32_t AT = (COUNT - 1) * 16 + S;
  for (uint32_t I = AT > uint32_t(MOSTLONGPARTS) ? AT - MOSTLONGPARTS : 0; I < AT; ++I) {
    DIRTYPE SLOT;
    std::memcpy(&SLOT, BYTES + 32 * I, sizeof SLOT);
    FEEDLONGNAME(RUN, SLOT);
  }
  return RUN;
}

// The folder search for ELEMENT in the run that begins at FIRST: the slot it enters or copies, by
// the one-file search's own verdict on each cluster (a short name wins over another entry's long
// name in it, and stderr says so), through the same cursor as it reads the folder (by its
// proved chain, or its clusters that follow). RUN receives the long-name slots right before the
// slot taken.
bool FOLDERFINDS(const uint32_t& FIRST, const std::string& ELEMENT, DIRTYPE& SLOT,
                 LONGNAMERUN& RUN) {
  RUN = LONGNAMERUN();
  RUNCURSOR F;
  OPENFOLDERRUN(F, FIRST);
  while (NEXTRUNCLUSTER(F)) {
    const LONGNAMERUN BEFORE = RUN;  // carried in from the cluster before
    const SLOTVERDICT VERDICT = CLUSTERVERDICT(F.BUFFER[0], F.BYTES, F.SLOTS, ELEMENT, SLOT, RUN);
    if (VERDICT == DIRECTORYENDS) return false;
    if (VERDICT != ENTERDIRECTORY && VERDICT != COPYTHISFILE) continue;
    // The slot taken may stand after the one the element first matched: its own long name is
    // the run of the slots in front of it.
    RUN = BEFORE;
    for (uint32_t S = 0; S < F.SLOTS && std::memcmp(F.BUFFER.get() + 32 * S, &SLOT, sizeof SLOT);
         ++S) {
      DIRTYPE PASSED;
      std::memcpy(&PASSED, F.BUFFER.get() + 32 * S, sizeof PASSED);
      FEEDLONGNAME(RUN, PASSED);
    }
    return true;
  }
  return false;
}

}  // namespace

bool RESOLVETYPEDPATH(WALKSTATE& W, const PATHLIST& ELEMENTS, const int16_t& COUNT) {
  DIRTYPE SLOT;
  LONGNAMERUN RUN;
  uint64_t SECTOR = 0;
  uint32_t S = 0;
  // The root's entry is the one the one-file walk takes, by the same rules.
  uint64_t BYTE = 0;
  if (!ROOTSCANTAKES(ELEMENTS[1], SLOT, BYTE)) return false;
  SECTOR = BYTE / 512;
  S = static_cast<uint32_t>(BYTE % 512 / 32);
  RUN = RUNBEFORE(SECTOR, S);
  for (int16_t K = 2; K <= COUNT; ++K) {
    if (!(SLOT.ATTRIBUTE & DIRECTORYBIT)) return false;  // a file before the path's end
    LOOKFOR(K);  // the element the search's lines name
    if (!FOLDERFINDS(SLOTFIRSTCLUSTER(SLOT), ELEMENTS[size_t(K)], SLOT, RUN)) return false;
  }
  const bool DELETEDSLOT = SLOT.FILENAME[0] == DELETEDMARK;
  W.ALL->TOP = ADDENTRY(W, SLOT, -1, DELETEDSLOT ? DELETEDENTRY : LIVEENTRY, NOWHERE, RUN);
  ENTRYRECORD& TOP = W.ALL->ENTRIES[size_t(W.ALL->TOP)];
  if (!DELETEDSLOT) {
    TOP.FETCH = ASTYPED;
    TOP.FETCHDEPTH = static_cast<uint8_t>(COUNT);
  }
  W.ALL->TOPPATH = std::string(1, W.ALL->DRIVE) + ":";
  for (int16_t K = 1; K <= COUNT; ++K) W.ALL->TOPPATH += "\\" + ELEMENTS[size_t(K)];
  return true;
}
