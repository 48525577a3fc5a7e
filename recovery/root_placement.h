#pragma once
// Which slot of a name the root scan takes. The scan reads the data region straight on, so a
// slot of the name may lie in the root or in any folder; it places each slot it meets by the run
// it lies in (the root's own, a folder's, an orphan's, or none, where the folder entries of its
// cluster may still place it), and decides by one rule: a short name in the root's own is taken
// at once; one there by its long name is held while the root's run goes on, and taken when the
// run ends with no short name before; every other is set aside, and when the whole region is
// scanned the one outside every folder is taken, or the first of a folder's, ambiguous when more
// than one cluster holds such. Those procedures are here, apart from the reading, so that a
// listing that gathered the slots of a name in one read can ask the same rule and promise no
// more than the scan does.

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "dirent/directory_entry.h"

/// What the scan knows of the place a slot lies in.
enum ROOTPLACE : uint8_t {
  INROOT,    // the root's own: taken at once
  INFOLDER,  // a folder's: set aside
  UNPLACED,  // nothing tells: set aside, and told apart from other such at the volume's end
};

/// The run the scan is in.
enum RUNKIND : uint8_t { NORUN, ROOTRUN, FOLDERRUN, ORPHANRUN };

/// A slot of the name set aside, and the cluster it lies in.
struct ASIDESLOT {
  DIRTYPE SLOT;
  uint32_t CLUSTER;
  ROOTPLACE PLACE;
  uint64_t BYTE;        // where the slot lies on the volume
  uint32_t ORPHANHEAD;  // the head of the orphan run it lies in; 0: none
  bool BYLONGNAME;      // the element is its long name, not its short one
};

/// What the root scan takes for an element, and how sure it is.
struct ROOTCHOICE {
  bool FOUND = false;
  DIRTYPE SLOT{};
  uint64_t BYTE = 0;         // where the slot lies on the volume
  ROOTPLACE PLACE = INROOT;  // the root's own, or the first of those set aside
  size_t CANDIDATES = 1;     // set aside: the clusters that hold such slots
  uint32_t CLUSTER = 0;      // set aside: the cluster of the slot taken
  std::string CLUSTERS;      // set aside, with more than one candidate: their clusters
};

/// A slot of the name as the scan meets it, with what it knows of its place.
struct NAMEDSLOT {
  DIRTYPE SLOT{};
  uint64_t BYTE = 0;           // where it lies on the volume
  uint32_t CLUSTER = 0;        // the cluster it lies in
  RUNKIND WHERE = NORUN;       // the run it lies in (NORUN: past every run's end)
  ROOTPLACE PLACE = UNPLACED;  // PLACEOFRUN(WHERE); for a slot of no root or folder run, where
                               // the folder entries of its cluster place it, when asked
  uint32_t ORPHANHEAD = 0;     // WHERE ORPHANRUN: the head of that run
  bool BYLONGNAME = false;     // the element names it by its long name alone
  bool AFTERROOTRUN = false;   // met after the root's own run had ended
};

/// The place a run gives its slots: the root's run INROOT, a folder's INFOLDER, none UNPLACED.
ROOTPLACE PLACEOFRUN(const RUNKIND& WHERE);

/// What the rule has decided so far, slot by slot.
struct ROOTPLACEMENT {
  ROOTCHOICE PENDING;  // the root's own entry named by its long name, while its run goes on
  std::vector<ASIDESLOT> ASIDE;  // slots set aside, in the order met (at most 256)
};

/// What becomes of one slot met.
enum SLOTFATE : uint8_t {
  TAKENNOW,        // the root's own by its short name: the choice, at once
  HELDBYLONGNAME,  // the root's own by its long name, in the root's run: held (the first only)
  SETASIDE,        // anything else: decided at the region's end
};

/// The fate of MET under the rule, with P updated; TAKENNOW fills CHOICE, and SHORTWINS says
/// whether a slot held by its long name was passed over for it (a line on stderr says so).
SLOTFATE PLACENAMEDSLOT(ROOTPLACEMENT& P, const NAMEDSLOT& MET, ROOTCHOICE& CHOICE,
                        bool& SHORTWINS);

/// The choice once the whole region was scanned: the slot held by its long name if one is; else
/// among those set aside (the orphans that entries placed in the root name already INFOLDER), of
/// the short names if any, the one outside every folder (UNPLACED), or, with none, the first of
/// a folder's; CANDIDATES counts the clusters holding such, CLUSTERS names them when more than one.
ROOTCHOICE CHOOSESETASIDE(ROOTPLACEMENT& P);

/// The whole rule over the slots of one name in the order the scan meets them: what the scan
/// takes of them. Says nothing.
ROOTCHOICE ROOTSCANCHOOSES(const std::vector<NAMEDSLOT>& MET);

// ---- The run the scan is in -------------------------------------------------------------------
// The scan reads the region in order and follows the runs of directory clusters it can see, by
// the rules of a folder's run (recovery/folder_run.h) applied to the bytes it reads: the root's,
// from cluster 2, and each folder's, from a cluster that is a folder's head; a run goes on
// through the clusters that follow while their slots are plausible, to its end slot, or along
// the chain the FATs prove for it. A pass that reads the region in order can follow the same
// runs with the same procedures, and so place each slot as the scan places it.

/// Whether SLOT is a folder's entry that names a folder: the directory bit, no long-name part,
/// no "." or ".." and not deleted, and a score above 2.
bool FOLDERENTRY(const DIRTYPE& SLOT);

/// The run the scan is in, as the sectors go by in order.
struct SCANRUNSTATE {
  RUNKIND KIND = NORUN;
  uint32_t HEAD = 0;       // the first cluster of the run
  uint32_t CLUSTER = 1;    // the cluster of the sector examined
  uint32_t INCLUSTER = 0;  // that sector's place in its cluster (start: sectors per cluster - 1)
  bool OWNED = false;      // the cluster lies in a proved chain of the root or a folder
  bool PROVED = false;     // the run has a proved chain: it goes on only along it
  // A folder's clusters where the FAT proves its chain (from its head, met by the scan): a slot
  // there is that folder's, whether the clusters follow one another or not (at most 1 Mi).
  std::unordered_map<uint32_t, std::pair<uint32_t, RUNKIND>> CHAINED;
  // The root's proved chain, when the FATs prove one: its clusters are the root's run.
  std::unordered_set<uint32_t> ROOTOWN;
  bool ROOTCHAINED = false;
  std::set<uint32_t> NAMED;  // the folders the root's own run names (at most 65,536)
  bool NAMEDALL = true;      // whether NAMED holds every one
};

/// The scan enters the next cluster, whose first sector is BYTES (MAYBEHEAD: a first look saw a
/// "." in its slot 0): the root's run at cluster 2, a folder's at a folder's head (an orphan's
/// when its ".." names the root and no entry of the root's run names it), a proved chain's
/// cluster its owner's, and a run whose proved chain does not go on here ends. With
/// STOPATROOTHEAD, a folder's head that ends the root's run is not entered: true, nothing else
/// changed but the cluster's number.
bool ENTERRUNCLUSTER(SCANRUNSTATE& RUN, const uint8_t (&BYTES)[512], const bool& MAYBEHEAD,
                     const bool& STOPATROOTHEAD);

/// The folders that BYTES, a sector of the root's run up to its end slot END, names.
void NOTEROOTFOLDERS(SCANRUNSTATE& RUN, const uint8_t (&BYTES)[512], const uint32_t& END);

/// The run slot AT of the sector examined lies in (END: the run's end slot in that sector):
/// every slot of cluster 2 is the root's, past a damaged slot too; in a proved chain every slot
/// is its owner's; elsewhere only those in front of the end slot belong to the run.
RUNKIND RUNOFSLOT(const SCANRUNSTATE& RUN, const uint32_t& AT, const uint32_t& END);
