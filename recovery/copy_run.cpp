#include "recovery/copy_run.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "dirent/score.h"
#include "disk/sector_reader.h"
#include "platform/console.h"
#include "platform/end_program.h"
#include "platform/host_options.h"
#include "platform/output_file.h"
#include "platform/page_buffer.h"
#include "platform/progress.h"
#include "platform/unread_sectors.h"
#include "recovery/outcome.h"
#include "recovery/slot_rules.h"
#include "recovery/volume_layout.h"

// Writes COUNT bytes of DATA at the output file's current position; a write the disk cannot take
// in full is error stop 61, any other failure the file service's own error stop.
static void WRITEOUT(const uint16_t& HANDLE, const uint8_t& DATA, const uint32_t& COUNT) {
  uint32_t WRITTEN = 0;
  const uint16_t ERROR = FILEWRITE(HANDLE, DATA, COUNT, WRITTEN);
  if (ERROR != 0) ERRORSTOP(ERROR, FILEPROBLEM());
  if (WRITTEN < COUNT) ERRORSTOP(61, FILEPROBLEM());
}

CHAINMAP MAPCHAIN(const CLUSTERCHAIN& CHAIN, const uint32_t& SECTORSPERCLUSTER,
                  const int64_t& CLUSTER2SECTOR) {
  CHAINMAP MAP;
  MAP.RUNS = CHAIN.RUNS;
  MAP.SECTORSPERCLUSTER = SECTORSPERCLUSTER;
  MAP.CLUSTER2SECTOR = CLUSTER2SECTOR;
  uint64_t BEFORE = 0;
  for (const CHAINRUN& R : MAP.RUNS) {
    MAP.BEFORE.push_back(BEFORE);
    BEFORE += R.COUNT;
  }
  return MAP;
}

// The first clusters of the entries the walk read (at most 1 Mi).
static std::unordered_set<uint32_t> OTHERS;

void NOTEOTHERS(const uint8_t& SLOTS, const uint32_t& BYTES) {
  for (uint32_t AT = 0; AT + 32 <= BYTES && OTHERS.size() < (1u << 20); AT += 32) {
    DIRTYPE SLOT;
    std::memcpy(&SLOT, &SLOTS + AT, sizeof SLOT);
    if (SLOT.FILENAME[0] == DELETEDMARK || SLOT.ATTRIBUTE == LONGNAMEMARK) continue;
    if (SLOT.FILENAME[0] == 0 || DIRSCORE(SLOT) <= 2) return;
    if (SLOT.FILENAME[0] == '.') continue;
    const uint32_t FIRST = SLOTFIRSTCLUSTER(SLOT);
    if (FIRST >= 2 && ((SLOT.ATTRIBUTE & DIRECTORYBIT) || LONGVALUE(SLOT.FILESIZE) != 0))
      OTHERS.insert(FIRST);
  }
}

void PLANCHAIN(const bool& DELETED, const uint32_t& SIZE, const uint32_t& SECTORSPERCLUSTER,
               const int64_t& CLUSTER2SECTOR, COPYPLAN& PLAN, CHAINMAP& MAP) {
  PLAN.CHAIN = nullptr;
  PLAN.DOUBT.clear();
  PLAN.SECTORSPERCLUSTER = SECTORSPERCLUSTER;
  if (SIZE == 0) return;
  if (DELETED) {
    // A deletion frees the chain; a cluster of it in a chain now is another file's.
    const uint64_t CLUSTERS = (uint64_t(SIZE) + 512u * SECTORSPERCLUSTER - 1) /
                              (512u * uint64_t(SECTORSPERCLUSTER));
    for (uint64_t I = 0; I < CLUSTERS; ++I) {
      const uint64_t CLUSTER = uint64_t(PLAN.FIRSTCLUSTER) + I;
      if (CLUSTER > UINT32_MAX) break;
      if (!CLUSTERINUSE(static_cast<uint32_t>(CLUSTER))) continue;
      PLAN.DOUBT = "the FAT gives cluster " + GROUPED(CLUSTER) +
                   ", one of those this deleted file was copied from, to a chain now: its bytes "
                   "from byte " +
                   GROUPED(I * 512u * SECTORSPERCLUSTER) + " on may be another file's";
      return;
    }
    return;
  }
  const CLUSTERCHAIN CHAIN = FILECHAIN(PLAN.FIRSTCLUSTER, SIZE);
  if (CHAIN.KIND == FATCHAIN) {
    MAP = MAPCHAIN(CHAIN, SECTORSPERCLUSTER, CLUSTER2SECTOR);
    PLAN.CHAIN = &MAP;
  } else if (CHAIN.KIND == BROKENCHAIN) {
    PLAN.DOUBT = "the FAT's chain for it is broken (" + CHAIN.WHY +
                 "): it was copied from consecutive clusters, and its bytes after the first "
                 "cluster may be another file's";
  }
}

// The plan's sectors as they lie on the volume: COUNT from the plan's STARTSECTOR + OFFSET.
static void READSTRETCH(const COPYPLAN& PLAN, const uint32_t& OFFSET, const uint32_t& COUNT,
                        uint8_t& AREA, const uint32_t& CAPACITY, COPYGAPS& GAPS) {
  if (COUNT == 0) return;
  const int64_t FIRST = PLAN.STARTSECTOR + OFFSET;
  const int64_t END = FIRST + COUNT;
  const int64_t FROM = std::max<int64_t>(FIRST, PLAN.DATAREGION);
  const int64_t TO = std::min<int64_t>(END, PLAN.VOLUMEEND);
  const uint64_t FAILEDBEFORE = FAILEDSECTORS();
  const uint64_t PASTENDBEFORE = PASTENDSECTORS();
  if (FROM < TO) {
    READSECTORS(static_cast<uint32_t>(FROM), (&AREA)[static_cast<size_t>(FROM - FIRST) * 512],
                static_cast<uint32_t>(CAPACITY - static_cast<size_t>(FROM - FIRST) * 512),
                static_cast<uint16_t>(TO - FROM));
  }
  const int64_t INSIDEFROM = std::min(FROM, END), INSIDETO = std::max(TO, INSIDEFROM);
  std::memset(&AREA, 0, static_cast<size_t>(INSIDEFROM - FIRST) * 512);
  std::memset(&AREA + (INSIDETO - FIRST) * 512, 0,
              static_cast<size_t>(int64_t(COUNT) - (INSIDETO - FIRST)) * 512);
  GAPS.BEFORE += static_cast<uint64_t>(INSIDEFROM - FIRST);
  const uint64_t PAST = static_cast<uint64_t>(END - INSIDETO);
  if (PAST > 0 && GAPS.PAST == 0) GAPS.PASTBYTE = uint64_t(INSIDETO - PLAN.STARTSECTOR) * 512;
  GAPS.PAST += PAST;
  // The zeros lie in this request: exactly where the volume gave nothing, or where the drive
  // ends before the volume does; within it where the host could not read.
  const uint64_t REQUESTBYTE = uint64_t(OFFSET) * 512;
  const uint64_t FAILED = FAILEDSECTORS() - FAILEDBEFORE;
  const bool ONLYPASTEND = FAILED != 0 && FAILED == PASTENDSECTORS() - PASTENDBEFORE;
  if ((FAILED != 0 && !ONLYPASTEND) || INSIDEFROM == INSIDETO) {
    GAPS.FROMBYTE = std::min(GAPS.FROMBYTE, REQUESTBYTE);
    GAPS.TOBYTE = std::max(GAPS.TOBYTE, REQUESTBYTE + uint64_t(COUNT) * 512);
  } else {
    if (ONLYPASTEND) {
      const int64_t CUT = std::max<int64_t>(FROM, int64_t(READDRIVESECTORS()));
      GAPS.FROMBYTE = std::min(GAPS.FROMBYTE, REQUESTBYTE + uint64_t(CUT - FIRST) * 512);
      GAPS.TOBYTE = std::max(GAPS.TOBYTE, REQUESTBYTE + uint64_t(TO - FIRST) * 512);
    }
    if (INSIDEFROM > FIRST) {
      GAPS.FROMBYTE = std::min(GAPS.FROMBYTE, REQUESTBYTE);
      GAPS.TOBYTE = std::max(GAPS.TOBYTE, REQUESTBYTE + uint64_t(INSIDEFROM - FIRST) * 512);
    }
    if (PAST > 0) {
      GAPS.FROMBYTE = std::min(GAPS.FROMBYTE, REQUESTBYTE + uint64_t(INSIDETO - FIRST) * 512);
      GAPS.TOBYTE = std::max(GAPS.TOBYTE, REQUESTBYTE + uint64_t(COUNT) * 512);
    }
  }
}

void READPLANSECTORS(const COPYPLAN& PLAN, const uint32_t& OFFSET, const uint32_t& COUNT,
                     uint8_t& AREA, const uint32_t& CAPACITY, COPYGAPS& GAPS) {
  if (PLAN.CHAIN == nullptr || PLAN.CHAIN->RUNS.empty()) {
    READSTRETCH(PLAN, OFFSET, COUNT, AREA, CAPACITY, GAPS);
    return;
  }
  // Piece by piece, each within one run of the chain: a piece's plan starts where the file's
  // sector OFFSET + DONE lies, so the gaps are still counted in the file's own bytes.
  const CHAINMAP& MAP = *PLAN.CHAIN;
  const uint32_t SPC = MAP.SECTORSPERCLUSTER;
  uint32_t DONE = 0;
  while (DONE < COUNT) {
    const uint64_t SECTOR = uint64_t(OFFSET) + DONE;
    const uint64_t CLUSTER = SECTOR / SPC;
    const size_t R = static_cast<size_t>(
        std::upper_bound(MAP.BEFORE.begin(), MAP.BEFORE.end(), CLUSTER) - MAP.BEFORE.begin() - 1);
    const CHAINRUN& RUN = MAP.RUNS[R];
    const uint64_t INTO = CLUSTER - MAP.BEFORE[R];
    uint8_t* const TO = &AREA + size_t(DONE) * 512;
    if (INTO >= RUN.COUNT) {  // past the chain's last cluster: no sector of the file is there
      std::memset(TO, 0, size_t(COUNT - DONE) * 512);
      return;
    }
    const uint64_t LEFTINRUN = (RUN.COUNT - INTO) * SPC - SECTOR % SPC;
    const uint32_t PIECE = static_cast<uint32_t>(std::min<uint64_t>(COUNT - DONE, LEFTINRUN));
    COPYPLAN PIECEPLAN = PLAN;
    PIECEPLAN.CHAIN = nullptr;
    PIECEPLAN.STARTSECTOR = MAP.CLUSTER2SECTOR + (int64_t(RUN.FIRST) - 2 + int64_t(INTO)) * SPC +
                            int64_t(SECTOR % SPC) - int64_t(SECTOR);
    READSTRETCH(PIECEPLAN, static_cast<uint32_t>(SECTOR), PIECE, *TO, CAPACITY - DONE * 512, GAPS);
    DONE += PIECE;
  }
}

// The host messages after a copy of SIZE bytes: what was copied where; where the zeros lie; why
// the file lay outside the volume's data region.
static void TELLCOPY(const COPYPLAN& PLAN, const uint64_t& SIZE, const uint64_t& ZEROS,
                     const COPYGAPS& GAPS) {
  // The path up to the file copied: a path that goes on past a file copies that file.
  const std::string COPIEDPATH = LOOKED.ELEMENT >= 1
                                     ? SHOWNFOLDER(static_cast<int16_t>(LOOKED.ELEMENT + 1))
                                     : TYPEDSPELLING(TYPEDPATH);
  std::string LINE = "copied " + COPIEDPATH + " to " + TYPEDSPELLING(TYPEDOUTPUTNAME) + ": " +
                     GROUPED(SIZE) + (SIZE == 1 ? " byte" : " bytes") + " from cluster " +
                     GROUPED(PLAN.FIRSTCLUSTER);
  if (PLAN.CHAIN != nullptr && PLAN.CHAIN->RUNS.size() > 1)
    LINE += " on, by its FAT chain, in " + GROUPED(PLAN.CHAIN->RUNS.size()) + " pieces";
  if (ZEROS > 0) {
    const uint64_t TO = std::min(GAPS.TOBYTE, SIZE);
    LINE += "; " + GROUPED(ZEROS) + (ZEROS == 1 ? " sector" : " sectors") +
            " could not be read: zeros stand in for them within bytes " +
            GROUPED(std::min(GAPS.FROMBYTE, TO)) + " to " + GROUPED(TO) + " of the file";
  }
  if (LOOKED.ELEMENT >= 1 && !SHOWNELEMENT(static_cast<int16_t>(LOOKED.ELEMENT + 1)).empty())
    LINE += "; it is a file, not a folder, so the path's next element " +
            SHOWNELEMENT(static_cast<int16_t>(LOOKED.ELEMENT + 1)) + " was not looked for";
  HOSTMESSAGE(LINE);
  if (GAPS.BEFORE > 0)
    HOSTMESSAGE("its directory entry names cluster " + std::to_string(PLAN.FIRSTCLUSTER) +
                ", which lies in front of the data region: the first " +
                GROUPED(std::min<uint64_t>(GAPS.BEFORE * 512, SIZE)) +
                " bytes would come from the FATs or the root directory, not from the file, and "
                "are zeros");
  if (GAPS.PAST > 0)
    HOSTMESSAGE("the file runs past the volume's end (sector " + GROUPED(PLAN.VOLUMEEND) +
                ") at byte " + GROUPED(std::min(GAPS.PASTBYTE, SIZE)) +
                "; the bytes from there on are zeros. The likely causes: a fragmented file "
                "(its clusters do not follow each other), or an image cut short");
}

// The word for a copy whose bytes may be another file's, which ends the run 74.
static void TELLDOUBT(const COPYPLAN& PLAN) {
  if (PLAN.DOUBT.empty()) return;
  HOSTMESSAGE(PLAN.DOUBT);
  RUNSTATUS = COPIEDWITHGAPS;
}

void COPYRUN(const COPYPLAN& PLAN, const std::string& OUTPUTPATH) {
  const uint32_t CHUNKBYTES = uint32_t(PLAN.NUMBUFFFER) * PLAN.BYTESPERSECTOR;
  // One chunk, or less for a file smaller than a chunk: never more than the file needs. Taken
  // before the output is opened, so that too little memory leaves no file behind, and on a page
  // boundary, where the kernel's copies into it and out of it run at full speed.
  const uint64_t NEEDED = (uint64_t(PLAN.TOTALSECTORS) + 1) * PLAN.BYTESPERSECTOR;
  const uint32_t CAPACITY =
      static_cast<uint32_t>(std::max<uint64_t>(512, std::min<uint64_t>(CHUNKBYTES, NEEDED)));
  const PAGEBUFFER AREA = NEWPAGEBUFFER(CAPACITY);
  if (!AREA) OUTOFMEMORY();
  uint8_t* const SECTORAREA = AREA.get();

  uint16_t HANDLE = 0;
  uint16_t ERROR = FILEOPEN(OUTPUTPATH, HANDLE);
  if (ERROR == 2) ERROR = FILECREATE(OUTPUTPATH, HANDLE);
  if (ERROR != 0) ERRORSTOP(ERROR, FILEPROBLEM());
  EXPECTFILESIZE(HANDLE, uint64_t(PLAN.TOTALSECTORS) * PLAN.BYTESPERSECTOR + PLAN.LEFTOVER);
  const uint64_t FAILEDBEFORE = FAILEDSECTORS();
  const uint64_t PASTENDBEFORE = PASTENDSECTORS();

  uint32_t OFFSET = 0;
  uint32_t SECTORS = PLAN.TOTALSECTORS;
  STARTPROGRESS("copying", uint64_t(PLAN.TOTALSECTORS) * PLAN.BYTESPERSECTOR + PLAN.LEFTOVER, true);
  COPYGAPS GAPS;
  // Read from consecutive clusters, each later cluster is looked at: another entry's first, or a
  // folder's head, is where the file runs into something else.
  const bool CHECKED = PLAN.CHAIN == nullptr && PLAN.DOUBT.empty() && PLAN.SECTORSPERCLUSTER != 0;
  uint32_t INTO = 0;
  uint64_t INTOBYTE = 0;
  const auto LOOKAT = [&](const uint32_t& FROM, const uint32_t& COUNT) {
    const uint32_t SPC = PLAN.SECTORSPERCLUSTER;
    if (!CHECKED || INTO != 0) return;
    for (uint32_t S = (FROM + SPC - 1) / SPC * SPC; S < FROM + COUNT; S += SPC) {
      if (S == 0) continue;
      const uint64_t CLUSTER = uint64_t(PLAN.FIRSTCLUSTER) + S / SPC;
      if (CLUSTER > UINT32_MAX) return;
      const uint8_t(&SECTOR)[512] =
          *reinterpret_cast<const uint8_t(*)[512]>(SECTORAREA + size_t(S - FROM) * 512);
      if (OTHERS.count(static_cast<uint32_t>(CLUSTER)) ||
          DIRECTORYHEAD(SECTOR, static_cast<uint32_t>(CLUSTER))) {
        INTO = static_cast<uint32_t>(CLUSTER);
        INTOBYTE = uint64_t(S) * 512;
        return;
      }
    }
  };
  while (SECTORS > PLAN.NUMBUFFFER) {
    READPLANSECTORS(PLAN, OFFSET, PLAN.NUMBUFFFER, SECTORAREA[0], CAPACITY, GAPS);
    LOOKAT(OFFSET, PLAN.NUMBUFFFER);
    WRITEOUT(HANDLE, SECTORAREA[0], CHUNKBYTES);
    OFFSET += PLAN.NUMBUFFFER;
    SECTORS -= PLAN.NUMBUFFFER;
    SHOWPROGRESS(uint64_t(OFFSET) * PLAN.BYTESPERSECTOR);
  }
  // The rest of the whole sectors; with none left this is a zero-byte write, which cuts the
  // file at its start before the tail is written.
  READPLANSECTORS(PLAN, OFFSET, SECTORS, SECTORAREA[0], CAPACITY, GAPS);
  LOOKAT(OFFSET, SECTORS);
  WRITEOUT(HANDLE, SECTORAREA[0], SECTORS * PLAN.BYTESPERSECTOR);
  if (PLAN.LEFTOVER != 0) {
    READPLANSECTORS(PLAN, OFFSET + SECTORS, 1, SECTORAREA[0], CAPACITY, GAPS);
    LOOKAT(OFFSET + SECTORS, 1);
    WRITEOUT(HANDLE, SECTORAREA[0], PLAN.LEFTOVER);
  }
  // Cut at the file's size, so no tail of an older, longer file stays behind.
  WRITEOUT(HANDLE, SECTORAREA[0], 0);
  FILECLOSE(HANDLE);
  ENDPROGRESS();

  const uint64_t ZEROS = FAILEDSECTORS() - FAILEDBEFORE + GAPS.BEFORE + GAPS.PAST;
  COPYPLAN TOLD = PLAN;
  if (INTO != 0)
    TOLD.DOUBT = "it runs into cluster " + GROUPED(INTO) + " at byte " + GROUPED(INTOBYTE) +
                 ", " + (OTHERS.count(INTO) ? "another entry's first cluster" : "a folder's head") +
                 ": it was copied from consecutive clusters (likely fragmented), and its bytes "
                 "from there on may be another file's";
  const uint64_t SIZE = uint64_t(PLAN.TOTALSECTORS) * PLAN.BYTESPERSECTOR + PLAN.LEFTOVER;
  if (ZEROS == 0) {
    RUNSTATUS = COPIED;
    TELLCOPY(PLAN, SIZE, ZEROS, GAPS);
    TELLDOUBT(TOLD);
    return;
  }
  PRINTLINE(ZEROS == 1
                ? std::string("1 sector could not be read and was written as zeros")
                : std::to_string(ZEROS) + " sectors could not be read and were written as zeros");
  RUNSTATUS = COPIEDWITHGAPS;
  TELLCOPY(PLAN, SIZE, ZEROS, GAPS);
  if (PASTENDSECTORS() != PASTENDBEFORE) TELLCUTSHORT("the copy");
  TELLDOUBT(TOLD);
}
