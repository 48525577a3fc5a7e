#include "disk/boot_sector.h"

#include <cstring>

#include "disk/boot_record.h"
#include "disk/sector_reader.h"
#include "disk/volume_kind.h"

DISKBOOT BOOT;
uint32_t DIRAREA = 0;
uint32_t VOLUMESECTORS = 0;

bool USABLEFAT32(const DISKBOOT& RECORD) {
  if (!COMMONBOOTPROBLEM(RECORD).empty()) return false;
  if (LONGVALUE(RECORD.FATSIZE32) == 0 || WORDVALUE(RECORD.FAT32VER) != 0) return false;
  const uint32_t RECORDED = LONGVALUE(RECORD.TOTALSECTORS) != 0
                                ? LONGVALUE(RECORD.TOTALSECTORS)
                                : WORDVALUE(RECORD.SMALLTOTALSECTORS);
  const uint64_t AREA = uint64_t(WORDVALUE(RECORD.RESERVEDSECTORS)) +
                        uint64_t(RECORD.FATS) * uint64_t(LONGVALUE(RECORD.FATSIZE32));
  return RECORDED > 1 && AREA < uint64_t(RECORDED) - 1;
}

// Whether a sector 0 the walk cannot use may be a damaged FAT32 boot sector, whose copy in
// sector 6 then stands for it: not when it is a sound FAT16 or FAT12 boot sector (that volume is
// what sector 0 says, recover's), nor when it bears the mark of another file system or of a
// partition table (the volume, or the disk, is that now; an old copy at sector 6 would be
// stale).
static bool BACKUPMAYSTAND(const DISKBOOT& RECORD) {
  if (COMMONBOOTPROBLEM(RECORD).empty() && WORDVALUE(RECORD.ROOTDIRENTRIES) != 0 &&
      WORDVALUE(RECORD.SECTORSPERFAT) != 0)
    return false;
  uint8_t SECTOR0[512];
  std::memcpy(SECTOR0, &RECORD, sizeof SECTOR0);
  const uint8_t NOSECTOR2[512] = {};
  const SECTORZEROKIND KIND = KINDOFSECTORZERO(SECTOR0, NOSECTOR2);
  return KIND == FATORUNKNOWN || KIND == ALLZEROS || KIND == NOBOOTMARK;
}

// The words for what is wrong with a sector 0 the walk cannot use as a FAT32 boot sector.
static std::string DAMAGEOF(const DISKBOOT& RECORD) {
  const std::string COMMON = COMMONBOOTPROBLEM(RECORD);
  if (!COMMON.empty()) return COMMON;
  return "its fields give no FAT32 layout";
}

void READBOOT() {
  READBOOTINTO(BOOT);
  BOOTFROM = SECTORZEROBOOT;
  BOOTDAMAGE.clear();
  if (USABLEFAT32(BOOT) || !BACKUPMAYSTAND(BOOT) || READDRIVESECTORS() <= 6) return;
  // The copy must say it is the copy (its own backup field names sector 6), so that a stray
  // boot sector image in a damaged volume's first sectors is not taken for one.
  DISKBOOT COPY;
  READBOOTINTO(COPY, 6);
  if (!USABLEFAT32(COPY) || WORDVALUE(COPY.BKBOOTSEC) != 6) return;
  BOOTDAMAGE = DAMAGEOF(BOOT);
  BOOT = COPY;
  BOOTFROM = BACKUPBOOT;
}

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
