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
#include "platform/console.h"
#include "platform/edition.h"
#include "platform/end_program.h"
#include "platform/page_buffer.h"
#include "platform/progress.h"
#include "platform/round_crew.h"
#include "platform/settings.h"
#include "platform/unread_sectors.h"
#include "recovery/copy_run.h"
#include "recovery/deleted_entry.h"
#include "recovery/extraction.h"
#include "recovery/fat_chains.h"
#include "recovery/first_look.h"
#include "recovery/folder_run.h"
#include "recovery/layout_inference.h"
#include "recovery/outcome.h"
#include "recovery/path_parser.h"
#include "recovery/root_placement.h"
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
    BESIDES.CLUSTER2 = EXACTDIRAREA();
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
// any folder. It follows the runs of directory clusters it can see, by the rules of a folder's
// run (recovery/folder_run.h): the root's, from cluster 2, and each folder's, from a cluster that
// is a folder's head; a run goes on through the clusters that follow while their slots are
// plausible, to its end slot, or along the chain the FATs prove for it. What it then takes of
// the slots it placed is the rule of recovery/root_placement.h.

// The slot of the directory bytes BYTES at slot S.
static DIRTYPE SLOTAT(const uint8_t* BYTES, const uint32_t& S) {
  DIRTYPE SLOT;
  std::memcpy(&SLOT, BYTES + 32 * S, sizeof SLOT);
  return SLOT;
}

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

// ---- The root scan, step by step -------------------------------------------------------------

// Everything the root scan for one element knows while it reads.
struct ROOTSCAN {
  std::string ELEMENT;
  uint32_t SPC = 0;
  bool LONGFORM = false;     // the element has a long form
  bool LONGWANTED = false;   // and can be no short name: long names are looked for everywhere
  uint64_t SCANEND = 0;      // the sector the scan would end before
  uint64_t LASTSCANNED = 0;  // the sector it ends before, where the drive ends first
  LOOKINGFOR LOOK;
  LONGNAMERUN LONGRUN;       // long-name slots that may go on into the next sector
  ROOTPLACEMENT PLACED;      // what the rule has decided so far
  SLOTPLACER PLACER;  // the clusters placed by their folder entries so far
  // The root's chain, where the FAT proves it, is read first, in its order: a slot of the name
  // there is the root's own, taken at once, and the folders it names are all the root's.
  std::vector<uint32_t> ROOTCHAIN;
  SCANRUNSTATE RUN;  // the run the scan is in, and the root's chain and folders it knows
  ROOTCHOICE CHOICE;  // the choice, once one is made
};

// Sets SCAN up for ELEMENT: what is looked for, and how far.
static void STARTROOTSCAN(ROOTSCAN& SCAN, const std::string& ELEMENT) {
  SCAN.ELEMENT = ELEMENT;
  SCAN.SPC = BOOT.SECTORSPERCLUSTER;
  // An element no slot can match ends the run as the whole scan would, only without reading
  // the data region: the root's first cluster is read for a long name's hint.
  LOOKED.NEVERSHORT = NEVERASHORTNAME(ELEMENT);
  // A long name is looked for in the root's own run of clusters from cluster 2, and over the whole
  // data region when the element can be no short name: one that can is most likely a short name,
  // and its long-name twin elsewhere (a collision's ~1 name) would cost a look at every sector.
  SCAN.LONGFORM = !LONGFORMOF(ELEMENT).empty();
  SCAN.LONGWANTED = SCAN.LONGFORM && !LOOKED.NEVERSHORT.empty();
  SCAN.SCANEND = LOOKED.NEVERSHORT.empty() || SCAN.LONGWANTED
                     ? VOLUMESECTORS
                     : std::min<uint64_t>(VOLUMESECTORS, uint64_t(DIRAREA) + SCAN.SPC);
  // Sectors past the drive's end are not read, only counted: they could give nothing but zeros.
  SCAN.LASTSCANNED = std::max<uint64_t>(READABLESECTORS(SCAN.SCANEND), DIRAREA);
  // The first bytes a slot of the name may have: a blank or the name's first; with --deleted,
  // for a name whose first is "?", the deleted mark.
  const uint8_t NAMEFIRST = ELEMENT.empty() ? uint8_t(' ') : static_cast<uint8_t>(ELEMENT[0]);
  SCAN.LOOK = {{' ', NAMEFIRST, SCORING.DELETED ? DELETEDMARK : NAMEFIRST}, SCAN.LONGWANTED};
  SCAN.ROOTCHAIN = CHAINLIST(FOLDERCHAIN(2));
  STARTSCANRUN(SCAN.RUN, SCAN.SPC, SCAN.ROOTCHAIN);
}

// Reads the root's proved chain, every slot of it in the chain's order (a damaged slot ends
// nothing there): true when that decided the choice, into SCAN.CHOICE.
static bool SCANROOTCHAIN(ROOTSCAN& SCAN) {
  if (SCAN.ROOTCHAIN.empty()) return false;
  RUNCURSOR ROOT;
  OPENCHAINRUN(ROOT, SCAN.ROOTCHAIN);
  ROOT.EVERYSLOT = true;
  while (NEXTRUNCLUSTER(ROOT)) {
    const uint32_t COUNT = static_cast<uint32_t>(
        std::min<uint64_t>(SCAN.SPC, uint64_t(VOLUMESECTORS) - uint64_t(ROOT.SECTOR)));
    NOTEOTHERS(ROOT.BUFFER[0], COUNT * 512);
    for (uint32_t S = 0; S < COUNT; ++S) {
      const uint8_t(&SECTOR)[512] =
          *reinterpret_cast<const uint8_t(*)[512]>(ROOT.BUFFER.get() + 512 * S);
      if (ROOT.READ == 1)
        for (uint32_t I = 0; I < 16; ++I) NOTESLOT(SLOTAT(SECTOR, I), SCAN.ELEMENT);
      NOTEROOTFOLDERS(SCAN.RUN, SECTOR, 16);
      // As in the scan: a short name of the element wins; one named by its long name alone
      // is taken at the chain's end when no short name came.
      std::vector<NAMEDSLOT> NAMED;
      ROOTOWNSLOTS(SECTOR, SCAN.ELEMENT, true, SCAN.LONGFORM, SCAN.LONGRUN,
                   (uint64_t(ROOT.SECTOR) + S) * 512, ROOT.CLUSTER, NAMED);
      for (const NAMEDSLOT& MET : NAMED) {
        bool SHORTWINS = false;
        if (PLACENAMEDSLOT(SCAN.PLACED, MET, SCAN.CHOICE, SHORTWINS) != TAKENNOW) continue;
        if (SHORTWINS) TELLSHORTNAMEWINS();
        return true;
      }
    }
  }
  if (SCAN.PLACED.PENDING.FOUND) {
    SCAN.CHOICE = SCAN.PLACED.PENDING;
    return true;
  }
  SCAN.LONGRUN = LONGNAMERUN();
  return false;
}

// The root's own run ends here: an entry of it named by its long name is taken now, no short
// name of the element having come first (true, into SCAN.CHOICE). Any other run just ends.
static bool ENDSCANRUN(ROOTSCAN& SCAN) {
  if (SCAN.RUN.KIND == ROOTRUN && SCAN.PLACED.PENDING.FOUND) {
    ENDPROGRESS();
    SCAN.CHOICE = SCAN.PLACED.PENDING;
    return true;
  }
  LEAVERUN(SCAN.RUN);
  return false;
}

// Slot AT of BYTES (sector SECTOR), which the element names, placed in the run the scan is in
// (END: the run's end slot in BYTES), RUNOFSLOT. A slot of no run is placed by its cluster's
// folder entries (PLACEBYENTRIES), once a cluster and for MOSTPLACEMENTS clusters at the most.
static NAMEDSLOT PLACEDSLOTAT(ROOTSCAN& SCAN, const uint8_t (&BYTES)[512], const int16_t& AT,
                              const uint32_t& END, const uint64_t& SECTOR, const bool& BYLONGNAME) {
  const SCANRUNSTATE& RUN = SCAN.RUN;
  NAMEDSLOT MET;
  MET.SLOT = SLOTAT(BYTES, static_cast<uint32_t>(AT));
  MET.BYTE = SECTOR * 512 + 32u * uint16_t(AT);
  MET.CLUSTER = RUN.CLUSTER;
  MET.WHERE = RUNOFSLOT(RUN, uint32_t(AT), END);
  MET.PLACE = PLACEOFRUN(MET.WHERE);
  MET.ORPHANHEAD = MET.WHERE == ORPHANRUN ? RUN.HEAD : 0;
  MET.BYLONGNAME = BYLONGNAME;
  // Past MOSTPLACEMENTS a slot of no run stays unplaced.
  if (MET.PLACE == UNPLACED) PLACESLOT(SCAN.PLACER, RUN.CLUSTER, FOLDERNAMED(MET.SLOT), MET.PLACE);
  return MET;
}

// One sector of the region, BYTES, sector number SECTOR, with what a first look at it found:
// true when the choice is made, into SCAN.CHOICE.
static bool SCANSECTOR(ROOTSCAN& SCAN, const uint8_t (&BYTES)[512], const uint8_t& FLAGS,
                       const uint64_t& SECTOR) {
  SCANRUNSTATE& RUN = SCAN.RUN;
  uint32_t END = 0;
  if (ENTERRUNSECTOR(RUN, BYTES, FLAGS, SCAN.SPC, SCAN.PLACED.PENDING.FOUND, END) &&
      SCAN.PLACED.PENDING.FOUND) {
    ENDPROGRESS();  // the root's run ended at a full cluster: its entry held by its long name
    SCAN.CHOICE = SCAN.PLACED.PENDING;
    return true;
  }
  if (RUN.CLUSTER == 2 && SCAN.ROOTCHAIN.empty()) {
    for (uint32_t S = 0; S < 16; ++S) NOTESLOT(SLOTAT(BYTES, S), SCAN.ELEMENT);
    NOTEOTHERS(BYTES[0], 512);
  }
  // Slots the element names by their long name alone: the long-name slots are followed from
  // sector to sector wherever the first look saw one.
  uint16_t LONGMASK = 0;
  // The root's proved clusters were examined first, in the chain's order.
  const bool EXAMINED = RUN.ROOTOWN.count(RUN.CLUSTER) > 0;
  if (!EXAMINED && ((SCAN.LONGWANTED && ((FLAGS & MAYBELONG) || SCAN.LONGRUN.PARTS > 0)) ||
                    (SCAN.LONGFORM && RUN.KIND == ROOTRUN)))
    LONGMASK = LONGNAMEDSLOTS(BYTES, SCAN.ELEMENT, SCAN.LONGRUN);
  uint16_t SHORTMASK = 0;
  if ((FLAGS & MAYBENAME) && !EXAMINED) {
    DIRTYPE SLOT;
    for (int16_t AT = ACCEPTEDROOTSLOT(BYTES, SCAN.ELEMENT, SLOT); AT >= 0;
         AT = AT < 15 ? ACCEPTEDROOTSLOT(BYTES, SCAN.ELEMENT, SLOT, static_cast<int16_t>(AT + 1))
                      : -1)
      SHORTMASK = static_cast<uint16_t>(SHORTMASK | 1u << AT);
  }
  for (int16_t AT = 0; (SHORTMASK | LONGMASK) != 0 && AT < 16; ++AT) {
    if (((SHORTMASK | LONGMASK) >> AT & 1) == 0) continue;
    const NAMEDSLOT MET = PLACEDSLOTAT(SCAN, BYTES, AT, END, SECTOR, (SHORTMASK >> AT & 1) == 0);
    bool SHORTWINS = false;
    if (PLACENAMEDSLOT(SCAN.PLACED, MET, SCAN.CHOICE, SHORTWINS) != TAKENNOW) continue;
    ENDPROGRESS();
    if (SHORTWINS) TELLSHORTNAMEWINS();
    return true;
  }
  return END < 16 && ENDSCANRUN(SCAN);
}

// The sectors of one run, COUNT from sector RUN, in order, with what a first look at each found
// (SECTORFLAGS): true when the choice is made.
static bool SCANSECTORS(ROOTSCAN& SCAN, const uint8_t (*SECTORS)[512], const uint8_t* FLAGS,
                        const uint64_t& RUN, const uint16_t& COUNT) {
  for (uint16_t SECTOR = 0; SECTOR < COUNT; ++SECTOR)
    if (SCANSECTOR(SCAN, SECTORS[SECTOR], FLAGS[SECTOR], RUN + SECTOR)) return true;
  return false;
}

// Reads the region from its first sector on: the first runs start small, for a name found near
// the start, and are read here; the rest in rounds of runs of 1 MiB, one a processor, each read
// and looked at first by the processor it falls to. The runs are then scanned here, in order,
// and the bytes of a sector are touched again only where the first look found something or a
// run of slots goes on. True when the choice is made.
static bool READREGION(ROOTSCAN& SCAN) {
  const uint64_t LASTSCANNED = SCAN.LASTSCANNED;
  uint64_t RUN = DIRAREA;
  uint8_t FLAGS[SCANRUN];
  for (uint32_t RUNSECTORS = FIRSTRUN; RUN < LASTSCANNED && RUNSECTORS < SCANRUN;
       RUN += RUNSECTORS, RUNSECTORS *= 2) {
    SHOWPROGRESS(RUN - DIRAREA);  // RUN is 64 bits wide: it never wraps round
    const uint16_t COUNT = static_cast<uint16_t>(std::min<uint64_t>(RUNSECTORS, LASTSCANNED - RUN));
    READSECTORS(static_cast<uint32_t>(RUN), DISKDIR[0][0], sizeof DISKDIR, COUNT);
    const auto SECTORS = reinterpret_cast<const uint8_t(*)[512]>(DISKDIR[0]);
    SECTORFLAGS(SECTORS, COUNT, SCAN.LOOK, FLAGS);
    if (SCANSECTORS(SCAN, SECTORS, FLAGS, RUN, COUNT)) return true;
  }
  if (RUN >= LASTSCANNED) return false;
  ROUNDCREW CREW;
  std::vector<SCANSHARE> SHARES(CREWSIZE());
  size_t HELD = 0;  // the buffers first, then as many members as there are buffers for
  while (HELD < SHARES.size() &&
         (SHARES[HELD].BYTES = NEWPAGEBUFFER(SCANRUN * 512, false)) != nullptr)
    ++HELD;
  if (HELD == 0) OUTOFMEMORY();
  const LOOKINGFOR& LOOK = SCAN.LOOK;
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
          SCANSECTORS(SCAN, reinterpret_cast<const uint8_t(*)[512]>(SHARE.BYTES.get()), SHARE.FLAGS,
                      SHARE.RUN, SHARE.COUNT))
        return true;
  }
  return false;
}

// A run taken for an orphan because no entry of the root's first cluster names it is a live
// folder after all when an entry of a cluster placed in the root names it (the root grew into a
// later cluster for that entry): its slots are a folder's, not candidates for the root's own.
static void PLACEORPHANSNAMEDFROMROOT(ROOTSCAN& SCAN) {
  for (ASIDESLOT& A : SCAN.PLACED.ASIDE) {
    if (A.PLACE != UNPLACED || A.ORPHANHEAD == 0) continue;
    bool NAMED = false;  // past MOSTPLACEMENTS the run stays an orphan's
    if (ORPHANNAMEDFROMROOT(SCAN.PLACER, SCAN.RUN, A.ORPHANHEAD, NAMED) && NAMED)
      A.PLACE = INFOLDER;
  }
}

// The whole region was scanned and nothing was taken on the way: the scan's counts, then the
// choice among the slots set aside.
static ROOTCHOICE FINISHROOTSCAN(ROOTSCAN& SCAN) {
  ENDPROGRESS();
  if (LOOKED.NEVERSHORT.empty() || SCAN.LONGWANTED)
    SKIPSECTORSPASTEND(SCAN.LASTSCANNED, SCAN.SCANEND - SCAN.LASTSCANNED);
  LOOKED.SCANNEDSECTORS = SCAN.LASTSCANNED - DIRAREA;
  LOOKED.REGIONSECTORS = VOLUMESECTORS - DIRAREA;
  if (SCAN.PLACED.PENDING.FOUND) return SCAN.PLACED.PENDING;
  PLACEORPHANSNAMEDFROMROOT(SCAN);
  return CHOOSESETASIDE(SCAN.PLACED);
}

// The root scan for ELEMENT. The root directory is read from cluster 2 straight on through the
// data region, to the volume's last sector: its clusters need not follow one another; where the
// FAT proves the root's chain, that is read first.
static ROOTCHOICE SCANROOT(const std::string& ELEMENT) {
  ROOTSCAN SCAN;
  STARTROOTSCAN(SCAN, ELEMENT);
  if (SCANROOTCHAIN(SCAN)) return SCAN.CHOICE;
  STARTPROGRESS("scanning the data region", SCAN.LASTSCANNED - DIRAREA, false);
  if (READREGION(SCAN)) return SCAN.CHOICE;
  return FINISHROOTSCAN(SCAN);
}
