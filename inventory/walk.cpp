#include "inventory/walk.h"

#include <algorithm>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <unordered_map>
#include <unordered_set>

#include "dirent/case_map.h"
#include "dirent/long_name.h"
#include "dirent/name_rules.h"
#include "dirent/score.h"
#include "dirent/slot_name.h"
#include "disk/boot_record.h"
#include "disk/sector_reader.h"
#include "inventory/text_forms.h"
#include "platform/host.h"
#include "platform/page_buffer.h"
#include "recovery/deleted_entry.h"
#include "recovery/driver.h"
#include "recovery/fat_chains.h"
#include "recovery/layout_inference.h"
#include "recovery/outcome.h"
#include "recovery/path_parser.h"
#include "recovery/round_crew.h"
#include "recovery/slot_rules.h"

namespace {

// ---- Slots -------------------------------------------------------------------------------------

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

// Whether CLUSTER (whose bytes are BYTES) is a directory's first cluster: slot 0 a plausible "."
// entry that names this very cluster.
bool HEADOF(const uint8_t* BYTES, const uint32_t& CLUSTER) {
  DIRTYPE SLOT;
  return DOTNAMESITSELF(BYTES, CLUSTER, SLOT) && DIRSCORE(SLOT) > 2;
}

// Whether CLUSTER would be a directory's first cluster but for the rules --any-writer relaxes.
bool HEADFORANYWRITER(const uint8_t* BYTES, const uint32_t& CLUSTER) {
  DIRTYPE SLOT;
  return DOTNAMESITSELF(BYTES, CLUSTER, SLOT) && ACCEPTEDONLYWITHANYWRITER(SLOT, SCORING);
}

// ---- The walk's state --------------------------------------------------------------------------

struct WALKSTATE {
  VOLUMELAYOUT LAYOUT;
  bool DELETED = false;
  bool FETCHPATHS = true;  // the entries' fetch paths are wanted (the listing)
  INVENTORY* ALL = nullptr;
  std::unordered_set<uint32_t> REACHED;  // clusters some walked run has read
  std::vector<uint32_t> RUNSTARTS;    // the first cluster of every run walked that is not deleted
  std::unordered_set<uint32_t> HELD;  // clusters of those runs
  std::vector<int32_t> PENDING;       // folder entries whose runs are still to be walked
  size_t NEXTPENDING = 0;
  std::vector<uint8_t> CLUSTER;  // one directory cluster
  // What the pass over the data region found.
  std::vector<uint32_t> HEADS, HEADPARENTS, FRAGMENTS;
  std::vector<uint64_t> HITS;  // root-scan positions whose typed name may have come before
  std::unordered_set<uint64_t>
      DUPLICATES;                     // the typed-name hashes of those: names that may stand twice
  std::vector<LONGNAMERUN> DANGLING;  // long-name runs a run ended in the middle of
  // Folders whose run ended at a full cluster in the middle of a long name: where it may go on.
  struct CUTRUN {
    LONGNAMERUN RUN;   // the long name's parts read so far
    int32_t PARENT;    // the folder's record
    ENTRYSTATE STATE;  // its entries' state
    size_t CUT;        // its record in ALL->CUTSHORT
  };
  std::vector<CUTRUN> CUTRUNS;
  std::unordered_set<uint32_t> REFUSEDFOLDERS;  // clusters of folder entries NOTEREFUSED counted
  std::vector<std::pair<uint32_t, uint32_t>> REFUSEDHEADS;  // the pass's: head, its parent
  std::vector<FOLDERHEAD> OTHERHEADS;  // the pass's: heads where the layout puts no folder's
  bool PASSED = false;
  bool ROOTCHAINED = false;  // FAT32: the root was walked by a chain the FAT proves
};
WALKSTATE W;

int32_t ADDENTRY(const DIRTYPE& SLOT, const int32_t& PARENT, const ENTRYSTATE& STATE,
                 const uint64_t& POSITION, const LONGNAMERUN& RUN) {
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

// Where the root scan meets slot S of SECTOR, or NOWHERE when it never reads it (recover's
// scan reads only its fixed root area, which the walk handles apart).
uint64_t SCANPOSITION(const int64_t& SECTOR, const uint32_t& S) {
  if (W.LAYOUT.FIXEDROOT || SECTOR < LAYOUTCLUSTERSECTOR(2) ||
      SECTOR >= int64_t(W.LAYOUT.VOLUMESECTORS))
    return NOWHERE;
  return uint64_t(SECTOR) * 16 + S;
}

// ---- Directory runs ----------------------------------------------------------------------------
// A folder is its consecutive clusters from its first, to its end slot, as the folder search reads
// it. Each rule of that reading stands once, here.

// Whether the run that began FROM clusters ago ends before CLUSTER, whose bytes are BYTES: the
// volume ends, the cluster belongs to a run already walked, or it is another directory's head.
bool RUNENDSAT(const uint32_t& CLUSTER, const uint64_t& FROM, const uint8_t* BYTES) {
  if (FROM == 0) return false;
  if (W.REACHED.count(CLUSTER)) return true;
  return HEADOF(BYTES, CLUSTER);
}

// Reads cluster CLUSTER into W.CLUSTER; false when it lies outside the volume.
bool READCLUSTER(const uint32_t& CLUSTER, int64_t& SECTOR) {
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
void LEAVEDANGLING(const LONGNAMERUN& RUN) {
  if (RUN.PARTS > 0 && !RUN.BROKEN && !RUN.DELETED) W.DANGLING.push_back(RUN);
}

LONGNAMERUN TAKEDANGLING(const uint8_t* BYTES) {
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

void WALKRUNFROM(const uint32_t& FIRST, const int32_t& PARENT, const ENTRYSTATE& STATE,
                 LONGNAMERUN& RUN, const bool& GOESON = false);

// Walks the run that begins at FIRST: its entries become records under PARENT, in stored order.
void WALKRUN(const uint32_t& FIRST, const int32_t& PARENT, const ENTRYSTATE& STATE) {
  LONGNAMERUN RUN;
  WALKRUNFROM(FIRST, PARENT, STATE, RUN);
  LEAVEDANGLING(RUN);
}

// Counts SLOT, which ended a walked folder or was passed over in recover's root, when it is a
// file or folder that only the rules --any-writer relaxes refused: it, and what it holds or
// what follows it in its folder, is then missing from the inventory. A volume label is no loss.
void NOTEREFUSED(const DIRTYPE& SLOT) {
  if (KINDOF(SLOT) == NOKIND || !ACCEPTEDONLYWITHANYWRITER(SLOT, SCORING)) return;
  ++W.ALL->REFUSEDFORWRITER;
  if (KINDOF(SLOT) == FOLDERKIND) W.REFUSEDFOLDERS.insert(SLOTFIRSTCLUSTER(SLOT));
}

// GOESON: the run is a later cluster of PARENT's, proved by the long name RUN holds, which it
// finishes; its entries' names are not the first of the folder's for certain.
void WALKRUNFROM(const uint32_t& FIRST, const int32_t& PARENT, const ENTRYSTATE& STATE,
                 LONGNAMERUN& RUN, const bool& GOESON) {
  if (W.REACHED.count(FIRST)) return;
  const bool HOLDS = STATE != DELETEDENTRY;  // a deleted folder's clusters may be anyone's now
  if (HOLDS) W.RUNSTARTS.push_back(FIRST);
  std::unordered_set<std::string> REACHEDNAMES;  // names the folder's search has reached
  const uint32_t SLOTS = W.LAYOUT.CLUSTERBYTES / 32;
  uint32_t CLUSTER = FIRST, LAST = FIRST;
  // A chain the FAT proves is the folder's clusters, in order, and the folder ends with it; else
  // the clusters that follow its first, as the one-file search reads them (a deleted folder's
  // chain was freed: its first cluster's entry is free, or another's now).
  // A cluster placed by evidence goes on a folder read so: it has no chain of its own here.
  const CLUSTERCHAIN FOLDER = GOESON ? CLUSTERCHAIN() : FOLDERCHAIN(FIRST);
  if (PARENT >= 0 && !GOESON) W.ALL->ENTRIES[size_t(PARENT)].CHAINWAY = FOLDER.KIND;
  if (!GOESON && PARENT < 0 && FIRST == 2 && !W.LAYOUT.FIXEDROOT)
    W.ROOTCHAINED = FOLDER.KIND == FATCHAIN;
  const std::vector<uint32_t> CHAIN = CHAINLIST(FOLDER);
  // The run ends at the first slot of a later cluster: the one before it was full, so the folder
  // may go on where only the FAT knows.
  const auto CUTSHORT = [&]() {
    if (!CHAIN.empty()) return;  // a proved chain is the whole folder
    W.ALL->CUTSHORT.push_back({PARENT, LAST});
    if (RUN.PARTS > 0 && !RUN.BROKEN && !RUN.DELETED)
      W.CUTRUNS.push_back({RUN, PARENT, STATE, W.ALL->CUTSHORT.size() - 1});
  };
  const uint64_t MOST = CHAIN.empty() ? MOSTDIRECTORYCLUSTERS() : CHAIN.size();
  for (uint64_t N = 0; N < MOST; ++N, CLUSTER = NEXTDIRECTORYCLUSTER(CLUSTER)) {
    if (!CHAIN.empty()) CLUSTER = CHAIN[size_t(N)];
    int64_t SECTOR = 0;
    if (!READCLUSTER(CLUSTER, SECTOR)) return;  // the volume ends before the folder does
    if (CHAIN.empty() ? RUNENDSAT(CLUSTER, N, W.CLUSTER.data())
                      : N > 0 && W.REACHED.count(CLUSTER)) {
      CUTSHORT();
      return;
    }
    // A cluster whose first slot ends the folder is not the folder's: it may be anyone's.
    DIRTYPE FIRSTSLOT;
    std::memcpy(&FIRSTSLOT, W.CLUSTER.data(), sizeof FIRSTSLOT);
    const bool PASSEDOVER =
        FIRSTSLOT.ATTRIBUTE == LONGNAMEMARK || FIRSTSLOT.FILENAME[0] == DELETEDMARK;
    if (!PASSEDOVER && DIRSCORE(FIRSTSLOT) <= 2) {
      NOTEREFUSED(FIRSTSLOT);
      if (N > 0) CUTSHORT();
      return;
    }
    LAST = CLUSTER;
    W.REACHED.insert(CLUSTER);
    if (HOLDS) W.HELD.insert(CLUSTER);
    if (N == 0 && !GOESON) RUN = TAKEDANGLING(W.CLUSTER.data());
    for (uint32_t S = 0; S < SLOTS; ++S) {
      DIRTYPE SLOT;
      std::memcpy(&SLOT, W.CLUSTER.data() + 32 * S, sizeof SLOT);
      const uint64_t POSITION = SCANPOSITION(SECTOR + S / 16, S % 16);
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
          const int32_t INDEX = ADDENTRY(SLOT, PARENT, DELETEDENTRY, POSITION, RUN);
          ENTRYRECORD& E = W.ALL->ENTRIES[size_t(INDEX)];
          E.FIRSTINFOLDER = REACHEDNAMES.insert(E.NAME).second && !GOESON;
        }
        FEEDLONGNAME(RUN, SLOT);
        continue;
      }
      if (DIRSCORE(SLOT) <= 2) {  // the folder's end slot, or anything implausible
        NOTEREFUSED(SLOT);
        return;
      }
      if (KINDOF(SLOT) != NOKIND && !DOTENTRY(SLOT)) {
        const int32_t INDEX = ADDENTRY(SLOT, PARENT, STATE, POSITION, RUN);
        // The one-file search cannot follow a folder into a cluster only evidence places.
        W.ALL->ENTRIES[size_t(INDEX)].FIRSTINFOLDER =
            REACHEDNAMES.insert(TYPEDNAME(SLOT)).second && !GOESON;
      }
      FEEDLONGNAME(RUN, SLOT);
    }
  }
}

// Walks the runs of every folder entry found so far and not yet walked, and of those they hold.
void WALKPENDING() {
  while (W.NEXTPENDING < W.PENDING.size()) {
    const int32_t INDEX = W.PENDING[W.NEXTPENDING++];
    const ENTRYRECORD E = W.ALL->ENTRIES[size_t(INDEX)];
    if (E.STATE == DELETEDENTRY && !W.DELETED) continue;
    WALKRUN(E.CLUSTER, INDEX, E.STATE);
  }
}

// recover's root: the fixed area, every slot of it, as its root scan reads it: an implausible
// slot is passed over, not an end.
void WALKROOTAREA() {
  std::unordered_set<std::string> SCANNED;  // names the root scan has met
  LONGNAMERUN RUN;
  uint8_t SECTORBYTES[512];
  for (uint32_t SECTOR = 0; SECTOR < W.LAYOUT.ROOTSECTORS; ++SECTOR) {
    READSECTOR(static_cast<uint32_t>(W.LAYOUT.ROOTSTART + SECTOR), SECTORBYTES[0],
               sizeof SECTORBYTES);
    for (uint32_t S = 0; S < 16; ++S) {
      DIRTYPE SLOT;
      std::memcpy(&SLOT, SECTORBYTES + 32 * S, sizeof SLOT);
      if (SLOT.ATTRIBUTE == LONGNAMEMARK) {
        FEEDLONGNAME(RUN, SLOT);
        continue;
      }
      if (SLOT.FILENAME[0] == DELETEDMARK) {
        const bool ENTRY = DELETEDSCORE(SLOT) > 2 && KINDOF(SLOT) != NOKIND;
        if (ENTRY && !W.DELETED) ++W.ALL->PASSEDDELETED;
        if (W.DELETED && ENTRY) ADDENTRY(SLOT, -1, DELETEDENTRY, NOWHERE, RUN);
      } else if (DIRSCORE(SLOT) > 2) {
        const bool FIRST =
            SCANNED.insert(TYPEDNAME(SLOT)).second;  // any attribute: the scan takes it
        if (KINDOF(SLOT) != NOKIND && !DOTENTRY(SLOT)) {
          const int32_t INDEX = ADDENTRY(SLOT, -1, LIVEENTRY, NOWHERE, RUN);
          W.ALL->ENTRIES[size_t(INDEX)].FIRSTINSCAN = FIRST;
        }
      } else {
        NOTEREFUSED(SLOT);
      }
      FEEDLONGNAME(RUN, SLOT);
    }
  }
}

// ---- What the pass looks for in a cluster ------------------------------------------------------

// Whether a cluster that is no directory's head holds directory slots: up to its end slot only
// live entries as today's writers store them, deleted slots and long-name slots, at least one
// live entry, and nothing but end slots after it. Stricter than the folder search, because
// file data must not pass for a folder.
bool DIRECTORYLIKE(const uint8_t* BYTES, const uint32_t& SLOTS) {
  bool ANY = false;
  uint32_t S = 0;
  for (; S < SLOTS; ++S) {
    DIRTYPE SLOT;
    std::memcpy(&SLOT, BYTES + 32 * S, sizeof SLOT);
    const uint8_t FIRST = SLOT.FILENAME[0];
    if (FIRST == 0) break;
    if (SLOT.ATTRIBUTE == LONGNAMEMARK) {
      const uint8_t* RAW = BYTES + 32 * S;
      const int PART = FIRST & 0x1F;
      if (RAW[12] != 0 || RAW[26] != 0 || RAW[27] != 0) return false;
      if (FIRST != DELETEDMARK && ((FIRST & 0xA0) != 0 || PART < 1 || PART > MOSTLONGPARTS))
        return false;
      continue;
    }
    if ((SLOT.ATTRIBUTE & 0xC0) != 0) return false;
    if (FIRST == DELETEDMARK) continue;
    if (FIRST == ' ' || DIRSCORE(SLOT) <= 2 || DOTENTRY(SLOT)) return false;
    if (SLOT.NT != 0 && SLOT.NT != 0x08 && SLOT.NT != 0x10 && SLOT.NT != 0x18) return false;
    const uint8_t* NAME11 = BYTES + 32 * S;  // FILENAME and EXT
    for (int I = 0; I < 11; ++I)
      if (NAME11[I] >= 'a' && NAME11[I] <= 'z') return false;
    uint16_t YEAR = 0, MONTH = 0, DAY = 0;
    FINDDATE(WORDVALUE(SLOT.DIRDATE), YEAR, MONTH, DAY);
    if (MONTH < 1 || MONTH > 12 || DAY < 1) return false;
    const uint32_t CLUSTER = SLOTFIRSTCLUSTER(SLOT);
    const bool NEEDSCLUSTER = (SLOT.ATTRIBUTE & DIRECTORYBIT) || LONGVALUE(SLOT.FILESIZE) != 0;
    if (NEEDSCLUSTER && (CLUSTER < 2 || CLUSTER > W.LAYOUT.LASTCLUSTER)) return false;
    ANY = true;
  }
  for (; S < SLOTS; ++S)
    if (BYTES[32 * S] != 0) return false;
  return ANY;
}

// The root scan's candidates, for the fetch paths. Every plausible slot whose name could be
// typed is remembered in a filter of fixed size as the pass meets it; a slot whose name the
// filter may already hold is written down (HITS): a slot of the same typed name may have come
// before it, so the root scan may not reach it first. The filter never misses a name it holds,
// so a slot not written down is the first of its name for certain.
constexpr uint64_t FILTERWORDS = uint64_t(1) << 20;  // 8 MiB of 64-bit words
std::vector<uint64_t> FILTER;
uint8_t NAMEBYTEOK[256];

// The same test for 16 bytes at once: a byte is refused when LOWCLASSES[its low nibble] and
// HIGHCLASSES[its high nibble] share a bit. Each bit stands for a group of high nibbles that
// refuse the same low nibbles; with more than 8 such groups the bytes are tested one by one.
alignas(16) uint8_t LOWCLASSES[16], HIGHCLASSES[16];
bool BYNIBBLES = false;
bool WIDE = false;  // 32-byte registers (AVX2)
// The bytes the score refuses by a high value alone (REFUSEDABOVE): those of the first 16 are
// tested with the name bytes, in the same registers; the others before the score.
uint16_t TESTEDBYTES = 0x7FF;  // of the first 16: the 11 name bytes and the limited ones
std::vector<uint8_t> LATERLIMITED;

void PREPAREFILTER() {
  FILTER.assign(FILTERWORDS, 0);
  for (int B = 0; B < 256; ++B) {
    std::string ONE(1, static_cast<char>(B));
    UPPERCASE(ONE);
    NAMEBYTEOK[B] = B != 0 && !INVALIDCODE[B] && ONE[0] == static_cast<char>(B);
  }
  TESTEDBYTES = 0x7FF;
  LATERLIMITED.clear();
  for (uint8_t I = 0; I < 32; ++I) {
    if (REFUSEDABOVE[I] == 255) continue;
    if (I < 16) TESTEDBYTES = uint16_t(TESTEDBYTES | 1 << I);
    else LATERLIMITED.push_back(I);
  }
  std::memset(LOWCLASSES, 0, sizeof LOWCLASSES);
  std::memset(HIGHCLASSES, 0, sizeof HIGHCLASSES);
  std::vector<uint16_t> GROUPS;  // the refused low nibbles of each group
  BYNIBBLES = true;
  for (int HIGH = 0; HIGH < 16; ++HIGH) {
    uint16_t REFUSED = 0;
    for (int LOW = 0; LOW < 16; ++LOW)
      REFUSED = uint16_t(REFUSED | (!NAMEBYTEOK[HIGH * 16 + LOW]) << LOW);
    if (REFUSED == 0) continue;
    size_t GROUP = std::find(GROUPS.begin(), GROUPS.end(), REFUSED) - GROUPS.begin();
    if (GROUP == GROUPS.size()) GROUPS.push_back(REFUSED);
    if (GROUP >= 8) {
      BYNIBBLES = false;
      return;
    }
    HIGHCLASSES[HIGH] = uint8_t(HIGHCLASSES[HIGH] | 1 << GROUP);
    for (int LOW = 0; LOW < 16; ++LOW)
      if (REFUSED >> LOW & 1) LOWCLASSES[LOW] = uint8_t(LOWCLASSES[LOW] | 1 << GROUP);
  }
#if defined(__x86_64__)
  BYNIBBLES = BYNIBBLES && __builtin_cpu_supports("ssse3");
#else
  BYNIBBLES = false;
#endif
}

// A slot met by the pass whose name goes into the filter: where it is, and its name's hash.
struct CANDIDATE {
  uint64_t POSITION;
  uint64_t HASH;
};
thread_local std::vector<CANDIDATE> CANDIDATES;  // each processor's own, handed over by share

// Puts the candidates of one share into the filter, in their order, and forgets them. The
// filter's words are far apart in memory: each is fetched ahead of its turn, so that the misses
// overlap.
void FILTERCANDIDATES(std::vector<CANDIDATE>& FOUND) {
  const size_t AHEAD = 16;
  for (size_t I = 0; I < FOUND.size(); ++I) {
    if (I + AHEAD < FOUND.size())
      __builtin_prefetch(&FILTER[FOUND[I + AHEAD].HASH & (FILTERWORDS - 1)], 1);
    const uint64_t HASH = FOUND[I].HASH;
    // Three bits in one word: one cache line a slot.
    uint64_t& WORD = FILTER[HASH & (FILTERWORDS - 1)];
    const uint64_t MASK = uint64_t(1) << (HASH >> 20 & 63) | uint64_t(1) << (HASH >> 26 & 63) |
                          uint64_t(1) << (HASH >> 32 & 63);
    if ((WORD & MASK) == MASK) {
      W.HITS.push_back(FOUND[I].POSITION);
      W.DUPLICATES.insert(HASH);
    }
    WORD |= MASK;
  }
  FOUND.clear();
}

// The last steps of a typed name's hash, after its bytes went in one by one (FNV-1a).
uint64_t MIXEDHASH(const uint64_t& BYTESHASH) {
  uint64_t HASH = BYTESHASH;
  HASH ^= HASH >> 31;
  HASH *= 0x7FB5D329728EA185ull;
  HASH ^= HASH >> 27;
  return HASH;
}

// The hash of the typed name NAME, the same as the pass gives a slot of that name.
uint64_t TYPEDNAMEHASH(const std::string& NAME) {
  uint64_t HASH = 0xCBF29CE484222325ull;
  for (const char& C : NAME) HASH = (HASH ^ static_cast<uint8_t>(C)) * 0x100000001B3ull;
  return MIXEDHASH(HASH);
}

// The rest of the test of a slot whose 11 name bytes could all be typed, and its name's hash.
void FILTERTYPEABLE(const uint8_t* BYTES, const uint64_t& POSITION) {
  for (const uint8_t I : LATERLIMITED)
    if (BYTES[I] > REFUSEDABOVE[I]) return;
  DIRTYPE SLOT;
  std::memcpy(&SLOT, BYTES, sizeof SLOT);
  if (DIRSCORE(SLOT) <= 2) return;
  // The typed name's hash, from the bytes: the base and the extension without their trailing
  // blanks, a dot between when the extension is not empty.
  int BASE = 8, EXT = 3;
  while (BASE > 0 && BYTES[BASE - 1] == ' ') --BASE;
  while (EXT > 0 && BYTES[8 + EXT - 1] == ' ') --EXT;
  uint64_t HASH = 0xCBF29CE484222325ull;
  for (int I = 0; I < BASE; ++I) HASH = (HASH ^ BYTES[I]) * 0x100000001B3ull;
  if (EXT > 0) HASH = (HASH ^ uint8_t('.')) * 0x100000001B3ull;
  for (int I = 0; I < EXT; ++I) HASH = (HASH ^ BYTES[8 + I]) * 0x100000001B3ull;
  CANDIDATES.push_back({POSITION, MIXEDHASH(HASH)});
}

// Tests COUNT consecutive slots from BYTES, the first at root-scan position FIRST. A name that
// cannot be typed is never looked for: all eleven bytes are tested without a branch between
// them, since on file data each test alone goes either way, and a mispredicted branch a byte cost
// more than the whole pass's reading.
void FILTERSCALAR(const uint8_t* BYTES, const uint64_t& COUNT, const uint64_t& FIRST) {
  for (uint64_t S = 0; S < COUNT; ++S) {
    const uint8_t* SLOT = BYTES + 32 * S;
    uint8_t TYPEABLEBYTES = 1;
    for (int I = 0; I < 11; ++I) TYPEABLEBYTES &= NAMEBYTEOK[SLOT[I]];
    if (__builtin_expect(TYPEABLEBYTES != 0, 0)) FILTERTYPEABLE(SLOT, FIRST + S);
  }
}

#if defined(__x86_64__)
// The same, 16 bytes at once by the nibble classes.
__attribute__((target("ssse3"))) void FILTERBYNIBBLES(const uint8_t* BYTES, const uint64_t& COUNT,
                                                      const uint64_t& FIRST) {
  const __m128i NIBBLE = _mm_set1_epi8(0x0F);
  const __m128i LOWS = _mm_load_si128(reinterpret_cast<const __m128i*>(LOWCLASSES));
  const __m128i HIGHS = _mm_load_si128(reinterpret_cast<const __m128i*>(HIGHCLASSES));
  for (uint64_t S = 0; S < COUNT; ++S) {
    const __m128i V = _mm_loadu_si128(reinterpret_cast<const __m128i*>(BYTES + 32 * S));
    const __m128i LOW = _mm_shuffle_epi8(LOWS, _mm_and_si128(V, NIBBLE));
    const __m128i HIGH = _mm_shuffle_epi8(HIGHS, _mm_and_si128(_mm_srli_epi16(V, 4), NIBBLE));
    const int FINE =
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(LOW, HIGH), _mm_setzero_si128()));
    if (__builtin_expect((FINE & 0x7FF) == 0x7FF, 0)) FILTERTYPEABLE(BYTES + 32 * S, FIRST + S);
  }
}

// The same, four slots at a time, with the bytes of the first 16 that the score refuses by a
// high value alone (TESTEDBYTES): the first 16 bytes of two slots in each 32-byte register, so
// that most bytes tested decide something, and one branch for the four.
__attribute__((target("avx2"))) uint32_t FINEBYTES(const __m256i& V, const __m256i& LOWS,
                                                   const __m256i& HIGHS, const __m256i& LIMITS) {
  const __m256i NIBBLE = _mm256_set1_epi8(0x0F);
  const __m256i NAMELANES = _mm256_broadcastsi128_si256(_mm_set_epi64x(0x0000000000FFFFFFll, -1ll));
  const __m256i LOW =
      _mm256_and_si256(_mm256_shuffle_epi8(LOWS, _mm256_and_si256(V, NIBBLE)), NAMELANES);
  const __m256i HIGH =
      _mm256_shuffle_epi8(HIGHS, _mm256_and_si256(_mm256_srli_epi16(V, 4), NIBBLE));
  const __m256i REFUSED = _mm256_or_si256(_mm256_and_si256(LOW, HIGH), _mm256_subs_epu8(V, LIMITS));
  return static_cast<uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(REFUSED, _mm256_setzero_si256())));
}

__attribute__((target("avx2"))) __m256i TWOSLOTS(const uint8_t* BYTES) {
  const __m128i FIRST = _mm_loadu_si128(reinterpret_cast<const __m128i*>(BYTES));
  const __m128i SECOND = _mm_loadu_si128(reinterpret_cast<const __m128i*>(BYTES + 32));
  return _mm256_inserti128_si256(_mm256_castsi128_si256(FIRST), SECOND, 1);
}

__attribute__((target("avx2"))) __m256i BOTHHALVES(const uint8_t* SIXTEEN) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(SIXTEEN)));
}

// The slots of one call that pass the test, written down without a branch: on file data a quarter
// of the groups of four hold one, which no branch predictor foresees.
thread_local std::vector<uint32_t> PASSED;

__attribute__((target("avx2"))) void FILTERBYNIBBLES4(const uint8_t* BYTES, const uint64_t& COUNT,
                                                      const uint64_t& FIRST) {
  const __m256i LOWS = BOTHHALVES(LOWCLASSES), HIGHS = BOTHHALVES(HIGHCLASSES),
                LIMITS = BOTHHALVES(REFUSEDABOVE);
  const uint64_t TESTED = uint64_t(TESTEDBYTES) * 0x0001000100010001ull;  // in each slot's 16 bits
  const uint64_t LOWER = 0x7FFF7FFF7FFF7FFFull;
  if (PASSED.size() < COUNT + 4) PASSED.resize(COUNT + 4);
  uint32_t* NEXT = PASSED.data();
  uint64_t S = 0;
  for (; S + 4 <= COUNT; S += 4) {
    const uint8_t* AT = BYTES + 32 * S;
    const uint64_t FINE = FINEBYTES(TWOSLOTS(AT), LOWS, HIGHS, LIMITS) |
                          uint64_t(FINEBYTES(TWOSLOTS(AT + 64), LOWS, HIGHS, LIMITS)) << 32;
    const uint64_t REFUSED = ~FINE & TESTED;
    // Bit 15 of a slot's 16 is clear when none of its bytes tested is refused (its lower bits
    // added to 0x7FFF carry into it, or it was set).
    const uint64_t PASS = ~(((REFUSED & LOWER) + LOWER) | REFUSED);
    const uint32_t HERE = static_cast<uint32_t>(S);
    NEXT[0] = HERE;
    NEXT += PASS >> 15 & 1;
    NEXT[0] = HERE + 1;
    NEXT += PASS >> 31 & 1;
    NEXT[0] = HERE + 2;
    NEXT += PASS >> 47 & 1;
    NEXT[0] = HERE + 3;
    NEXT += PASS >> 63;
  }
  for (const uint32_t* AT = PASSED.data(); AT < NEXT; ++AT)
    FILTERTYPEABLE(BYTES + 32 * uint64_t(*AT), FIRST + *AT);
  if (S < COUNT) FILTERSCALAR(BYTES + 32 * S, COUNT - S, FIRST + S);
}
#endif

void FILTERSLOTS(const uint8_t* BYTES, const uint64_t& COUNT, const uint64_t& FIRST) {
#if defined(__x86_64__)
  if (BYNIBBLES && WIDE) return FILTERBYNIBBLES4(BYTES, COUNT, FIRST);
  if (BYNIBBLES) return FILTERBYNIBBLES(BYTES, COUNT, FIRST);
#endif
  FILTERSCALAR(BYTES, COUNT, FIRST);
}

// Whether the BYTES bytes from FROM (a multiple of 512) are all zero, a sector at a time.
bool ZEROSNARROW(const uint8_t* FROM, const uint64_t& BYTES) {
  for (uint64_t I = 0; I < BYTES; I += 512) {
    uint64_t ANY = 0;  // a sector's words or-ed in a loop the compiler does in vector registers
    for (uint64_t J = 0; J < 512; J += 8) {
      uint64_t WORD;
      std::memcpy(&WORD, FROM + I + J, sizeof WORD);
      ANY |= WORD;
    }
    if (ANY) return false;
  }
  return true;
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) bool ZEROSWIDE(const uint8_t* FROM, const uint64_t& BYTES) {
  for (uint64_t I = 0; I < BYTES; I += 512) {
    __m256i ANY = _mm256_setzero_si256();
    for (uint64_t J = 0; J < 512; J += 32)
      ANY =
          _mm256_or_si256(ANY, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(FROM + I + J)));
    if (!_mm256_testz_si256(ANY, ANY)) return false;
  }
  return true;
}
#endif

bool ZEROS(const uint8_t* FROM, const uint64_t& BYTES) {
#if defined(__x86_64__)
  if (WIDE) return ZEROSWIDE(FROM, BYTES);
#endif
  return ZEROSNARROW(FROM, BYTES);
}

// ---- The pass over the data region -------------------------------------------------------------

// The region is read in rounds, each processor of the pass taking a share of consecutive runs of
// a round, which it reads and tests on its own (recovery/round_crew.h). The shares are then taken
// in the order of the region, so that the pass finds what one processor reading it all would, in
// the same order, and the filter meets the slots in the root scan's order.
constexpr uint64_t RUNSPERSHARE = 2;  // runs of up to 1 MiB each

struct PASSSHARE {
  uint64_t FIRST = 0;  // the share's first cluster in this round: RUNSPERSHARE runs from it
  uint64_t SOON = 0;   // the first cluster of its place some rounds on, for the kernel to read
  std::vector<uint32_t> HEADS, HEADPARENTS, FRAGMENTS;
  // Folders' heads that only the rules --any-writer relaxes refused, and the parent each names.
  std::vector<std::pair<uint32_t, uint32_t>> REFUSEDHEADS;
  std::vector<CANDIDATE> CANDIDATES;
  std::vector<FOLDERHEAD> OTHERHEADS;  // folders' heads where this layout puts none
  PAGEBUFFER BUFFER;  // one run
};

// Asks the kernel to read COUNT clusters from CLUSTER soon, those of them inside the volume.
void READCLUSTERSSOON(const uint64_t& CLUSTER, const uint64_t& COUNT) {
  if (CLUSTER > W.LAYOUT.LASTCLUSTER) return;
  const int64_t SECTOR = LAYOUTCLUSTERSECTOR(static_cast<uint32_t>(CLUSTER));
  if (SECTOR >= 0) READSECTORSSOON(uint64_t(SECTOR), COUNT * W.LAYOUT.SECTORSPERCLUSTER);
}

// Reads and tests the share's runs, from cluster SHARE.FIRST in runs of PERRUN clusters.
void PASSSHARERUNS(PASSSHARE& SHARE, const uint32_t& PERRUN, const bool& FILTERING) {
  const uint32_t SPC = W.LAYOUT.SECTORSPERCLUSTER;
  READCLUSTERSSOON(SHARE.SOON, RUNSPERSHARE * PERRUN);
  for (uint64_t R = 0; R < RUNSPERSHARE; ++R) {
    const uint64_t CLUSTER = SHARE.FIRST + R * PERRUN;
    if (CLUSTER > W.LAYOUT.LASTCLUSTER) break;
    const int64_t START = LAYOUTCLUSTERSECTOR(static_cast<uint32_t>(CLUSTER));
    if (START < 0 || START >= int64_t(W.LAYOUT.DRIVEHOLDS)) break;
    const uint64_t CLUSTERS = std::min<uint64_t>(PERRUN, W.LAYOUT.LASTCLUSTER - CLUSTER + 1);
    const uint64_t COUNT =
        std::min<uint64_t>(CLUSTERS * SPC, W.LAYOUT.DRIVEHOLDS - uint64_t(START));
    READSECTORS(static_cast<uint32_t>(START), SHARE.BUFFER[0], PERRUN * SPC * 512,
                static_cast<uint16_t>(COUNT));
    for (uint64_t I = 0; I < CLUSTERS && I * SPC < COUNT; ++I) {
      const uint32_t HERE = static_cast<uint32_t>(CLUSTER + I);
      const uint8_t* BYTES = SHARE.BUFFER.get() + I * SPC * 512;
      const bool WHOLE = (I + 1) * SPC <= COUNT;
      const uint64_t SECTORS = std::min<uint64_t>(SPC, COUNT - I * SPC);
      if (ZEROS(BYTES, SECTORS * 512)) continue;  // never written, or cleared: nothing to find
      for (uint64_t S = 0; S < SECTORS; ++S) {
        FOLDERHEAD HEAD;
        HEAD.SECTOR = uint64_t(START) + I * SPC + S;
        if (BYTES[S * 512] == '.' && FOLDERHEADAT(BYTES + S * 512, W.LAYOUT.FIXEDROOT, HEAD) &&
            !(S == 0 && HEAD.CLUSTER == HERE))
          SHARE.OTHERHEADS.push_back(HEAD);
      }
      if (WHOLE && !W.REACHED.count(HERE)) {
        if (HEADOF(BYTES, HERE)) {
          DIRTYPE DOTDOT;
          std::memcpy(&DOTDOT, BYTES + 32, sizeof DOTDOT);
          SHARE.HEADS.push_back(HERE);
          SHARE.HEADPARENTS.push_back(TYPEDNAME(DOTDOT) == ".." ? SLOTFIRSTCLUSTER(DOTDOT)
                                                                : 0xFFFFFFFFu);
        } else if (DIRECTORYLIKE(BYTES, SPC * 16)) {
          SHARE.FRAGMENTS.push_back(HERE);
        } else if (HEADFORANYWRITER(BYTES, HERE)) {
          DIRTYPE DOTDOT;
          std::memcpy(&DOTDOT, BYTES + 32, sizeof DOTDOT);
          SHARE.REFUSEDHEADS.push_back({HERE, SLOTFIRSTCLUSTER(DOTDOT)});
        }
      }
      if (!FILTERING) continue;
      FILTERSLOTS(BYTES, SECTORS * 16, (uint64_t(START) + I * SPC) * 16);
    }
  }
  std::swap(SHARE.CANDIDATES, CANDIDATES);  // this processor's, for the filter in order
}

// One forward pass over the data region, in runs of whole clusters of up to 1 MiB each.
void PASSOVERDATA() {
#if defined(__x86_64__)
  WIDE = __builtin_cpu_supports("avx2");
#endif
  const bool FILTERING = !W.LAYOUT.FIXEDROOT && W.FETCHPATHS;
  if (FILTERING) PREPAREFILTER();
  const uint32_t SPC = W.LAYOUT.SECTORSPERCLUSTER;
  // Runs of 1 MiB go straight from the kernel into a buffer (smaller ones would be copied once
  // more, out of the host's read-ahead window).
  const uint32_t PERRUN = std::max<uint32_t>(1, 2048 / SPC);
  ROUNDCREW CREW;
  std::vector<PASSSHARE> SHARES(CREWSIZE());
  size_t HELD = 0;  // the buffers first, then as many members as there are buffers for
  while (HELD < SHARES.size() &&
         (SHARES[HELD].BUFFER = NEWPAGEBUFFER(size_t(PERRUN) * SPC * 512)) != nullptr)
    ++HELD;
  if (HELD == 0) OUTOFMEMORY();
  SHARES.resize(STARTCREW(
      CREW, [&](const size_t& K) { PASSSHARERUNS(SHARES[K], PERRUN, FILTERING); }, HELD));
  // The pass stops where the drive ends; the volume's sectors past it are counted as unreadable.
  const int64_t DATASTART = LAYOUTCLUSTERSECTOR(2);
  const uint64_t FROM = uint64_t(std::max<int64_t>(0, DATASTART));
  const uint64_t TOTAL = W.LAYOUT.DRIVEHOLDS > FROM ? W.LAYOUT.DRIVEHOLDS - FROM : 0;
  STARTPROGRESS("scanning the data region", TOTAL, false);
  const uint64_t SHARECLUSTERS = RUNSPERSHARE * PERRUN;
  for (uint64_t FIRST = 2; FIRST <= W.LAYOUT.LASTCLUSTER; FIRST += SHARES.size() * SHARECLUSTERS) {
    const int64_t START = LAYOUTCLUSTERSECTOR(static_cast<uint32_t>(FIRST));
    if (START < 0 || START >= int64_t(W.LAYOUT.DRIVEHOLDS)) break;
    SHOWPROGRESS(uint64_t(START - DATASTART));
    // The first rounds are asked for here, and each share asks for its place ROUNDSAHEAD rounds
    // on (the asking costs a look at every page, and so is shared out too).
    const uint64_t ROUNDCLUSTERS = SHARES.size() * SHARECLUSTERS;
    for (uint64_t AHEAD = 0; FIRST == 2 && AHEAD < ROUNDSAHEAD; ++AHEAD)
      READCLUSTERSSOON(FIRST + AHEAD * ROUNDCLUSTERS, ROUNDCLUSTERS);
    for (size_t K = 0; K < SHARES.size(); ++K) {
      SHARES[K].FIRST = FIRST + K * SHARECLUSTERS;
      SHARES[K].SOON = SHARES[K].FIRST + ROUNDSAHEAD * ROUNDCLUSTERS;
    }
    RUNROUND(CREW);
    for (PASSSHARE& SHARE : SHARES) {
      W.HEADS.insert(W.HEADS.end(), SHARE.HEADS.begin(), SHARE.HEADS.end());
      W.HEADPARENTS.insert(W.HEADPARENTS.end(), SHARE.HEADPARENTS.begin(), SHARE.HEADPARENTS.end());
      W.FRAGMENTS.insert(W.FRAGMENTS.end(), SHARE.FRAGMENTS.begin(), SHARE.FRAGMENTS.end());
      SHARE.HEADS.clear();
      SHARE.HEADPARENTS.clear();
      SHARE.FRAGMENTS.clear();
      W.REFUSEDHEADS.insert(W.REFUSEDHEADS.end(), SHARE.REFUSEDHEADS.begin(),
                            SHARE.REFUSEDHEADS.end());
      SHARE.REFUSEDHEADS.clear();
      W.OTHERHEADS.insert(W.OTHERHEADS.end(), SHARE.OTHERHEADS.begin(), SHARE.OTHERHEADS.end());
      SHARE.OTHERHEADS.clear();
      FILTERCANDIDATES(SHARE.CANDIDATES);
    }
  }
  ENDCREW(CREW);
  ENDPROGRESS();
  // A refused head is a loss of its own when no refused entry names it and its parent is no
  // refused folder: what a refused folder holds is counted with it.
  std::unordered_set<uint32_t> REFUSED(W.REFUSEDFOLDERS);
  for (const auto& HEAD : W.REFUSEDHEADS) REFUSED.insert(HEAD.first);
  for (const auto& HEAD : W.REFUSEDHEADS)
    if (!W.REFUSEDFOLDERS.count(HEAD.first) && !REFUSED.count(HEAD.second))
      ++W.ALL->REFUSEDFORWRITER;
  const uint64_t DRIVEHELD = std::max(W.LAYOUT.DRIVEHOLDS, FROM);
  if (W.LAYOUT.VOLUMESECTORS > DRIVEHELD)
    SKIPSECTORSPASTEND(DRIVEHELD, W.LAYOUT.VOLUMESECTORS - DRIVEHELD);
  FILTER.clear();
  FILTER.shrink_to_fit();
  W.PASSED = true;
}

// Whether the folder heads the pass found where the volume's layout puts none give a layout of
// their own (an earlier format's, with other settings), for the listing to tell: not when the
// volume is already read by the layout of its folders.
void FITOTHERHEADS() {
  if (BOOTFROM == INFERREDBOOT || W.OTHERHEADS.size() < 2) return;
  INFERREDLAYOUT OTHER;
  std::string WHY;
  if (LAYOUTOFHEADS(W.OTHERHEADS, W.LAYOUT.VOLUMESECTORS, OTHER, WHY)) W.ALL->OTHERLAYOUT = OTHER;
}

// ---- A folder's later clusters, placed by evidence -------------------------------------------

// Whether the long name RUN, cut by a cluster's end, goes on in the first slots of BYTES (SLOTS
// slots): its parts go on in order with its checksum, and the short slot after them is one the
// whole run is the verified long name of.
bool CONTINUES(const LONGNAMERUN& RUN, const uint8_t* BYTES, const uint32_t& SLOTS) {
  LONGNAMERUN GOING = RUN;
  for (uint32_t S = 0; S < SLOTS && S <= uint32_t(MOSTLONGPARTS); ++S) {
    DIRTYPE SLOT;
    std::memcpy(&SLOT, BYTES + 32 * S, sizeof SLOT);
    if (SLOT.ATTRIBUTE == LONGNAMEMARK) {
      LONGNAMESLOT PART;
      std::memcpy(&PART, &SLOT, sizeof PART);
      if (PART.ORDER & LASTLONGPART) return false;  // a new name: not this one's parts
      FEEDLONGNAME(GOING, SLOT);
      if (GOING.BROKEN) return false;
      continue;
    }
    std::string NAME;
    uint8_t FIRST = 0;
    return SLOT.FILENAME[0] != DELETEDMARK && DIRSCORE(SLOT) > 2 &&
           LONGNAMEOF(GOING, SLOT, NAME, FIRST);
  }
  return false;
}

// A folder's later clusters carry no "." entry: without the FAT, a later cluster is placed in the
// folder whose last cluster read ended in the middle of a long name that it finishes, when it is
// the only one of the clusters the pass found that does, and no other cut name goes on there.
// Placed clusters are walked as the folder's; a chain of such proofs places a grown folder whole.
// No name pattern or date is ever a proof.
void PLACELATERCLUSTERS() {
  if (W.CUTRUNS.empty()) return;
  const uint32_t SLOTS = W.LAYOUT.CLUSTERBYTES / 32;
  const uint32_t FIRSTSLOTS = std::min<uint32_t>(SLOTS, MOSTLONGPARTS + 1);
  // A long name goes on where a cluster's first slot carries its checksum and the part number it
  // waits for (0: the short slot): each found cluster once, by that key, and each cut name by
  // the same key, so that a proof is looked for only where it may stand.
  const auto KEYOF = [](const uint8_t& CHECKSUM, const int& ORDER) {
    return uint32_t(CHECKSUM) << 8 | uint32_t(ORDER & 0xFF);
  };
  std::unordered_map<uint32_t, std::vector<uint32_t>> OPENERS;
  for (const uint32_t CLUSTER : W.FRAGMENTS) {
    int64_t SECTOR = 0;
    if (W.REACHED.count(CLUSTER) || !READCLUSTER(CLUSTER, SECTOR)) continue;
    LONGNAMESLOT PART;
    std::memcpy(&PART, W.CLUSTER.data(), sizeof PART);
    DIRTYPE SHORT;
    std::memcpy(&SHORT, W.CLUSTER.data(), sizeof SHORT);
    if (PART.ORDER == DELETEDMARK || PART.ORDER == 0) continue;
    if (PART.ATTRIBUTE != LONGNAMEMARK)
      OPENERS[KEYOF(SHORTNAMECHECKSUM(SHORT), 0)].push_back(CLUSTER);
    else if (!(PART.ORDER & LASTLONGPART))
      OPENERS[KEYOF(PART.CHECKSUM, PART.ORDER & 0x1F)].push_back(CLUSTER);
  }
  std::unordered_map<uint32_t, std::vector<size_t>> CUTSBYKEY;  // grows as placed runs cut
  size_t INDEXED = 0;
  for (size_t NEXT = 0; NEXT < W.CUTRUNS.size(); ++NEXT) {
    for (; INDEXED < W.CUTRUNS.size(); ++INDEXED)
      CUTSBYKEY[KEYOF(W.CUTRUNS[INDEXED].RUN.CHECKSUM, W.CUTRUNS[INDEXED].RUN.NEXTORDER)].push_back(
          INDEXED);
    const auto CUT = W.CUTRUNS[NEXT];  // a copy: the walk below may add cut names
    const uint32_t KEY = KEYOF(CUT.RUN.CHECKSUM, CUT.RUN.NEXTORDER);
    const auto AT = OPENERS.find(KEY);
    if (AT == OPENERS.end()) continue;
    // A proof is one to one: exactly one cluster finishes the name, and no other cut name of
    // the key is finished there.
    std::vector<uint32_t> GOESIN;
    for (const uint32_t CLUSTER : AT->second) {
      int64_t SECTOR = 0;
      if (W.REACHED.count(CLUSTER) || !READCLUSTER(CLUSTER, SECTOR)) continue;
      if (CONTINUES(CUT.RUN, W.CLUSTER.data(), FIRSTSLOTS)) GOESIN.push_back(CLUSTER);
      if (GOESIN.size() > 1) break;
    }
    const std::vector<size_t>& RIVALS = CUTSBYKEY[KEY];
    if (GOESIN.size() != 1 || RIVALS.size() > 16) continue;
    int64_t SECTOR = 0;
    READCLUSTER(GOESIN[0], SECTOR);
    size_t CLAIMS = 0;
    for (const size_t OTHER : RIVALS)
      CLAIMS += CONTINUES(W.CUTRUNS[OTHER].RUN, W.CLUSTER.data(), FIRSTSLOTS);
    if (CLAIMS != 1) continue;
    W.ALL->CUTSHORT[CUT.CUT].FOLDER = -2;  // placed: the folder goes on, and was read on
    LONGNAMERUN RUN = CUT.RUN;
    WALKRUNFROM(GOESIN[0], CUT.PARENT, CUT.STATE, RUN, true);
    LEAVEDANGLING(RUN);
  }
  auto& CUTS = W.ALL->CUTSHORT;
  CUTS.erase(
      std::remove_if(CUTS.begin(), CUTS.end(), [](const CUTFOLDER& C) { return C.FOLDER == -2; }),
      CUTS.end());
}

// A folder of FOUND.000 for the orphan run at CLUSTER; HEAD: its "." slot gives its stamp.
void WALKFOUNDFOLDER(const uint32_t& CLUSTER, const bool& HEAD) {
  if (W.REACHED.count(CLUSTER)) return;
  ENTRYRECORD E;
  E.NAME = "DIR" + std::to_string(CLUSTER);
  E.HASSLOT = false;
  E.FOUNDFOLDER = true;
  E.ISDIR = true;
  E.STATE = ORPHANENTRY;
  E.ATTRIBUTE = DIRECTORYBIT;
  E.CLUSTER = CLUSTER;
  int64_t SECTOR = 0;
  if (HEAD && READCLUSTER(CLUSTER, SECTOR)) {
    DIRTYPE DOT;
    std::memcpy(&DOT, W.CLUSTER.data(), sizeof DOT);
    E.DATE = WORDVALUE(DOT.DIRDATE);
    E.TIME = WORDVALUE(DOT.DIRTIME);
  }
  W.ALL->ENTRIES.push_back(E);
  WALKRUN(CLUSTER, static_cast<int32_t>(W.ALL->ENTRIES.size() - 1), ORPHANENTRY);
  WALKPENDING();
}

void WALKORPHANS() {
  PLACELATERCLUSTERS();
  WALKPENDING();
  const std::unordered_set<uint32_t> HEADSET(W.HEADS.begin(), W.HEADS.end());
  // Folders whose parent is no orphan folder first: each claims the folders its entries name.
  for (size_t I = 0; I < W.HEADS.size(); ++I)
    if (!HEADSET.count(W.HEADPARENTS[I]) || W.REACHED.count(W.HEADPARENTS[I]))
      WALKFOUNDFOLDER(W.HEADS[I], true);
  for (const uint32_t CLUSTER : W.FRAGMENTS) WALKFOUNDFOLDER(CLUSTER, false);
  for (const uint32_t CLUSTER : W.HEADS) WALKFOUNDFOLDER(CLUSTER, true);
  // A found folder is named by an entry found elsewhere that names its cluster, when there is one.
  std::unordered_map<uint32_t, size_t> NAMERS;
  for (size_t I = 0; I < W.ALL->ENTRIES.size(); ++I) {
    const ENTRYRECORD& E = W.ALL->ENTRIES[I];
    if (E.ISDIR && E.HASSLOT && E.STATE != DELETEDENTRY) NAMERS.emplace(E.CLUSTER, I);
  }
  for (ENTRYRECORD& E : W.ALL->ENTRIES) {
    if (!E.FOUNDFOLDER) continue;
    const auto AT = NAMERS.find(E.CLUSTER);
    if (AT == NAMERS.end()) continue;
    E.NAME = W.ALL->ENTRIES[AT->second].NAME;
    E.SHOWN = E.NAME;
    E.LONGNAME = W.ALL->ENTRIES[AT->second].LONGNAME;
  }
}

// ---- The path the user typed -------------------------------------------------------------------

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
// the one-file search's own verdict on each slot.
bool FOLDERFINDS(const uint32_t& FIRST, const std::string& ELEMENT, DIRTYPE& SLOT,
                 LONGNAMERUN& RUN) {
  const uint32_t SLOTS = W.LAYOUT.CLUSTERBYTES / 32;
  uint32_t CLUSTER = FIRST;
  RUN = LONGNAMERUN();
  // As the one-file search reads the folder: by its proved chain, or its clusters that follow.
  const std::vector<uint32_t> CHAIN = CHAINLIST(FOLDERCHAIN(FIRST));
  const uint64_t MOST = CHAIN.empty() ? MOSTDIRECTORYCLUSTERS() : CHAIN.size();
  for (uint64_t N = 0; N < MOST; ++N, CLUSTER = NEXTDIRECTORYCLUSTER(CLUSTER)) {
    if (!CHAIN.empty()) CLUSTER = CHAIN[size_t(N)];
    int64_t SECTOR = 0;
    if (!READCLUSTER(CLUSTER, SECTOR)) return false;
    if (CHAIN.empty() && RUNENDSAT(CLUSTER, N, W.CLUSTER.data())) return false;
    for (uint32_t S = 0; S < SLOTS; ++S) {
      std::memcpy(&SLOT, W.CLUSTER.data() + 32 * S, sizeof SLOT);
      const SLOTVERDICT VERDICT = SUBDIRECTORYVERDICT(SLOT, ELEMENT, RUN);
      if (VERDICT == DIRECTORYENDS) return false;
      if (VERDICT == ENTERDIRECTORY || VERDICT == COPYTHISFILE) return true;
      FEEDLONGNAME(RUN, SLOT);
    }
  }
  return false;
}

// Resolves the elements of a typed path; the entry it names becomes ALL's top.
bool RESOLVE(const PATHLIST& ELEMENTS, const int16_t& COUNT) {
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
    if (!FOLDERFINDS(SLOTFIRSTCLUSTER(SLOT), ELEMENTS[size_t(K)], SLOT, RUN)) return false;
  }
  const bool DELETEDSLOT = SLOT.FILENAME[0] == DELETEDMARK;
  W.ALL->TOP = ADDENTRY(SLOT, -1, DELETEDSLOT ? DELETEDENTRY : LIVEENTRY, NOWHERE, RUN);
  ENTRYRECORD& TOP = W.ALL->ENTRIES[size_t(W.ALL->TOP)];
  if (!DELETEDSLOT) {
    TOP.FETCH = ASTYPED;
    TOP.FETCHDEPTH = static_cast<uint8_t>(COUNT);
  }
  W.ALL->TOPPATH = std::string(1, W.ALL->DRIVE) + ":";
  for (int16_t K = 1; K <= COUNT; ++K) W.ALL->TOPPATH += "\\" + ELEMENTS[size_t(K)];
  return true;
}

// ---- After the walk ----------------------------------------------------------------------------

void PUTINORDER() {
  INVENTORY& ALL = *W.ALL;
  std::vector<std::vector<int32_t>> CHILDREN(ALL.ENTRIES.size());
  std::vector<int32_t> TOPS;
  for (size_t I = 0; I < ALL.ENTRIES.size(); ++I) {
    const int32_t PARENT = ALL.ENTRIES[I].PARENT;
    (PARENT < 0 ? TOPS : CHILDREN[size_t(PARENT)]).push_back(static_cast<int32_t>(I));
  }
  // Live entries first, then the found folders, each group as found.
  std::stable_partition(TOPS.begin(), TOPS.end(),
                        [&](const int32_t& I) { return !ALL.ENTRIES[size_t(I)].FOUNDFOLDER; });
  ALL.ORDER.clear();
  std::vector<std::pair<int32_t, size_t>> STACK;  // a folder and the next of its children
  for (const int32_t TOP : TOPS) {
    ALL.ORDER.push_back(TOP);
    STACK.push_back({TOP, 0});
    while (!STACK.empty()) {
      auto& AT = STACK.back();
      const std::vector<int32_t>& LIST = CHILDREN[size_t(AT.first)];
      if (AT.second == LIST.size()) {
        STACK.pop_back();
        continue;
      }
      const int32_t NEXT = LIST[AT.second++];
      ALL.ORDER.push_back(NEXT);
      STACK.push_back({NEXT, 0});
    }
  }
}

// Which path fetches each entry, parents before children.
void FINDFETCHPATHS() {
  INVENTORY& ALL = *W.ALL;
  // A path element names an entry by its long name too: a short name that is the long name of
  // another entry (ignoring case) may fetch that other one, so it fetches nothing surely.
  std::unordered_map<std::string, uint32_t> LONGNAMES;
  for (const ENTRYRECORD& E : ALL.ENTRIES)
    if (!E.LONGNAME.empty()) ++LONGNAMES[CAPITALSOF(E.LONGNAME)];
  const auto NAMEDLONGELSEWHERE = [&](const ENTRYRECORD& E) {
    if (LONGNAMES.empty()) return false;
    const std::string MINE = CAPITALSOF(SHORTNAMETEXT(E.NAME));
    const auto AT = LONGNAMES.find(MINE);
    if (AT == LONGNAMES.end()) return false;
    return AT->second > (!E.LONGNAME.empty() && CAPITALSOF(E.LONGNAME) == MINE ? 1u : 0u);
  };
  for (ENTRYRECORD& E : ALL.ENTRIES)
    if (W.PASSED && E.POSITION != NOWHERE && E.HASSLOT && E.STATE != DELETEDENTRY)
      E.FIRSTINSCAN = !std::binary_search(W.HITS.begin(), W.HITS.end(), E.POSITION);
  for (const int32_t INDEX : ALL.ORDER) {
    ENTRYRECORD& E = ALL.ENTRIES[size_t(INDEX)];
    if (E.FETCH == ASTYPED) continue;
    E.FETCH = NOFETCH;
    E.FETCHDEPTH = 0;
    if (!E.HASSLOT || !TYPEABLE(E.NAME) || NAMEDLONGELSEWHERE(E)) continue;
    if (E.PARENT >= 0) {
      const ENTRYRECORD& P = ALL.ENTRIES[size_t(E.PARENT)];
      if (P.FETCH != NOFETCH && E.FIRSTINFOLDER && P.FETCHDEPTH < MAXPATHELEMENTS) {
        E.FETCH = THROUGHFOLDER;
        E.FETCHDEPTH = static_cast<uint8_t>(P.FETCHDEPTH + 1);
        continue;
      }
    }
    // The root scan takes an entry of the root's own run when it meets it before any other slot
    // of its name; any other slot it sets aside, and then takes the one outside every folder, or
    // the first of a folder's: so an entry elsewhere is surely the one it takes only when no other
    // plausible slot on the volume has its name.
    // A deleted slot is never said to be the one the root scan takes: with --deleted its "?"
    // name is matched by deleted slots all over the data region, which the filter does not hold.
    if (E.STATE == DELETEDENTRY) continue;
    const bool INTHEROOT = E.PARENT < 0 && E.STATE == LIVEENTRY;
    // The root scan reads a proved root chain first, in its order: it takes the root's first
    // entry of a name there, wherever else the name stands.
    if (W.ROOTCHAINED && INTHEROOT) {
      if (E.FIRSTINFOLDER) {
        E.FETCH = BYROOTSCAN;
        E.FETCHDEPTH = 1;
      }
      continue;
    }
    const bool ALONE = W.PASSED && W.DUPLICATES.count(TYPEDNAMEHASH(E.NAME)) == 0;
    if (E.FIRSTINSCAN && (INTHEROOT || ALONE || W.LAYOUT.FIXEDROOT)) {
      E.FETCH = BYROOTSCAN;
      E.FETCHDEPTH = 1;
    }
  }
}

// Whether each file lies inside the volume, which other entry its clusters run into, and
// whether a deleted file's first cluster is another's now.
void FINDOVERLAPS() {
  INVENTORY& ALL = *W.ALL;
  struct TAKEN {
    uint32_t CLUSTER;  // a cluster something holds
    uint32_t FIRST;    // the first cluster of what holds it
    int32_t OWNER;     // the file entry that holds it; -1 for a directory run
  };
  std::vector<TAKEN> TAKENS;
  std::unordered_set<uint32_t> STARTS(W.RUNSTARTS.begin(), W.RUNSTARTS.end());
  for (size_t I = 0; I < ALL.ENTRIES.size(); ++I) {
    const ENTRYRECORD& E = ALL.ENTRIES[I];
    if (E.STATE == DELETEDENTRY || !E.HASSLOT || E.CLUSTER < 2) continue;
    if (E.ISDIR || E.SIZE > 0) {
      TAKENS.push_back({E.CLUSTER, E.CLUSTER, E.ISDIR ? -1 : static_cast<int32_t>(I)});
      STARTS.insert(E.CLUSTER);
    }
  }
  // Every cluster a walked run read, for the run that read it.
  std::vector<uint32_t> READ(W.HELD.begin(), W.HELD.end());
  std::sort(READ.begin(), READ.end());
  std::vector<uint32_t> RUNS = W.RUNSTARTS;
  std::sort(RUNS.begin(), RUNS.end());
  for (const uint32_t CLUSTER : READ) {
    const auto AT = std::upper_bound(RUNS.begin(), RUNS.end(), CLUSTER);
    TAKENS.push_back({CLUSTER, AT == RUNS.begin() ? CLUSTER : *(AT - 1), -1});
  }
  std::sort(TAKENS.begin(), TAKENS.end(),
            [](const TAKEN& A, const TAKEN& B) { return A.CLUSTER < B.CLUSTER; });
  const uint64_t CLUSTERBYTES = W.LAYOUT.CLUSTERBYTES;
  // Each file's clusters: its proved chain's runs, or the clusters from its first on. A chain is
  // proved for one entry only: two entries that name the same first cluster share every cluster.
  std::vector<std::vector<CHAINRUN>> RUNSOF(ALL.ENTRIES.size());
  std::unordered_map<uint32_t, uint32_t> CHAINED;  // first clusters of proved chains, and how often
  for (size_t I = 0; I < ALL.ENTRIES.size(); ++I) {
    ENTRYRECORD& E = ALL.ENTRIES[I];
    if (E.ISDIR || !E.HASSLOT || E.SIZE == 0) continue;
    const uint64_t CLUSTERS = (E.SIZE + CLUSTERBYTES - 1) / CLUSTERBYTES;
    if (E.STATE != DELETEDENTRY) {
      CLUSTERCHAIN CHAIN = FILECHAIN(E.CLUSTER, E.SIZE);
      E.CHAINWAY = CHAIN.KIND;
      if (CHAIN.KIND == FATCHAIN) {
        RUNSOF[I] = std::move(CHAIN.RUNS);
        ++CHAINED[E.CLUSTER];
        continue;
      }
    }
    RUNSOF[I].push_back(
        {E.CLUSTER, static_cast<uint32_t>(std::min<uint64_t>(CLUSTERS, UINT32_MAX - E.CLUSTER))});
  }
  for (const ENTRYRECORD& E : ALL.ENTRIES)
    if (E.ISDIR && E.HASSLOT && E.CHAINWAY == FATCHAIN) ++CHAINED[E.CLUSTER];
  for (size_t I = 0; I < ALL.ENTRIES.size(); ++I) {
    ENTRYRECORD& E = ALL.ENTRIES[I];
    if (E.ISDIR || E.CHAINWAY != FATCHAIN || CHAINED[E.CLUSTER] < 2) continue;
    E.CHAINWAY = BROKENCHAIN;
    RUNSOF[I] = {{E.CLUSTER, static_cast<uint32_t>((E.SIZE + CLUSTERBYTES - 1) / CLUSTERBYTES)}};
  }
  // The clusters of live files, for a deleted file's: sorted by their first, with the furthest
  // last cluster of those up to each.
  struct SPAN {
    uint64_t FIRST, LAST;
  };
  std::vector<SPAN> LIVE;
  for (size_t I = 0; I < ALL.ENTRIES.size(); ++I)
    if (ALL.ENTRIES[I].STATE != DELETEDENTRY)
      for (const CHAINRUN& R : RUNSOF[I])
        if (R.COUNT > 0 && R.FIRST >= 2) LIVE.push_back({R.FIRST, uint64_t(R.FIRST) + R.COUNT - 1});
  for (const uint32_t CLUSTER : READ) LIVE.push_back({CLUSTER, CLUSTER});
  std::sort(LIVE.begin(), LIVE.end(), [](const SPAN& A, const SPAN& B) { return A.FIRST < B.FIRST; });
  std::vector<uint64_t> REACH(LIVE.size());
  for (size_t I = 0; I < LIVE.size(); ++I)
    REACH[I] = std::max(LIVE[I].LAST, I > 0 ? REACH[I - 1] : 0);
  const auto LIVEIN = [&](const uint64_t& FROM, const uint64_t& TO) {
    const auto AT = std::upper_bound(LIVE.begin(), LIVE.end(), TO,
                                     [](const uint64_t& C, const SPAN& S) { return C < S.FIRST; });
    return AT != LIVE.begin() && REACH[size_t(AT - LIVE.begin()) - 1] >= FROM;
  };
  for (size_t I = 0; I < ALL.ENTRIES.size(); ++I) {
    ENTRYRECORD& E = ALL.ENTRIES[I];
    if (E.ISDIR || !E.HASSLOT || E.SIZE == 0) continue;
    E.INSIDE = E.CLUSTER >= 2;
    uint64_t LEFT = (uint64_t(E.SIZE) + 511) / 512;  // sectors the size needs, not yet placed
    for (const CHAINRUN& R : RUNSOF[I]) {
      const int64_t START = LAYOUTCLUSTERSECTOR(R.FIRST);
      const uint64_t SECTORS =
          E.CHAINWAY == FATCHAIN ? std::min<uint64_t>(LEFT, uint64_t(R.COUNT) * W.LAYOUT.SECTORSPERCLUSTER)
                              : LEFT;
      LEFT -= SECTORS;
      E.INSIDE = E.INSIDE && START >= 0 && uint64_t(START) + SECTORS <= W.LAYOUT.VOLUMESECTORS;
      if (E.OVERLAPS != 0) continue;
      const uint64_t LAST = uint64_t(R.FIRST) + R.COUNT - 1;
      auto AT = std::lower_bound(TAKENS.begin(), TAKENS.end(), R.FIRST,
                                 [](const TAKEN& T, const uint32_t& C) { return T.CLUSTER < C; });
      for (; AT != TAKENS.end() && AT->CLUSTER <= LAST; ++AT) {
        if (AT->OWNER == static_cast<int32_t>(I)) continue;
        E.OVERLAPS = AT->FIRST;
        break;
      }
    }
    if (E.STATE != DELETEDENTRY || E.CLUSTER < 2) continue;
    // Deleted: overwritten when any of its clusters is a live entry's now, or in a FAT chain.
    const uint64_t LAST = uint64_t(E.CLUSTER) + (E.SIZE + CLUSTERBYTES - 1) / CLUSTERBYTES - 1;
    E.OVERWRITTEN = STARTS.count(E.CLUSTER) > 0 || LIVEIN(E.CLUSTER, LAST);
    for (uint64_t C = E.CLUSTER; !E.OVERWRITTEN && C <= LAST && C <= W.LAYOUT.LASTCLUSTER; ++C)
      E.OVERWRITTEN = CLUSTERINUSE(static_cast<uint32_t>(C));
  }
  for (ENTRYRECORD& E : ALL.ENTRIES) E.CHAIN = E.CHAINWAY == FATCHAIN ? "fat" : "consecutive";
}

}  // namespace

INVENTORYOUTCOME TAKEINVENTORY(std::string& SOURCEPATH, const bool& WITHDELETED,
                               const bool& WITHFETCHPATHS, INVENTORY& ALL, VOLUMELAYOUT& LAYOUT,
                               std::string& PROBLEM) {
  ALL = INVENTORY();
  W = WALKSTATE();
  if (!OPENLAYOUT(SOURCEPATH, LAYOUT, PROBLEM)) return NOVOLUME;
  FOLLOWVOLUMEWRITER();
  W.LAYOUT = LAYOUT;
  W.DELETED = WITHDELETED;
  W.FETCHPATHS = WITHFETCHPATHS;
  W.ALL = &ALL;
  ALL.DRIVE = LAYOUT.DRIVE;
  PATHLIST ELEMENTS;
  int16_t SIGNAL = 0;
  PARSE(SOURCEPATH, ELEMENTS, SIGNAL);
  NOTETYPEDPATH(TYPEDPATHUTF8);
  int16_t COUNT = 0;
  while (COUNT < MAXPATHELEMENTS && !ELEMENTS[size_t(COUNT) + 1].empty()) ++COUNT;
  if (SIGNAL == -1 || COUNT == 0) {
    if (LAYOUT.FIXEDROOT) WALKROOTAREA();
    else WALKRUN(2, -1, LIVEENTRY);
    WALKPENDING();
    PASSOVERDATA();
    FITOTHERHEADS();
    WALKORPHANS();
  } else {
    if (!RESOLVE(ELEMENTS, COUNT)) return NOTHINGTHERE;
    WALKPENDING();
    if (!W.CUTRUNS.empty()) {
      // A folder below the path went on past a full cluster in the middle of a long name: the
      // data region is read once for the clusters that may prove where, its orphans left alone.
      const bool FETCHPATHS = W.FETCHPATHS;
      const uint64_t REFUSED = ALL.REFUSEDFORWRITER;  // the orphans' refusals are not this path's
      W.FETCHPATHS = false;
      PASSOVERDATA();
      W.FETCHPATHS = FETCHPATHS;
      ALL.REFUSEDFORWRITER = REFUSED;
      W.PASSED = false;  // the pass gathered no names: the fetch paths know nothing of it
      PLACELATERCLUSTERS();
      WALKPENDING();
    }
  }
  PUTINORDER();
  if (W.FETCHPATHS) FINDFETCHPATHS();
  FINDOVERLAPS();
  W = WALKSTATE();
  return ALL.ENTRIES.empty() ? NOTHINGTHERE : WALKED;
}
