#include "recovery/driver.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "dirent/score.h"
#include "dirent/slot_name.h"
#include "disk/boot_record.h"
#include "disk/boot_report.h"
#include "disk/boot_sector.h"
#include "disk/sector_reader.h"
#include "platform/host.h"
#include "platform/page_buffer.h"
#include "recovery/copy_run.h"
#include "recovery/deleted_entry.h"
#include "recovery/extraction.h"
#include "recovery/fat_chains.h"
#include "recovery/first_look.h"
#include "recovery/layout_inference.h"
#include "recovery/outcome.h"
#include "recovery/path_parser.h"
#include "recovery/round_crew.h"
#include "recovery/slot_rules.h"
#include "recovery/subdirectory.h"
#include "recovery/volume_name.h"

const EDITIONFACTS EDITION = {
    "fatfetch",
    "Copies one file off a FAT32 volume by its directory entries (and its FAT chain, if sound).",
    "FAT32"};

// The root scan's buffer for its first runs. It takes a run of sectors at a time and the sectors
// are then examined one by one, in order: the same slots as sector-by-sector reads, at a
// sequential read's cost (one-sector requests, even served from the window, add a call and a
// copy for every sector). The runs start small, for a name found near the start, and double up
// to the size of the host's read-ahead window, from which on each processor reads runs into a
// buffer of its own; every buffer starts on a page boundary, where the kernel's copy into it runs
// at full speed.
static const uint32_t FIRSTRUN = 64;   // sectors: 32 KiB
static const uint32_t SCANRUN = 2048;  // sectors: 1 MiB
alignas(PAGEBYTES) static uint8_t DISKDIR[SCANRUN][512];
// Past its first runs the scan reads in rounds, a run of SCANRUN sectors for each processor.

// Whether the volume cannot be walked; when it cannot, LINE holds the one line that says why.
bool VOLUMEUNUSABLE(std::string& LINE) {
  if (!READDRIVEMAPPED()) {
    LINE = UNMAPPEDDRIVELINE();
    return true;
  }
  if (BOOTFROM == INFERREDBOOT) return false;  // the folders' layout, checked as it was made
  if (BOOTFROM == NOLAYOUT) {
    LINE = "Drive " + READDRIVE.substr(0, 1) +
           ": holds no usable FAT32 volume: --layout inferred finds "
           "no layout in its folders.";
    return true;
  }
  const uint32_t SECTORS = VOLUMESECTORSOF(BOOT);
  std::string WHY = COMMONBOOTPROBLEM(BOOT);
  // A sector 0 the FAT rules refuse may bear another file system's mark, or a file's: named so.
  if (!WHY.empty()) {
    uint8_t SECTOR0[512];
    std::memcpy(SECTOR0, &BOOT, sizeof SECTOR0);
    const std::string OTHER = OTHERKINDWORDS(SECTOR0, FAT32VOLUME);
    if (!OTHER.empty()) WHY = OTHER;
  }
  // Then FAT32's own: a FAT32 layout, sectors to walk, and a data region before the last one.
  // The walk uses neither FAT16 field, so one left nonzero beside a FAT32 layout of its own (a
  // FAT size and version 0 in the FAT32 block) does not refuse the volume; a FAT16 or FAT12 boot
  // sector holds its label block where that FAT32 block would be.
  const bool FAT16FIELDS =
      WORDVALUE(BOOT.ROOTDIRENTRIES) != 0 || WORDVALUE(BOOT.SECTORSPERFAT) != 0;
  const bool FAT32LAYOUT = LONGVALUE(BOOT.FATSIZE32) != 0 && WORDVALUE(BOOT.FAT32VER) == 0;
  // recover is named only for a volume that is its own.
  std::string ADVICE;
  if (WHY.empty() && FAT16FIELDS && !FAT32LAYOUT) {
    WHY = "it is a FAT16 or FAT12 volume";
    ADVICE = " FAT16 and FAT12 volumes are read by recover.";
    TELLPARTITIONHOLDING(FAT32VOLUME);
  }
  if (WHY.empty() && SECTORS == 0) WHY = "it has no sectors";
  if (WHY.empty() && EXACTDIRAREA() >= uint64_t(SECTORS) - 1)
    WHY = "its FATs reach its last sector " + std::to_string(SECTORS - 1);
  if (WHY.empty()) return false;
  LINE =
      "Drive " + READDRIVE.substr(0, 1) + ": holds no usable FAT32 volume: " + WHY + "." + ADVICE;
  return true;
}

void INFERBOOTIFLOST() {
  INFERNOTE.clear();
  const char ASKED = SETTINGS().LAYOUT;
  if (ASKED == 'B' || !READDRIVEMAPPED()) return;
  uint8_t SECTOR0[512];
  std::memcpy(SECTOR0, &BOOT, sizeof SECTOR0);
  const bool FORCED = ASKED == 'I';
  if (!FORCED && (BOOTFROM != SECTORZEROBOOT || USABLEFAT32(BOOT) || !LAYOUTLOST(SECTOR0))) return;
  const std::string LETTER = READDRIVE.substr(0, 1);
  const uint8_t DRIVE = static_cast<uint8_t>(LETTER[0] - 64);  // A is 1
  const std::string COMMON = COMMONBOOTPROBLEM(BOOT);
  const std::string DAMAGE = COMMON.empty() ? "its fields give no FAT32 layout" : COMMON;
  // Read by its folders while the boot sector is sound, the heads of the boot sector's layout
  // are a later format's, not those of the folders wanted.
  INFERREDLAYOUT BESIDES;
  if (USABLEFAT32(BOOT)) {
    BESIDES.SECTORSPERCLUSTER = BOOT.SECTORSPERCLUSTER;
    BESIDES.CLUSTER2 =
        uint64_t(WORDVALUE(BOOT.RESERVEDSECTORS)) + uint64_t(BOOT.FATS) * LONGVALUE(BOOT.FATSIZE32);
  }
  INFERREDLAYOUT LAYOUT;
  std::string WHY;
  if (INFERLAYOUT(DRIVE, false, BESIDES, LAYOUT, WHY) && LAYOUT.CLUSTER2 > 0xFFFF)
    WHY = "the folder heads put cluster 2 at sector " + std::to_string(LAYOUT.CLUSTER2) +
          ", further than a layout made of them can say";
  INFERREDLAYOUT AREA = LAYOUT;
  if (WHY.empty() && FINDROOTAREA(DRIVE, AREA))
    WHY = "they are a FAT16 or FAT12 volume's, whose root directory area lies at sectors " +
          std::to_string(AREA.ROOTSTART) + " to " + std::to_string(AREA.CLUSTER2 - 1) +
          ", before cluster 2, where a FAT32 volume has its FAT: recover reads it";
  if (!WHY.empty()) {
    INFERNOTE =
        INFERENCENOTE(LETTER, FORCED, DAMAGE + ", and no copy in sector 6", WHY, LAYOUT, false);
    if (FORCED) BOOTFROM = NOLAYOUT;
    return;
  }
  // The FATs in front of cluster 2 prove chains as a boot sector's would; not those in front of
  // an earlier format's, which a later one wrote over.
  const bool FATS = BESIDES.SECTORSPERCLUSTER == 0 && FINDFATS(DRIVE, false, LAYOUT);
  uint64_t SECTORS = std::min<uint64_t>(READDRIVESECTORS(), UINT32_MAX);
  DISKBOOT MADE;
  std::memset(&MADE, 0, sizeof MADE);
  SETWORD(MADE.BYTESPERSECTOR, 512);
  MADE.SECTORSPERCLUSTER = static_cast<uint8_t>(LAYOUT.SECTORSPERCLUSTER);
  SETWORD(MADE.RESERVEDSECTORS, LAYOUT.CLUSTER2);
  if (FATS) {
    SETWORD(MADE.RESERVEDSECTORS, LAYOUT.FATSTART);
    MADE.FATS = LAYOUT.FATCOUNT;
    SETLONG(MADE.FATSIZE32, LAYOUT.FATSECTORS);
    MADE.MEDIA = LAYOUT.MEDIA;
    // No further than the clusters the FAT has entries for.
    SECTORS = std::min<uint64_t>(
        SECTORS, LAYOUT.CLUSTER2 + (uint64_t(LAYOUT.FATSECTORS) * 128 - 2) * LAYOUT.SECTORSPERCLUSTER);
  }
  SETLONG(MADE.TOTALSECTORS, SECTORS);
  SETLONG(MADE.ROOTCLUSTER, 2);
  BOOT = MADE;
  BOOTFROM = INFERREDBOOT;
  BOOTDAMAGE = DAMAGE;
  INFERNOTE =
      INFERENCENOTE(LETTER, FORCED, DAMAGE + ", and no copy in sector 6", WHY, LAYOUT, false);
}

// ---- Which directory a matching slot of the root scan lies in ----------------------------------
// The scan reads the data region straight on, so a slot of the name may lie in the root or in
// any folder. It follows the runs of directory clusters it can see: the root's, from cluster 2,
// and each folder's, from a cluster whose slot 0 is a "." naming that very cluster; a run goes
// on through the clusters that follow while their slots are plausible, to its end slot.

// What the scan knows of the place a slot lies in.
enum ROOTPLACE : uint8_t {
  INROOT,    // the root's own: taken at once
  INFOLDER,  // a folder's: set aside
  UNPLACED,  // nothing tells: set aside, and told apart from other such at the volume's end
};

// The run the scan is in.
enum RUNKIND : uint8_t { NORUN, ROOTRUN, FOLDERRUN, ORPHANRUN };

// A slot of the name set aside, and the cluster it lies in.
struct ASIDESLOT {
  DIRTYPE SLOT;
  uint32_t CLUSTER;
  ROOTPLACE PLACE;
  uint64_t BYTE;        // where the slot lies on the volume
  uint32_t ORPHANHEAD;  // the head of the orphan run it lies in; 0: none
  bool BYLONGNAME;      // the element is its long name, not its short one
};

// Whether CLUSTER names the root, as a ".." entry names it: 0, or the root's first cluster.
static bool NAMESROOT(const uint32_t& CLUSTER) { return CLUSTER == 0 || CLUSTER == 2; }

// The slot of the directory bytes BYTES at slot S.
static DIRTYPE SLOTAT(const uint8_t* BYTES, const uint32_t& S) {
  DIRTYPE SLOT;
  std::memcpy(&SLOT, BYTES + 32 * S, sizeof SLOT);
  return SLOT;
}

static bool FOLDERENTRY(const DIRTYPE& SLOT) {
  return (SLOT.ATTRIBUTE & DIRECTORYBIT) != 0 && SLOT.ATTRIBUTE != LONGNAMEMARK &&
         SLOT.FILENAME[0] != '.' && SLOT.FILENAME[0] != DELETEDMARK && DIRSCORE(SLOT) > 2;
}

// The slot of BYTES (SLOTS slots) that ends a directory: the first that is neither deleted nor
// a long-name part and scores 2 or less, as the subdirectory search ends. SLOTS when none does.
static uint32_t ENDSLOT(const uint8_t* BYTES, const uint32_t& SLOTS) {
  for (uint32_t S = 0; S < SLOTS; ++S) {
    const DIRTYPE SLOT = SLOTAT(BYTES, S);
    if (SLOT.FILENAME[0] == DELETEDMARK || SLOT.ATTRIBUTE == LONGNAMEMARK) continue;
    if (SLOT.FILENAME[0] == 0 || DIRSCORE(SLOT) <= 2) return S;
  }
  return SLOTS;
}

// The parent a folder names in its ".." slot: true, with PARENT, when the first sector of
// CLUSTER is a directory's head ("." naming CLUSTER, then "..").
static bool PARENTOF(const uint32_t& CLUSTER, uint32_t& PARENT) {
  const int64_t SECTOR = CLUSTERSECTOR(CLUSTER);
  if (CLUSTER < 2 || SECTOR < int64_t(DIRAREA) || SECTOR >= int64_t(VOLUMESECTORS)) return false;
  uint8_t HEAD[512] = {};
  READSECTOR(static_cast<uint32_t>(SECTOR), HEAD[0], 512);
  if (!DIRECTORYHEAD(HEAD, CLUSTER)) return false;
  const DIRTYPE DOTDOT = SLOTAT(HEAD, 1);
  if (!STOREDNAMEIS(DOTDOT, "..         ") || !(DOTDOT.ATTRIBUTE & DIRECTORYBIT)) return false;
  PARENT = FIRSTCLUSTER(DOTDOT.DIRHICLUSTER, DOTDOT.CLUSTER);
  return true;
}

// Where cluster CLUSTER, outside every run the scan knows, belongs, by what its folder entries
// say: a folder lies in the directory its ".." names, so a folder entry of CLUSTER whose target
// names the root places CLUSTER in the root, and one whose target names another folder places
// it there. MATCH, the slot of the name found there, is asked first.
static ROOTPLACE PLACEOFCLUSTER(const uint32_t& CLUSTER, const DIRTYPE& MATCH) {
  bool ROOTSAYS = false, FOLDERSAYS = false;
  uint32_t PARENT = 0;
  if (FOLDERENTRY(MATCH) && PARENTOF(FIRSTCLUSTER(MATCH.DIRHICLUSTER, MATCH.CLUSTER), PARENT))
    (NAMESROOT(PARENT) ? ROOTSAYS : FOLDERSAYS) = true;
  if (!ROOTSAYS && !FOLDERSAYS) {
    const uint32_t SLOTS = uint32_t(BOOT.SECTORSPERCLUSTER) * 16;
    const PAGEBUFFER BYTES = NEWPAGEBUFFER(size_t(SLOTS) * 32);
    if (!BYTES) OUTOFMEMORY();
    const int64_t FIRST = CLUSTERSECTOR(CLUSTER);
    const uint16_t COUNT = static_cast<uint16_t>(
        std::min<int64_t>(BOOT.SECTORSPERCLUSTER, int64_t(VOLUMESECTORS) - FIRST));
    READSECTORS(static_cast<uint32_t>(FIRST), BYTES[0], SLOTS * 32, COUNT);
    int ASKED = 0;
    for (uint32_t S = 0; S < SLOTS && ASKED < 16; ++S) {
      const DIRTYPE SLOT = SLOTAT(BYTES.get(), S);
      if (!FOLDERENTRY(SLOT)) continue;
      ++ASKED;
      if (PARENTOF(FIRSTCLUSTER(SLOT.DIRHICLUSTER, SLOT.CLUSTER), PARENT))
        (NAMESROOT(PARENT) ? ROOTSAYS : FOLDERSAYS) = true;
    }
  }
  if (ROOTSAYS == FOLDERSAYS) return UNPLACED;
  return ROOTSAYS ? INROOT : INFOLDER;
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

// What the root scan takes for an element, and how sure it is.
struct ROOTCHOICE {
  bool FOUND = false;
  DIRTYPE SLOT{};
  uint64_t BYTE = 0;         // where the slot lies on the volume
  ROOTPLACE PLACE = INROOT;  // the root's own, or the first of those set aside
  size_t CANDIDATES = 1;     // set aside: the clusters that hold such slots
  uint32_t CLUSTER = 0;      // set aside: the cluster of the slot taken
  std::string CLUSTERS;      // set aside, with more than one candidate: their clusters
};

static ROOTCHOICE SCANROOT(const std::string& ELEMENT);

// Hands the accepted root slot, which lies at byte BYTE of the volume, on: a directory to the
// subdirectory search, a file to the copy.
static void TAKEROOTSLOT(const DIRTYPE& ROOTDIR, const uint64_t& BYTE, int16_t& PATHDIRNO,
                         const std::string& OUTPUTPATH) {
  ENDPROGRESS();
  TELLDELETED(ROOTDIR,
              {BYTE, DIRAREA, VOLUMESECTORS, VOLUMESECTORS,
               CLUSTERSECTOR(FIRSTCLUSTER(ROOTDIR.DIRHICLUSTER, ROOTDIR.CLUSTER)), true, false},
              DRIVEPATH, PATHDIRNO);
  if (ROOTDIR.ATTRIBUTE & DIRECTORYBIT)
    GETGUESSSUBDIRECTORY(FIRSTCLUSTER(ROOTDIR.DIRHICLUSTER, ROOTDIR.CLUSTER), DRIVEPATH, PATHDIRNO,
                         OUTPUTPATH);
  else COPYFILE(ROOTDIR, OUTPUTPATH);
}

void GETFILE(std::string& SOURCEPATH, std::string& OUTPUTPATH) {
  NAMEVOLUME(SOURCEPATH);
  READBOOT();
  FORGETFATS();
  INFERBOOTIFLOST();
  TELLBOOTSOURCE();
  FILESPECS();
  DIRAREA = static_cast<uint32_t>(EXACTDIRAREA());  // kept modulo 2^32; checked below
  VOLUMESECTORS = VOLUMESECTORSOF(BOOT);
  NOTEVOLUMESECTORS(VOLUMESECTORS);
  std::string LINE;
  if (VOLUMEUNUSABLE(LINE)) {
    PRINTLINE(LINE);
    RUNSTATUS = NOUSABLEVOLUME;
    return;
  }
  FOLLOWVOLUMEWRITER();
  int16_t PATHDIRNO = 1;
  PARSE(SOURCEPATH, DRIVEPATH, DRIVEPATHNO);
  if (DRIVEPATHNO == -1) return;
  NOTETYPEDPATH(TYPEDPATHUTF8);
  LOOKFOR(PATHDIRNO);
  const uint64_t PASTENDBEFORE = PASTENDSECTORS();
  const ROOTCHOICE CHOICE = SCANROOT(PATHELEMENT(DRIVEPATH, PATHDIRNO));
  // A slot set aside is taken only once the whole region is scanned: when the drive ended first,
  // the root's own slot of the name may lie in what could not be read.
  const bool SCANCUT = PASTENDSECTORS() != PASTENDBEFORE;
  if (!CHOICE.FOUND) {
    CANTFINDTHEFILE();
    return;
  }
  const std::string SHOWN = READDRIVE.substr(0, 1) + ":\\" + SHOWNELEMENT(1);
  TAKEROOTSLOT(CHOICE.SLOT, CHOICE.BYTE, PATHDIRNO, OUTPUTPATH);
  if (CHOICE.CANDIDATES > 1) {
    HOSTMESSAGE("the path was ambiguous: entries " + SHOWN + " lie in clusters " + CHOICE.CLUSTERS +
                (CHOICE.PLACE == UNPLACED
                     ? ", and nothing on the volume tells which of them is the root's own"
                     : ", all in folders, none in the root") +
                "; the walk took the first, in cluster " + GROUPED(CHOICE.CLUSTER));
    if (RUNSTATUS == COPIED || RUNSTATUS == COPIEDWITHGAPS) RUNSTATUS = AMBIGUOUS;
  } else if (CHOICE.PLACE == INFOLDER) {
    HOSTMESSAGE("the only entry " + SHOWN + " lies in cluster " + GROUPED(CHOICE.CLUSTER) +
                ", which is a folder's, not the root's own; the walk took it");
  }
  if (SCANCUT) {
    TELLCUTSHORT("the search");
    if (RUNSTATUS == COPIED) RUNSTATUS = COPIEDWITHGAPS;
    if (RUNSTATUS == NOTFOUND) RUNSTATUS = MISSEDSECTORS;
  }
}

bool ROOTSTAMPEDAFTERDOS() {
  // Not counted here: the scan reads these sectors again, and counts them then.
  const uint64_t FAILEDBEFORE = FAILEDSECTORS(), PASTENDBEFORE = PASTENDSECTORS();
  const uint64_t END =
      std::min<uint64_t>(VOLUMESECTORS, uint64_t(DIRAREA) + BOOT.SECTORSPERCLUSTER);
  bool STAMPED = false, ENDED = false;
  for (uint64_t SECTOR = DIRAREA; SECTOR < END && !STAMPED && !ENDED; ++SECTOR) {
    uint8_t BYTES[512];
    READSECTOR(static_cast<uint32_t>(SECTOR), BYTES[0], sizeof BYTES);
    for (uint32_t S = 0; S < 16 && !STAMPED && !ENDED; ++S) {
      const DIRTYPE SLOT = SLOTAT(BYTES, S);
      ENDED = SLOT.FILENAME[0] == 0;  // the root's end slot: nothing live after it
      STAMPED = STAMPEDAFTERDOS(SLOT, SCORING);
    }
  }
  FORGETFAILEDSINCE(FAILEDBEFORE, PASTENDBEFORE);
  return STAMPED;
}

bool ROOTSCANTAKES(const std::string& ELEMENT, DIRTYPE& SLOT, uint64_t& BYTE) {
  const ROOTCHOICE CHOICE = SCANROOT(ELEMENT);
  SLOT = CHOICE.SLOT;
  BYTE = CHOICE.BYTE;
  return CHOICE.FOUND;
}

static void SECTORFLAGS(const uint8_t (*SECTORS)[512], const uint16_t& COUNT, const LOOKINGFOR& FOR,
                        uint8_t* FLAGS) {
  for (uint16_t SECTOR = 0; SECTOR < COUNT; ++SECTOR)
    FLAGS[SECTOR] = FIRSTLOOK(SECTORS[SECTOR], FOR);
}

// One processor's run of a round of the root scan.
struct SCANSHARE {
  uint64_t RUN = 0;    // its first sector
  uint16_t COUNT = 0;  // its sectors; 0 past the end of what is scanned
  PAGEBUFFER BYTES;
  uint8_t FLAGS[SCANRUN];
};

// The root scan for ELEMENT. The root directory is read from cluster 2 straight on through the
// data region, to the volume's last sector: its clusters need not follow one another, and the
// FAT is not read.
static ROOTCHOICE SCANROOT(const std::string& ELEMENT) {
  ROOTCHOICE CHOICE;
  DIRTYPE ROOTDIR;
  const uint32_t SPC = BOOT.SECTORSPERCLUSTER;
  // An element no slot can match ends the run as the whole scan would, only without reading
  // the data region: the root's first cluster is read for a long name's hint.
  LOOKED.NEVERSHORT = NEVERASHORTNAME(ELEMENT);
  // A long name is looked for in the root's own run of clusters from cluster 2, and over the whole
  // data region when the element can be no short name: one that can is most likely a short name,
  // and its long-name twin elsewhere (a collision's ~1 name) would cost a look at every sector.
  const bool LONGFORM = !LONGFORMOF(ELEMENT).empty();
  const bool LONGWANTED = LONGFORM && !LOOKED.NEVERSHORT.empty();
  const uint64_t SCANEND = LOOKED.NEVERSHORT.empty() || LONGWANTED
                               ? VOLUMESECTORS
                               : std::min<uint64_t>(VOLUMESECTORS, uint64_t(DIRAREA) + SPC);
  // Sectors past the drive's end are not read, only counted: they could give nothing but zeros.
  const uint64_t LASTSCANNED = std::max<uint64_t>(READABLESECTORS(SCANEND), DIRAREA);
  // The first bytes a slot of the name may have: a blank or the name's first; with --deleted,
  // for a name whose first is "?", the deleted mark.
  const uint8_t NAMEFIRST = ELEMENT.empty() ? uint8_t(' ') : static_cast<uint8_t>(ELEMENT[0]);
  const LOOKINGFOR LOOK = {{' ', NAMEFIRST, SCORING.DELETED ? DELETEDMARK : NAMEFIRST}, LONGWANTED};
  LONGNAMERUN LONGRUN;       // long-name slots that may go on into the next sector
  ROOTCHOICE PENDING;        // the root's own entry named by its long name, while its run goes on
  std::set<uint32_t> NAMED;  // the folders the root's own run names (at most 65,536)
  bool NAMEDALL = true;      // whether NAMED holds every one
  std::vector<ASIDESLOT> ASIDE;  // slots of the name set aside, in the order met (at most 256)
  RUNKIND KIND = NORUN;
  uint32_t PLACEDCLUSTER = 0;  // the last cluster placed by its folder entries, and where
  ROOTPLACE PLACEOFLAST = UNPLACED;
  uint32_t PLACEMENTS = 0;  // clusters placed by their folder entries so far
  uint32_t RUNHEAD = 0;     // the first cluster of the run the scan is in
  // Folder entries met outside every run the scan knows: the folder each names, and the first
  // cluster that names it (at most 65,536). A root's later cluster is such a cluster.
  std::unordered_map<uint32_t, uint32_t> NAMERS;
  uint32_t CLUSTER = 1;          // the cluster of the sector examined
  uint32_t INCLUSTER = SPC - 1;  // that sector's place in its cluster
  // The root's chain, where the FAT proves it, is read first, in its order: a slot of the name
  // there is the root's own, taken at once, and the folders it names are all the root's.
  const std::vector<uint32_t> ROOTCHAIN = CHAINLIST(FOLDERCHAIN(2));
  const std::unordered_set<uint32_t> ROOTOWN(ROOTCHAIN.begin(), ROOTCHAIN.end());
  if (!ROOTCHAIN.empty()) {
    const PAGEBUFFER BYTES = NEWPAGEBUFFER(size_t(SPC) * 512);
    if (!BYTES) OUTOFMEMORY();
    for (size_t N = 0; N < ROOTCHAIN.size(); ++N) {
      const int64_t FIRST = CLUSTERSECTOR(ROOTCHAIN[N]);
      if (FIRST < int64_t(DIRAREA) || FIRST >= int64_t(VOLUMESECTORS)) break;
      const uint16_t COUNT =
          static_cast<uint16_t>(std::min<int64_t>(SPC, int64_t(VOLUMESECTORS) - FIRST));
      std::memset(BYTES.get(), 0, size_t(SPC) * 512);
      READSECTORS(static_cast<uint32_t>(FIRST), BYTES[0], SPC * 512, COUNT);
      NOTEOTHERS(BYTES[0], uint32_t(COUNT) * 512);
      for (uint16_t S = 0; S < COUNT; ++S) {
        const uint8_t(&SECTOR)[512] =
            *reinterpret_cast<const uint8_t(*)[512]>(BYTES.get() + 512 * S);
        for (uint32_t I = 0; I < 16; ++I) {
          const DIRTYPE SLOT = SLOTAT(SECTOR, I);
          if (N == 0) NOTESLOT(SLOT, ELEMENT);
          if (FOLDERENTRY(SLOT) && NAMED.size() < 65536)
            NAMED.insert(FIRSTCLUSTER(SLOT.DIRHICLUSTER, SLOT.CLUSTER));
        }
        // As in the scan: a short name of the element wins; one named by its long name alone
        // is taken at the chain's end when no short name came.
        const int16_t AT = ACCEPTEDROOTSLOT(SECTOR, ELEMENT, ROOTDIR);
        const uint16_t LONGMASK = LONGFORM ? LONGNAMEDSLOTS(SECTOR, ELEMENT, LONGRUN) : 0;
        const uint64_t SECTORBYTE = (uint64_t(FIRST) + S) * 512;
        for (int16_t L = 0; L < 16 && !PENDING.FOUND; ++L) {
          if (!(LONGMASK >> L & 1) || (AT >= 0 && AT <= L)) continue;
          PENDING.FOUND = true;
          PENDING.SLOT = SLOTAT(SECTOR, static_cast<uint32_t>(L));
          PENDING.BYTE = SECTORBYTE + 32u * uint16_t(L);
        }
        if (AT < 0) continue;
        if (PENDING.FOUND) TELLSHORTNAMEWINS();
        CHOICE.FOUND = true;
        CHOICE.SLOT = ROOTDIR;
        CHOICE.BYTE = SECTORBYTE + 32u * uint16_t(AT);
        return CHOICE;
      }
    }
    if (PENDING.FOUND) return PENDING;
    LONGRUN = LONGNAMERUN();
  }
  // A folder's clusters where the FAT proves its chain (from its head, met by the scan): a slot
  // there is that folder's, whether the clusters follow one another or not (at most 1 Mi).
  std::unordered_map<uint32_t, std::pair<uint32_t, RUNKIND>> CHAINED;
  bool OWNED = false;   // the sector examined lies in a proved chain of the root or a folder
  bool PROVED = false;  // the run the scan is in has a proved chain: it goes on only along it
  STARTPROGRESS("scanning the data region", LASTSCANNED - DIRAREA, false);
  // The sectors of one run, COUNT from sector RUN, in order, with what a first look at each
  // found (SECTORFLAGS); true when the root's own slot of the name was taken into CHOICE.
  auto SCANSECTORS = [&](const uint8_t(*SECTORS)[512], const uint8_t* FLAGS, const uint64_t& RUN,
                         const uint16_t& COUNT) -> bool {
    for (uint16_t SECTOR = 0; SECTOR < COUNT; ++SECTOR) {
      const uint8_t(&BYTES)[512] = SECTORS[SECTOR];
      if (++INCLUSTER == SPC) {
        INCLUSTER = 0;
        ++CLUSTER;
        const bool WASPROVED = PROVED;
        PROVED = false;
        if (CLUSTER == 2) {
          KIND = ROOTRUN;
          RUNHEAD = CLUSTER;
          PROVED = !ROOTCHAIN.empty();
        } else if ((FLAGS[SECTOR] & MAYBEHEAD) && DIRECTORYHEAD(BYTES, CLUSTER)) {
          // A folder's head. One whose ".." names the root but which no entry of the root's
          // run names is an orphan (the old tree after a quick format): not set aside.
          const DIRTYPE DOTDOT = SLOTAT(BYTES, 1);
          const bool ORPHAN = NAMESROOT(FIRSTCLUSTER(DOTDOT.DIRHICLUSTER, DOTDOT.CLUSTER)) &&
                              NAMEDALL && NAMED.count(CLUSTER) == 0;
          if (KIND == ROOTRUN && PENDING.FOUND) {  // the root's run ended at a full cluster
            ENDPROGRESS();
            CHOICE = PENDING;
            return true;
          }
          KIND = ORPHAN ? ORPHANRUN : FOLDERRUN;
          RUNHEAD = CLUSTER;
          for (const uint32_t LATER : CHAINLIST(FOLDERCHAIN(CLUSTER))) {
            PROVED = true;
            if (LATER != CLUSTER && CHAINED.size() < (1u << 20))
              CHAINED.emplace(LATER, std::make_pair(CLUSTER, KIND));
          }
        } else if (WASPROVED) {
          KIND = NORUN;  // the run's proved chain does not go on here
        }
        OWNED = ROOTOWN.count(CLUSTER) > 0;
        if (OWNED) {
          KIND = ROOTRUN;
          RUNHEAD = 2;
        }
        const auto OWNER = CHAINED.find(CLUSTER);
        if (OWNER != CHAINED.end() && !OWNED) {
          RUNHEAD = OWNER->second.first;
          KIND = OWNER->second.second;
          OWNED = true;
        }
        if (OWNED) PROVED = true;
      }
      if (KIND == NORUN && (FLAGS[SECTOR] & MAYBEFOLDER) && NAMERS.size() < 65536)
        for (uint32_t S = 0; S < 16; ++S) {
          const DIRTYPE SLOT = SLOTAT(BYTES, S);
          if (FOLDERENTRY(SLOT))
            NAMERS.emplace(FIRSTCLUSTER(SLOT.DIRHICLUSTER, SLOT.CLUSTER), CLUSTER);
        }
      // Slots from END on lie past the run's end slot.
      const uint32_t END = KIND == NORUN ? 0 : ENDSLOT(BYTES, 16);
      if (KIND == ROOTRUN) {
        for (uint32_t S = 0; S < END; ++S) {
          const DIRTYPE SLOT = SLOTAT(BYTES, S);
          if (!FOLDERENTRY(SLOT)) continue;
          if (NAMED.size() < 65536) NAMED.insert(FIRSTCLUSTER(SLOT.DIRHICLUSTER, SLOT.CLUSTER));
          else NAMEDALL = false;
        }
      }
      if (CLUSTER == 2 && ROOTCHAIN.empty()) {
        for (uint32_t S = 0; S < 16; ++S) NOTESLOT(SLOTAT(BYTES, S), ELEMENT);
        NOTEOTHERS(BYTES[0], 512);
      }
      // Slots the element names by their long name alone: the long-name slots are followed from
      // sector to sector wherever the first look saw one.
      uint16_t LONGMASK = 0;
      // The root's proved clusters were examined first, in the chain's order.
      const bool EXAMINED = ROOTOWN.count(CLUSTER) > 0;
      if (!EXAMINED && ((LONGWANTED && ((FLAGS[SECTOR] & MAYBELONG) || LONGRUN.PARTS > 0)) ||
                        (LONGFORM && KIND == ROOTRUN)))
        LONGMASK = LONGNAMEDSLOTS(BYTES, ELEMENT, LONGRUN);
      uint16_t SHORTMASK = 0;
      if ((FLAGS[SECTOR] & MAYBENAME) && !EXAMINED)
        for (int16_t AT = ACCEPTEDROOTSLOT(BYTES, ELEMENT, ROOTDIR); AT >= 0;
             AT = AT < 15 ? ACCEPTEDROOTSLOT(BYTES, ELEMENT, ROOTDIR, static_cast<int16_t>(AT + 1))
                          : -1)
          SHORTMASK = static_cast<uint16_t>(SHORTMASK | 1u << AT);
      const auto ENDSRUN = [&]() -> bool {
        // The root's own run ends here: an entry of it named by its long name is taken now,
        // no short name of the element having come first.
        if (KIND == ROOTRUN && PENDING.FOUND) {
          ENDPROGRESS();
          CHOICE = PENDING;
          return true;
        }
        KIND = NORUN;
        return false;
      };
      if ((SHORTMASK | LONGMASK) == 0) {
        if (END < 16 && ENDSRUN()) return true;
        continue;
      }
      for (int16_t AT = 0; AT < 16; ++AT) {
        if (((SHORTMASK | LONGMASK) >> AT & 1) == 0) continue;
        const bool BYLONGNAME = (SHORTMASK >> AT & 1) == 0;
        ROOTDIR = SLOTAT(BYTES, static_cast<uint32_t>(AT));
        // Every slot of cluster 2 is the root's, past a damaged slot too; elsewhere only those
        // in front of the run's end slot belong to the run.
        // In a folder's proved chain, every slot is the folder's.
        const RUNKIND WHERE = CLUSTER == 2 ? ROOTRUN : OWNED || uint32_t(AT) < END ? KIND : NORUN;
        ROOTPLACE PLACE = WHERE == ROOTRUN ? INROOT : WHERE == FOLDERRUN ? INFOLDER : UNPLACED;
        if (PLACE == UNPLACED && (CLUSTER == PLACEDCLUSTER || PLACEMENTS < 256)) {
          // Asked once a cluster, and of 256 clusters at the most: each answer reads up to 17
          // sectors elsewhere, and a hostile volume may hold a slot of the name in every cluster.
          if (CLUSTER != PLACEDCLUSTER) {
            PLACEOFLAST = PLACEOFCLUSTER(CLUSTER, ROOTDIR);
            ++PLACEMENTS;
          }
          PLACEDCLUSTER = CLUSTER;
          PLACE = PLACEOFLAST;
        }
        const uint64_t BYTE = (RUN + SECTOR) * 512 + 32u * uint16_t(AT);
        if (PLACE == INROOT && BYLONGNAME && WHERE == ROOTRUN) {
          // A short name of the element in the root's own run would win over this long name.
          if (!PENDING.FOUND) {
            PENDING.FOUND = true;
            PENDING.SLOT = ROOTDIR;
            PENDING.BYTE = BYTE;
          }
          continue;
        }
        if (PLACE == INROOT && !BYLONGNAME) {
          ENDPROGRESS();
          if (PENDING.FOUND) TELLSHORTNAMEWINS();
          CHOICE.FOUND = true;
          CHOICE.SLOT = ROOTDIR;
          CHOICE.BYTE = BYTE;
          return true;
        }
        if (ASIDE.size() < 256)
          ASIDE.push_back({ROOTDIR, CLUSTER, PLACE == INROOT ? UNPLACED : PLACE, BYTE,
                           WHERE == ORPHANRUN ? RUNHEAD : 0, BYLONGNAME});
      }
      if (END < 16 && ENDSRUN()) return true;
    }
    return false;
  };
  // The first runs start small, for a name found near the start, and are read here.
  uint64_t RUN = DIRAREA;
  uint8_t FLAGS[SCANRUN];
  for (uint32_t RUNSECTORS = FIRSTRUN; RUN < LASTSCANNED && RUNSECTORS < SCANRUN;
       RUN += RUNSECTORS, RUNSECTORS *= 2) {
    SHOWPROGRESS(RUN - DIRAREA);  // RUN is 64 bits wide: it never wraps round
    const uint16_t COUNT = static_cast<uint16_t>(std::min<uint64_t>(RUNSECTORS, LASTSCANNED - RUN));
    READSECTORS(static_cast<uint32_t>(RUN), DISKDIR[0][0], sizeof DISKDIR, COUNT);
    const auto SECTORS = reinterpret_cast<const uint8_t(*)[512]>(DISKDIR[0]);
    SECTORFLAGS(SECTORS, COUNT, LOOK, FLAGS);
    if (SCANSECTORS(SECTORS, FLAGS, RUN, COUNT)) return CHOICE;
  }
  // The rest in rounds of runs of 1 MiB, one a processor, each read and looked at first by the
  // processor it falls to; the runs are then scanned here, in order, and the bytes of a sector
  // are touched again only where the first look found something or a run of slots goes on.
  if (RUN < LASTSCANNED) {
    ROUNDCREW CREW;
    std::vector<SCANSHARE> SHARES(CREWSIZE());
    size_t HELD = 0;  // the buffers first, then as many members as there are buffers for
    while (HELD < SHARES.size() &&
           (SHARES[HELD].BYTES = NEWPAGEBUFFER(SCANRUN * 512, false)) != nullptr)
      ++HELD;
    if (HELD == 0) OUTOFMEMORY();
    SHARES.resize(STARTCREW(
        CREW,
        [&](const size_t& K) {
          SCANSHARE& SHARE = SHARES[K];
          if (SHARE.COUNT == 0) return;
          // Each run asks for its place ROUNDSAHEAD rounds on, the first rounds below.
          READSECTORSSOON(SHARE.RUN + ROUNDSAHEAD * SHARES.size() * SCANRUN, SCANRUN);
          READSECTORS(static_cast<uint32_t>(SHARE.RUN), SHARE.BYTES[0], SCANRUN * 512, SHARE.COUNT);
          SECTORFLAGS(reinterpret_cast<const uint8_t(*)[512]>(SHARE.BYTES.get()), SHARE.COUNT, LOOK,
                      SHARE.FLAGS);
        },
        HELD));
    READSECTORSSOON(RUN, ROUNDSAHEAD * SHARES.size() * SCANRUN);
    for (; RUN < LASTSCANNED; RUN += SHARES.size() * SCANRUN) {
      SHOWPROGRESS(RUN - DIRAREA);
      for (size_t K = 0; K < SHARES.size(); ++K) {
        SHARES[K].RUN = RUN + K * SCANRUN;
        SHARES[K].COUNT = static_cast<uint16_t>(
            SHARES[K].RUN < LASTSCANNED ? std::min<uint64_t>(SCANRUN, LASTSCANNED - SHARES[K].RUN)
                                        : 0);
      }
      RUNROUND(CREW);
      for (const SCANSHARE& SHARE : SHARES)
        if (SHARE.COUNT > 0 &&
            SCANSECTORS(reinterpret_cast<const uint8_t(*)[512]>(SHARE.BYTES.get()), SHARE.FLAGS,
                        SHARE.RUN, SHARE.COUNT))
          return CHOICE;
    }
  }
  ENDPROGRESS();
  if (LOOKED.NEVERSHORT.empty() || LONGWANTED)
    SKIPSECTORSPASTEND(LASTSCANNED, SCANEND - LASTSCANNED);
  LOOKED.SCANNEDSECTORS = LASTSCANNED - DIRAREA;
  LOOKED.REGIONSECTORS = VOLUMESECTORS - DIRAREA;
  if (PENDING.FOUND) return PENDING;
  // A run taken for an orphan because no entry of the root's first cluster names it is a live
  // folder after all when an entry of a cluster placed in the root names it (the root grew into a
  // later cluster for that entry): its slots are a folder's, not candidates for the root's own.
  std::unordered_map<uint32_t, bool> ROOTSOWN;  // clusters asked, and whether they are the root's
  const DIRTYPE NOSLOT{};
  for (ASIDESLOT& A : ASIDE) {
    if (A.PLACE != UNPLACED || A.ORPHANHEAD == 0) continue;
    const auto NAMER = NAMERS.find(A.ORPHANHEAD);
    if (NAMER == NAMERS.end()) continue;
    auto KNOWN = ROOTSOWN.find(NAMER->second);
    if (KNOWN == ROOTSOWN.end()) {
      if (PLACEMENTS >= 256) continue;
      ++PLACEMENTS;
      KNOWN =
          ROOTSOWN.emplace(NAMER->second, PLACEOFCLUSTER(NAMER->second, NOSLOT) == INROOT).first;
    }
    if (KNOWN->second) A.PLACE = INFOLDER;
  }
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
