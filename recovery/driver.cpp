#include "recovery/driver.h"

#include <algorithm>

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

// The root scan's buffer. It takes a run of sectors at a time and the sectors are then examined
// one by one, in order: the same slots as sector-by-sector reads, at a sequential read's cost
// (one-sector requests, even served from the window, took 1.6 times as long as reading the
// volume did). The runs start small, for a name found near the start, and double up to the size
// of the host's read-ahead window, from which on a read goes straight into the buffer.
static const uint32_t FIRSTRUN = 64;    // sectors: 32 KiB
static const uint32_t SCANRUN = 2048;   // sectors: 1 MiB
static uint8_t DISKDIR[SCANRUN][512];

// Whether the volume cannot be walked; when it cannot, LINE holds the one line that says why.
bool VOLUMEUNUSABLE(std::string& LINE) {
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
  uint32_t RUNSECTORS = FIRSTRUN;
  for (uint64_t RUN = DIRAREA; RUN < VOLUMESECTORS; RUN += RUNSECTORS, RUNSECTORS = std::min(2 * RUNSECTORS, SCANRUN)) {
    SHOWPROGRESS(RUN - DIRAREA);  // RUN is 64 bits wide: it never wraps round
    const uint16_t COUNT = static_cast<uint16_t>(std::min<uint64_t>(RUNSECTORS, VOLUMESECTORS - RUN));
    READSECTORS(static_cast<uint32_t>(RUN), DISKDIR[0][0], sizeof DISKDIR, COUNT);
    uint16_t SECTOR = 0;
    while (SECTOR < COUNT && ACCEPTEDROOTSLOT(DISKDIR[SECTOR], ELEMENT, ROOTDIR) < 0) ++SECTOR;
    if (SECTOR == COUNT) continue;  // no slot of this run accepted: on to the next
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
