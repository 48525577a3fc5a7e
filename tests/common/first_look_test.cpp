// The root scan's first look: the vector form finds on every sector what the slot-by-slot rule
// finds, on random bytes, on bytes made to sit at each edge of each test, and on directory slots.

#include "recovery/first_look.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "dirent/directory_entry.h"
#include "tests/image_writer.h"

namespace {

TEST(FIRSTLOOK, TheFastFormFindsWhatTheRuleFinds) {
  std::mt19937 RANDOM(20270102);
  // Bytes drawn mostly from those the tests turn on, so that every edge is met often.
  const uint8_t TELLING[] = {0x00, 0x0F, 0x10, 0x1F, 0x2E, 0x30,
                             0x41, 0xE5, 0xFF, 0x20, 0x01, 0x11};
  uint64_t FOUND[16] = {};
  for (int ROUND = 0; ROUND < 200000; ++ROUND) {
    uint8_t SECTOR[512];
    const int KIND = ROUND % 3;
    for (uint8_t& BYTE : SECTOR)
      BYTE = KIND == 0   ? uint8_t(RANDOM())
             : KIND == 1 ? TELLING[RANDOM() % sizeof TELLING]
                         : uint8_t(RANDOM() % 3 ? 0 : RANDOM());
    if (KIND == 2) {  // slots as directories hold them, here and there
      const DIRTYPE SLOTS[] = {PLAINSLOT("DOCS       ", DIRECTORYBIT, 5, 0),
                               PLAINSLOT("README  TXT", 0x20, 6, 700),
                               PLAINSLOT(".          ", DIRECTORYBIT, 7, 0)};
      const int S = int(RANDOM() % 16);
      std::memcpy(SECTOR + 32 * S, &SLOTS[RANDOM() % 3], 32);
      if (RANDOM() % 2) {
        for (const DIRTYPE& PART : LONGNAMESLOTS("A long name.txt", "ALONGN~1TXT"))
          std::memcpy(SECTOR + 32 * ((S + 1) % 16), &PART, 32);
      }
    }
    const LOOKINGFOR FOR = {{uint8_t(RANDOM()), ' ', uint8_t(RANDOM())}, RANDOM() % 2 == 0};
    const uint8_t FAST = FIRSTLOOK(SECTOR, FOR), RULE = FIRSTLOOKBYSLOT(SECTOR, FOR);
    ASSERT_EQ(FAST, RULE) << "round " << ROUND;
    ASSERT_EQ(FOLDERLOOK(SECTOR), RULE & (MAYBEHEAD | MAYBEFOLDER)) << "round " << ROUND;
    ++FOUND[RULE & 15];
  }
  // Every flag was found, and missed, many times: the comparison covered each.
  for (const uint8_t FLAG : {MAYBENAME, MAYBEHEAD, MAYBEFOLDER, MAYBELONG}) {
    uint64_t WITH = 0, WITHOUT = 0;
    for (int F = 0; F < 16; ++F) (F & FLAG ? WITH : WITHOUT) += FOUND[F];
    EXPECT_GT(WITH, 1000u) << int(FLAG);
    EXPECT_GT(WITHOUT, 1000u) << int(FLAG);
  }
}

}  // namespace
