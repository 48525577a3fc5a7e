#include "recovery/driver.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "dirent/score.h"
#include "disk/boot_record.h"
#include "disk/boot_report.h"
#include "disk/sector_reader.h"
#include "fat16/boot_sector.h"
#include "fat16/subdirectory.h"
#include "platform/console.h"
#include "platform/edition.h"
#include "platform/page_buffer.h"
#include "platform/settings.h"
#include "platform/unread_sectors.h"
#include "recovery/copy_run.h"
#include "recovery/deleted_entry.h"
#include "recovery/extraction.h"
#include "recovery/fat_chains.h"
#include "recovery/folder_run.h"
#include "recovery/layout_inference.h"
#include "recovery/outcome.h"
#include "recovery/path_parser.h"
#include "recovery/root_placement.h"
#include "recovery/slot_rules.h"
#include "recovery/volume_name.h"

const EDITIONFACTS EDITION = {
    "recover",
    "Copies one file off a FAT16 or FAT12 volume by its entries (and its FAT chain, if sound).",
    "FAT16 or FAT12"};

// The root directory's sector, on a page boundary like every buffer the host reads into.
alignas(PAGEBYTES) static uint8_t DISKDIR[512];

// Whether the volume cannot be walked; when it cannot, LINE holds the one line that says why.
bool VOLUMEUNUSABLE(std::string& LINE) {
  if (!READDRIVEMAPPED()) {
    LINE = UNMAPPEDDRIVELINE();
    return true;
  }
  if (BOOTFROM == INFERREDBOOT) return false;  // the folders' layout, checked as it was made
  if (BOOTFROM == NOLAYOUT) {
    LINE = "Drive " + READDRIVE.substr(0, 1) +
           ": holds no usable FAT16 or FAT12 volume: --layout inferred finds "
           "no layout in its folders.";
    return true;
  }
  std::string WHY = COMMONBOOTPROBLEM(BOOT);
  // A sector 0 the FAT rules refuse may bear another file system's mark, or a file's: named so.
  if (!WHY.empty()) {
    uint8_t SECTOR0[512];
    std::memcpy(SECTOR0, &BOOT, sizeof SECTOR0);
    const std::string OTHER = OTHERKINDWORDS(SECTOR0, FAT16VOLUME);
    if (!OTHER.empty()) WHY = OTHER;
  }
  // Then FAT16's own: a FAT size and a root directory (FAT32 has neither), and sectors to walk.
  if (WHY.empty() && (WORDVALUE(BOOT.SECTORSPERFAT) == 0 || WORDVALUE(BOOT.ROOTDIRENTRIES) == 0)) {
    WHY = "it is a FAT32 volume, which fatfetch reads";
    TELLPARTITIONHOLDING(FAT16VOLUME);
  }
  if (WHY.empty() && VOLUMESECTORS == 0) WHY = "it has no sectors";
  if (WHY.empty()) return false;
  LINE =
      "Drive " + READDRIVE.substr(0, 1) + ": holds no usable FAT16 or FAT12 volume: " + WHY + ".";
  return true;
}

void INFERBOOTIFLOST() {
  INFERNOTE.clear();
  const bool USABLE = COMMONBOOTPROBLEM(BOOT).empty() && WORDVALUE(BOOT.SECTORSPERFAT) != 0 &&
                      WORDVALUE(BOOT.ROOTDIRENTRIES) != 0;
  const char ASKED = SETTINGS().LAYOUT;
  if (ASKED == 'B' || !READDRIVEMAPPED()) return;
  uint8_t SECTOR0[512];
  std::memcpy(SECTOR0, &BOOT, sizeof SECTOR0);
  const bool FORCED = ASKED == 'I';
  if (!FORCED && (USABLE || !LAYOUTLOST(SECTOR0))) return;
  const std::string LETTER = READDRIVE.substr(0, 1);
  const uint8_t DRIVE = static_cast<uint8_t>(LETTER[0] - 64);  // A is 1
  const std::string COMMON = COMMONBOOTPROBLEM(BOOT);
  const std::string DAMAGE = COMMON.empty() ? "its fields give no FAT16 or FAT12 layout" : COMMON;
  // Read by its folders while the boot sector is sound, the heads of the boot sector's layout
  // are a later format's, not those of the folders wanted.
  INFERREDLAYOUT BESIDES;
  if (USABLE) {
    BESIDES.SECTORSPERCLUSTER = BOOT.SECTORSPERCLUSTER;
    BESIDES.CLUSTER2 = uint64_t(CLUSTERSECTOR(2));
  }
  INFERREDLAYOUT LAYOUT;
  std::string WHY;
  if (INFERLAYOUT(DRIVE, true, BESIDES, LAYOUT, WHY) &&
      (LAYOUT.ROOTSTART > 0xFFFF || LAYOUT.ROOTSECTORS > 4095))
    WHY = "the folder heads put the root area at sectors " + std::to_string(LAYOUT.ROOTSTART) +
          " to " + std::to_string(LAYOUT.CLUSTER2 - 1) +
          ", further than a layout made of them can say";
  if (!WHY.empty()) {
    INFERNOTE = INFERENCENOTE(LETTER, FORCED, DAMAGE, WHY, LAYOUT, true);
    if (FORCED) BOOTFROM = NOLAYOUT;
    return;
  }
  // The FATs in front of the root area prove chains as a boot sector's would; not those in
  // front of an earlier format's, which a later one wrote over.
  const bool FATS = BESIDES.SECTORSPERCLUSTER == 0 && FINDFATS(DRIVE, true, LAYOUT) &&
                    LAYOUT.FATSECTORS <= 0xFFFF;
  uint64_t SECTORS = std::min<uint64_t>(READDRIVESECTORS(), UINT32_MAX);
  DISKBOOT MADE;
  std::memset(&MADE, 0, sizeof MADE);
  SETWORD(MADE.BYTESPERSECTOR, 512);
  MADE.SECTORSPERCLUSTER = static_cast<uint8_t>(LAYOUT.SECTORSPERCLUSTER);
  SETWORD(MADE.RESERVEDSECTORS, LAYOUT.ROOTSTART);
  SETWORD(MADE.ROOTDIRENTRIES, 16 * LAYOUT.ROOTSECTORS);
  if (FATS) {
    SETWORD(MADE.RESERVEDSECTORS, LAYOUT.FATSTART);
    MADE.FATS = LAYOUT.FATCOUNT;
    SETWORD(MADE.SECTORSPERFAT, LAYOUT.FATSECTORS);
    MADE.MEDIA = LAYOUT.MEDIA;
    // No further than the clusters the FAT has entries for: a FAT of at most 12 sectors is a
    // FAT12 volume's, of at most 4,084 clusters, which its count of clusters then says.
    const uint64_t CLUSTERS = LAYOUT.FATSECTORS <= 12
                                  ? std::min<uint64_t>(LAYOUT.FATSECTORS * 1024 / 3 - 2, 4084)
                                  : std::min<uint64_t>(LAYOUT.FATSECTORS * 256 - 2, 65524);
    SECTORS = std::min<uint64_t>(SECTORS, LAYOUT.CLUSTER2 + CLUSTERS * LAYOUT.SECTORSPERCLUSTER);
  } else {
    LAYOUT.FATCOUNT = 0;
  }
  SETLONG(MADE.TOTALSECTORS, SECTORS);
  BOOT = MADE;
  BOOTFROM = INFERREDBOOT;
  BOOTDAMAGE = DAMAGE;
  INFERNOTE = INFERENCENOTE(LETTER, FORCED, DAMAGE, WHY, LAYOUT, true);
}

// The root area's slot for ELEMENT, at slot AT of its sector SECTOR: the first whose typed short
// name it is, else the first whose verified long name it is (a short name wins over another
// entry's long name, as on DOS, and stderr says so). With NOTING every slot is noted in LOOKED.
static bool ROOTAREATAKES(const std::string& ELEMENT, const bool& NOTING, DIRTYPE& SLOT,
                          uint32_t& SECTOR, int16_t& AT) {
  const uint32_t FIRSTSECTOR = static_cast<uint32_t>(ROOTFIRSTSECTOR());  // kept modulo 2^32
  const bool SHORTWANTED = NEVERASHORTNAME(ELEMENT).empty();
  const bool LONGWANTED = !LONGFORMOF(ELEMENT).empty();
  LONGNAMERUN RUN;
  ROOTPLACEMENT PLACED;
  ROOTCHOICE CHOICE;
  RUNCURSOR ROOT;
  OPENROOTRUN(ROOT);
  while ((SHORTWANTED || LONGWANTED || NOTING) && NEXTRUNCLUSTER(ROOT)) {
    const uint32_t HERE = static_cast<uint32_t>(ROOT.READ - 1);
    const uint8_t(&BYTES)[512] = *reinterpret_cast<const uint8_t(*)[512]>(ROOT.BUFFER.get());
    if (NOTING) NOTEOTHERS(BYTES[0], sizeof BYTES);
    if (NOTING)
      for (uint32_t S = 0; S < 16; ++S) {
        DIRTYPE NOTED;
        std::memcpy(&NOTED, BYTES + 32 * S, sizeof NOTED);
        NOTESLOT(NOTED, ELEMENT);
      }
    // Every slot of the area is the root's own: the root scan's rule takes the first short name
    // at once and holds the first long name to the area's end.
    std::vector<NAMEDSLOT> NAMED;
    ROOTOWNSLOTS(BYTES, ELEMENT, SHORTWANTED, LONGWANTED, RUN, (uint64_t(FIRSTSECTOR) + HERE) * 512,
                 0, NAMED);
    for (const NAMEDSLOT& MET : NAMED) {
      bool SHORTWINS = false;
      if (PLACENAMEDSLOT(PLACED, MET, CHOICE, SHORTWINS) != TAKENNOW) continue;
      if (SHORTWINS) TELLSHORTNAMEWINS();
      SLOT = MET.SLOT;
      SECTOR = HERE;
      AT = static_cast<int16_t>(MET.BYTE % 512 / 32);
      return true;
    }
  }
  const ROOTCHOICE HELD = CHOOSESETASIDE(PLACED);
  if (!HELD.FOUND) return false;
  SECTOR = static_cast<uint32_t>(HELD.BYTE / 512 - FIRSTSECTOR);
  AT = static_cast<int16_t>(HELD.BYTE % 512 / 32);
  READSECTOR(FIRSTSECTOR + SECTOR, DISKDIR[0], sizeof DISKDIR);
  std::memcpy(&SLOT, DISKDIR + 32 * AT, sizeof SLOT);
  return true;
}

void GETFILE(std::string& SOURCEPATH, std::string& OUTPUTPATH) {
  NAMEVOLUME(SOURCEPATH);
  READBOOT();
  FORGETFATS();
  INFERBOOTIFLOST();
  TELLBOOTSOURCE();
  FILESPECS();
  VOLUMESECTORS = VOLUMESECTORSOF(BOOT);
  NOTEVOLUMESECTORS(VOLUMESECTORS);
  std::string LINE;
  if (VOLUMEUNUSABLE(LINE)) {
    PRINTLINE(LINE);
    RUNSTATUS = NOUSABLEVOLUME;
    return;
  }
  const uint32_t FIRSTSECTOR = static_cast<uint32_t>(ROOTFIRSTSECTOR());  // kept modulo 2^32
  const uint16_t SECTORS = ROOTSECTORS();
  FOLLOWVOLUMEWRITER();
  int16_t PATHDIRNO = 1;
  PARSE(SOURCEPATH, DRIVEPATH, DRIVEPATHNO);
  if (DRIVEPATHNO == -1) return;
  NOTETYPEDPATH(TYPEDPATHUTF8);

  // The fixed root directory area, and nothing beyond it; a first element that is not there
  // ends the run without a message on stdout.
  DIRTYPE ROOTDIR;
  const std::string& ELEMENT = PATHELEMENT(DRIVEPATH, PATHDIRNO);
  LOOKFOR(PATHDIRNO);
  // An element no slot can match is not looked for; the root area is still read, for a long
  // name's hint, and it is small.
  LOOKED.NEVERSHORT = NEVERASHORTNAME(ELEMENT);
  uint32_t SECTOR = 0;
  int16_t SLOT = 0;
  if (!ROOTAREATAKES(ELEMENT, true, ROOTDIR, SECTOR, SLOT)) {
    NOTINROOT();
    return;
  }
  TELLDELETED(ROOTDIR,
              {(uint64_t(FIRSTSECTOR) + SECTOR) * 512 + 32u * uint16_t(SLOT), FIRSTSECTOR,
               uint64_t(FIRSTSECTOR) + SECTORS, VOLUMESECTORS,
               CLUSTERSECTOR(WORDVALUE(ROOTDIR.CLUSTER)), false, true},
              DRIVEPATH, PATHDIRNO);
  const uint8_t DIRBYTE = ROOTDIR.ATTRIBUTE;
  if (DIRBYTE & DIRECTORYBIT)
    GETGUESSSUBDIRECTORY(WORDVALUE(ROOTDIR.CLUSTER), DRIVEPATH, PATHDIRNO, OUTPUTPATH);
  else COPYFILE(ROOTDIR, OUTPUTPATH);
}

bool ROOTSTAMPEDAFTERDOS() {
  // Not counted here: the root's reading reads them again, and counts them then.
  const uint64_t FAILEDBEFORE = FAILEDSECTORS(), PASTENDBEFORE = PASTENDSECTORS();
  const uint32_t FIRSTSECTOR = static_cast<uint32_t>(ROOTFIRSTSECTOR());  // as GETFILE keeps it
  const uint16_t SECTORS = ROOTSECTORS();
  bool STAMPED = false, ENDED = false;
  for (uint32_t SECTOR = 0; SECTOR < SECTORS && !STAMPED && !ENDED; ++SECTOR) {
    READSECTOR(FIRSTSECTOR + SECTOR, DISKDIR[0], sizeof DISKDIR);
    for (uint32_t S = 0; S < 16 && !STAMPED && !ENDED; ++S) {
      DIRTYPE SLOT;
      std::memcpy(&SLOT, DISKDIR + 32 * S, sizeof SLOT);
      ENDED = SLOT.FILENAME[0] == 0;  // the root's end slot: nothing live after it
      STAMPED = STAMPEDAFTERDOS(SLOT, SCORING);
    }
  }
  FORGETFAILEDSINCE(FAILEDBEFORE, PASTENDBEFORE);
  return STAMPED;
}

bool ROOTSCANTAKES(const std::string& ELEMENT, DIRTYPE& SLOT, uint64_t& BYTE) {
  const uint32_t FIRSTSECTOR = static_cast<uint32_t>(ROOTFIRSTSECTOR());  // as GETFILE keeps it
  uint32_t SECTOR = 0;
  int16_t AT = 0;
  if (!ROOTAREATAKES(ELEMENT, false, SLOT, SECTOR, AT)) return false;
  BYTE = (uint64_t(FIRSTSECTOR) + SECTOR) * 512 + 32u * uint16_t(AT);
  return true;
}
