#include "recovery/driver.h"

#include "disk/boot_record.h"
#include "disk/boot_report.h"
#include "disk/boot_sector.h"
#include "disk/sector_reader.h"
#include "platform/host.h"
#include "recovery/extraction.h"
#include "recovery/outcome.h"
#include "recovery/path_parser.h"
#include "recovery/slot_rules.h"
#include "recovery/subdirectory.h"
#include "recovery/volume_name.h"

const EDITIONFACTS EDITION = {
    "fatfetch",
    "Copies one file off a FAT32 volume by its directory entries alone, without reading the FAT.",
    "FAT32"};

uint8_t DISKDIR[512];

// Whether the volume cannot be walked; when it cannot, LINE holds the one line that says why.
static bool VOLUMEUNUSABLE(std::string& LINE) {
  if (!READDRIVEMAPPED()) {
    LINE = UNMAPPEDDRIVELINE();
    return true;
  }
  const uint32_t SECTORS = BOUNDEDSECTORS(BOOT);
  std::string WHY = COMMONBOOTPROBLEM(BOOT);
  // Then FAT32's own: no FAT16 fields, sectors to walk, and a data region before the last one.
  if (WHY.empty() && (WORDVALUE(BOOT.ROOTDIRENTRIES) != 0 || WORDVALUE(BOOT.SECTORSPERFAT) != 0))
    WHY = "it is a FAT16 or FAT12 volume";
  if (WHY.empty() && SECTORS == 0) WHY = "it has no sectors";
  if (WHY.empty() && EXACTDIRAREA() >= uint64_t(SECTORS) - 1)
    WHY = "its FATs reach its last sector " + std::to_string(SECTORS - 1);
  if (WHY.empty()) return false;
  LINE = "Drive " + READDRIVE.substr(0, 1) + ": holds no usable FAT32 volume: " + WHY +
         ". FAT16 and FAT12 volumes are read by recover.";
  return true;
}

void GETFILE(std::string& SOURCEPATH, std::string& OUTPUTPATH) {
  NAMEVOLUME(SOURCEPATH);
  READBOOT();
  FILESPECS();
  DIRAREA = static_cast<uint32_t>(EXACTDIRAREA());  // kept modulo 2^32
  VOLUMESECTORS = BOUNDEDSECTORS(BOOT);
  std::string LINE;
  if (VOLUMEUNUSABLE(LINE)) {
    PRINTLINE(LINE);
    RUNSTATUS = NOUSABLEVOLUME;
    return;
  }
  int16_t PATHDIRNO = 1;
  PARSE(SOURCEPATH, DRIVEPATH, DRIVEPATHNO);
  if (DRIVEPATHNO == -1) return;

  // The root directory is read from cluster 2 straight on through the data region, to the
  // volume's last sector: its clusters need not follow one another, and the FAT is not read.
  DIRTYPE ROOTDIR;
  const std::string& ELEMENT = PATHELEMENT(DRIVEPATH, PATHDIRNO);
  STARTPROGRESS("scanning the data region", VOLUMESECTORS - DIRAREA, false);
  for (uint32_t SECTOR = DIRAREA; SECTOR < VOLUMESECTORS; ++SECTOR) {
    if ((SECTOR & 4095) == 0) SHOWPROGRESS(SECTOR - DIRAREA);
    READSECTOR(SECTOR, DISKDIR[0], sizeof DISKDIR);
    if (ACCEPTEDROOTSLOT(DISKDIR, ELEMENT, ROOTDIR) < 0) continue;
    ENDPROGRESS();
    const uint8_t DIRBYTE = ROOTDIR.ATTRIBUTE;
    if (DIRBYTE & DIRECTORYBIT)
      GETGUESSSUBDIRECTORY(FIRSTCLUSTER(ROOTDIR.DIRHICLUSTER, ROOTDIR.CLUSTER), DRIVEPATH,
                           PATHDIRNO, OUTPUTPATH);
    else
      COPYFILE(ROOTDIR, OUTPUTPATH);
    return;
  }
  CANTFINDTHEFILE();
}
