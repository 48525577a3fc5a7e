#include "exfat/copy.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "inventory/text_forms.h"
#include "platform/console.h"
#include "platform/end_program.h"
#include "platform/folder_files.h"
#include "platform/output_file.h"
#include "platform/page_buffer.h"
#include "platform/progress.h"
#include "platform/unread_sectors.h"
#include "recovery/outcome.h"

uint64_t COPYSIZE(const EXFATTREE& TREE, const EXFATNODE& NODE) {
  const uint64_t HEAP = uint64_t(TREE.VOLUME.CLUSTERCOUNT) * TREE.VOLUME.CLUSTERBYTES;
  return std::min(NODE.SET.DATALENGTH, HEAP);
}

void COPYNODE(const EXFATTREE& TREE, const EXFATNODE& NODE, const uint16_t& HANDLE, uint8_t& AREA,
              const size_t& CAPACITY, COPYFACTS& FACTS) {
  const EXFATVOLUME& V = TREE.VOLUME;
  const uint64_t SIZE = COPYSIZE(TREE, NODE);
  const uint64_t VALID = std::min(NODE.SET.VALIDLENGTH, SIZE);
  EXPECTFILESIZE(HANDLE, SIZE);
  const uint64_t FAILEDBEFORE = FAILEDSECTORS();
  uint64_t DONE = 0;
  size_t RUN = 0;
  uint64_t INRUN = 0;  // bytes of the run RUN already taken
  uint8_t* const BUFFER = &AREA;
  while (DONE < SIZE || (SIZE == 0 && DONE == 0)) {
    const uint64_t STEP = std::min<uint64_t>(SIZE - DONE, CAPACITY);
    uint64_t FILLED = 0;
    // Bytes from the clusters, run by run; zeros once the runs or the valid data end.
    while (FILLED < STEP) {
      const uint64_t AT = DONE + FILLED;
      if (AT >= VALID || RUN >= NODE.CLUSTERS.RUNS.size()) {
        const uint64_t ZEROS = STEP - FILLED;
        std::memset(BUFFER + FILLED, 0, ZEROS);
        const uint64_t HEAPPART = AT < VALID ? std::min(ZEROS, VALID - AT) : 0;
        FACTS.PASTHEAP += HEAPPART;
        FACTS.PASTVALID += ZEROS - HEAPPART;
        FILLED = STEP;
        break;
      }
      const CLUSTERRUN& R = NODE.CLUSTERS.RUNS[RUN];
      const uint64_t RUNBYTES = uint64_t(R.COUNT) * V.CLUSTERBYTES;
      uint64_t TAKE = std::min({RUNBYTES - INRUN, STEP - FILLED, VALID - AT});
      const uint64_t FIRSTUNIT = CLUSTERUNIT(V, R.FIRST) + INRUN / 512;
      // Past the image's end nothing can be read: the copy ends there, whatever the size says.
      if (FIRSTUNIT >= V.DRIVEUNITS) {
        FACTS.PASTDRIVE = true;
        break;
      }
      TAKE = std::min<uint64_t>(TAKE, (V.DRIVEUNITS - FIRSTUNIT) * 512);
      const uint64_t UNITS = (TAKE + 511) / 512;
      if (TAKE % 512 == 0) {
        READUNITSINTO(V, FIRSTUNIT, UNITS, BUFFER[FILLED], CAPACITY - FILLED);
      } else {  // the last partial unit through a small area, never past the buffer's end
        if (UNITS > 1) READUNITSINTO(V, FIRSTUNIT, UNITS - 1, BUFFER[FILLED], CAPACITY - FILLED);
        uint8_t LASTUNIT[512];
        READUNITSINTO(V, FIRSTUNIT + UNITS - 1, 1, LASTUNIT[0], sizeof LASTUNIT);
        std::memcpy(BUFFER + FILLED + (UNITS - 1) * 512, LASTUNIT, TAKE - (UNITS - 1) * 512);
      }
      FILLED += TAKE;
      INRUN += TAKE;
      if (INRUN == RUNBYTES) {
        ++RUN;
        INRUN = 0;
      }
    }
    const uint64_t READY = FACTS.PASTDRIVE ? FILLED : STEP;
    uint32_t WRITTEN = 0;
    const uint16_t ERROR = FILEWRITE(HANDLE, AREA, static_cast<uint32_t>(READY), WRITTEN);
    if (ERROR != 0 || WRITTEN < READY) {
      FACTS.WRITTEN = false;
      return;
    }
    DONE += READY;
    if (FACTS.PASTDRIVE) break;
    SHOWPROGRESS(DONE);
    if (SIZE == 0) break;
  }
  FACTS.BYTES = DONE;
  FACTS.UNREAD = FAILEDSECTORS() - FAILEDBEFORE;
}

namespace {

struct TALLY {
  uint64_t FILES = 0, BYTES = 0, DOUBTFUL = 0, UNREAD = 0, PASTHEAP = 0, RUNINTO = 0;
  uint64_t EXISTING = 0, UNWRITTEN = 0, OVERWRITTEN = 0, DELETEDCOPIED = 0;
  std::string FIRSTPROBLEM;
};

// An open folder of the output and the names given out in it.
struct OUTFOLDER {
  int32_t NODE = -1;
  int32_t HANDLE = -1;
  GIVENNAMES NAMES;
};

std::string HOSTNAMEFOR(const EXFATNODE& NODE) {
  bool SAFE = false;
  return HOSTNAMEOF(NODE.NAME, SAFE);
}

void SETMOMENT(const uint16_t& HANDLE, const ENTRYSET& SET) {
  uint16_t YEAR = 0, MONTH = 0, DAY = 0, HOURS = 0, MINUTES = 0, SECONDS = 0;
  if (!STAMPPARTS(static_cast<uint16_t>(SET.MODIFIED >> 16), static_cast<uint16_t>(SET.MODIFIED),
                  YEAR, MONTH, DAY, HOURS, MINUTES, SECONDS) ||
      SET.MODIFIED10MS > 199)
    return;
  SECONDS = static_cast<uint16_t>(SECONDS + SET.MODIFIED10MS / 100);
  const uint32_t NANOSECONDS = uint32_t(SET.MODIFIED10MS % 100) * 10000000u;
  const bool UTC = (SET.MODIFIEDUTC & 0x80) != 0;
  const int16_t STEPS = static_cast<int16_t>(
      (SET.MODIFIEDUTC & 0x40) ? int(SET.MODIFIEDUTC & 0x7F) - 128 : int(SET.MODIFIEDUTC & 0x7F));
  SETFILEMOMENT(HANDLE, YEAR, MONTH, DAY, HOURS, MINUTES, SECONDS, NANOSECONDS, UTC,
                static_cast<int16_t>(STEPS * 15));
}

}  // namespace

int COPYTREE(const EXFATTREE& TREE, const std::vector<int32_t>& ORDER, const int32_t& TOP,
             const std::string& OUTDIR) {
  TALLY T;
  const size_t CAPACITY = 1u << 20;
  PAGEBUFFER BUFFER = NEWPAGEBUFFER(CAPACITY, false);
  if (!BUFFER) OUTOFMEMORY();
  int32_t BASE = -1;
  if (FOLDEROPEN(OUTDIR, BASE) != 0) {
    HOSTMESSAGE(FOLDERPROBLEM());
    return FILESNOTWRITTEN;
  }
  uint64_t TOTAL = 0, FILES = 0;
  for (const int32_t& I : ORDER)
    if (!TREE.NODES[size_t(I)].ISDIR()) {
      TOTAL += COPYSIZE(TREE, TREE.NODES[size_t(I)]);
      ++FILES;
    }
  STARTPROGRESS("copying " + COUNTED(FILES, "file", "files"), TOTAL, true);
  std::vector<OUTFOLDER> OPEN(1);
  OPEN[0].HANDLE = BASE;
  OUTFOLDER FOUND;
  FOUND.NODE = -2;
  bool FOUNDMADE = false;
  for (const int32_t& I : ORDER)
    if (TREE.NODES[size_t(I)].FOUNDFOLDER) OPEN[0].NAMES.TAKEN.insert("FOUND.000");
  for (const int32_t& INDEX : ORDER) {
    const EXFATNODE& E = TREE.NODES[size_t(INDEX)];
    while (OPEN.size() > 1 && OPEN.back().NODE != E.PARENT) {
      if (OPEN.back().HANDLE >= 0) FOLDERCLOSE(OPEN.back().HANDLE);
      OPEN.pop_back();
    }
    OUTFOLDER* INTO = &OPEN.back();
    if (E.PARENT < 0 && E.FOUNDFOLDER && INDEX != TOP) {
      if (!FOUNDMADE) {
        bool CREATED = false;
        if (SUBFOLDEROPEN(BASE, "FOUND.000", FOUND.HANDLE, CREATED) != 0) {
          FOUND.HANDLE = -1;
          if (T.FIRSTPROBLEM.empty()) T.FIRSTPROBLEM = FOLDERPROBLEM();
        }
        FOUNDMADE = true;
      }
      INTO = &FOUND;
    }
    if (INDEX == TOP && E.ISDIR()) {  // the folder the path named is OUTDIR itself
      OUTFOLDER SAME;
      SAME.NODE = INDEX;
      SAME.HANDLE = -3;
      OPEN.push_back(SAME);
      continue;
    }
    OUTFOLDER& PARENTFOLDER = INTO->HANDLE == -3 ? OPEN[0] : *INTO;
    const int32_t PARENTHANDLE = INTO->HANDLE == -3 ? BASE : INTO->HANDLE;
    if (E.ISDIR()) {
      OUTFOLDER CHILD;
      CHILD.NODE = INDEX;
      bool CREATED = false;
      if (PARENTHANDLE < 0 ||
          SUBFOLDEROPEN(PARENTHANDLE, UNIQUENAME(PARENTFOLDER.NAMES, HOSTNAMEFOR(E)), CHILD.HANDLE,
                        CREATED) != 0) {
        CHILD.HANDLE = -1;
        if (PARENTHANDLE >= 0 && T.FIRSTPROBLEM.empty()) T.FIRSTPROBLEM = FOLDERPROBLEM();
      }
      OPEN.push_back(CHILD);
      continue;
    }
    if (E.STATE == DELETEDENTRY && E.OVERWRITTEN && INDEX != TOP) {
      ++T.OVERWRITTEN;
      continue;
    }
    const std::string NAME = UNIQUENAME(PARENTFOLDER.NAMES, HOSTNAMEFOR(E));
    uint16_t HANDLE = 0;
    const uint16_t ERROR = PARENTHANDLE < 0 ? 3 : NEWFILEIN(PARENTHANDLE, NAME, HANDLE);
    if (ERROR == 80) {
      ++T.EXISTING;
      continue;
    }
    if (ERROR != 0) {
      ++T.UNWRITTEN;
      if (PARENTHANDLE >= 0 && T.FIRSTPROBLEM.empty()) T.FIRSTPROBLEM = FOLDERPROBLEM();
      continue;
    }
    COPYFACTS FACTS;
    COPYNODE(TREE, E, HANDLE, BUFFER[0], CAPACITY, FACTS);
    if (!FACTS.WRITTEN) {
      ++T.UNWRITTEN;
      if (T.FIRSTPROBLEM.empty()) T.FIRSTPROBLEM = FILEPROBLEM();
      DISCARDFILE(HANDLE);
      continue;
    }
    SETMOMENT(HANDLE, E.SET);
    FILECLOSE(HANDLE);
    ++T.FILES;
    T.BYTES += FACTS.BYTES;
    if (FACTS.UNREAD) ++T.UNREAD;
    if (FACTS.PASTHEAP || E.CLUSTERS.OUTSIDE || FACTS.PASTDRIVE) ++T.PASTHEAP;
    if (E.CLUSTERS.DOUBTFUL) ++T.DOUBTFUL;
    if (E.OVERWRITTEN) ++T.RUNINTO;
    if (E.STATE == DELETEDENTRY) ++T.DELETEDCOPIED;
  }
  for (size_t I = 1; I < OPEN.size(); ++I)
    if (OPEN[I].HANDLE >= 0) FOLDERCLOSE(OPEN[I].HANDLE);
  if (FOUND.HANDLE >= 0) FOLDERCLOSE(FOUND.HANDLE);
  FOLDERCLOSE(BASE);
  ENDPROGRESS();
  std::string LINE = COPIEDWORDS(T.FILES, T.BYTES, T.DELETEDCOPIED, OUTDIR);
  if (T.DOUBTFUL)
    LINE += "; " + COUNTED(T.DOUBTFUL, "file's", "files'") +
            " FAT chain could not be trusted: read as consecutive clusters, which may be another "
            "file's";
  if (T.UNREAD)
    LINE += "; " + COUNTED(T.UNREAD, "file has", "files have") +
            " unreadable sectors, written as zeros";
  if (T.PASTHEAP)
    LINE += "; " + COUNTED(T.PASTHEAP, "file runs", "files run") +
            " past the cluster heap or the image's end, written as zeros there or cut there";
  if (T.RUNINTO)
    LINE += "; " + COUNTED(T.RUNINTO, "file lies", "files lie") +
            " in clusters a live entry holds now: its bytes are likely another file's";
  if (T.EXISTING)
    LINE += "; " + COUNTED(T.EXISTING, "file", "files") + " skipped: a file of that name was there";
  if (T.OVERWRITTEN)
    LINE += "; " + COUNTED(T.OVERWRITTEN, "deleted file", "deleted files") +
            " skipped: a live entry holds some of its clusters now (name it by its path to copy it "
            "anyway)";
  if (T.UNWRITTEN)
    LINE += "; " + COUNTED(T.UNWRITTEN, "file", "files") + " could not be written (" +
            T.FIRSTPROBLEM + "; what was written of them was removed)";
  HOSTMESSAGE(TERMINALTEXT(LINE));
  if (T.UNWRITTEN || T.EXISTING) return FILESNOTWRITTEN;
  if (T.DOUBTFUL || T.UNREAD || T.PASTHEAP || T.RUNINTO) return COPIEDWITHGAPS;
  return COPIED;
}
