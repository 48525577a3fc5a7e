// The data pass's first looks: each vector form finds, on every sector, what the rule (the form
// one byte after another) finds: every byte value at every tested place of a plausible slot, and
// random clusters of slots drawn from the bytes the tests turn on. Run in each edition, whose
// score refuses its own bytes by a high value alone.

#include "inventory/pass_look.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "dirent/name_rules.h"
#include "dirent/score.h"

namespace {

struct FORMCASE {
  const char* WHAT;
  LOOKFORM FORM;
  const char* NEEDS;  // the processor feature the form needs
};

const FORMCASE FORMS[] = {
#if defined(__x86_64__)
    {"16 bytes at once (SSSE3)", BYNIBBLES16, "ssse3"},
    {"four slots a step (AVX2)", BYNIBBLES32, "avx2"},
#endif
    {"the rule itself, through the choice", BYBYTES, ""},
};

uint32_t BYFORM(const LOOKFORM& FORM, const PASSLOOK& LOOK, const std::vector<uint8_t>& BYTES,
                std::vector<uint32_t>& PASSED) {
  const uint32_t COUNT = static_cast<uint32_t>(BYTES.size() / 32);
  PASSLOOK THIS = LOOK;
  THIS.FORM = FORM;
  return TYPEABLESLOTS(THIS, BYTES.data(), COUNT, PASSED);
}

// The slots a form passes, and the rule's, for the same bytes.
void EXPECTSAMESLOTS(const FORMCASE& C, const PASSLOOK& LOOK, const std::vector<uint8_t>& BYTES,
                     const char* WHERE, uint64_t& PASSES) {
  std::vector<uint32_t> FAST, RULE;
  const uint32_t COUNT = static_cast<uint32_t>(BYTES.size() / 32);
  const uint32_t FOUND = BYFORM(C.FORM, LOOK, BYTES, FAST);
  const uint32_t SAID = TYPEABLESLOTSBYBYTES(LOOK, BYTES.data(), COUNT, RULE);
  ASSERT_EQ(FOUND, SAID) << WHERE;
  for (uint32_t I = 0; I < SAID; ++I) ASSERT_EQ(FAST[I], RULE[I]) << WHERE << ", passed slot " << I;
  PASSES += SAID;
}

bool PROCESSORHAS(const FORMCASE& C) {
#if defined(__x86_64__)
  if (std::strcmp(C.NEEDS, "ssse3") == 0) return __builtin_cpu_supports("ssse3");
  if (std::strcmp(C.NEEDS, "avx2") == 0) return __builtin_cpu_supports("avx2");
#endif
  return C.NEEDS[0] == 0;
}

PASSLOOK MADELOOK() {
  BUILDINVALID();
  PASSLOOK LOOK;
  PREPAREPASSLOOK(LOOK);
  return LOOK;
}

TEST(TYPEABLESLOTS, EveryFormFindsWhatTheRuleFindsForEveryByteAtEveryPlace) {
  const PASSLOOK LOOK = MADELOOK();
  // The code page's rule fits the nibble classes: else the vector forms would never run.
  ASSERT_TRUE(LOOK.NIBBLES);
  const uint8_t GOOD[32] = {'R', 'E', 'A', 'D', 'M', 'E', ' ', ' ', 'T', 'X', 'T', 0x20};
  for (const FORMCASE& C : FORMS) {
    SCOPED_TRACE(C.WHAT);
    if (!PROCESSORHAS(C)) {
      std::printf("skipped: this processor has no %s\n", C.NEEDS);
      continue;
    }
    // One cluster of 16 x 256 slots, one a byte value at one of the first 16 places; a place 16
    // or more on is no first look's.
    std::vector<uint8_t> BYTES(16 * 256 * 32);
    for (int PLACE = 0; PLACE < 16; ++PLACE)
      for (int VALUE = 0; VALUE < 256; ++VALUE) {
        uint8_t* SLOT = &BYTES[size_t(PLACE * 256 + VALUE) * 32];
        std::memcpy(SLOT, GOOD, 32);
        SLOT[PLACE] = static_cast<uint8_t>(VALUE);
      }
    uint64_t PASSES = 0;
    EXPECTSAMESLOTS(C, LOOK, BYTES, "one byte changed", PASSES);
    // Most name bytes pass at most places, and every byte past the name passes unless bounded.
    EXPECT_GT(PASSES, 1000u);
    EXPECT_LT(PASSES, 16u * 256u);
  }
}

TEST(TYPEABLESLOTS, EveryFormFindsWhatTheRuleFindsOnRandomClusters) {
  const PASSLOOK LOOK = MADELOOK();
  std::mt19937 RANDOM(20270102);
  // Name bytes a typed name may hold and bytes it may not, mixed so that a slot passes often:
  // capitals, digits, the blank, '~', code page letters of either case, lower case, refused
  // characters, 0, 0x7F, 0xE5 and 0xFF; for the bounded bytes their bounds and either side.
  const uint8_t NAMELIKE[] = {'A', 'Z', '0', '9', ' ', '~', '!', 0x8E, 0x99, 0x80,
                              'a', 'z', '+', '[', 0x00, 0x7F, 0xE5, 0xFF, 0x84, 0x05};
  const uint8_t BOUNDS[] = {0, 1, 198, 199, 200, 201, 255};
  uint64_t SLOTS = 0;
  for (const FORMCASE& C : FORMS) {
    SCOPED_TRACE(C.WHAT);
    if (!PROCESSORHAS(C)) continue;
    uint64_t PASSES = 0;
    for (int ROUND = 0; ROUND < 4000; ++ROUND) {
      // A cluster of 1 to 64 slots: counts that are no multiple of four too.
      std::vector<uint8_t> BYTES(size_t(1 + RANDOM() % 64) * 32);
      const int KIND = ROUND % 3;
      for (size_t I = 0; I < BYTES.size(); ++I) {
        const size_t PLACE = I % 32;
        if (KIND == 0) BYTES[I] = static_cast<uint8_t>(RANDOM());
        else if (PLACE < 11)
          BYTES[I] = RANDOM() % 4 ? NAMELIKE[RANDOM() % 7] : NAMELIKE[RANDOM() % sizeof NAMELIKE];
        else if (PLACE < 16 && REFUSEDABOVE[PLACE] != 255)
          BYTES[I] = BOUNDS[RANDOM() % sizeof BOUNDS];
        else BYTES[I] = KIND == 1 ? static_cast<uint8_t>(RANDOM()) : 0;
      }
      SLOTS += BYTES.size() / 32;
      EXPECTSAMESLOTS(C, LOOK, BYTES, "a random cluster", PASSES);
      if (HasFatalFailure()) return;
    }
    // The comparison met slots that pass and many more that do not.
    EXPECT_GT(PASSES, 5000u);
  }
  EXPECT_GT(SLOTS, 100000u);
}

TEST(ZEROSECTORS, TheWideFormFindsWhatTheRuleFinds) {
  const PASSLOOK LOOK = MADELOOK();
  std::mt19937 RANDOM(1984);
  uint64_t ZEROS = 0, NOT = 0;
  for (int ROUND = 0; ROUND < 20000; ++ROUND) {
    std::vector<uint8_t> BYTES(size_t(1 + RANDOM() % 8) * 512, 0);
    // Nothing, or one byte of one bit set anywhere: the last byte of a sector too.
    if (ROUND % 2) BYTES[RANDOM() % BYTES.size()] = static_cast<uint8_t>(1 << RANDOM() % 8);
    if (ROUND % 7 == 0) BYTES[BYTES.size() - 1] = 0x80;
    const bool RULE = ZEROSECTORSBYWORDS(BYTES.data(), BYTES.size());
    EXPECT_EQ(ZEROSECTORS(LOOK, BYTES.data(), BYTES.size()), RULE) << "round " << ROUND;
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2")) {
      ASSERT_EQ(ZEROSECTORSWIDE(BYTES.data(), BYTES.size()), RULE) << "round " << ROUND;
    }
#endif
    (RULE ? ZEROS : NOT) += 1;
  }
  EXPECT_GT(ZEROS, 5000u);
  EXPECT_GT(NOT, 5000u);
}

}  // namespace
