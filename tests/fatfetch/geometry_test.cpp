/*
 * Checks where the data region and the clusters of a FAT32 volume begin, and how a first cluster
 * is joined from two words. SHAPE writes a layout into the global BOOT and DIRAREA, which
 * CLUSTERSECTOR then works from, so it has to run first.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "disk/boot_sector.h"
#include "tests/stored_values.h"

namespace {

void SHAPE(const uint16_t& RESERVED, const uint8_t& FATS, const uint32_t& FATSIZE,
           const uint8_t& SPC) {
  std::memset(&BOOT, 0, sizeof BOOT);
  SETWORD(BOOT.RESERVEDSECTORS, RESERVED);
  BOOT.FATS = FATS;
  SETLONG(BOOT.FATSIZE32, FATSIZE);
  BOOT.SECTORSPERCLUSTER = SPC;
  // The cast keeps the low 32 bits of the exact sum: 32 + 255 * 4294967295 is 1095216660257, kept
  // as 4294967073.
  DIRAREA = static_cast<uint32_t>(EXACTDIRAREA());
}

TEST(GEOMETRY32, TheDataRegionFollowsTheReservedSectorsAndEveryFAT) {
  SHAPE(32, 2, 5000, 8);
  EXPECT_EQ(DIRAREA, 10032u);
  EXPECT_EQ(CLUSTERSECTOR(2), 10032);
  EXPECT_EQ(CLUSTERSECTOR(3), 10040);
  EXPECT_EQ(CLUSTERSECTOR(1000), 18016);
  EXPECT_EQ(CLUSTERSECTOR(0), 10016);  // clusters 0 and 1 lie in front of the data region
  EXPECT_EQ(CLUSTERSECTOR(1), 10024);
  SHAPE(32, 1, 5000, 8);
  EXPECT_EQ(DIRAREA, 5032u);
}

TEST(GEOMETRY32, IsExactThenKeptModulo2To32) {
  SHAPE(32, 255, 0xFFFFFFFFu, 1);
  EXPECT_EQ(EXACTDIRAREA(), 1095216660257ull);
  EXPECT_EQ(DIRAREA, 4294967073u);
  SHAPE(0, 0, 0, 128);
  // With DIRAREA 0, cluster 0 lies two clusters before it: (0 - 2) * 128.
  EXPECT_EQ(CLUSTERSECTOR(0), -256);  // not wrapped: the walk sees it lies before the volume
  EXPECT_EQ(CLUSTERSECTOR(0xFFFFFFFFu), (0xFFFFFFFFll - 2) * 128);
}

TEST(GEOMETRY32, WithNoSectorsPerClusterEveryClusterMapsToTheDataRegion) {
  SHAPE(32, 2, 100, 0);
  // 32 + 2 * 100 = 232; a cluster size of 0 cancels the cluster's own offset.
  EXPECT_EQ(CLUSTERSECTOR(2), 232);
  EXPECT_EQ(CLUSTERSECTOR(77777), 232);
}

TEST(GEOMETRY32, TheFirstClusterJoinsTheHighAndLowWords) {
  DISKWORD HIGH, LOW;
  SETWORD(HIGH, 1);
  SETWORD(LOW, 0);
  EXPECT_EQ(FIRSTCLUSTER(HIGH, LOW), 65536u);
  SETWORD(HIGH, 0xFFFF);
  SETWORD(LOW, 0xFFFE);
  EXPECT_EQ(FIRSTCLUSTER(HIGH, LOW), 0xFFFFFFFEu);
}

}  // namespace
