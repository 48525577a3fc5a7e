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
#include "dirent/long_name.h"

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
  bool SETASIDE = false;     // chosen among the slots set aside, once the whole region was read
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

/// The slots of SECTOR, a sector of the root's own where every slot is the root's (its proved
/// chain, a fixed area), that ELEMENT names, in order, onto MET: with SHORTWANTED the first
/// whose typed short name it is, with LONGWANTED each whose verified long name it is (RUN: the
/// long-name parts before it, carried from sector to sector). BYTE: where SECTOR lies on the
/// volume; CLUSTER: the cluster it lies in (0 in a fixed area).
void ROOTOWNSLOTS(const uint8_t (&SECTOR)[512], const std::string& ELEMENT, const bool& SHORTWANTED,
                  const bool& LONGWANTED, LONGNAMERUN& RUN, const uint64_t& BYTE,
                  const uint32_t& CLUSTER, std::vector<NAMEDSLOT>& MET);

/// The most clusters one scan places by their folder entries: each answer reads up to 17
/// sectors elsewhere, and a hostile volume may hold a slot of the name in every cluster.
constexpr uint32_t MOSTPLACEMENTS = 256;

/// The folder SLOT names as a folder entry (FOLDERENTRY); 0 for any other slot.
uint32_t FOLDERNAMED(const DIRTYPE& SLOT);

/// Where cluster CLUSTER, outside every run the scan knows, belongs, by what its folder entries
/// say: a folder lies in the directory its ".." names, so a folder entry of CLUSTER whose target
/// names the root places CLUSTER in the root, and one whose target names another folder places
/// it there. MATCHFOLDER, the folder the slot of the name found there names (0: it names none),
/// is asked first. Reads the volume.
ROOTPLACE PLACEBYENTRIES(const uint32_t& CLUSTER, const uint32_t& MATCHFOLDER);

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

/// How far one scan has placed slots by their clusters' folder entries: the last cluster asked and
/// its answer, how many were asked (at most MOSTPLACEMENTS), and of the clusters that name lost
/// folders, whether each is the root's.
struct SLOTPLACER {
  uint32_t PLACEMENTS = 0;
  uint32_t LASTCLUSTER = 0;
  ROOTPLACE LASTPLACE = UNPLACED;
  std::unordered_map<uint32_t, bool> ROOTSOWN;
};

/// The place of a slot of no root or folder run in CLUSTER (MATCHFOLDER: FOLDERNAMED of it), by
/// PLACEBYENTRIES once a cluster: false, PLACE left as it is, when that would ask one cluster
/// more than MOSTPLACEMENTS.
bool PLACESLOT(SLOTPLACER& P, const uint32_t& CLUSTER, const uint32_t& MATCHFOLDER,
               ROOTPLACE& PLACE);

struct SCANRUNSTATE;

/// Whether a folder entry of a cluster placed in the root names the lost folder whose head is
/// ORPHANHEAD (RUN.NAMERS): its run is then a live folder's, the root having grown into that
/// cluster for it. False, NAMED left, when asking would ask one cluster more than
/// MOSTPLACEMENTS.
bool ORPHANNAMEDFROMROOT(SLOTPLACER& P, const SCANRUNSTATE& RUN, const uint32_t& ORPHANHEAD,
                         bool& NAMED);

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
  std::set<uint32_t> OWNEDCLUSTERS;  // CHAINED's clusters and ROOTOWN's, in order
  // The root's proved chain, when the FATs prove one: its clusters are the root's run.
  std::unordered_set<uint32_t> ROOTOWN;
  bool ROOTCHAINED = false;
  std::set<uint32_t> NAMED;  // the folders the root's own run names (at most 65,536)
  bool NAMEDALL = true;      // whether NAMED holds every one
  // Folder entries met outside every run: the folder each names, and the first cluster that
  // names it (at most 65,536). A root's later cluster is such a cluster.
  std::unordered_map<uint32_t, uint32_t> NAMERS;
};

/// Sets RUN up before the scan's first sector, in clusters of SPC sectors, with the root's proved
/// chain CHAIN (empty: none).
void STARTSCANRUN(SCANRUNSTATE& RUN, const uint32_t& SPC, const std::vector<uint32_t>& CHAIN);

/// The scan enters the next cluster, whose first sector is BYTES (DOTFIRST: a first look saw a
/// "." in its slot 0): the root's run at cluster 2, a folder's at a folder's head (an orphan's
/// when its ".." names the root and no entry of the root's run names it), a proved chain's
/// cluster its owner's, and a run whose proved chain does not go on here ends. True when a
/// folder's head ends the root's run here; with STOPATROOTHEAD that head is then not entered,
/// nothing else changed but the cluster's number.
bool ENTERRUNCLUSTER(SCANRUNSTATE& RUN, const uint8_t (&BYTES)[512], const bool& DOTFIRST,
                     const bool& STOPATROOTHEAD);

/// The scan moves on to the next sector, BYTES, with what a first look found in it (FLAGS,
/// recovery/first_look.h): at a cluster's first sector the cluster is entered (ENTERRUNCLUSTER;
/// true when a folder's head ends the root's run there, and with STOPATROOTHEAD nothing more is
/// done). END becomes the run's end slot in the sector (0 in no run), and the folder entries in
/// front of it are noted: the root's run's as the folders it names, those outside every run as
/// naming their folders from here.
bool ENTERRUNSECTOR(SCANRUNSTATE& RUN, const uint8_t (&BYTES)[512], const uint8_t& FLAGS,
                    const uint32_t& SPC, const bool& STOPATROOTHEAD, uint32_t& END);

/// Passes up to COUNT clusters next, whole, in no run, where nothing in them can change that (a
/// first look found nothing in any of their sectors, so none is a folder's head or names a
/// folder): as many as come before cluster 2 and the next of a proved chain, the scan being in no
/// run at a cluster's end (else none). Returns how many it passed.
uint64_t PASSQUIETCLUSTERS(SCANRUNSTATE& RUN, const uint32_t& SPC, const uint64_t& COUNT);

/// The run ends at its end slot in the sector examined: the scan is in none till a cluster
/// enters one.
void LEAVERUN(SCANRUNSTATE& RUN);

/// The folders that BYTES, a sector of the root's run up to its end slot END, names.
void NOTEROOTFOLDERS(SCANRUNSTATE& RUN, const uint8_t (&BYTES)[512], const uint32_t& END);

/// The run slot AT of the sector examined lies in (END: the run's end slot in that sector):
/// every slot of cluster 2 is the root's, past a damaged slot too; in a proved chain every slot
/// is its owner's; elsewhere only those in front of the end slot belong to the run.
RUNKIND RUNOFSLOT(const SCANRUNSTATE& RUN, const uint32_t& AT, const uint32_t& END);

// ---- What a listing asks of the rule ----------------------------------------------------------
// A listing reads the data region once, in order, for every name at once. It follows the runs
// as the scan does (ENTERRUNSECTOR), notes each slot that may be a name's with the run it lies
// in, and keeps the root's own sectors and those of the root's run, where long names count too.
// ROOTSCANCHOICEOF then puts together the slots of one name as the scan meets them, places those
// of no run by their clusters' folder entries as the scan does, and asks the rule.

/// A slot of the data region the listing noted, with the run it lies in.
struct REGIONSLOT {
  uint64_t POSITION;      // 16 x sector + slot: the scan's order
  uint64_t KEY;           // the listing's key of its typed name
  uint32_t CLUSTER;       // the cluster it lies in
  uint32_t ORPHANHEAD;    // WHERE ORPHANRUN: the head of that run
  uint32_t FOLDERTARGET;  // a folder entry (FOLDERENTRY): the folder it names; else 0
  RUNKIND WHERE;
};

/// A sector where long names count: of the root's own, or of the root's run in the region.
struct ROOTSECTOR {
  uint8_t BYTES[512];
  uint64_t SECTOR;
  uint32_t CLUSTER;    // 0 in a fixed area
  uint16_t ROOTSLOTS;  // the slots of it in the root's run (RUNOFSLOT), one bit each
};

/// What the listing gathered for ROOTSCANCHOICEOF.
struct ROOTSCANFACTS {
  // The root's own, read before anything else (its proved chain; a fixed area), in order, with
  // the sectors each typed short name has a plausible slot in and the verified long names it
  // holds; OWNWHOLE: every sector of it is kept (at most 16,384).
  std::vector<ROOTSECTOR> OWN;
  bool OWNWHOLE = true;
  std::unordered_map<std::string, std::vector<uint32_t>> OWNNAMES;
  bool REGION = false;  // the scan reads on over the data region (a fixed area's does not)
  SCANRUNSTATE RUN;     // the runs as the listing followed them
  // The root's run in the region, where its long names are looked for (at most 4,096 sectors;
  // ROOTRUNWHOLE: all of them), and the position where the scan would take a slot held by its
  // long name: the end slot's sector's end, or a folder's head, that ends the root's run.
  std::vector<ROOTSECTOR> ROOTRUN;
  bool ROOTRUNWHOLE = true;
  uint64_t ROOTRUNENDS = UINT64_MAX;
  std::unordered_set<std::string> LONGNAMES;  // of OWN and ROOTRUN, in capitals
  uint64_t KNOWNTO = UINT64_MAX;  // the region's slots are noted before this position only
};

/// Reads the root's own into FACTS as the scan reads it first, and sets FACTS.RUN up (with the
/// folders the root's proved chain names) for a pass over the region in clusters of SPC sectors.
void READROOTOWN(ROOTSCANFACTS& FACTS, const uint32_t& SPC);

/// The sector BYTES of the region, sector number SECTOR, with what a first look found in it:
/// FACTS.RUN follows it, and the sector is kept when it lies in the root's run. END: the run's
/// end slot in it, for the slots of it the caller notes (RUNOFSLOT) before ENDREGIONSECTOR.
void FOLLOWREGIONSECTOR(ROOTSCANFACTS& FACTS, const uint8_t (&BYTES)[512], const uint8_t& FLAGS,
                        const uint32_t& SPC, const uint64_t& SECTOR, uint32_t& END);

/// The sector FOLLOWREGIONSECTOR followed is done with: the run ends there at END when it does.
void ENDREGIONSECTOR(ROOTSCANFACTS& FACTS, const uint64_t& SECTOR, const uint32_t& END);

/// Gathers FACTS.LONGNAMES, once all was read.
void NOTEROOTLONGNAMES(ROOTSCANFACTS& FACTS);

/// What the root scan takes for ELEMENT, by FACTS: SLOTS are the region's slots its typed name
/// may be, in order (more than those is safe: a choice that stands with them stands without).
/// KNOWN is false when the scan's choice cannot be told from them: a placement past the scan's
/// count, or a choice among the slots set aside when not every slot of the region was noted.
ROOTCHOICE ROOTSCANCHOICEOF(const ROOTSCANFACTS& FACTS, const std::string& ELEMENT,
                            const std::vector<REGIONSLOT>& SLOTS, bool& KNOWN);
