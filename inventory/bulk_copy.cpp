#include "inventory/bulk_copy.h"

#include <algorithm>

#include "disk/sector_reader.h"
#include "inventory/text_forms.h"
#include "platform/console.h"
#include "platform/end_program.h"
#include "platform/exit_status.h"
#include "platform/folder_files.h"
#include "platform/output_file.h"
#include "platform/page_buffer.h"
#include "platform/progress.h"
#include "platform/unread_sectors.h"
#include "recovery/copy_run.h"
#include "recovery/outcome.h"
#include "recovery/volume_layout.h"

namespace {

struct TALLY {
  uint64_t FILES = 0, BYTES = 0, FOLDERS = 0;
  uint64_t WITHGAPS = 0, PASTEND = 0, INFRONT = 0, RUNINTO = 0, BROKENCHAIN = 0, TAKEN = 0;
  uint64_t EXISTING = 0, UNWRITTEN = 0, OVERWRITTEN = 0, DELETEDCOPIED = 0, ALREADY = 0;
  std::string FIRSTPROBLEM;
  uint64_t NOTED = 0;  // files named on stderr for what happened to them, the first 20 of them
};

constexpr uint64_t FILESNAMED = 20;

// One stderr line naming the file at PATH (the entry's DOS path) and what became of it: the first
// twenty, then only counted for the summary.
void NOTEFILE(TALLY& T, const std::string& PATH, const std::string& WHAT) {
  if (T.NOTED++ < FILESNAMED) HOSTMESSAGE(TERMINALTEXT(SHORTNAMETEXT(PATH)) + ": " + WHAT);
}

// A bulk copy keeps at most this many of the folders above the entry open, OUTDIR and FOUND.000
// besides, and fewer when the system gives no more descriptors: a tree thousands of folders deep
// would otherwise run out of them. A folder closed for room is opened again by its name from the
// nearest folder above it still open, one name at a time and never through a link, so that the
// way back up never leaves OUTDIR.
constexpr size_t FOLDERSKEPTOPEN = 256;

// What stands for an output folder's handle.
enum FOLDERHANDLE : uint8_t {
  NOTMADE,        // the folder could not be made (or opened again): nothing goes in it
  OWNHANDLE,      // HANDLE is the folder's own, open
  OUTDIRITSELF,   // the folder the path named: it is OUTDIR, whose handle is BASE
  CLOSEDFORROOM,  // closed to keep few open; opened again by its name when needed
};

constexpr int32_t NOFOLDER = -1;  // a handle no folder has: a folder service's parent when there
                                  // is no folder to make things in

// An output folder, and the names this run has given out in it.
struct OUTFOLDER {
  int32_t ENTRY = -1;  // the folder entry it holds; -1 for OUTDIR and FOUND.000
  FOLDERHANDLE KIND = NOTMADE;
  int32_t HANDLE = NOFOLDER;  // the folder's own handle, when KIND is OWNHANDLE
  std::string NAME;           // its name in the folder above it
  bool INFOUND = false;  // the folder above it is FOUND.000, not the one before it on the stack
  GIVENNAMES NAMES;
};

// The folders above the entry being copied: OUTDIR, then one for each level; and FOUND.000.
struct FOLDERSTACK {
  std::vector<OUTFOLDER> LEVELS;
  OUTFOLDER FOUND;         // FOUND.000 in OUTDIR, made when the first orphan comes
  bool FOUNDMADE = false;  // FOUND.000 was made, or could not be
  size_t OPENED = 0;       // levels past OUTDIR with a handle of their own open
};

// The handle things are made in in FOLDER: its own, OUTDIR's (BASE) for the folder the path
// named, or NOFOLDER when it has none open.
int32_t HANDLEOF(const OUTFOLDER& FOLDER, const int32_t& BASE) {
  if (FOLDER.KIND == OWNHANDLE) return FOLDER.HANDLE;
  return FOLDER.KIND == OUTDIRITSELF ? BASE : NOFOLDER;
}

// Closes the open folder nearest OUTDIR among the levels in front of BEFORE, for room; false
// when none is open.
bool CLOSEONE(FOLDERSTACK& S, const size_t& BEFORE) {
  for (size_t I = 1; I < BEFORE && I < S.LEVELS.size(); ++I) {
    if (S.LEVELS[I].KIND != OWNHANDLE) continue;
    FOLDERCLOSE(S.LEVELS[I].HANDLE);
    S.LEVELS[I].KIND = CLOSEDFORROOM;
    S.LEVELS[I].HANDLE = NOFOLDER;
    --S.OPENED;
    return true;
  }
  return false;
}

// Opens the folder NAME in PARENT, closing the open folders in front of level BEFORE (PARENT's)
// while the system has no descriptor left; 0 or the folder service's error.
uint16_t OPENLEVEL(FOLDERSTACK& S, const size_t& BEFORE, const int32_t& PARENT,
                   const std::string& NAME, int32_t& CHILD, bool& CREATED) {
  for (;;) {
    const uint16_t ERROR = SUBFOLDEROPEN(PARENT, NAME, CHILD, CREATED);
    if (ERROR != 4 || !CLOSEONE(S, BEFORE)) return ERROR;
  }
}

// A new folder at the top of the stack holds a descriptor: others give way for it.
void KEEPFEW(FOLDERSTACK& S) {
  while (S.OPENED > FOLDERSKEPTOPEN && CLOSEONE(S, S.LEVELS.size() - 1)) {}
}

// The handle of the folder at LEVEL of the stack, opened again by name when it was closed for
// room (and those closed between it and the nearest open one above it); NOFOLDER when it could
// not be.
int32_t HANDLEAT(FOLDERSTACK& S, const size_t& LEVEL, const int32_t& BASE, std::string& PROBLEM) {
  if (S.LEVELS[LEVEL].KIND != CLOSEDFORROOM) return HANDLEOF(S.LEVELS[LEVEL], BASE);
  size_t FIRST = LEVEL;  // the first closed one of the way down
  while (!S.LEVELS[FIRST].INFOUND && S.LEVELS[FIRST - 1].KIND == CLOSEDFORROOM) --FIRST;
  int32_t PARENT = HANDLEOF(S.LEVELS[FIRST].INFOUND ? S.FOUND : S.LEVELS[FIRST - 1], BASE);
  for (size_t K = FIRST; K <= LEVEL; ++K) {
    int32_t CHILD = NOFOLDER;
    bool CREATED = false;
    if (PARENT < 0 || OPENLEVEL(S, K - 1, PARENT, S.LEVELS[K].NAME, CHILD, CREATED) != 0) {
      if (PARENT >= 0) PROBLEM = FOLDERPROBLEM();
      for (size_t J = K; J <= LEVEL; ++J) {
        S.LEVELS[J].KIND = NOTMADE;
        S.LEVELS[J].HANDLE = NOFOLDER;
      }
      return NOFOLDER;
    }
    S.LEVELS[K].KIND = OWNHANDLE;
    S.LEVELS[K].HANDLE = CHILD;
    ++S.OPENED;
    while (S.OPENED > FOLDERSKEPTOPEN && CLOSEONE(S, K)) {}
    PARENT = CHILD;
  }
  return PARENT;
}

// The host name ENTRY is written under: the verified long name when it is a safe host name as
// it stands, else the short name in UTF-8 with '_' for a lost first character. Made safe in
// any case: this is the one place a name from the volume becomes a host file name.
std::string HOSTNAMEFOR(const ENTRYRECORD& E) {
  bool SAFE = false;
  if (!E.LONGNAME.empty()) {
    const std::string NAME = HOSTNAMEOF(E.LONGNAME, SAFE);
    if (SAFE) return NAME;
  }
  std::string SHORT = WITHCASE(E, E.SHOWN.empty() ? E.NAME : E.SHOWN);
  if (E.STATE == DELETEDENTRY && !SHORT.empty() && SHORT[0] == '?') SHORT[0] = '_';
  return HOSTNAMEOF(SHORTNAMETEXT(SHORT), SAFE);
}

void NOTEPROBLEM(TALLY& T, const std::string& TEXT) {
  if (T.FIRSTPROBLEM.empty()) T.FIRSTPROBLEM = TEXT;
}

// The lines about what may be wrong in the copy of E just written: FAILED sectors unreadable,
// GAPS outside the data region or the volume, and what the walk found of its clusters.
void NOTEDOUBTS(TALLY& T, const ENTRYRECORD& E, const std::string& PATH, const uint64_t& FAILED,
                const COPYGAPS& GAPS) {
  if (FAILED != 0) {
    ++T.WITHGAPS;
    NOTEFILE(T, PATH,
             "written with zeros for " + COUNTED(FAILED, "sector", "sectors") +
                 " that could not be read");
  }
  if (GAPS.BEFORE != 0) {
    ++T.INFRONT;
    NOTEFILE(T, PATH, "begins in front of the data region (cluster 0 or 1): written as zeros");
  } else if (GAPS.PAST != 0 || !E.INSIDE) {
    ++T.PASTEND;
    NOTEFILE(T, PATH, "lies past the volume's end: written as zeros there");
  }
  if (E.OVERLAPS != 0) {
    ++T.RUNINTO;
    NOTEFILE(T, PATH,
             "runs into cluster " + GROUPED(E.OVERLAPS) +
                 ", another entry's: its bytes after that point are likely not its own");
  }
  if (E.CHAINWAY == BROKENCHAIN) {
    ++T.BROKENCHAIN;
    NOTEFILE(T, PATH,
             "has a broken FAT chain: copied from consecutive clusters, its bytes after the first "
             "cluster may be another file's");
  }
  if (E.STATE == DELETEDENTRY && E.OVERWRITTEN) {
    ++T.TAKEN;
    NOTEFILE(T, PATH, "was deleted, and a cluster of it is another entry's now: its bytes may be "
                      "another file's");
  }
}

// Copies the bytes of E into the new file HANDLE as the one-file copy reads them: from the
// cluster's exact sector, with sectors in front of the data region or past the volume's end
// written as zeros, never read. False when the file could not be written.
bool COPYBYTES(const ENTRYRECORD& E, const std::string& PATH, const VOLUMELAYOUT& LAYOUT,
               const uint16_t& HANDLE, uint8_t& BUFFER, const uint32_t& CAPACITY, TALLY& T,
               uint64_t& DONE) {
  COPYPLAN PLAN{};
  PLAN.STARTSECTOR = LAYOUTCLUSTERSECTOR(E.CLUSTER);
  PLAN.DATAREGION = static_cast<uint32_t>(std::max<int64_t>(0, LAYOUTCLUSTERSECTOR(2)));
  PLAN.VOLUMEEND = static_cast<uint32_t>(LAYOUT.VOLUMESECTORS);
  // By the file's proved FAT chain, as the one-file copy reads it; else its consecutive clusters.
  CHAINMAP MAP;
  if (E.CHAINWAY == FATCHAIN) {
    MAP = MAPCHAIN(FILECHAIN(E.CLUSTER, E.SIZE), LAYOUT.SECTORSPERCLUSTER, LAYOUTCLUSTERSECTOR(2));
    PLAN.CHAIN = &MAP;
  }
  COPYGAPS GAPS;
  const uint64_t FAILEDBEFORE = FAILEDSECTORS();
  EXPECTFILESIZE(HANDLE, E.SIZE);
  uint64_t LEFT = E.SIZE;
  uint32_t OFFSET = 0;
  while (LEFT > 0) {
    const uint64_t BYTES = std::min<uint64_t>(LEFT, CAPACITY);
    const uint32_t SECTORS = static_cast<uint32_t>((BYTES + 511) / 512);
    READPLANSECTORS(PLAN, OFFSET, SECTORS, BUFFER, CAPACITY, GAPS);
    uint32_t WRITTEN = 0;
    const uint16_t ERROR = FILEWRITE(HANDLE, BUFFER, static_cast<uint32_t>(BYTES), WRITTEN);
    if (ERROR != 0 || WRITTEN < BYTES) {
      ++T.UNWRITTEN;
      NOTEPROBLEM(T, FILEPROBLEM());
      return false;
    }
    LEFT -= BYTES;
    OFFSET += SECTORS;
    DONE += BYTES;
    SHOWPROGRESS(DONE);
  }
  ++T.FILES;
  T.BYTES += E.SIZE;
  NOTEDOUBTS(T, E, PATH, FAILEDSECTORS() - FAILEDBEFORE, GAPS);
  if (E.STATE == DELETEDENTRY) ++T.DELETEDCOPIED;
  return true;
}

constexpr uint32_t BUFFERBYTES = 2048 * 512;

// One bulk copy's own: what it reads, the folders it has open, and what it counts.
struct BULKCOPY {
  const INVENTORY& ALL;
  const VOLUMELAYOUT& LAYOUT;
  int32_t BASE;  // OUTDIR's handle
  PAGEBUFFER BUFFER;
  FOLDERSTACK S;
  TALLY T;
  uint64_t DONE = 0;  // bytes copied so far, for the progress
};

// Shows the progress of copying every file of ALL, by their bytes.
void STARTCOPYPROGRESS(const INVENTORY& ALL) {
  uint64_t TOTAL = 0, FILES = 0;
  for (const ENTRYRECORD& E : ALL.ENTRIES) {
    TOTAL += E.ISDIR ? 0 : E.SIZE;
    FILES += E.ISDIR ? 0 : 1;
  }
  STARTPROGRESS("copying " + COUNTED(FILES, "file", "files"), TOTAL, true);
}

// Leaves the folders of the stack down to PARENT's (or OUTDIR), closing those it opened.
void LEAVEFOLDERSTO(FOLDERSTACK& S, const int32_t& PARENT) {
  while (S.LEVELS.size() > 1 && S.LEVELS.back().ENTRY != PARENT) {
    if (S.LEVELS.back().KIND == OWNHANDLE) {
      FOLDERCLOSE(S.LEVELS.back().HANDLE);
      --S.OPENED;
    }
    S.LEVELS.pop_back();
  }
}

// Makes FOUND.000 (its name NAMES.FOUNDNAME) in OUTDIR for the first orphan.
void MAKEFOUNDFOLDER(BULKCOPY& R, const COPYNAMES& NAMES) {
  bool CREATED = false;
  int32_t HANDLE = NOFOLDER;
  if (SUBFOLDEROPEN(R.BASE, NAMES.FOUNDNAME, HANDLE, CREATED) != 0) {
    NOTEPROBLEM(R.T, FOLDERPROBLEM());
  } else {
    R.S.FOUND.KIND = OWNHANDLE;
    R.S.FOUND.HANDLE = HANDLE;
  }
  R.S.FOUNDMADE = true;
}

// Makes the folder of entry INDEX in PARENT (NOFOLDER: its parent could not be made) by a name
// not given out in NAMES, and puts it on the stack: the folder its entries go in.
void ENTERFOLDER(BULKCOPY& R, const int32_t& INDEX, const bool& INFOUND, const int32_t& PARENT,
                 GIVENNAMES& NAMES) {
  const ENTRYRECORD& E = R.ALL.ENTRIES[size_t(INDEX)];
  OUTFOLDER CHILD;
  CHILD.ENTRY = INDEX;
  CHILD.INFOUND = INFOUND;
  CHILD.NAME = UNIQUENAME(NAMES, HOSTNAMEFOR(E));
  bool CREATED = false;
  int32_t HANDLE = NOFOLDER;
  if (PARENT < 0 ||
      OPENLEVEL(R.S, R.S.LEVELS.size() - 1, PARENT, CHILD.NAME, HANDLE, CREATED) != 0) {
    if (PARENT >= 0) NOTEPROBLEM(R.T, FOLDERPROBLEM());
  } else {
    CHILD.KIND = OWNHANDLE;
    CHILD.HANDLE = HANDLE;
    ++R.T.FOLDERS;
    ++R.S.OPENED;
  }
  R.S.LEVELS.push_back(CHILD);
  KEEPFEW(R.S);
}

// Copies the file of entry INDEX into a new file in PARENT (NOFOLDER: its folder could not be
// made) by a name not given out in NAMES, with its write stamp; a file of that name there
// already is left as it is.
void COPYFILEENTRY(BULKCOPY& R, const int32_t& INDEX, const int32_t& PARENT, GIVENNAMES& NAMES) {
  const ENTRYRECORD& E = R.ALL.ENTRIES[size_t(INDEX)];
  if (E.STATE == DELETEDENTRY && E.OVERWRITTEN && INDEX != R.ALL.TOP) {
    ++R.T.OVERWRITTEN;  // its clusters hold another entry's bytes now: only by its own path
    return;
  }
  const std::string NAME = UNIQUENAME(NAMES, HOSTNAMEFOR(E));
  uint16_t HANDLE = 0;
  uint16_t ERROR = PARENT < 0 ? 3 : NEWFILEIN(PARENT, NAME, HANDLE);
  while (ERROR == 4 && CLOSEONE(R.S, R.S.LEVELS.size() - 1))  // no descriptor left: one gives way
    ERROR = NEWFILEIN(PARENT, NAME, HANDLE);
  const std::string PATH = ENTRYPATHCASED(R.ALL, E);
  uint16_t YEAR = 0, MONTH = 0, DAY = 0, HOURS = 0, MINUTES = 0, SECONDS = 0;
  const bool STAMPED = STAMPPARTS(E.DATE, E.TIME, YEAR, MONTH, DAY, HOURS, MINUTES, SECONDS);
  if (ERROR == 80) {
    // A rerun finishes the job: the copy an earlier run made (its name, size and time) counts.
    if (STAMPED && SAMEFILEIN(PARENT, NAME, E.SIZE, YEAR, MONTH, DAY, HOURS, MINUTES, SECONDS)) {
      ++R.T.ALREADY;
      return;
    }
    ++R.T.EXISTING;
    NOTEFILE(R.T, PATH, "skipped: " + NAME + " is there already, and is no copy of it");
    return;
  }
  if (ERROR != 0) {
    ++R.T.UNWRITTEN;
    if (PARENT >= 0) NOTEPROBLEM(R.T, FOLDERPROBLEM());
    return;
  }
  if (!COPYBYTES(E, PATH, R.LAYOUT, HANDLE, R.BUFFER[0], BUFFERBYTES, R.T, R.DONE)) {
    DISCARDFILE(HANDLE);
    return;
  }
  if (STAMPED) SETFILETIME(HANDLE, YEAR, MONTH, DAY, HOURS, MINUTES, SECONDS);
  FILECLOSE(HANDLE);
}

// Copies entry INDEX, in listing order: a folder is made and entered, a file copied. FOUND.000
// is made for the first orphan, by the name NAMES holds for it.
void COPYENTRY(BULKCOPY& R, const int32_t& INDEX, const COPYNAMES& NAMESOFRUN) {
  const ENTRYRECORD& E = R.ALL.ENTRIES[size_t(INDEX)];
  FOLDERSTACK& S = R.S;
  // The folder it goes in: its parent's, OUTDIR for the top, FOUND.000 for the found folders.
  LEAVEFOLDERSTO(S, E.PARENT);
  const bool INFOUND = E.PARENT < 0 && E.FOUNDFOLDER;
  if (INFOUND && !S.FOUNDMADE) MAKEFOUNDFOLDER(R, NAMESOFRUN);
  if (INDEX == R.ALL.TOP && E.ISDIR) {  // the folder the path named is OUTDIR itself
    OUTFOLDER SAME;
    SAME.ENTRY = INDEX;
    SAME.KIND = OUTDIRITSELF;  // closed once at the end
    S.LEVELS.push_back(SAME);
    return;
  }
  std::string PROBLEM;
  const int32_t PARENT =
      INFOUND ? HANDLEOF(S.FOUND, R.BASE) : HANDLEAT(S, S.LEVELS.size() - 1, R.BASE, PROBLEM);
  if (!PROBLEM.empty()) NOTEPROBLEM(R.T, PROBLEM);
  // The folder the path named is OUTDIR: its entries are named among what OUTDIR holds, every
  // path's.
  OUTFOLDER& ABOVE = S.LEVELS.back().KIND == OUTDIRITSELF ? S.LEVELS[0] : S.LEVELS.back();
  GIVENNAMES& NAMES = INFOUND ? S.FOUND.NAMES : ABOVE.NAMES;
  if (E.ISDIR) ENTERFOLDER(R, INDEX, INFOUND, PARENT, NAMES);
  else COPYFILEENTRY(R, INDEX, PARENT, NAMES);
}

// Closes every folder the copy opened, OUTDIR last, and keeps the names given out in OUTDIR and
// FOUND.000 for the next path's copy.
void CLOSEFOLDERS(BULKCOPY& R, COPYNAMES& NAMES) {
  for (size_t I = 1; I < R.S.LEVELS.size(); ++I)
    if (R.S.LEVELS[I].KIND == OWNHANDLE) FOLDERCLOSE(R.S.LEVELS[I].HANDLE);
  NAMES.TOP = R.S.LEVELS[0].NAMES;
  NAMES.FOUND = R.S.FOUND.NAMES;
  if (R.S.FOUND.KIND == OWNHANDLE) FOLDERCLOSE(R.S.FOUND.HANDLE);
  FOLDERCLOSE(R.BASE);
}

// The summary line of the copy into OUTDIR.
std::string SUMMARYLINE(const TALLY& T, const std::string& OUTDIR) {
  std::string LINE = COPIEDWORDS(T.FILES, T.BYTES, T.DELETEDCOPIED, OUTDIR);
  if (T.WITHGAPS)
    LINE += "; " + COUNTED(T.WITHGAPS, "file has", "files have") +
            " unreadable sectors, written as zeros";
  if (T.PASTEND)
    LINE += "; " + COUNTED(T.PASTEND, "file lies", "files lie") +
            " past the volume's end, written as zeros there";
  if (T.INFRONT)
    LINE += "; " + COUNTED(T.INFRONT, "file begins", "files begin") +
            " in front of the data region (cluster 0 or 1), written as zeros there";
  if (T.RUNINTO)
    LINE += "; " + COUNTED(T.RUNINTO, "file runs", "files run") +
            " into another entry's clusters (likely fragmented: its bytes after that point are not "
            "its own)";
  if (T.BROKENCHAIN)
    LINE += "; " + COUNTED(T.BROKENCHAIN, "file's FAT chain is", "files' FAT chains are") +
            " broken, so they were copied from consecutive clusters: their bytes after the first "
            "cluster may be another file's";
  if (T.TAKEN)
    LINE += "; " + COUNTED(T.TAKEN, "deleted file was", "deleted files were") +
            " copied from clusters another entry holds now: their bytes may be another file's";
  if (T.ALREADY)
    LINE += "; " + COUNTED(T.ALREADY, "file was", "files were") +
            " there already from an earlier run (the same name, size and time)";
  if (T.NOTED > FILESNAMED)
    LINE +=
        "; " + COUNTED(T.NOTED - FILESNAMED, "more file", "more files") + " like those named above";
  if (T.EXISTING)
    LINE += "; " + COUNTED(T.EXISTING, "file", "files") + " skipped: a file of that name was there";
  if (T.OVERWRITTEN)
    LINE += "; " + COUNTED(T.OVERWRITTEN, "deleted file", "deleted files") +
            " skipped: a cluster of it is another entry's now (name it by its path to copy it "
            "anyway)";
  if (T.UNWRITTEN)
    LINE += "; " + COUNTED(T.UNWRITTEN, "file", "files") + " could not be written (" +
            T.FIRSTPROBLEM + "; what was written of them was removed)";
  return LINE;
}

// The exit status the copy's outcome gives.
int COPYSTATUS(const TALLY& T) {
  if (T.UNWRITTEN || T.EXISTING) return FILESNOTWRITTEN;  // not everything asked for was written
  if (T.WITHGAPS || T.PASTEND || T.INFRONT || T.RUNINTO || T.BROKENCHAIN || T.TAKEN)
    return COPIEDWITHGAPS;
  return COPIED;
}

}  // namespace

int COPYINVENTORY(const INVENTORY& ALL, const VOLUMELAYOUT& LAYOUT, const std::string& OUTDIR,
                  COPYNAMES& GIVEN) {
  // The buffer first: too little memory ends the run before OUTDIR is made.
  BULKCOPY R{ALL, LAYOUT, NOFOLDER, NEWPAGEBUFFER(BUFFERBYTES), FOLDERSTACK(), TALLY(), 0};
  if (!R.BUFFER) OUTOFMEMORY();
  if (FOLDEROPEN(OUTDIR, R.BASE) != 0) {
    HOSTMESSAGE(FOLDERPROBLEM());
    return FILESNOTWRITTEN;
  }
  STARTCOPYPROGRESS(ALL);
  R.S.LEVELS.push_back(OUTFOLDER());
  R.S.LEVELS.back().KIND = OWNHANDLE;
  R.S.LEVELS.back().HANDLE = R.BASE;
  R.S.LEVELS.back().NAMES = GIVEN.TOP;
  R.S.FOUND.NAMES = GIVEN.FOUND;
  // The orphans' folder keeps its name: a live entry of that name gets " (2)". An earlier
  // path's orphans' folder takes this path's too; where an earlier path's live entry took the
  // name, the orphans' folder is given another.
  for (const ENTRYRECORD& E : ALL.ENTRIES)
    if (E.FOUNDFOLDER && GIVEN.FOUNDNAME.empty())
      GIVEN.FOUNDNAME = UNIQUENAME(R.S.LEVELS[0].NAMES, "FOUND.000");
  for (const int32_t INDEX : ALL.ORDER) COPYENTRY(R, INDEX, GIVEN);
  CLOSEFOLDERS(R, GIVEN);
  ENDPROGRESS();
  HOSTMESSAGE(TERMINALTEXT(SUMMARYLINE(R.T, OUTDIR)));
  return COPYSTATUS(R.T);
}
