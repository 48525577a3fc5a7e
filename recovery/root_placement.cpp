#include "recovery/root_placement.h"

#include <algorithm>
#include <cstring>

#include "dirent/score.h"
#include "recovery/fat_chains.h"
#include "recovery/outcome.h"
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

bool FOLDERENTRY(const DIRTYPE& SLOT) {
  return (SLOT.ATTRIBUTE & DIRECTORYBIT) != 0 && SLOT.ATTRIBUTE != LONGNAMEMARK &&
         SLOT.FILENAME[0] != '.' && SLOT.FILENAME[0] != DELETEDMARK && DIRSCORE(SLOT) > 2;
}

// Whether CLUSTER names the root, as a ".." entry names it: 0, or the root's first cluster.
static bool NAMESROOTFOLDER(const uint32_t& CLUSTER) { return CLUSTER == 0 || CLUSTER == 2; }

bool ENTERRUNCLUSTER(SCANRUNSTATE& RUN, const uint8_t (&BYTES)[512], const bool& MAYBEHEAD,
                     const bool& STOPATROOTHEAD) {
  RUN.INCLUSTER = 0;
  ++RUN.CLUSTER;
  const bool WASPROVED = RUN.PROVED;
  RUN.PROVED = false;
  if (RUN.CLUSTER == 2) {
    RUN.KIND = ROOTRUN;
    RUN.HEAD = RUN.CLUSTER;
    RUN.PROVED = RUN.ROOTCHAINED;
  } else if (MAYBEHEAD && DIRECTORYHEAD(BYTES, RUN.CLUSTER)) {
    // A folder's head. One whose ".." names the root but which no entry of the root's run names
    // is an orphan (the old tree after a quick format): not set aside.
    DIRTYPE DOTDOT;
    std::memcpy(&DOTDOT, BYTES + 32, sizeof DOTDOT);
    const bool ORPHAN = NAMESROOTFOLDER(SLOTFIRSTCLUSTER(DOTDOT)) && RUN.NAMEDALL &&
                        RUN.NAMED.count(RUN.CLUSTER) == 0;
    // The root's run ended at a full cluster.
    if (RUN.KIND == ROOTRUN && STOPATROOTHEAD) return true;
    RUN.KIND = ORPHAN ? ORPHANRUN : FOLDERRUN;
    RUN.HEAD = RUN.CLUSTER;
    for (const uint32_t LATER : CHAINLIST(FOLDERCHAIN(RUN.CLUSTER))) {
      RUN.PROVED = true;
      if (LATER != RUN.CLUSTER && RUN.CHAINED.size() < (1u << 20))
        RUN.CHAINED.emplace(LATER, std::make_pair(RUN.CLUSTER, RUN.KIND));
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
  return false;
}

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
