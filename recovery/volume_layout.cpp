#include "recovery/volume_layout.h"

#include <algorithm>

#include "disk/boot_record.h"
#include "disk/boot_sector.h"
#include "disk/sector_reader.h"
#include "recovery/driver.h"
#include "recovery/fat_chains.h"
#include "recovery/folder_run.h"
#include "recovery/outcome.h"
#include "recovery/volume_name.h"

bool OPENLAYOUT(std::string& SOURCEPATH, VOLUMELAYOUT& LAYOUT, std::string& PROBLEM) {
  NAMEVOLUME(SOURCEPATH);
  READBOOT();
  FORGETFATS();
  INFERBOOTIFLOST();
  TELLBOOTSOURCE();
  DIRAREA = static_cast<uint32_t>(EXACTDIRAREA());  // kept modulo 2^32, as GETFILE keeps it
  VOLUMESECTORS = VOLUMESECTORSOF(BOOT);
  NOTEVOLUMESECTORS(VOLUMESECTORS);
  if (VOLUMEUNUSABLE(PROBLEM)) return false;
  LAYOUT = VOLUMELAYOUT();
  LAYOUT.VOLUMESECTORS = VOLUMESECTORS;
  LAYOUT.DRIVEHOLDS = READABLESECTORS(VOLUMESECTORS);
  LAYOUT.SECTORSPERCLUSTER = BOOT.SECTORSPERCLUSTER;
  LAYOUT.CLUSTERBYTES = 512u * BOOT.SECTORSPERCLUSTER;
  const uint64_t DATA = VOLUMESECTORS > DIRAREA ? VOLUMESECTORS - DIRAREA : 0;
  LAYOUT.LASTCLUSTER = static_cast<uint32_t>(std::min<uint64_t>(
      0xFFFFFFFFull, 1 + (DATA + BOOT.SECTORSPERCLUSTER - 1) / BOOT.SECTORSPERCLUSTER));
  LAYOUT.FIXEDROOT = false;
  LAYOUT.DRIVE = READDRIVE.empty() ? 'C' : READDRIVE[0];
  return true;
}

int64_t LAYOUTCLUSTERSECTOR(const uint32_t& CLUSTER) { return CLUSTERSECTOR(CLUSTER); }

uint64_t LAYOUTVOLUMESECTORS() { return VOLUMESECTORS; }

uint32_t LAYOUTSECTORSPERCLUSTER() { return BOOT.SECTORSPERCLUSTER; }

// The root is a folder like any other, from cluster 2.
void OPENROOTRUN(RUNCURSOR& RUN) { OPENFOLDERRUN(RUN, 2); }

uint32_t SLOTFIRSTCLUSTER(const DIRTYPE& SLOT) {
  return FIRSTCLUSTER(SLOT.DIRHICLUSTER, SLOT.CLUSTER);
}

uint32_t NEXTDIRECTORYCLUSTER(const uint32_t& CLUSTER) { return CLUSTER + 1; }

uint64_t MOSTDIRECTORYCLUSTERS() { return UINT64_MAX; }

bool FATPLACEOF(FATPLACE& PLACE) {
  PLACE = FATPLACE();
  const uint32_t SPC = BOOT.SECTORSPERCLUSTER;
  const uint64_t RECORDED = LONGVALUE(BOOT.TOTALSECTORS) != 0 ? LONGVALUE(BOOT.TOTALSECTORS)
                                                              : WORDVALUE(BOOT.SMALLTOTALSECTORS);
  const uint64_t DATASTART = EXACTDIRAREA();
  if (SPC == 0 || BOOT.FATS == 0 || LONGVALUE(BOOT.FATSIZE32) == 0 || RECORDED <= DATASTART)
    return false;
  PLACE.FIRSTSECTOR = WORDVALUE(BOOT.RESERVEDSECTORS);
  PLACE.SECTORS = LONGVALUE(BOOT.FATSIZE32);
  PLACE.COPIES = BOOT.FATS;
  PLACE.BITS = 32;
  PLACE.CLUSTERBYTES = 512u * SPC;
  // Clusters 2 on, as many whole ones as the data region holds and one FAT copy has entries for;
  // an entry holds 28 bits, and the values from 0x0FFFFFF7 on are marks, not clusters.
  const uint64_t DATACLUSTERS = (RECORDED - DATASTART) / SPC;
  const uint64_t ENTRIES = PLACE.SECTORS * 512 / 4;
  PLACE.LASTCLUSTER = static_cast<uint32_t>(
      std::min<uint64_t>({DATACLUSTERS + 1, ENTRIES - 1, 0x0FFFFFF6ull}));
  return PLACE.LASTCLUSTER >= 2;
}
