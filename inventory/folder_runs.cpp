#include "inventory/folder_runs.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>

#include "dirent/name_rules.h"
#include "dirent/score.h"
#include "dirent/slot_name.h"
#include "disk/sector_reader.h"
#include "recovery/deleted_entry.h"
#include "recovery/fat_chains.h"
#include "recovery/folder_run.h"
#include "recovery/slot_rules.h"

namespace {

// A deleted slot is scored as if its first byte were a letter.
uint16_t DELETEDSCORE(const DIRTYPE& SLOT) {
  DIRTYPE ASLIVE = SLOT;
  ASLIVE.FILENAME[0] = 'A';
  return DIRSCORE(ASLIVE);
}

enum SLOTKIND : uint8_t { NOKIND, FILEKIND, FOLDERKIND };

// What the folder search makes of a plausible slot whose name matches: the directory bit enters
// it, a file bit (0x01 0x02 0x04 0x20) or no attribute copies it, anything else is passed over.
SLOTKIND KINDOF(const DIRTYPE& SLOT) {
  if (SLOT.ATTRIBUTE & DIRECTORYBIT) return FOLDERKIND;
  if ((SLOT.ATTRIBUTE & 0x27) != 0 || SLOT.ATTRIBUTE == 0) return FILEKIND;
  return NOKIND;
}

// Whether slot 0 of CLUSTER (whose bytes are BYTES) is a "." entry that names this very cluster,
// into SLOT.
bool DOTNAMESITSELF(const uint8_t* BYTES, const uint32_t& CLUSTER, DIRTYPE& SLOT) {
  static const uint8_t DOT[11] = {'.', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  if (std::memcmp(BYTES, DOT, 11) != 0) return false;
  std::memcpy(&SLOT, BYTES, sizeof SLOT);
  return (SLOT.ATTRIBUTE & DIRECTORYBIT) && TYPEDNAME(SLOT) == "." &&
         SLOTFIRSTCLUSTER(SLOT) == CLUSTER;
}

}  // namespace

bool HEADOF(const uint8_t* BYTES, const uint32_t& CLUSTER) {
  DIRTYPE SLOT;
  return DOTNAMESITSELF(BYTES, CLUSTER, SLOT) && DIRSCORE(SLOT) > 2;
}

bool HEADFORANYWRITER(const uint8_t* BYTES, const uint32_t& CLUSTER) {
  DIRTYPE SLOT;
  return DOTNAMESITSELF(BYTES, CLUSTER, SLOT) && ACCEPTEDONLYWITHANYWRITER(SLOT, SCORING);
}

int32_t ADDENTRY(WALKSTATE& W, const DIRTYPE& SLOT, const int32_t& PARENT,
                 const ENTRYSTATE& STATE, const uint64_t& POSITION, const LONGNAMERUN& RUN) {
  ENTRYRECORD E;
  E.PARENT = PARENT;
  E.STATE = STATE;
  E.NAME = TYPEDNAME(SLOT);
  E.SHOWN = E.NAME;
  uint8_t FIRST = 0;
  const bool DELETEDSLOT = SLOT.FILENAME[0] == DELETEDMARK;
  const bool VERIFIED = LONGNAMEOF(RUN, SLOT, E.LONGNAME, FIRST);
  if (DELETEDSLOT) {
    // The lost byte is given back, as the one-file copy gives it, only when it could begin a
    // short name at all (0x05 stands for a real 0xE5).
    E.NAME[0] = '?';
    E.SHOWN[0] = '?';
    if (VERIFIED && SHORTNAMEFIRST(FIRST))
      E.SHOWN[0] = static_cast<char>(FIRST == E5STANDIN ? DELETEDMARK : FIRST);
  }
  // Today's systems keep a short name of one case in capitals and say so in byte 12.
  E.CASEBITS = SLOT.NT & 0x18;
  E.BASELENGTH = 8;  // FILENAME without its trailing blanks
  while (E.BASELENGTH > 0 && SLOT.FILENAME[E.BASELENGTH - 1] == ' ') --E.BASELENGTH;
  E.ISDIR = (SLOT.ATTRIBUTE & DIRECTORYBIT) != 0;
  E.ATTRIBUTE = SLOT.ATTRIBUTE;
  E.DATE = WORDVALUE(SLOT.DIRDATE);
  E.TIME = WORDVALUE(SLOT.DIRTIME);
  E.SIZE = E.ISDIR ? 0 : LONGVALUE(SLOT.FILESIZE);
  E.CLUSTER = SLOTFIRSTCLUSTER(SLOT);
  E.POSITION = POSITION;
  W.ALL->ENTRIES.push_back(E);
  const int32_t INDEX = static_cast<int32_t>(W.ALL->ENTRIES.size() - 1);
  if (E.ISDIR) W.PENDING.push_back(INDEX);
  return INDEX;
}

namespace {

// Where the root scan meets slot S of SECTOR, or NOWHERE when it never reads it (recover's
// scan reads only its fixed root area, which the walk handles apart).
uint64_t SCANPOSITION(const WALKSTATE& W, const int64_t& SECTOR, const uint32_t& S) {
  // recover's root scan reads its fixed area alone; fatfetch's, the data region.
  const int64_t FIRST = W.LAYOUT.FIXEDROOT ? int64_t(W.LAYOUT.ROOTSTART) : LAYOUTCLUSTERSECTOR(2);
  const int64_t LAST =
      W.LAYOUT.FIXEDROOT ? FIRST + W.LAYOUT.ROOTSECTORS : int64_t(W.LAYOUT.VOLUMESECTORS);
  if (SECTOR < FIRST || SECTOR >= LAST) return NOWHERE;
  return uint64_t(SECTOR) * 16 + S;
}

}  // namespace

bool READCLUSTER(WALKSTATE& W, const uint32_t& CLUSTER, int64_t& SECTOR) {
  SECTOR = LAYOUTCLUSTERSECTOR(CLUSTER);
  if (SECTOR < 0 || SECTOR >= int64_t(W.LAYOUT.VOLUMESECTORS)) return false;
  W.CLUSTER.assign(W.LAYOUT.CLUSTERBYTES, 0);
  // Never past the volume's last sector: a cluster it cuts short is read as far as it goes.
  const uint64_t COUNT =
      std::min<uint64_t>(W.LAYOUT.SECTORSPERCLUSTER, W.LAYOUT.VOLUMESECTORS - uint64_t(SECTOR));
  READSECTORS(static_cast<uint32_t>(SECTOR), W.CLUSTER[0], W.LAYOUT.CLUSTERBYTES,
              static_cast<uint16_t>(COUNT));
  return true;
}

// A folder's clusters need not follow one another, and a long name may begin in one of them and
// end in the next: a run that ends in the middle of a long name leaves its first parts here, and
// a run that begins with the parts that finish it (the same checksum, the part number the first
// parts wait for) takes them up.
void LEAVEDANGLING(WALKSTATE& W, const LONGNAMERUN& RUN) {
  if (RUN.PARTS > 0 && !RUN.BROKEN && !RUN.DELETED) W.DANGLING.push_back(RUN);
}

namespace {

LONGNAMERUN TAKEDANGLING(const WALKSTATE& W, const uint8_t* BYTES) {
  LONGNAMESLOT PART;
  std::memcpy(&PART, BYTES, sizeof PART);
  DIRTYPE SHORT;
  std::memcpy(&SHORT, BYTES, sizeof SHORT);
  const bool ENDSPART =
      PART.ATTRIBUTE == LONGNAMEMARK && PART.ORDER != DELETEDMARK && !(PART.ORDER & LASTLONGPART);
  const bool SHORTSLOT = PART.ATTRIBUTE != LONGNAMEMARK && PART.ORDER != DELETEDMARK;
  for (const LONGNAMERUN& RUN : W.DANGLING) {
    if (ENDSPART && RUN.CHECKSUM == PART.CHECKSUM && RUN.NEXTORDER == (PART.ORDER & 0x1F))
      return RUN;
    if (SHORTSLOT && RUN.NEXTORDER == 0 && RUN.CHECKSUM == SHORTNAMECHECKSUM(SHORT)) return RUN;
  }
  return LONGNAMERUN();
}

// Counts SLOT, which ended a walked folder or was passed over in recover's root, when it is a
// file or folder that only the rules --any-writer relaxes refused: it, and what it holds or
// what follows it in its folder, is then missing from the inventory. A volume label is no loss.
void NOTEREFUSED(WALKSTATE& W, const DIRTYPE& SLOT) {
  if (KINDOF(SLOT) == NOKIND || !ACCEPTEDONLYWITHANYWRITER(SLOT, SCORING)) return;
  ++W.ALL->REFUSEDFORWRITER;
  if (KINDOF(SLOT) == FOLDERKIND) W.REFUSEDFOLDERS.insert(SLOTFIRSTCLUSTER(SLOT));
}

// Walks the run R opens (recovery/folder_run.h says where it ends, and why): its entries become
// records under PARENT, in stored order, with the long name RUN holds coming in and left in RUN
// at the run's end. A fixed root area (R.AREA) holds no clusters; every slot of it is read
// (R.EVERYSLOT), an implausible one passed over as the root scan passes it.
void WALKCURSOR(WALKSTATE& W, RUNCURSOR& R, const int32_t& PARENT, const ENTRYSTATE& STATE,
                LONGNAMERUN& RUN, const bool& GOESON) {
  const bool HOLDS = STATE != DELETEDENTRY;  // a deleted folder's clusters may be anyone's now
  if (HOLDS && !R.AREA) W.RUNSTARTS.push_back(R.FIRST);
  // Names the folder's search has reached; in a fixed area, those the root scan has met.
  std::unordered_set<std::string> NAMES;
  DIRTYPE SLOT;
  while (NEXTRUNSLOT(R, SLOT)) {
    const uint32_t S = R.NEXTSLOT - 1;
    if (S == 0 && !R.AREA) {  // a cluster of the folder's, its first slot no end
      W.REACHED.insert(R.CLUSTER);
      if (HOLDS) W.HELD.insert(R.CLUSTER);
      if (R.READ == 1 && !GOESON) RUN = TAKEDANGLING(W, R.BUFFER.get());
    }
    const uint64_t POSITION = SCANPOSITION(W, R.SECTOR + S / 16, S % 16);
    if (SLOT.ATTRIBUTE == LONGNAMEMARK) {
      FEEDLONGNAME(RUN, SLOT);
      continue;
    }
    if (SLOT.FILENAME[0] == DELETEDMARK) {  // passed over by the search; an entry when asked for
      const bool ENTRY = DELETEDSCORE(SLOT) > 2 && KINDOF(SLOT) != NOKIND && !DOTENTRY(SLOT);
      if (ENTRY && !W.DELETED) ++W.ALL->PASSEDDELETED;
      if (W.DELETED && ENTRY) {
        // With --deleted the search takes it for its "?" name, as it would a live slot of that
        // name: the first slot of either kind it meets by the name wins.
        const int32_t INDEX = ADDENTRY(W, SLOT, PARENT, DELETEDENTRY, POSITION, RUN);
        ENTRYRECORD& E = W.ALL->ENTRIES[size_t(INDEX)];
        if (!R.EVERYSLOT) E.FIRSTINFOLDER = NAMES.insert(E.NAME).second && !GOESON;
      }
      FEEDLONGNAME(RUN, SLOT);
      continue;
    }
    if (DIRSCORE(SLOT) <= 2) {  // only where every slot is read: any other run ended before it
      NOTEREFUSED(W, SLOT);
      FEEDLONGNAME(RUN, SLOT);
      continue;
    }
    if (KINDOF(SLOT) != NOKIND && !DOTENTRY(SLOT)) {
      const int32_t INDEX = ADDENTRY(W, SLOT, PARENT, STATE, POSITION, RUN);
      ENTRYRECORD& E = W.ALL->ENTRIES[size_t(INDEX)];
      // The one-file search cannot follow a folder into a cluster only evidence places. Where
      // every slot is read (the root as the root scan reads it), the scan's own rule decides.
      if (!R.EVERYSLOT) E.FIRSTINFOLDER = NAMES.insert(TYPEDNAME(SLOT)).second && !GOESON;
    }
    FEEDLONGNAME(RUN, SLOT);
  }
  // The folder's end slot, or anything implausible, in whichever cluster it lies.
  if (R.END == ENDSLOTMET) {
    std::memcpy(&SLOT, R.BUFFER.get() + 32 * R.ENDSAT, sizeof SLOT);
    NOTEREFUSED(W, SLOT);
  }
  // The run ended at the first slot of a later cluster, or at a later cluster not its own: the
  // one before it was full, so the folder may go on where only the FAT knows.
  if (ENDEDATFULLCLUSTER(R)) {
    W.ALL->CUTSHORT.push_back({PARENT, R.PREVIOUS});
    if (RUN.PARTS > 0 && !RUN.BROKEN && !RUN.DELETED)
      W.CUTRUNS.push_back({RUN, PARENT, STATE, W.ALL->CUTSHORT.size() - 1});
  }
}

}  // namespace

void WALKRUN(WALKSTATE& W, const uint32_t& FIRST, const int32_t& PARENT, const ENTRYSTATE& STATE) {
  LONGNAMERUN RUN;
  WALKRUNFROM(W, FIRST, PARENT, STATE, RUN, false);
  LEAVEDANGLING(W, RUN);
}

void WALKRUNFROM(WALKSTATE& W, const uint32_t& FIRST, const int32_t& PARENT,
                 const ENTRYSTATE& STATE, LONGNAMERUN& RUN, const bool& GOESON) {
  if (W.REACHED.count(FIRST)) return;
  // A chain the FAT proves is the folder's clusters, in order, and the folder ends with it; else
  // the clusters that follow its first, as the one-file search reads them (a deleted folder's
  // chain was freed: its first cluster's entry is free, or another's now). A cluster placed by
  // evidence goes on a folder read so: it has no chain of its own here.
  RUNCURSOR R;
  OPENFOLDERRUN(R, FIRST, !GOESON);
  R.WALKED = &W.REACHED;
  if (PARENT >= 0 && !GOESON) W.ALL->ENTRIES[size_t(PARENT)].CHAINWAY = R.CHAINWAY;
  WALKCURSOR(W, R, PARENT, STATE, RUN, GOESON);
}

void WALKPENDING(WALKSTATE& W) {
  while (W.NEXTPENDING < W.PENDING.size()) {
    const int32_t INDEX = W.PENDING[W.NEXTPENDING++];
    const ENTRYRECORD E = W.ALL->ENTRIES[size_t(INDEX)];
    if (E.STATE == DELETEDENTRY && !W.DELETED) continue;
    WALKRUN(W, E.CLUSTER, INDEX, E.STATE);
  }
}

void WALKROOT(WALKSTATE& W) {
  RUNCURSOR R;
  OPENROOTRUN(R);
  R.WALKED = &W.REACHED;
  LONGNAMERUN RUN;
  WALKCURSOR(W, R, -1, LIVEENTRY, RUN, false);
  // A long name at the fixed area's end goes on nowhere: that area is the whole root.
  if (!R.AREA) LEAVEDANGLING(W, RUN);
}
