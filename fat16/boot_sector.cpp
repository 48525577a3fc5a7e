#include "fat16/boot_sector.h"

#include <algorithm>

#include "disk/boot_record.h"

DISKBOOT BOOT;
uint32_t VOLUMESECTORS = 0;

void READBOOT() {
  READBOOTINTO(BOOT);
  BOOTFROM = SECTORZEROBOOT;
  BOOTDAMAGE.clear();
}

// Current formatters reserve more than the one sector DOS wrote (mkfs.fat reserves 4 on a
// 64 MiB volume), so the reserved area is taken as recorded. The boot sector is one of the
// reserved sectors: a volume that records 0 (some card images do) has its FATs from sector 1.
uint64_t ROOTFIRSTSECTOR() {
  return uint64_t(std::max<uint16_t>(WORDVALUE(BOOT.RESERVEDSECTORS), 1)) +
         uint64_t(BOOT.FATS) * uint64_t(WORDVALUE(BOOT.SECTORSPERFAT));
}

uint16_t ROOTSECTORS() {
  return static_cast<uint16_t>((32u * WORDVALUE(BOOT.ROOTDIRENTRIES) + 511u) / 512u);
}

int64_t CLUSTERSECTOR(const uint16_t& CLUSTER) {
  const int64_t DATAREGION = int64_t(ROOTFIRSTSECTOR()) + ROOTSECTORS();
  return DATAREGION + (int64_t(CLUSTER) - 2) * int64_t(BOOT.SECTORSPERCLUSTER);
}
