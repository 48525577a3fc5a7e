#include "recovery/volume_layout.h"

#include <algorithm>
#include <string>

#include "disk/boot_record.h"
#include "disk/sector_reader.h"
#include "fat16/boot_sector.h"
#include "recovery/driver.h"
#include "recovery/outcome.h"
#include "recovery/fat_chains.h"
#include "recovery/folder_run.h"
#include "recovery/volume_name.h"

bool OPENLAYOUT(std::string& SOURCEPATH, VOLUMELAYOUT& LAYOUT, std::string& PROBLEM) {
  NAMEVOLUME(SOURCEPATH);
  READBOOT();
  FORGETFATS();
  INFERBOOTIFLOST();
  TELLBOOTSOURCE();
  VOLUMESECTORS = VOLUMESECTORSOF(BOOT);
  NOTEVOLUMESECTORS(VOLUMESECTORS);
  if (VOLUMEUNUSABLE(PROBLEM)) return false;
  LAYOUT = VOLUMELAYOUT();
  LAYOUT.VOLUMESECTORS = VOLUMESECTORS;
  LAYOUT.DRIVEHOLDS = READABLESECTORS(VOLUMESECTORS);
  LAYOUT.SECTORSPERCLUSTER = BOOT.SECTORSPERCLUSTER;
  LAYOUT.CLUSTERBYTES = 512u * BOOT.SECTORSPERCLUSTER;
  const int64_t DATASTART = CLUSTERSECTOR(2);
  const uint64_t DATA =
      int64_t(VOLUMESECTORS) > DATASTART ? VOLUMESECTORS - uint64_t(DATASTART) : 0;
  // A slot holds 16 bits of cluster: no cluster past 65535 can be named.
  LAYOUT.LASTCLUSTER = static_cast<uint32_t>(
      std::min<uint64_t>(65535, 1 + (DATA + BOOT.SECTORSPERCLUSTER - 1) / BOOT.SECTORSPERCLUSTER));
  LAYOUT.FIXEDROOT = true;
  LAYOUT.ROOTSTART = ROOTFIRSTSECTOR();
  LAYOUT.ROOTSECTORS = ROOTSECTORS();
  LAYOUT.DRIVE = READDRIVE.empty() ? 'C' : READDRIVE[0];
  return true;
}

int64_t LAYOUTCLUSTERSECTOR(const uint32_t& CLUSTER) {
  return CLUSTERSECTOR(static_cast<uint16_t>(CLUSTER));  // a slot's 16 bits
}

uint64_t LAYOUTVOLUMESECTORS() { return VOLUMESECTORS; }

uint32_t LAYOUTSECTORSPERCLUSTER() { return BOOT.SECTORSPERCLUSTER; }

// The root is the fixed area in front of the data region, read to its last slot.
void OPENROOTRUN(RUNCURSOR& RUN) { OPENAREARUN(RUN, ROOTFIRSTSECTOR(), ROOTSECTORS()); }

uint32_t SLOTFIRSTCLUSTER(const DIRTYPE& SLOT) { return WORDVALUE(SLOT.CLUSTER); }

uint32_t NEXTDIRECTORYCLUSTER(const uint32_t& CLUSTER) { return (CLUSTER + 1) & 0xFFFFu; }

// NEXTDIRECTORYCLUSTER wraps from 65535 to 0, so this many steps meet each number once.
uint64_t MOSTDIRECTORYCLUSTERS() { return 65536; }

bool FATPLACEOF(FATPLACE& PLACE) {
  PLACE = FATPLACE();
  const uint32_t SPC = BOOT.SECTORSPERCLUSTER;
  const uint64_t RECORDED = LONGVALUE(BOOT.TOTALSECTORS) != 0 ? LONGVALUE(BOOT.TOTALSECTORS)
                                                              : WORDVALUE(BOOT.SMALLTOTALSECTORS);
  const int64_t DATASTART = CLUSTERSECTOR(2);
  if (SPC == 0 || BOOT.FATS == 0 || WORDVALUE(BOOT.SECTORSPERFAT) == 0 || DATASTART < 0 ||
      RECORDED <= uint64_t(DATASTART))
    return false;
  PLACE.SECTORS = WORDVALUE(BOOT.SECTORSPERFAT);
  PLACE.FIRSTSECTOR = ROOTFIRSTSECTOR() - uint64_t(BOOT.FATS) * PLACE.SECTORS;
  PLACE.COPIES = BOOT.FATS;
  PLACE.CLUSTERBYTES = 512u * SPC;
  // FAT12 or FAT16 by the count of clusters alone, as every writer decides it.
  const uint64_t DATACLUSTERS = (RECORDED - uint64_t(DATASTART)) / SPC;
  PLACE.BITS = DATACLUSTERS < 4085 ? 12 : 16;
  // A boot sector that names the other width leaves it in doubt: then no chain is read at all.
  const std::string TYPE(reinterpret_cast<const char*>(BOOT.DISKTYPE), sizeof BOOT.DISKTYPE);
  if ((TYPE == "FAT12   " && PLACE.BITS != 12) || (TYPE == "FAT16   " && PLACE.BITS != 16))
    return false;
  const uint64_t ENTRIES = PLACE.SECTORS * 512 * 8 / PLACE.BITS;
  const uint64_t MARKS = PLACE.BITS == 12 ? 0xFF6 : 0xFFF6;  // from 0x(F)FF7 on: marks
  PLACE.LASTCLUSTER =
      static_cast<uint32_t>(std::min<uint64_t>({DATACLUSTERS + 1, ENTRIES - 1, MARKS}));
  return PLACE.LASTCLUSTER >= 2;
}
