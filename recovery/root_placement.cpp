#include "recovery/root_placement.h"

#include <algorithm>
#include <cstring>

#include "dirent/case_map.h"
#include "dirent/score.h"
#include "dirent/slot_name.h"
#include "disk/sector_reader.h"
#include "platform/end_program.h"
#include "platform/page_buffer.h"
#include "recovery/fat_chains.h"
#include "recovery/first_look.h"
#include "recovery/folder_run.h"
#include "recovery/outcome.h"
#include "recovery/path_parser.h"
#include "recovery/slot_rules.h"
#include "recovery/volume_layout.h"

ROOTPLACE PLACEOFRUN(const RUNKIND& WHERE) {
  return WHERE == ROOTRUN ? INROOT : WHERE == FOLDERRUN ? INFOLDER : UNPLACED;
}

SLOTFATE PLACENAMEDSLOT(ROOTPLACEMENT& P, const NAMEDSLOT& MET, ROOTCHOICE& CHOICE,
                        bool& SHORTWINS) {
  SHORTWINS = false;
  if (MET.PLACE == INROOT && MET.BYLONGNAME && MET.WHERE == ROOTRUN) {
    // A short name of the element in the root's own run would win over this long name.
    if (!P.PENDING.FOUND) {
      P.PENDING.FOUND = true;
      P.PENDING.SLOT = MET.SLOT;
      P.PENDING.BYTE = MET.BYTE;
    }
    return HELDBYLONGNAME;
  }
  if (MET.PLACE == INROOT && !MET.BYLONGNAME) {
    SHORTWINS = P.PENDING.FOUND;
    CHOICE = ROOTCHOICE();
    CHOICE.FOUND = true;
    CHOICE.SLOT = MET.SLOT;
    CHOICE.BYTE = MET.BYTE;
    return TAKENNOW;
  }
  // One placed in the root by folder entries alone, or by its long name outside the root's run,
  // is told apart from the others at the end, as one outside every folder.
  if (P.ASIDE.size() < 256)
    P.ASIDE.push_back({MET.SLOT, MET.CLUSTER, MET.PLACE == INROOT ? UNPLACED : MET.PLACE, MET.BYTE,
                       MET.ORPHANHEAD, MET.BYLONGNAME});
  return SETASIDE;
}

// The clusters of SLOTS, for a host message: "5, 9 and 12".
static std::string CLUSTERLIST(const std::vector<ASIDESLOT>& SLOTS, const ROOTPLACE& PLACE) {
  std::vector<uint32_t> CLUSTERS;
  for (const ASIDESLOT& A : SLOTS)
    if (A.PLACE == PLACE && (CLUSTERS.empty() || CLUSTERS.back() != A.CLUSTER))
      CLUSTERS.push_back(A.CLUSTER);
  std::string LIST;
  for (size_t I = 0; I < CLUSTERS.size() && I < 12; ++I)
    LIST += (I == 0 ? "" : I + 1 == CLUSTERS.size() ? " and " : ", ") + GROUPED(CLUSTERS[I]);
  if (CLUSTERS.size() > 12) LIST += " and " + GROUPED(CLUSTERS.size() - 12) + " more";
  return LIST;
}

static size_t CLUSTERSOF(const std::vector<ASIDESLOT>& SLOTS, const ROOTPLACE& PLACE) {
  size_t COUNT = 0;
  uint32_t LAST = 0;
  for (const ASIDESLOT& A : SLOTS)
    if (A.PLACE == PLACE && (COUNT == 0 || A.CLUSTER != LAST)) {
      ++COUNT;
      LAST = A.CLUSTER;
    }
  return COUNT;
}

ROOTCHOICE CHOOSESETASIDE(ROOTPLACEMENT& P) {
  if (P.PENDING.FOUND) return P.PENDING;
  std::vector<ASIDESLOT>& ASIDE = P.ASIDE;
  // An entry elsewhere named by its long name is a candidate only when no slot of the short name
  // is: the short names keep the choice they always had.
  if (std::any_of(ASIDE.begin(), ASIDE.end(), [](const ASIDESLOT& A) { return !A.BYLONGNAME; }))
    ASIDE.erase(
        std::remove_if(ASIDE.begin(), ASIDE.end(), [](const ASIDESLOT& A) { return A.BYLONGNAME; }),
        ASIDE.end());
  // Only slots set aside: one outside every folder the scan knows is the root's, if one is. Two
  // or more such, in different clusters, cannot be told apart: the first is taken, and the run
  // says so and ends AMBIGUOUS. With none, the first of a folder's is taken, as a volume after a
  // quick format has them.
  ROOTCHOICE CHOICE;
  CHOICE.PLACE = CLUSTERSOF(ASIDE, UNPLACED) > 0 ? UNPLACED : INFOLDER;
  const auto FIRST = std::find_if(ASIDE.begin(), ASIDE.end(),
                                  [&](const ASIDESLOT& A) { return A.PLACE == CHOICE.PLACE; });
  if (FIRST == ASIDE.end()) return CHOICE;
  CHOICE.FOUND = true;
  CHOICE.SLOT = FIRST->SLOT;
  CHOICE.BYTE = FIRST->BYTE;
  CHOICE.CLUSTER = FIRST->CLUSTER;
  CHOICE.SETASIDE = true;
  CHOICE.CANDIDATES = CLUSTERSOF(ASIDE, CHOICE.PLACE);
  if (CHOICE.CANDIDATES > 1) CHOICE.CLUSTERS = CLUSTERLIST(ASIDE, CHOICE.PLACE);
  return CHOICE;
}

ROOTCHOICE ROOTSCANCHOOSES(const std::vector<NAMEDSLOT>& MET) {
  ROOTPLACEMENT P;
  ROOTCHOICE CHOICE;
  bool SHORTWINS = false;
  for (const NAMEDSLOT& SLOT : MET) {
    // The scan stops where the root's own run ends with a slot held by its long name.
    if (SLOT.AFTERROOTRUN && P.PENDING.FOUND) return P.PENDING;
    if (PLACENAMEDSLOT(P, SLOT, CHOICE, SHORTWINS) == TAKENNOW) return CHOICE;
  }
  return CHOOSESETASIDE(P);
}

// The slot of the directory bytes BYTES at slot S.
static DIRTYPE SLOTAT(const uint8_t* BYTES, const uint32_t& S) {
  DIRTYPE SLOT;
  std::memcpy(&SLOT, BYTES + 32 * S, sizeof SLOT);
  return SLOT;
}

void ROOTOWNSLOTS(const uint8_t (&SECTOR)[512], const std::string& ELEMENT, const bool& SHORTWANTED,
                  const bool& LONGWANTED, LONGNAMERUN& RUN, const uint64_t& BYTE,
                  const uint32_t& CLUSTER, std::vector<NAMEDSLOT>& MET) {
  DIRTYPE SHORT;
  const int16_t AT = SHORTWANTED ? ACCEPTEDROOTSLOT(SECTOR, ELEMENT, SHORT) : -1;
  const uint16_t LONGMASK = LONGWANTED ? LONGNAMEDSLOTS(SECTOR, ELEMENT, RUN) : 0;
  for (int16_t L = 0; L < 16; ++L) {
    const bool ISSHORT = L == AT;
    if (!ISSHORT && !(LONGMASK >> L & 1)) continue;
    NAMEDSLOT SLOT;
    SLOT.SLOT = ISSHORT ? SHORT : SLOTAT(SECTOR, static_cast<uint32_t>(L));
    SLOT.BYTE = BYTE + 32u * uint16_t(L);
    SLOT.CLUSTER = CLUSTER;
    SLOT.WHERE = ROOTRUN;
    SLOT.PLACE = INROOT;
    SLOT.BYLONGNAME = !ISSHORT;
    MET.push_back(SLOT);
  }
}

bool FOLDERENTRY(const DIRTYPE& SLOT) {
  return (SLOT.ATTRIBUTE & DIRECTORYBIT) != 0 && SLOT.ATTRIBUTE != LONGNAMEMARK &&
         SLOT.FILENAME[0] != '.' && SLOT.FILENAME[0] != DELETEDMARK && DIRSCORE(SLOT) > 2;
}

uint32_t FOLDERNAMED(const DIRTYPE& SLOT) { return FOLDERENTRY(SLOT) ? SLOTFIRSTCLUSTER(SLOT) : 0; }

// Whether CLUSTER names the root, as a ".." entry names it: 0, or the root's first cluster.
static bool NAMESROOTFOLDER(const uint32_t& CLUSTER) { return CLUSTER == 0 || CLUSTER == 2; }

void STARTSCANRUN(SCANRUNSTATE& RUN, const uint32_t& SPC, const std::vector<uint32_t>& CHAIN) {
  RUN.INCLUSTER = SPC - 1;
  RUN.ROOTOWN = std::unordered_set<uint32_t>(CHAIN.begin(), CHAIN.end());
  RUN.OWNEDCLUSTERS.insert(CHAIN.begin(), CHAIN.end());
  RUN.ROOTCHAINED = !CHAIN.empty();
}

bool ENTERRUNCLUSTER(SCANRUNSTATE& RUN, const uint8_t (&BYTES)[512], const bool& DOTFIRST,
                     const bool& STOPATROOTHEAD) {
  bool ROOTHEAD = false;
  RUN.INCLUSTER = 0;
  ++RUN.CLUSTER;
  const bool WASPROVED = RUN.PROVED;
  RUN.PROVED = false;
  if (RUN.CLUSTER == 2) {
    RUN.KIND = ROOTRUN;
    RUN.HEAD = RUN.CLUSTER;
    RUN.PROVED = RUN.ROOTCHAINED;
  } else if (DOTFIRST && DIRECTORYHEAD(BYTES, RUN.CLUSTER)) {
    // A folder's head. One whose ".." names the root but which no entry of the root's run names
    // is an orphan (the old tree after a quick format): not set aside.
    DIRTYPE DOTDOT;
    std::memcpy(&DOTDOT, BYTES + 32, sizeof DOTDOT);
    const bool ORPHAN = NAMESROOTFOLDER(SLOTFIRSTCLUSTER(DOTDOT)) && RUN.NAMEDALL &&
                        RUN.NAMED.count(RUN.CLUSTER) == 0;
    // The root's run ended at a full cluster.
    ROOTHEAD = RUN.KIND == ROOTRUN;
    if (ROOTHEAD && STOPATROOTHEAD) return true;
    RUN.KIND = ORPHAN ? ORPHANRUN : FOLDERRUN;
    RUN.HEAD = RUN.CLUSTER;
    for (const uint32_t LATER : CHAINLIST(FOLDERCHAIN(RUN.CLUSTER))) {
      RUN.PROVED = true;
      if (LATER != RUN.CLUSTER && RUN.CHAINED.size() < (1u << 20) &&
          RUN.CHAINED.emplace(LATER, std::make_pair(RUN.CLUSTER, RUN.KIND)).second)
        RUN.OWNEDCLUSTERS.insert(LATER);
    }
  } else if (WASPROVED) {
    RUN.KIND = NORUN;  // the run's proved chain does not go on here
  }
  RUN.OWNED = RUN.ROOTOWN.count(RUN.CLUSTER) > 0;
  if (RUN.OWNED) {
    RUN.KIND = ROOTRUN;
    RUN.HEAD = 2;
  }
  const auto OWNER = RUN.CHAINED.find(RUN.CLUSTER);
  if (OWNER != RUN.CHAINED.end() && !RUN.OWNED) {
    RUN.HEAD = OWNER->second.first;
    RUN.KIND = OWNER->second.second;
    RUN.OWNED = true;
  }
  if (RUN.OWNED) RUN.PROVED = true;
  return ROOTHEAD;
}

bool ENTERRUNSECTOR(SCANRUNSTATE& RUN, const uint8_t (&BYTES)[512], const uint8_t& FLAGS,
                    const uint32_t& SPC, const bool& STOPATROOTHEAD, uint32_t& END) {
  bool ROOTHEAD = false;
  if (++RUN.INCLUSTER == SPC) {
    ROOTHEAD = ENTERRUNCLUSTER(RUN, BYTES, (FLAGS & MAYBEHEAD) != 0, STOPATROOTHEAD);
    if (ROOTHEAD && STOPATROOTHEAD) return true;
  }
  // Slots from END on lie past the run's end slot.
  END = RUN.KIND == NORUN ? 0 : ENDSLOTOF(BYTES[0], 16);
  if (RUN.KIND == NORUN && (FLAGS & MAYBEFOLDER) && RUN.NAMERS.size() < 65536)
    for (uint32_t S = 0; S < 16; ++S) {
      const DIRTYPE SLOT = SLOTAT(BYTES, S);
      if (FOLDERENTRY(SLOT)) RUN.NAMERS.emplace(FOLDERNAMED(SLOT), RUN.CLUSTER);
    }
  if (RUN.KIND == ROOTRUN) NOTEROOTFOLDERS(RUN, BYTES, END);
  return ROOTHEAD;
}

uint64_t PASSQUIETCLUSTERS(SCANRUNSTATE& RUN, const uint32_t& SPC, const uint64_t& COUNT) {
  if (RUN.KIND != NORUN || RUN.INCLUSTER + 1 != SPC) return 0;
  uint64_t BEFORE = RUN.CLUSTER < 2 ? 2 : UINT64_MAX;  // the first cluster that is not passed
  const auto OWNED = RUN.OWNEDCLUSTERS.upper_bound(RUN.CLUSTER);
  if (OWNED != RUN.OWNEDCLUSTERS.end()) BEFORE = std::min<uint64_t>(BEFORE, *OWNED);
  const uint64_t PASSED = std::min<uint64_t>(COUNT, BEFORE - RUN.CLUSTER - 1);
  if (PASSED == 0) return 0;
  // As ENTERRUNCLUSTER and the clusters' sectors would leave it.
  RUN.CLUSTER = static_cast<uint32_t>(RUN.CLUSTER + PASSED);
  RUN.PROVED = false;
  RUN.OWNED = false;
  return PASSED;
}

void LEAVERUN(SCANRUNSTATE& RUN) { RUN.KIND = NORUN; }

void NOTEROOTFOLDERS(SCANRUNSTATE& RUN, const uint8_t (&BYTES)[512], const uint32_t& END) {
  for (uint32_t S = 0; S < END; ++S) {
    DIRTYPE SLOT;
    std::memcpy(&SLOT, BYTES + 32 * S, sizeof SLOT);
    if (!FOLDERENTRY(SLOT)) continue;
    if (RUN.NAMED.size() < 65536) RUN.NAMED.insert(SLOTFIRSTCLUSTER(SLOT));
    else RUN.NAMEDALL = false;
  }
}

RUNKIND RUNOFSLOT(const SCANRUNSTATE& RUN, const uint32_t& AT, const uint32_t& END) {
  return RUN.CLUSTER == 2 ? ROOTRUN : RUN.OWNED || AT < END ? RUN.KIND : NORUN;
}

// ---- Where a slot outside every run lies ------------------------------------------------------

// The parent a folder names in its ".." slot: true, with PARENT, when the first sector of
// CLUSTER is a directory's head ("." naming CLUSTER, then "..").
static bool PARENTOF(const uint32_t& CLUSTER, uint32_t& PARENT) {
  const int64_t SECTOR = LAYOUTCLUSTERSECTOR(CLUSTER);
  if (CLUSTER < 2 || SECTOR < LAYOUTCLUSTERSECTOR(2) || SECTOR >= int64_t(LAYOUTVOLUMESECTORS()))
    return false;
  uint8_t HEAD[512] = {};
  READSECTOR(static_cast<uint32_t>(SECTOR), HEAD[0], 512);
  if (!DIRECTORYHEAD(HEAD, CLUSTER)) return false;
  const DIRTYPE DOTDOT = SLOTAT(HEAD, 1);
  if (!STOREDNAMEIS(DOTDOT, "..         ") || !(DOTDOT.ATTRIBUTE & DIRECTORYBIT)) return false;
  PARENT = SLOTFIRSTCLUSTER(DOTDOT);
  return true;
}

ROOTPLACE PLACEBYENTRIES(const uint32_t& CLUSTER, const uint32_t& MATCHFOLDER) {
  bool ROOTSAYS = false, FOLDERSAYS = false;
  uint32_t PARENT = 0;
  if (MATCHFOLDER != 0 && PARENTOF(MATCHFOLDER, PARENT))
    (NAMESROOTFOLDER(PARENT) ? ROOTSAYS : FOLDERSAYS) = true;
  if (!ROOTSAYS && !FOLDERSAYS) {
    const uint32_t SPC = LAYOUTSECTORSPERCLUSTER();
    const uint32_t SLOTS = SPC * 16;
    const PAGEBUFFER BYTES = NEWPAGEBUFFER(size_t(SLOTS) * 32);
    if (!BYTES) OUTOFMEMORY();
    const int64_t FIRST = LAYOUTCLUSTERSECTOR(CLUSTER);
    const uint16_t COUNT =
        static_cast<uint16_t>(std::min<int64_t>(SPC, int64_t(LAYOUTVOLUMESECTORS()) - FIRST));
    READSECTORS(static_cast<uint32_t>(FIRST), BYTES[0], SLOTS * 32, COUNT);
    int ASKED = 0;
    for (uint32_t S = 0; S < SLOTS && ASKED < 16; ++S) {
      const DIRTYPE SLOT = SLOTAT(BYTES.get(), S);
      if (!FOLDERENTRY(SLOT)) continue;
      ++ASKED;
      if (PARENTOF(SLOTFIRSTCLUSTER(SLOT), PARENT))
        (NAMESROOTFOLDER(PARENT) ? ROOTSAYS : FOLDERSAYS) = true;
    }
  }
  if (ROOTSAYS == FOLDERSAYS) return UNPLACED;
  return ROOTSAYS ? INROOT : INFOLDER;
}

bool PLACESLOT(SLOTPLACER& P, const uint32_t& CLUSTER, const uint32_t& MATCHFOLDER,
               ROOTPLACE& PLACE) {
  if (CLUSTER != P.LASTCLUSTER) {
    if (P.PLACEMENTS >= MOSTPLACEMENTS) return false;
    P.LASTPLACE = PLACEBYENTRIES(CLUSTER, MATCHFOLDER);
    ++P.PLACEMENTS;
    P.LASTCLUSTER = CLUSTER;
  }
  PLACE = P.LASTPLACE;
  return true;
}

bool ORPHANNAMEDFROMROOT(SLOTPLACER& P, const SCANRUNSTATE& RUN, const uint32_t& ORPHANHEAD,
                         bool& NAMED) {
  NAMED = false;
  const auto NAMER = RUN.NAMERS.find(ORPHANHEAD);
  if (NAMER == RUN.NAMERS.end()) return true;
  auto ASKED = P.ROOTSOWN.find(NAMER->second);
  if (ASKED == P.ROOTSOWN.end()) {
    if (P.PLACEMENTS >= MOSTPLACEMENTS) return false;
    ++P.PLACEMENTS;
    ASKED = P.ROOTSOWN.emplace(NAMER->second, PLACEBYENTRIES(NAMER->second, 0) == INROOT).first;
  }
  NAMED = ASKED->second;
  return true;
}

// ---- What a listing asks of the rule ----------------------------------------------------------

namespace {

constexpr size_t MOSTOWNSECTORS = 16384;     // 8 MiB
constexpr size_t MOSTROOTRUNSECTORS = 4096;  // 2 MiB

void KEEPSECTOR(std::vector<ROOTSECTOR>& KEPT, const uint8_t (&BYTES)[512], const uint64_t& SECTOR,
                const uint32_t& CLUSTER, const uint16_t& ROOTSLOTS) {
  KEPT.emplace_back();
  ROOTSECTOR& K = KEPT.back();
  std::memcpy(K.BYTES, BYTES, 512);
  K.SECTOR = SECTOR;
  K.CLUSTER = CLUSTER;
  K.ROOTSLOTS = ROOTSLOTS;
}

}  // namespace

void READROOTOWN(ROOTSCANFACTS& FACTS, const uint32_t& SPC) {
  RUNCURSOR ROOT;
  OPENROOTRUN(ROOT);
  FACTS.REGION = !ROOT.AREA;
  STARTSCANRUN(FACTS.RUN, SPC, ROOT.CHAIN);
  if (!ROOT.AREA && ROOT.CHAIN.empty()) return;  // the region's run from cluster 2 is the root's
  // A fixed area's slots, and a proved chain's, are every one the root's.
  ROOT.EVERYSLOT = true;
  while (NEXTRUNCLUSTER(ROOT)) {
    const uint64_t UNITS = ROOT.BYTES / 512;
    const uint64_t COUNT =
        ROOT.AREA ? 1 : std::min<uint64_t>(UNITS, LAYOUTVOLUMESECTORS() - uint64_t(ROOT.SECTOR));
    for (uint64_t S = 0; S < COUNT; ++S) {
      const uint8_t(&SECTOR)[512] =
          *reinterpret_cast<const uint8_t(*)[512]>(ROOT.BUFFER.get() + 512 * S);
      if (!ROOT.AREA) NOTEROOTFOLDERS(FACTS.RUN, SECTOR, 16);
      if (FACTS.OWN.size() == MOSTOWNSECTORS) FACTS.OWNWHOLE = false;
      if (!FACTS.OWNWHOLE) continue;
      KEEPSECTOR(FACTS.OWN, SECTOR, uint64_t(ROOT.SECTOR) + S, ROOT.AREA ? 0 : ROOT.CLUSTER,
                 0xFFFF);
      const uint32_t INDEX = static_cast<uint32_t>(FACTS.OWN.size() - 1);
      for (uint32_t I = 0; I < 16; ++I) {
        const DIRTYPE SLOT = SLOTAT(SECTOR, I);
        if (SLOT.ATTRIBUTE == LONGNAMEMARK || DIRSCORE(SLOT) <= 2) continue;
        std::vector<uint32_t>& AT = FACTS.OWNNAMES[TYPEDNAME(SLOT)];
        if (AT.empty() || AT.back() != INDEX) AT.push_back(INDEX);
      }
    }
  }
}

void FOLLOWREGIONSECTOR(ROOTSCANFACTS& FACTS, const uint8_t (&BYTES)[512], const uint8_t& FLAGS,
                        const uint32_t& SPC, const uint64_t& SECTOR, uint32_t& END) {
  SCANRUNSTATE& RUN = FACTS.RUN;
  // A slot held by its long name is taken where a folder's head ends the root's run.
  if (ENTERRUNSECTOR(RUN, BYTES, FLAGS, SPC, false, END) && FACTS.ROOTRUNENDS == UINT64_MAX)
    FACTS.ROOTRUNENDS = SECTOR * 16;
  // The root's proved clusters were examined first, in the chain's order.
  if (RUN.KIND != ROOTRUN || RUN.ROOTOWN.count(RUN.CLUSTER) > 0) return;
  if (FACTS.ROOTRUN.size() == MOSTROOTRUNSECTORS) FACTS.ROOTRUNWHOLE = false;
  if (!FACTS.ROOTRUNWHOLE) return;
  uint16_t ROOTSLOTS = 0;
  for (uint32_t S = 0; S < 16; ++S)
    if (RUNOFSLOT(RUN, S, END) == ROOTRUN) ROOTSLOTS = static_cast<uint16_t>(ROOTSLOTS | 1u << S);
  KEEPSECTOR(FACTS.ROOTRUN, BYTES, SECTOR, RUN.CLUSTER, ROOTSLOTS);
}

void ENDREGIONSECTOR(ROOTSCANFACTS& FACTS, const uint64_t& SECTOR, const uint32_t& END) {
  if (END >= 16) return;
  // ... or at the end of the sector that holds the root's run's end slot.
  if (FACTS.RUN.KIND == ROOTRUN && FACTS.ROOTRUNENDS == UINT64_MAX)
    FACTS.ROOTRUNENDS = (SECTOR + 1) * 16;
  LEAVERUN(FACTS.RUN);
}

void NOTEROOTLONGNAMES(ROOTSCANFACTS& FACTS) {
  for (const std::vector<ROOTSECTOR>* KEPT : {&FACTS.OWN, &FACTS.ROOTRUN}) {
    LONGNAMERUN RUN;
    for (const ROOTSECTOR& K : *KEPT) NOTELONGNAMES(K.BYTES, RUN, FACTS.LONGNAMES);
  }
}

ROOTCHOICE ROOTSCANCHOICEOF(const ROOTSCANFACTS& FACTS, const std::string& ELEMENT,
                            const std::vector<REGIONSLOT>& SLOTS, bool& KNOWN) {
  KNOWN = FACTS.OWNWHOLE && FACTS.ROOTRUNWHOLE;
  if (!KNOWN) return ROOTCHOICE();
  const std::string& LONGFORM = LONGFORMOF(ELEMENT);
  // Long names count only where one of them is the element's.
  const bool LONGS = !LONGFORM.empty() && FACTS.LONGNAMES.count(LONGFORM) > 0;
  std::vector<NAMEDSLOT> MET;
  std::vector<uint32_t> FOLDERS;  // of each slot met: the folder it names as a folder entry, or 0
  // The root's own first, as read before the region.
  LONGNAMERUN RUN;
  if (LONGS || SCORING.DELETED) {
    for (const ROOTSECTOR& K : FACTS.OWN)
      ROOTOWNSLOTS(K.BYTES, ELEMENT, true, LONGS, RUN, K.SECTOR * 512, K.CLUSTER, MET);
  } else {
    const auto NAMED = FACTS.OWNNAMES.find(ELEMENT);
    if (NAMED != FACTS.OWNNAMES.end())
      for (const uint32_t I : NAMED->second)
        ROOTOWNSLOTS(FACTS.OWN[I].BYTES, ELEMENT, true, false, RUN, FACTS.OWN[I].SECTOR * 512,
                     FACTS.OWN[I].CLUSTER, MET);
  }
  if (FACTS.REGION) {
    // The region's slots, and those of the root's run there named by their long name, in order.
    // After the root's own, or after the root's run's end, a slot held by its long name is taken.
    const bool OWNFIRST = !FACTS.OWN.empty();
    std::vector<NAMEDSLOT> LONGMET;
    RUN = LONGNAMERUN();
    for (const ROOTSECTOR& K : FACTS.ROOTRUN) {
      const uint16_t MASK = LONGS ? LONGNAMEDSLOTS(K.BYTES, ELEMENT, RUN) : 0;
      for (uint32_t L = 0; MASK != 0 && L < 16; ++L) {
        if (!(MASK >> L & 1)) continue;
        NAMEDSLOT SLOT;
        SLOT.SLOT = SLOTAT(K.BYTES, L);
        SLOT.BYTE = K.SECTOR * 512 + 32 * L;
        SLOT.CLUSTER = K.CLUSTER;
        SLOT.WHERE = K.ROOTSLOTS >> L & 1 ? ROOTRUN : NORUN;
        SLOT.PLACE = PLACEOFRUN(SLOT.WHERE);
        SLOT.BYLONGNAME = true;
        LONGMET.push_back(SLOT);
      }
    }
    size_t NEXTLONG = 0;
    const auto AFTER = [&](NAMEDSLOT& SLOT, const uint32_t& FOLDER) {
      SLOT.AFTERROOTRUN = OWNFIRST || SLOT.BYTE / 32 >= FACTS.ROOTRUNENDS;
      MET.push_back(SLOT);
      FOLDERS.resize(MET.size(), 0);
      FOLDERS.back() = FOLDER;
    };
    for (const REGIONSLOT& R : SLOTS) {
      if (R.POSITION >= FACTS.KNOWNTO) break;
      while (NEXTLONG < LONGMET.size() && LONGMET[NEXTLONG].BYTE < R.POSITION * 32)
        AFTER(LONGMET[NEXTLONG], FOLDERNAMED(LONGMET[NEXTLONG].SLOT)), ++NEXTLONG;
      NAMEDSLOT SLOT;
      SLOT.BYTE = R.POSITION * 32;
      SLOT.CLUSTER = R.CLUSTER;
      SLOT.WHERE = R.WHERE;
      SLOT.PLACE = PLACEOFRUN(R.WHERE);
      SLOT.ORPHANHEAD = R.ORPHANHEAD;
      AFTER(SLOT, R.FOLDERTARGET);
    }
    for (; NEXTLONG < LONGMET.size(); ++NEXTLONG)
      AFTER(LONGMET[NEXTLONG], FOLDERNAMED(LONGMET[NEXTLONG].SLOT));
  }
  // A slot of no root or folder run is placed by the folder entries of its cluster, as the scan
  // places it; then a lost folder's slot is a live folder's after all when a cluster placed in
  // the root names it. Past the scan's count of placements, its choice is not known.
  SLOTPLACER PLACER;
  FOLDERS.resize(MET.size(), 0);
  for (size_t I = 0; I < MET.size(); ++I) {
    NAMEDSLOT& SLOT = MET[I];
    if (SLOT.PLACE == UNPLACED && !PLACESLOT(PLACER, SLOT.CLUSTER, FOLDERS[I], SLOT.PLACE)) {
      KNOWN = false;
      return ROOTCHOICE();
    }
    if (SLOT.PLACE == INROOT && !SLOT.BYLONGNAME) break;  // taken at once: the rest is not read
  }
  for (NAMEDSLOT& SLOT : MET) {
    if (SLOT.PLACE == INROOT && !SLOT.BYLONGNAME) break;
    if (SLOT.PLACE != UNPLACED || SLOT.ORPHANHEAD == 0) continue;
    bool NAMED = false;
    if (!ORPHANNAMEDFROMROOT(PLACER, FACTS.RUN, SLOT.ORPHANHEAD, NAMED)) {
      KNOWN = false;
      return ROOTCHOICE();
    }
    if (NAMED) SLOT.PLACE = INFOLDER;
  }
  const ROOTCHOICE CHOICE = ROOTSCANCHOOSES(MET);
  // A choice among the slots set aside needs every slot of the region.
  if (CHOICE.SETASIDE && FACTS.KNOWNTO != UINT64_MAX) KNOWN = false;
  return CHOICE;
}
