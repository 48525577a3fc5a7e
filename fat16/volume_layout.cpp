#include "recovery/volume_layout.h"

#include <algorithm>

#include "disk/boot_record.h"
#include "disk/sector_reader.h"
#include "fat16/boot_sector.h"
#include "recovery/driver.h"
#include "recovery/outcome.h"
#include "recovery/volume_name.h"

bool OPENLAYOUT(std::string& SOURCEPATH, VOLUMELAYOUT& LAYOUT, std::string& PROBLEM) {
  NAMEVOLUME(SOURCEPATH);
  READBOOT();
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

uint32_t SLOTFIRSTCLUSTER(const DIRTYPE& SLOT) { return WORDVALUE(SLOT.CLUSTER); }

uint32_t NEXTDIRECTORYCLUSTER(const uint32_t& CLUSTER) { return (CLUSTER + 1) & 0xFFFFu; }

uint64_t MOSTDIRECTORYCLUSTERS() { return 65536; }
