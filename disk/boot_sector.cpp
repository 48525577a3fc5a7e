/*
 * Holds the boot sector and the geometry derived from it; READBOOT must precede EXACTDIRAREA, and
 * CLUSTERSECTOR also needs DIRAREA set.
 */
#include "disk/boot_sector.h"

#include "disk/boot_record.h"
#include "disk/sector_reader.h"

DISKBOOT BOOT;
uint32_t DIRAREA = 0;
uint32_t VOLUMESECTORS = 0;

void READBOOT() { READBOOTINTO(BOOT); }

uint64_t EXACTDIRAREA() {
  return uint64_t(WORDVALUE(BOOT.RESERVEDSECTORS)) +
         uint64_t(BOOT.FATS) * uint64_t(LONGVALUE(BOOT.FATSIZE32));
}

int64_t CLUSTERSECTOR(const uint32_t& CLUSTER) {
  // With DIRAREA 2000 and 8 sectors per cluster, cluster 5 starts at 2024 and cluster 0 at 1984.
  return int64_t(DIRAREA) + (int64_t(CLUSTER) - 2) * int64_t(BOOT.SECTORSPERCLUSTER);
}

uint32_t FIRSTCLUSTER(const DISKWORD& HIGH, const DISKWORD& LOW) {
  return uint32_t(WORDVALUE(HIGH)) << 16 | WORDVALUE(LOW);
}
