#include "recovery/extraction.h"

#include <algorithm>

#include "fat16/boot_sector.h"
#include "recovery/copy_run.h"

// Sectors are 512 bytes here, so the arithmetic needs no division by a value from the disk.
void COPYFILE(const DIRTYPE& SLOT, const std::string& OUTPUTPATH) {
  const uint32_t FILESIZE = LONGVALUE(SLOT.FILESIZE);
  COPYPLAN PLAN;
  PLAN.TOTALSECTORS = FILESIZE / 512;  // 32-bit: up to 8,388,607 whole sectors
  PLAN.LEFTOVER = FILESIZE & 511;
  PLAN.STARTSECTOR = CLUSTERSECTOR(WORDVALUE(SLOT.CLUSTER));  // exact, never wrapped round
  PLAN.NUMBUFFFER = static_cast<uint16_t>(COPYCHUNKBYTES / 512);
  PLAN.BYTESPERSECTOR = 512;
  // The data region begins right after the fixed root directory.
  PLAN.DATAREGION =
      static_cast<uint32_t>(std::min<uint64_t>(ROOTFIRSTSECTOR() + ROOTSECTORS(), VOLUMESECTORS));
  PLAN.VOLUMEEND = VOLUMESECTORS;
  PLAN.FIRSTCLUSTER = WORDVALUE(SLOT.CLUSTER);
  CHAINMAP MAP;
  PLANCHAIN(SLOT.FILENAME[0] == DELETEDMARK, FILESIZE, BOOT.SECTORSPERCLUSTER, CLUSTERSECTOR(2),
            PLAN, MAP);
  COPYRUN(PLAN, OUTPUTPATH);
}
