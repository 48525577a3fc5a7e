#include "recovery/driver.h"

#include <cstring>

#include "disk/boot_record.h"
#include "disk/boot_report.h"
#include "disk/sector_reader.h"
#include "fat16/boot_sector.h"
#include "fat16/subdirectory.h"
#include "platform/host.h"
#include "platform/page_buffer.h"
#include "recovery/deleted_entry.h"
#include "recovery/extraction.h"
#include "recovery/outcome.h"
#include "recovery/path_parser.h"
#include "recovery/slot_rules.h"
#include "recovery/volume_name.h"

const EDITIONFACTS EDITION = {
    "recover",
    "Copies one file off a FAT16 or FAT12 volume by its directory entries alone, without reading "
    "the FAT.",
    "FAT16 or FAT12"};

// The root directory's sector, on a page boundary like every buffer the host reads into.
alignas(PAGEBYTES) static uint8_t DISKDIR[512];

// Whether the volume cannot be walked; when it cannot, LINE holds the one line that says why.
bool VOLUMEUNUSABLE(std::string& LINE) {
  if (!READDRIVEMAPPED()) {
    LINE = UNMAPPEDDRIVELINE();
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

void GETFILE(std::string& SOURCEPATH, std::string& OUTPUTPATH) {
  NAMEVOLUME(SOURCEPATH);
  READBOOT();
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
  int16_t PATHDIRNO = 1;
  PARSE(SOURCEPATH, DRIVEPATH, DRIVEPATHNO);
  if (DRIVEPATHNO == -1) return;

  // The fixed root directory area, and nothing beyond it; a first element that is not there
  // ends the run without a message on stdout.
  DIRTYPE ROOTDIR;
  const std::string& ELEMENT = PATHELEMENT(DRIVEPATH, PATHDIRNO);
  LOOKFOR(PATHDIRNO);
  // An element no slot can match is not looked for; the root area is still read, for a long
  // name's hint, and it is small.
  LOOKED.NEVERSHORT = NEVERASHORTNAME(ELEMENT);
  for (uint32_t SECTOR = 0; SECTOR < SECTORS; ++SECTOR) {
    READSECTOR(FIRSTSECTOR + SECTOR, DISKDIR[0], sizeof DISKDIR);
    for (uint32_t S = 0; S < 16; ++S) {
      DIRTYPE SLOT;
      std::memcpy(&SLOT, DISKDIR + 32 * S, sizeof SLOT);
      NOTESLOT(SLOT, ELEMENT);
    }
    if (!LOOKED.NEVERSHORT.empty()) continue;
    const int16_t SLOT = ACCEPTEDROOTSLOT(DISKDIR, ELEMENT, ROOTDIR);
    if (SLOT < 0) continue;
    TELLDELETED(ROOTDIR,
                {(uint64_t(FIRSTSECTOR) + SECTOR) * 512 + 32u * uint16_t(SLOT), FIRSTSECTOR,
                 uint64_t(FIRSTSECTOR) + SECTORS, VOLUMESECTORS,
                 CLUSTERSECTOR(WORDVALUE(ROOTDIR.CLUSTER)), false, true},
                DRIVEPATH, PATHDIRNO);
    const uint8_t DIRBYTE = ROOTDIR.ATTRIBUTE;
    if (DIRBYTE & DIRECTORYBIT)
      GETGUESSSUBDIRECTORY(WORDVALUE(ROOTDIR.CLUSTER), DRIVEPATH, PATHDIRNO, OUTPUTPATH);
    else COPYFILE(ROOTDIR, OUTPUTPATH);
    return;
  }
  NOTINROOT();
}

bool ROOTSCANTAKES(const std::string& ELEMENT, DIRTYPE& SLOT, uint64_t& BYTE) {
  const uint32_t FIRSTSECTOR = static_cast<uint32_t>(ROOTFIRSTSECTOR());  // as GETFILE keeps it
  const uint16_t SECTORS = ROOTSECTORS();
  if (!NEVERASHORTNAME(ELEMENT).empty()) return false;
  for (uint32_t SECTOR = 0; SECTOR < SECTORS; ++SECTOR) {
    READSECTOR(FIRSTSECTOR + SECTOR, DISKDIR[0], sizeof DISKDIR);
    const int16_t AT = ACCEPTEDROOTSLOT(DISKDIR, ELEMENT, SLOT);
    if (AT < 0) continue;
    BYTE = (uint64_t(FIRSTSECTOR) + SECTOR) * 512 + 32u * uint16_t(AT);
    return true;
  }
  return false;
}
