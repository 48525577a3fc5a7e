#include "recovery/root_placement.h"

#include <algorithm>

#include "recovery/outcome.h"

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
    P.ASIDE.push_back({MET.SLOT, MET.CLUSTER, MET.PLACE == INROOT ? UNPLACED : MET.PLACE,
                       MET.BYTE, MET.ORPHANHEAD, MET.BYLONGNAME});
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
