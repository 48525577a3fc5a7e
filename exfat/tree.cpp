#include "exfat/tree.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <unordered_map>

#include "platform/end_program.h"
#include "platform/page_buffer.h"
#include "platform/progress.h"
#include "platform/round_crew.h"
#include "platform/sector_reads.h"
#include "recovery/outcome.h"

// A directory holds at most 256 MiB of entries; a larger DataLength is read that far.
static const uint64_t MOSTDIRECTORYBYTES = 256ull << 20;

namespace {

// Whether the 32-byte entry at BYTES could begin a directory's later cluster: a type exFAT
// directories hold, in use or not, or the end mark.
bool DIRECTORYLIKE(const uint8_t& TYPE) {
  const uint8_t LIVE = TYPE | INUSEBIT;
  return TYPE == ENDMARK || LIVE == FILETYPE || LIVE == STREAMTYPE || LIVE == NAMETYPE ||
         LIVE == BITMAPTYPE || LIVE == UPCASETYPE || LIVE == 0x83 || LIVE == 0xA0 ||
         LIVE == 0xE0 || LIVE == 0xE1;
}

// A secondary entry's type, in use or not: the stream, a name, a vendor's entry.
bool SECONDARYTYPE(const uint8_t& TYPE) {
  const uint8_t LIVE = TYPE | INUSEBIT;
  return LIVE == STREAMTYPE || LIVE == NAMETYPE || LIVE == 0xE0 || LIVE == 0xE1;
}

bool HASENDMARK(const std::vector<uint8_t>& BYTES, const size_t& FROM) {
  for (size_t AT = FROM; AT + 32 <= BYTES.size(); AT += 32)
    if (BYTES[AT] == ENDMARK) return true;
  return false;
}

// The root's bytes. By its trusted chain; without one, cluster after cluster from its first
// until a cluster holds the end mark or the next does not begin as a directory's would.
void ROOTBYTES(EXFATTREE& TREE, std::vector<uint8_t>& BYTES) {
  const EXFATVOLUME& V = TREE.VOLUME;
  CLUSTERSOF(TREE.MAP, V.ROOTCLUSTER, UNKNOWNLENGTH, false, TREE.ROOT);
  const uint64_t LIMIT = MOSTDIRECTORYBYTES / V.CLUSTERBYTES + 1;
  if (TREE.ROOT.FROMFAT) {
    const uint64_t TOTAL = std::min<uint64_t>(CLUSTERTOTAL(TREE.ROOT), LIMIT);
    READLISTBYTES(V, TREE.ROOT, TOTAL * V.CLUSTERBYTES, BYTES);
    return;
  }
  const std::string WHY = TREE.ROOT.WHY;
  TREE.ROOT = CLUSTERLIST();
  BYTES.clear();
  for (uint64_t CLUSTER = V.ROOTCLUSTER; INHEAP(V, CLUSTER) && CLUSTERTOTAL(TREE.ROOT) < LIMIT;
       ++CLUSTER) {
    std::vector<uint8_t> PART;
    READUNITS(V, CLUSTERUNIT(V, CLUSTER), V.UNITSPERCLUSTER, PART);
    if (!TREE.ROOT.RUNS.empty() && !DIRECTORYLIKE(PART[0])) break;
    if (TREE.ROOT.RUNS.empty()) TREE.ROOT.RUNS.push_back({static_cast<uint32_t>(CLUSTER), 0});
    ++TREE.ROOT.RUNS.back().COUNT;
    const size_t FROM = BYTES.size();
    BYTES.insert(BYTES.end(), PART.begin(), PART.end());
    if (HASENDMARK(BYTES, FROM)) break;
  }
  TREE.ROOT.DOUBTFUL = CLUSTERTOTAL(TREE.ROOT) > 1;
  TREE.ROOT.WHY = TREE.ROOT.DOUBTFUL ? WHY : "";
}

// The sets of the directory in BYTES, in order; broken live ones counted in TREE.
// Each is handed to TAKE as it is read, so that a large directory is never held twice.
void SETSOF(EXFATTREE& TREE, const std::vector<uint8_t>& BYTES, const bool& WITHDELETED,
            const std::string& WHERE, const std::function<void(ENTRYSET&)>& TAKE) {
  const size_t ENTRIES = BYTES.size() / 32;
  for (size_t AT = 0; AT < ENTRIES;) {
    ENTRYSET SET;
    size_t USED = 1;
    std::string WHY;
    const SETVERDICT VERDICT = READSET(BYTES[0], ENTRIES, AT, WITHDELETED, SET, USED, WHY);
    if (VERDICT == ENDOFSETS) break;
    if (VERDICT == SETTAKEN) TAKE(SET);
    if (VERDICT == SETBROKEN && BYTES[AT * 32] == FILETYPE) {
      if (TREE.BROKENSETS++ == 0) TREE.FIRSTBROKEN = "entry " + std::to_string(AT) + " of " + WHERE + ": " + WHY;
    }
    AT += VERDICT == SETTAKEN ? USED : 1;
  }
}

// The up-case table the root's 0x82 entry names, or the fallback with a note.
void READTABLE(EXFATTREE& TREE, const std::vector<uint8_t>& ROOT, std::vector<std::string>& NOTES) {
  ASCIIUPCASE(TREE.UPCASE);
  std::string WHY = "the root has no up-case table entry";
  for (size_t AT = 0; AT + 32 <= ROOT.size(); AT += 32) {
    if (ROOT[AT] == ENDMARK) break;
    if (ROOT[AT] != UPCASETYPE) continue;
    const uint32_t FIRST = LONGVALUE(ROOT[AT + 20]);
    const uint64_t LENGTH = QUADVALUE(ROOT[AT + 24]);
    if (LENGTH == 0 || LENGTH > 131072 || !INHEAP(TREE.VOLUME, FIRST)) {
      WHY = "its entry gives no place for it";
      break;
    }
    // The table is written whole and in order; its chain is not needed to read it.
    CLUSTERLIST LIST;
    LIST.RUNS.push_back({FIRST, static_cast<uint32_t>((LENGTH + TREE.VOLUME.CLUSTERBYTES - 1) /
                                                      TREE.VOLUME.CLUSTERBYTES)});
    std::vector<uint8_t> BYTES;
    READLISTBYTES(TREE.VOLUME, LIST, LENGTH, BYTES);
    if (READUPCASE(BYTES, LONGVALUE(ROOT[AT + 4]), TREE.UPCASE)) return;
    WHY = "its checksum fails";
    break;
  }
  TREE.UPCASEDAMAGED = true;
  NOTES.push_back("the volume's up-case table is damaged (" + WHY +
                  "): names are compared by the case of the letters a to z alone");
}

// CLUSTERSOF without the FAT: an entry whose chain the FAT no longer keeps.
void WITHOUTFAT(CLUSTERMAP& MAP, const uint32_t& FIRST, const uint64_t& LENGTH, CLUSTERLIST& LIST) {
  const bool SAVED = MAP.NOFAT;
  MAP.NOFAT = true;
  CLUSTERSOF(MAP, FIRST, LENGTH, false, LIST);
  MAP.NOFAT = SAVED;
}

// Adds the node of SET (whose name is moved into it) to PARENT's entries.
int32_t ADDNODE(EXFATTREE& TREE, const int32_t& PARENT, ENTRYSET& GIVEN, const ENTRYSTATE& STATE) {
  EXFATNODE NODE;
  NODE.PARENT = PARENT;
  NODE.SET = std::move(GIVEN);
  const ENTRYSET& SET = NODE.SET;
  NODE.NAME = NAMETEXT(SET.NAME);
  NODE.STATE = SET.DELETED ? DELETEDENTRY : STATE;
  const bool NOFATCHAIN = (SET.FLAGS & NOFATCHAINFLAG) != 0;
  const uint64_t LENGTH = SET.DATALENGTH;
  // A deleted entry's chain is gone from the FAT, or another's now: never read for it.
  if (NODE.STATE == LIVEENTRY || NOFATCHAIN) {
    CLUSTERSOF(TREE.MAP, SET.FIRSTCLUSTER, LENGTH, NOFATCHAIN, NODE.CLUSTERS);
  } else {
    WITHOUTFAT(TREE.MAP, SET.FIRSTCLUSTER, LENGTH, NODE.CLUSTERS);
    if (NODE.CLUSTERS.DOUBTFUL) NODE.CLUSTERS.WHY = "a deleted entry's chain is not kept";
  }
  const int32_t INDEX = static_cast<int32_t>(TREE.NODES.size());
  TREE.NODES.push_back(NODE);
  if (PARENT < 0) TREE.TOP.push_back(INDEX);
  else TREE.NODES[size_t(PARENT)].CHILDREN.push_back(INDEX);
  return INDEX;
}

// Reads directory node INDEX and adds its sets; the directories among them go on TODO.
void READDIRECTORY(EXFATTREE& TREE, const int32_t& INDEX, const bool& WITHDELETED,
                   std::vector<int32_t>& TODO) {
  const EXFATNODE& DIR = TREE.NODES[size_t(INDEX)];
  const CLUSTERLIST LIST = DIR.CLUSTERS;
  const ENTRYSTATE STATE = DIR.STATE;
  if (LIST.RUNS.empty()) return;
  if (TREE.DIRCLUSTERS.count(LIST.RUNS[0].FIRST)) {
    ++TREE.LOOPS;  // a directory named twice, or a loop: its entries are where it was read first
    return;
  }
  for (const CLUSTERRUN& RUN : LIST.RUNS)
    for (uint32_t I = 0; I < RUN.COUNT; ++I) TREE.DIRCLUSTERS.insert(RUN.FIRST + I);
  std::vector<uint8_t> BYTES;
  READLISTBYTES(TREE.VOLUME, LIST, std::min(DIR.SET.DATALENGTH, MOSTDIRECTORYBYTES), BYTES);
  SETSOF(TREE, BYTES, WITHDELETED, "the directory at cluster " + std::to_string(LIST.RUNS[0].FIRST),
         [&](ENTRYSET& SET) {
           const int32_t CHILD = ADDNODE(TREE, INDEX, SET, STATE);
           if (TREE.NODES[size_t(CHILD)].ISDIR()) TODO.push_back(CHILD);
         });
}

// The clusters live entries hold, sorted and merged.
std::vector<CLUSTERRUN> LIVERUNS(const EXFATTREE& TREE) {
  std::vector<CLUSTERRUN> RUNS = TREE.ROOT.RUNS;
  for (const EXFATNODE& NODE : TREE.NODES)
    if (NODE.STATE == LIVEENTRY) RUNS.insert(RUNS.end(), NODE.CLUSTERS.RUNS.begin(), NODE.CLUSTERS.RUNS.end());
  std::sort(RUNS.begin(), RUNS.end(),
            [](const CLUSTERRUN& A, const CLUSTERRUN& B) { return A.FIRST < B.FIRST; });
  std::vector<CLUSTERRUN> MERGED;
  for (const CLUSTERRUN& RUN : RUNS) {
    if (!MERGED.empty() && uint64_t(MERGED.back().FIRST) + MERGED.back().COUNT >= RUN.FIRST) {
      const uint64_t END = std::max<uint64_t>(uint64_t(MERGED.back().FIRST) + MERGED.back().COUNT,
                                              uint64_t(RUN.FIRST) + RUN.COUNT);
      MERGED.back().COUNT = static_cast<uint32_t>(END - MERGED.back().FIRST);
    } else {
      MERGED.push_back(RUN);
    }
  }
  return MERGED;
}

bool MEETS(const std::vector<CLUSTERRUN>& SORTED, const CLUSTERRUN& RUN) {
  auto AFTER = std::upper_bound(SORTED.begin(), SORTED.end(), RUN.FIRST,
                                [](const uint32_t& C, const CLUSTERRUN& R) { return C < R.FIRST; });
  if (AFTER != SORTED.begin()) {
    const CLUSTERRUN& BEFORE = *(AFTER - 1);
    if (uint64_t(BEFORE.FIRST) + BEFORE.COUNT > RUN.FIRST) return true;
  }
  return AFTER != SORTED.end() && AFTER->FIRST < uint64_t(RUN.FIRST) + RUN.COUNT;
}

bool OVERWRITTENBY(const std::vector<CLUSTERRUN>& LIVE, const CLUSTERLIST& LIST) {
  for (const CLUSTERRUN& RUN : LIST.RUNS)
    if (MEETS(LIVE, RUN)) return true;
  return false;
}

// 1 KiB behind each share: more than the 19 entries of a set that its last cluster's end cuts.
const uint64_t TAILUNITS = 2;

// A set the heap pass found, and the cluster its file entry lies in.
struct FOUNDSET {
  uint32_t HOME;
  ENTRYSET SET;
};

// Clusters that begin with a set's later entries, and sets a cluster's end cuts: the entries
// each holds, for the proof that one goes on in the other.
struct PIECE {
  uint32_t CLUSTER;
  std::vector<uint8_t> ENTRIES;
};

// One processor's share of a round of the heap pass: its buffer and what it found.
struct SHARE {
  PAGEBUFFER BYTES;
  std::vector<FOUNDSET> FOUND;
  std::vector<PIECE> HEADS, CUTS;
};

// Reads COUNT clusters from FIRST (and the tail behind them, where the heap goes on to LAST)
// into the share's buffer and tests every cluster that KNOWN (sorted runs) does not hold.
void SCANSHARE(const EXFATVOLUME& V, const std::vector<CLUSTERRUN>& KNOWN, const uint64_t& FIRST,
               const uint64_t& COUNT, const uint64_t& LAST, const bool& WITHDELETED,
               const size_t& CAPACITY, SHARE& S) {
  const uint64_t TAIL = FIRST + COUNT <= LAST ? TAILUNITS : 0;
  const size_t READ = (COUNT * V.UNITSPERCLUSTER + TAIL) * 512;
  const size_t HELD = (COUNT * V.UNITSPERCLUSTER + TAILUNITS) * 512;
  // A share that lies in a hole of a sparse image is zeros: no set can be there, nothing is read.
  const uint64_t START = CLUSTERUNIT(V, FIRST);
  if (NEXTDATASECTOR(V.DRIVE, START) >= START + READ / 512) return;
  READUNITSINTO(V, CLUSTERUNIT(V, FIRST), READ / 512, S.BYTES[0], CAPACITY);
  std::memset(S.BYTES.get() + READ, 0, HELD - READ);
  const uint8_t* const BYTES = S.BYTES.get();
  const size_t ENTRIES = HELD / 32;
  const size_t PERCLUSTER = V.CLUSTERBYTES / 32;
  const uint8_t DELETEDTYPE = WITHDELETED ? static_cast<uint8_t>(FILETYPE & ~INUSEBIT) : FILETYPE;
  size_t KNOWNAT = static_cast<size_t>(
      std::upper_bound(KNOWN.begin(), KNOWN.end(), FIRST,
                       [](const uint64_t& C, const CLUSTERRUN& R) { return C < R.FIRST; }) -
      KNOWN.begin());
  if (KNOWNAT > 0) --KNOWNAT;
  for (size_t INDEX = 0; INDEX < COUNT; ++INDEX) {
    const uint64_t CLUSTER = FIRST + INDEX;
    while (KNOWNAT < KNOWN.size() && uint64_t(KNOWN[KNOWNAT].FIRST) + KNOWN[KNOWNAT].COUNT <= CLUSTER)
      ++KNOWNAT;
    if (KNOWNAT < KNOWN.size() && KNOWN[KNOWNAT].FIRST <= CLUSTER) continue;  // known already
    const size_t BASE = INDEX * PERCLUSTER;
    if (SECONDARYTYPE(BYTES[BASE * 32]))  // a set's later entries: a directory goes on here
      S.HEADS.push_back({static_cast<uint32_t>(CLUSTER),
                         std::vector<uint8_t>(BYTES + BASE * 32, BYTES + BASE * 32 + 18 * 32)});
    for (size_t INCLUSTER = 0; INCLUSTER < PERCLUSTER;) {
      const uint8_t TYPE = BYTES[(BASE + INCLUSTER) * 32];
      if (TYPE != FILETYPE && TYPE != DELETEDTYPE) {  // most entries of most clusters
        ++INCLUSTER;
        continue;
      }
      const size_t AT = BASE + INCLUSTER;
      ENTRYSET SET;
      size_t USED = 1;
      std::string WHY;
      if (READSET(BYTES[0], ENTRIES, AT, WITHDELETED, SET, USED, WHY) == SETTAKEN) {
        S.FOUND.push_back({static_cast<uint32_t>(CLUSTER), SET});
        INCLUSTER += USED;
        continue;
      }
      // A set the cluster's end cuts: its later entries may begin another cluster of its
      // folder. Its entries up to the end must be secondaries of its own state.
      const size_t SECONDARIES = BYTES[AT * 32 + 1];
      bool CUT = SECONDARIES >= 2 && SECONDARIES <= 18 && INCLUSTER + SECONDARIES >= PERCLUSTER;
      for (size_t K = 1; CUT && INCLUSTER + K < PERCLUSTER; ++K) {
        const uint8_t LATER = BYTES[(AT + K) * 32];
        CUT = (LATER & INUSEBIT) == (TYPE & INUSEBIT) && (LATER & 0x40) != 0;
      }
      if (CUT)
        S.CUTS.push_back({static_cast<uint32_t>(CLUSTER),
                          std::vector<uint8_t>(BYTES + AT * 32, BYTES + (BASE + PERCLUSTER) * 32)});
      ++INCLUSTER;
    }
  }
}

}  // namespace

// Marks the entries of SIBLINGS that no path reaches: a path takes the first entry of its name
// that is not deleted, and a deleted one only where there is none, the first of them.
static void MARKAMONG(EXFATTREE& TREE, const std::vector<int32_t>& SIBLINGS) {
  std::unordered_map<std::u16string, bool> LIVENAME;  // upper-cased name -> a live entry has it
  std::unordered_set<std::u16string> TAKEN;           // names a reachable entry has
  const auto KEY = [&TREE](const EXFATNODE& NODE) {
    std::vector<uint16_t> UNITS = NODE.SET.NAME;
    if (!NODE.HASSET) NAMEUNITS(NODE.NAME, UNITS);
    std::u16string UPPER;
    for (const uint16_t& UNIT : UNITS) UPPER += static_cast<char16_t>(TREE.UPCASE.MAP[UNIT]);
    return UPPER;
  };
  for (const int32_t& N : SIBLINGS)
    if (TREE.NODES[size_t(N)].STATE != DELETEDENTRY) LIVENAME[KEY(TREE.NODES[size_t(N)])] = true;
  for (const int32_t& N : SIBLINGS) {
    EXFATNODE& NODE = TREE.NODES[size_t(N)];
    const std::u16string NAME = KEY(NODE);
    const bool DELETED = NODE.STATE == DELETEDENTRY;
    NODE.NAMESAKE = !TAKEN.insert(NAME).second || (DELETED && LIVENAME.count(NAME));
  }
}

static void MARKNAMESAKES(EXFATTREE& TREE) {
  std::vector<int32_t> ROOT, FOUND;
  for (const int32_t& N : TREE.TOP) (TREE.NODES[size_t(N)].FOUNDFOLDER ? FOUND : ROOT).push_back(N);
  MARKAMONG(TREE, ROOT);
  MARKAMONG(TREE, FOUND);
  for (size_t I = 0; I < TREE.NODES.size(); ++I) MARKAMONG(TREE, TREE.NODES[I].CHILDREN);
}

bool NAMEMATCHES(const EXFATTREE& TREE, const EXFATNODE& NODE, const std::vector<uint16_t>& ELEMENT) {
  if (!NODE.HASSET) {
    std::vector<uint16_t> OWN;
    NAMEUNITS(NODE.NAME, OWN);
    return SAMENAME(OWN, ELEMENT, TREE.UPCASE);
  }
  // The stored hash was taken with the volume's own table: with the fallback it may differ.
  if (!TREE.UPCASEDAMAGED && NODE.SET.NAMEHASH != NAMEHASH(ELEMENT, TREE.UPCASE)) return false;
  return SAMENAME(NODE.SET.NAME, ELEMENT, TREE.UPCASE);
}

bool WALKVOLUME(const uint8_t& DRIVE, const bool& NOFAT, const bool& WITHDELETED, EXFATTREE& TREE,
                std::vector<std::string>& NOTES, std::string& PROBLEM) {
  if (!OPENEXFAT(DRIVE, TREE.VOLUME, NOTES, PROBLEM)) return false;
  TREE.MAP.VOLUME = &TREE.VOLUME;
  TREE.MAP.NOFAT = NOFAT;
  std::vector<uint8_t> ROOT;
  ROOTBYTES(TREE, ROOT);
  for (const CLUSTERRUN& RUN : TREE.ROOT.RUNS)
    for (uint32_t I = 0; I < RUN.COUNT; ++I) TREE.DIRCLUSTERS.insert(RUN.FIRST + I);
  READTABLE(TREE, ROOT, NOTES);
  std::vector<int32_t> TODO;
  SETSOF(TREE, ROOT, WITHDELETED, "the root", [&](ENTRYSET& SET) {
    const int32_t NODE = ADDNODE(TREE, -1, SET, LIVEENTRY);
    if (TREE.NODES[size_t(NODE)].ISDIR()) TODO.push_back(NODE);
  });
  // The live tree first, so that a deleted directory is read only where no live entry holds its
  // clusters now.
  std::vector<int32_t> DELETEDDIRS;
  while (!TODO.empty()) {
    const int32_t NEXT = TODO.back();
    TODO.pop_back();
    if (TREE.NODES[size_t(NEXT)].STATE == DELETEDENTRY) DELETEDDIRS.push_back(NEXT);
    else READDIRECTORY(TREE, NEXT, WITHDELETED, TODO);
  }
  const std::vector<CLUSTERRUN> LIVE = LIVERUNS(TREE);
  for (EXFATNODE& NODE : TREE.NODES)
    if (NODE.STATE == DELETEDENTRY) NODE.OVERWRITTEN = OVERWRITTENBY(LIVE, NODE.CLUSTERS);
  std::reverse(DELETEDDIRS.begin(), DELETEDDIRS.end());
  while (!DELETEDDIRS.empty()) {
    const int32_t NEXT = DELETEDDIRS.back();
    DELETEDDIRS.pop_back();
    if (TREE.NODES[size_t(NEXT)].OVERWRITTEN) continue;
    const size_t BEFORE = TREE.NODES.size();
    std::vector<int32_t> MORE;
    READDIRECTORY(TREE, NEXT, WITHDELETED, MORE);
    for (size_t I = BEFORE; I < TREE.NODES.size(); ++I) {
      TREE.NODES[I].STATE = DELETEDENTRY;  // what a deleted directory holds is deleted with it
      TREE.NODES[I].OVERWRITTEN = OVERWRITTENBY(LIVE, TREE.NODES[I].CLUSTERS);
    }
    DELETEDDIRS.insert(DELETEDDIRS.end(), MORE.rbegin(), MORE.rend());
  }
  MARKNAMESAKES(TREE);
  return true;
}

void PASSOVERHEAP(EXFATTREE& TREE, const bool& WITHDELETED) {
  if (TREE.HEAPPASSED) return;
  TREE.HEAPPASSED = true;
  const EXFATVOLUME& V = TREE.VOLUME;
  // What needs no look: clusters read as directories, and what live entries hold.
  std::vector<CLUSTERRUN> KNOWN = LIVERUNS(TREE);
  for (const uint32_t& C : TREE.DIRCLUSTERS) KNOWN.push_back({C, 1});
  std::sort(KNOWN.begin(), KNOWN.end(),
            [](const CLUSTERRUN& A, const CLUSTERRUN& B) { return A.FIRST < B.FIRST; });
  std::vector<FOUNDSET> FOUND;
  std::vector<PIECE> HEADS, CUTS;
  // Clusters are read in shares of about 1 MiB, with the next 19 entries behind each share, so
  // that a set across a cluster's end is read whole; a round gives one share to each processor
  // of the crew, which reads and tests its own, and the shares' findings are then taken in the
  // heap's order, so that what the pass finds is the same on any number of processors.
  const uint64_t PERSHARE = std::max<uint64_t>(1, (1u << 20) / V.CLUSTERBYTES);
  // The last cluster that begins inside the drive: past an image's end nothing can be read.
  if (V.DRIVEUNITS <= V.HEAPSTART) return;
  const uint64_t LAST = std::min<uint64_t>(uint64_t(V.CLUSTERCOUNT) + 1,
                                           (V.DRIVEUNITS - V.HEAPSTART - 1) / V.UNITSPERCLUSTER + 2);
  const size_t SHAREBYTES = (PERSHARE * V.UNITSPERCLUSTER + TAILUNITS) * 512;
  // Every buffer before the crew starts, and as many members as there are buffers for: too
  // little memory for one ends the run here.
  std::vector<SHARE> SHARES(CREWSIZE());
  size_t HELD = 0;
  while (HELD < SHARES.size() && (SHARES[HELD].BYTES = NEWPAGEBUFFER(SHAREBYTES, false)) != nullptr)
    ++HELD;
  if (HELD == 0) OUTOFMEMORY();
  uint64_t ROUNDFIRST = 2;
  ROUNDCREW CREW;
  const auto WORK = [&](const size_t& K) {
    SHARE& S = SHARES[K];
    S.FOUND.clear();
    S.HEADS.clear();
    S.CUTS.clear();
    const uint64_t FIRST = ROUNDFIRST + K * PERSHARE;
    if (FIRST > LAST) return;
    SCANSHARE(V, KNOWN, FIRST, std::min(PERSHARE, LAST - FIRST + 1), LAST, WITHDELETED, SHAREBYTES, S);
  };
  const size_t MEMBERS = STARTCREW(CREW, WORK, HELD);
  const uint64_t PERROUND = PERSHARE * MEMBERS;
  for (uint64_t K = 0; K < ROUNDSAHEAD; ++K)
    if (2 + K * PERROUND <= LAST)
      READSOON(V.DRIVE, CLUSTERUNIT(V, 2 + K * PERROUND), PERROUND * V.UNITSPERCLUSTER);
  STARTPROGRESS("reading the cluster heap", (LAST - 1) * V.CLUSTERBYTES, true);
  for (; ROUNDFIRST <= LAST; ROUNDFIRST += PERROUND) {
    // A hole of a sparse image holds no set: the round starts at the cluster of the next data.
    const uint64_t DATA = NEXTDATASECTOR(V.DRIVE, CLUSTERUNIT(V, ROUNDFIRST));
    if (DATA > CLUSTERUNIT(V, ROUNDFIRST)) {
      ROUNDFIRST = (DATA - V.HEAPSTART) / V.UNITSPERCLUSTER + 2;
      if (ROUNDFIRST > LAST) break;
    }
    const uint64_t AHEAD = ROUNDFIRST + ROUNDSAHEAD * PERROUND;
    if (AHEAD <= LAST) READSOON(V.DRIVE, CLUSTERUNIT(V, AHEAD), PERROUND * V.UNITSPERCLUSTER);
    RUNROUND(CREW);
    for (size_t K = 0; K < MEMBERS; ++K) {
      FOUND.insert(FOUND.end(), SHARES[K].FOUND.begin(), SHARES[K].FOUND.end());
      HEADS.insert(HEADS.end(), SHARES[K].HEADS.begin(), SHARES[K].HEADS.end());
      CUTS.insert(CUTS.end(), SHARES[K].CUTS.begin(), SHARES[K].CUTS.end());
    }
    SHOWPROGRESS((ROUNDFIRST - 2) * V.CLUSTERBYTES);
  }
  ENDCREW(CREW);
  ENDPROGRESS();
  // A cut set whose checksum holds with the first entries of exactly one head is whole: that
  // head's cluster is the next of the cut set's folder. No guess by place or name.
  std::vector<std::pair<uint32_t, uint32_t>> LINKS;  // cluster, the cluster its folder goes on in
  for (const PIECE& CUT : CUTS) {
    const size_t HAVE = CUT.ENTRIES.size() / 32;
    const size_t WANT = size_t(CUT.ENTRIES[1]) + 1;
    int32_t ONLY = -1;
    ENTRYSET TAKEN;
    for (size_t H = 0; H < HEADS.size(); ++H) {
      // The head's first entries must be what the set wants there: the stream entry where the
      // cut left it out, secondaries of the set's own state, before anything is joined.
      bool FITS = true;
      for (size_t K = 0; K < WANT - HAVE && FITS; ++K) {
        const uint8_t TYPE = HEADS[H].ENTRIES[K * 32];
        FITS = (TYPE & INUSEBIT) == (CUT.ENTRIES[0] & INUSEBIT) && (TYPE & 0x40) != 0 &&
               (HAVE + K != 1 || (TYPE | INUSEBIT) == STREAMTYPE);
      }
      if (!FITS) continue;
      std::vector<uint8_t> JOINED = CUT.ENTRIES;
      JOINED.insert(JOINED.end(), HEADS[H].ENTRIES.begin(),
                    HEADS[H].ENTRIES.begin() + static_cast<long>((WANT - HAVE) * 32));
      ENTRYSET SET;
      size_t USED = 1;
      std::string WHY;
      if (READSET(JOINED[0], WANT, 0, WITHDELETED, SET, USED, WHY) != SETTAKEN) continue;
      if (ONLY >= 0) {
        ONLY = -2;  // two heads would do: neither is proved
        break;
      }
      ONLY = static_cast<int32_t>(H);
      TAKEN = SET;
    }
    if (ONLY < 0) continue;
    FOUND.push_back({CUT.CLUSTER, TAKEN});
    LINKS.push_back({CUT.CLUSTER, HEADS[size_t(ONLY)].CLUSTER});
  }
  TREE.ORPHANSETS = FOUND.size();
  if (FOUND.empty()) return;
  // Found directories and the clusters they claim: the first set to name a cluster keeps it.
  // Clusters of one folder are joined: a directory's claimed clusters, unclaimed clusters of
  // sets that follow each other, and a cluster with the one its cut set proved it goes on in.
  std::unordered_map<uint32_t, int32_t> CLAIMED;  // cluster -> node of the found directory
  std::unordered_map<uint32_t, uint32_t> JOIN;    // cluster -> a cluster of its folder (a forest)
  const auto ROOTOF = [&JOIN](uint32_t C) {
    for (auto AT = JOIN.find(C); AT != JOIN.end() && AT->second != C; AT = JOIN.find(C)) C = AT->second;
    return C;
  };
  const auto UNITE = [&JOIN, &ROOTOF](const uint32_t& A, const uint32_t& B) {
    const uint32_t RA = ROOTOF(A), RB = ROOTOF(B);
    if (RA != RB) JOIN[std::max(RA, RB)] = std::min(RA, RB);  // a folder is named by its lowest
  };
  std::vector<int32_t> FOUNDNODE(FOUND.size(), -1);
  std::unordered_set<uint32_t> LIVEDIRS;
  for (const EXFATNODE& NODE : TREE.NODES)
    if (NODE.ISDIR() && !NODE.CLUSTERS.RUNS.empty()) LIVEDIRS.insert(NODE.CLUSTERS.RUNS[0].FIRST);
  LIVEDIRS.insert(V.ROOTCLUSTER);
  const std::vector<CLUSTERRUN> LIVE = LIVERUNS(TREE);
  std::unordered_set<uint32_t> HOMES;
  for (const FOUNDSET& F : FOUND) HOMES.insert(F.HOME);
  for (size_t I = 0; I < FOUND.size(); ++I) {
    EXFATNODE NODE;
    NODE.SET = FOUND[I].SET;
    NODE.NAME = NAMETEXT(NODE.SET.NAME);
    NODE.STATE = NODE.SET.DELETED ? DELETEDENTRY : ORPHANENTRY;
    const bool NOFATCHAIN = (NODE.SET.FLAGS & NOFATCHAINFLAG) != 0;
    // An old set's chain is not the FAT's now: consecutive clusters, or its NoFatChain run.
    if (NOFATCHAIN) CLUSTERSOF(TREE.MAP, NODE.SET.FIRSTCLUSTER, NODE.SET.DATALENGTH, true, NODE.CLUSTERS);
    else WITHOUTFAT(TREE.MAP, NODE.SET.FIRSTCLUSTER, NODE.SET.DATALENGTH, NODE.CLUSTERS);
    if (NODE.CLUSTERS.DOUBTFUL) NODE.CLUSTERS.WHY = "the chain of an entry no walk reached is not the FAT's";
    NODE.OVERWRITTEN = OVERWRITTENBY(LIVE, NODE.CLUSTERS);
    FOUNDNODE[I] = static_cast<int32_t>(TREE.NODES.size());
    TREE.NODES.push_back(NODE);
    if (!TREE.NODES.back().ISDIR() || NODE.CLUSTERS.RUNS.empty()) continue;
    if (LIVEDIRS.count(NODE.CLUSTERS.RUNS[0].FIRST)) continue;  // a stale set of a live directory
    // Consecutive clusters a chain was needed for are the directory's only while each holds
    // sets: a directory that grew elsewhere stops at the first that does not.
    const bool DOUBTFUL = NODE.CLUSTERS.DOUBTFUL;
    const uint32_t FIRST = NODE.CLUSTERS.RUNS[0].FIRST;
    bool GOING = true;
    for (size_t R = 0; R < NODE.CLUSTERS.RUNS.size() && GOING; ++R)
      for (uint32_t K = 0; K < NODE.CLUSTERS.RUNS[R].COUNT && GOING; ++K) {
        const uint32_t CLUSTER = NODE.CLUSTERS.RUNS[R].FIRST + K;
        GOING = !DOUBTFUL || (R == 0 && K == 0) || HOMES.count(CLUSTER) != 0;
        if (GOING && CLAIMED.emplace(CLUSTER, FOUNDNODE[I]).second) UNITE(FIRST, CLUSTER);
      }
  }
  for (const uint32_t& C : HOMES)
    if (!CLAIMED.count(C) && HOMES.count(C - 1) && !CLAIMED.count(C - 1)) UNITE(C - 1, C);
  for (const auto& LINK : LINKS) {
    const auto A = CLAIMED.find(LINK.first), B = CLAIMED.find(LINK.second);
    if (A != CLAIMED.end() && B != CLAIMED.end() && A->second != B->second) continue;
    UNITE(LINK.first, LINK.second);
  }
  std::unordered_map<uint32_t, int32_t> FOLDEROF;  // root of the joined clusters -> folder node
  for (const auto& C : CLAIMED) FOLDEROF.emplace(ROOTOF(C.first), C.second);
  for (size_t I = 0; I < FOUND.size(); ++I) {
    const uint32_t ROOT = ROOTOF(FOUND[I].HOME);
    auto GROUP = FOLDEROF.find(ROOT);
    if (GROUP == FOLDEROF.end()) {
      EXFATNODE FOLDER;
      FOLDER.HASSET = false;
      FOLDER.FOUNDFOLDER = true;
      FOLDER.FOUNDCLUSTER = ROOT;
      FOLDER.NAME = "DIR" + std::to_string(ROOT);
      FOLDER.STATE = ORPHANENTRY;
      FOLDER.CLUSTERS.RUNS.push_back({ROOT, 1});
      GROUP = FOLDEROF.emplace(ROOT, static_cast<int32_t>(TREE.NODES.size())).first;
      TREE.NODES.push_back(FOLDER);
      TREE.TOP.push_back(GROUP->second);
    }
    TREE.NODES[size_t(FOUNDNODE[I])].PARENT = GROUP->second;
  }
  // A found directory that holds its own naming set, or stands in a ring of directories naming
  // each other, has no place: it stands at the top of FOUND.000 under its own name.
  for (size_t I = 0; I < FOUND.size(); ++I) {
    const int32_t NODE = FOUNDNODE[I];
    int32_t AT = TREE.NODES[size_t(NODE)].PARENT;
    size_t STEPS = 0;
    while (AT >= 0 && AT != NODE && STEPS <= FOUND.size()) {
      AT = TREE.NODES[size_t(AT)].PARENT;
      ++STEPS;
    }
    if (AT == NODE || STEPS > FOUND.size()) {
      TREE.NODES[size_t(NODE)].PARENT = -1;
      TREE.NODES[size_t(NODE)].FOUNDFOLDER = true;
      ++TREE.LOOPS;
    }
  }
  for (size_t I = 0; I < FOUND.size(); ++I) {
    const int32_t NODE = FOUNDNODE[I];
    const int32_t PARENT = TREE.NODES[size_t(NODE)].PARENT;
    std::vector<int32_t>& SIBLINGS = PARENT < 0 ? TREE.TOP : TREE.NODES[size_t(PARENT)].CHILDREN;
    SIBLINGS.push_back(NODE);
    // What a deleted found directory holds is deleted with it.
    if (PARENT >= 0 && TREE.NODES[size_t(PARENT)].STATE == DELETEDENTRY)
      TREE.NODES[size_t(NODE)].STATE = DELETEDENTRY;
  }
  MARKNAMESAKES(TREE);
}

void TREEORDER(const EXFATTREE& TREE, const int32_t& TOP, std::vector<int32_t>& ORDER) {
  ORDER.clear();
  std::vector<int32_t> STACK;
  if (TOP >= 0) STACK.push_back(TOP);
  else STACK.assign(TREE.TOP.rbegin(), TREE.TOP.rend());
  std::vector<bool> SEEN(TREE.NODES.size(), false);
  while (!STACK.empty()) {
    const int32_t AT = STACK.back();
    STACK.pop_back();
    if (SEEN[size_t(AT)]) continue;
    SEEN[size_t(AT)] = true;
    ORDER.push_back(AT);
    const std::vector<int32_t>& CHILDREN = TREE.NODES[size_t(AT)].CHILDREN;
    STACK.insert(STACK.end(), CHILDREN.rbegin(), CHILDREN.rend());
  }
}
