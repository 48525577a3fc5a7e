#include <gtest/gtest.h>

#include <cstring>

#include "fat16/boot_sector.h"
#include "tests/stored_values.h"

namespace {

void SHAPE(const uint16_t& RESERVED, const uint8_t& FATS, const uint16_t& SPF, const uint16_t& ROOT,
           const uint8_t& SPC) {
  std::memset(&BOOT, 0, sizeof BOOT);
  SETWORD(BOOT.RESERVEDSECTORS, RESERVED);
  BOOT.FATS = FATS;
  SETWORD(BOOT.SECTORSPERFAT, SPF);
  SETWORD(BOOT.ROOTDIRENTRIES, ROOT);
  BOOT.SECTORSPERCLUSTER = SPC;
}

TEST(GEOMETRY16, TheFixedRootLiesBetweenTheFATsAndTheData) {
  SHAPE(1, 2, 200, 512, 32);
  EXPECT_EQ(ROOTFIRSTSECTOR(), 401u);
  EXPECT_EQ(ROOTSECTORS(), 32u);  // sectors 401 to 432
  EXPECT_EQ(CLUSTERSECTOR(2), 433);
  EXPECT_EQ(CLUSTERSECTOR(3), 465);
  EXPECT_EQ(CLUSTERSECTOR(4), 497);
  EXPECT_EQ(CLUSTERSECTOR(65535), 2097489);
  EXPECT_EQ(CLUSTERSECTOR(0), 369);  // in front of the data region
}

TEST(GEOMETRY16, ReservedSectorsAreTakenAsRecorded) {
  SHAPE(4, 2, 200, 512, 32);
  EXPECT_EQ(ROOTFIRSTSECTOR(), 404u);
  EXPECT_EQ(CLUSTERSECTOR(2), 436);
}

TEST(GEOMETRY16, APartlyFilledLastRootSectorCounts) {
  SHAPE(1, 2, 200, 500, 32);
  EXPECT_EQ(ROOTSECTORS(), 32u);
  EXPECT_EQ(CLUSTERSECTOR(2), 433);
  SHAPE(1, 2, 9, 224, 1);  // a 1.44 MB floppy
  EXPECT_EQ(ROOTSECTORS(), 14u);
  EXPECT_EQ(CLUSTERSECTOR(2), 33);
  SHAPE(1, 2, 200, 65535, 1);
  EXPECT_EQ(ROOTSECTORS(), 4096u);
}

// The boot sector is one of the reserved sectors: a volume that records 0 has its FATs from
// sector 1, not every area one sector early.
TEST(GEOMETRY16, AnAllZeroBootSectorHasNoRootDirectory) {
  SHAPE(0, 0, 0, 0, 0);
  EXPECT_EQ(ROOTSECTORS(), 0u);
  EXPECT_EQ(ROOTFIRSTSECTOR(), 1u);
  EXPECT_EQ(CLUSTERSECTOR(5), 1);
}

}  // namespace
