/*
 * Checks how a raw 32-byte directory slot is decoded: the packed time and date words, the place
 * and byte order of its fields, and the comparison of a stored name with a typed one. The inputs
 * include values no real clock or calendar gives, since decoding only splits bits and does not
 * validate.
 */
#include "dirent/directory_entry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dirent/slot_name.h"

namespace {

// The date test reuses this type, with year, month and day in HOURS, MINUTES and SECONDS.
struct TIMECASE {
  uint16_t WORD;
  uint16_t HOURS, MINUTES, SECONDS;
};

TEST(FINDTIME, SplitsByMaskAndShiftUnsigned) {
  // 0x7D6D is 01111 101011 01101 in bits, so 15, 43 and 13. The last field stays in the stored
  // two-second units, which is why 0xFFFF gives 31.
  const TIMECASE CASES[] = {
      {0x7D6D, 15, 43, 13}, {0xBF7D, 23, 59, 29}, {0x0000, 0, 0, 0}, {0xFFFF, 31, 63, 31}};
  for (const TIMECASE& C : CASES) {
    // 99 is no expected result, so a field left unwritten fails even where zero is expected.
    uint16_t H = 99, M = 99, S = 99;
    FINDTIME(C.WORD, H, M, S);
    EXPECT_EQ(H, C.HOURS) << std::hex << C.WORD;
    EXPECT_EQ(M, C.MINUTES) << std::hex << C.WORD;
    EXPECT_EQ(S, C.SECONDS) << std::hex << C.WORD;
  }
}

TEST(FINDDATE, SplitsByMaskAndShiftUnsigned) {
  // The top seven bits count years from 1980: 0x2A6F holds 21, so 2001. 0x8021 has the top bit set
  // and must give 64, so 2044, not a negative count.
  const TIMECASE CASES[] = {
      {0x2A6F, 2001, 3, 15}, {0x0000, 1980, 0, 0}, {0xFFFF, 2107, 15, 31}, {0x8021, 2044, 1, 1}};
  for (const TIMECASE& C : CASES) {
    uint16_t Y = 0, M = 99, D = 99;
    FINDDATE(C.WORD, Y, M, D);
    EXPECT_EQ(Y, C.HOURS) << std::hex << C.WORD;
    EXPECT_EQ(M, C.MINUTES) << std::hex << C.WORD;
    EXPECT_EQ(D, C.SECONDS) << std::hex << C.WORD;
  }
}

TEST(DIRTYPE, IsItsThirtyTwoBytesDecodedLittleEndian) {
  uint8_t RAW[32];
  // Each byte is 0xA0 plus its offset, so a value tells where it was read: ATTRIBUTE 0xAB comes
  // from offset 11, CLUSTER 0xBBBA from 26 and 27.
  for (int I = 0; I < 32; ++I) RAW[I] = static_cast<uint8_t>(0xA0 + I);
  DIRTYPE SLOT;
  std::memcpy(&SLOT, RAW, sizeof SLOT);
  EXPECT_EQ(SLOT.ATTRIBUTE, 0xAB);
  EXPECT_EQ(WORDVALUE(SLOT.DIRHICLUSTER), 0xB5B4);
  EXPECT_EQ(WORDVALUE(SLOT.CLUSTER), 0xBBBA);
  EXPECT_EQ(LONGVALUE(SLOT.FILESIZE), 0xBFBEBDBCu);  // the top bit set stays unsigned
}

struct NAMECASE {
  const char* STORED;  // 11 bytes
  const char* TYPED;   // the one name that matches
};

// Each stored name matches its own typed form and none of the near misses.
TEST(TYPEDNAMEIS, TrimsBlanksAndJoinsWithADot) {
  // Only trailing blanks of the base and the extension go; inner blanks and tabs stay, letter case
  // counts, and an empty extension brings no dot.
  const NAMECASE CASES[] = {
      {"README  TXT", "README.TXT"}, {"MAKEFILE   ", "MAKEFILE"},   {"A       C  ", "A.C"},
      {"FILE    C  ", "FILE.C"},     {".          ", "."},          {"..         ", ".."},
      {"           ", ""},           {"A B     T X", "A B.T X"},    {"X\t         ", "X\t"},
      {"        TXT", ".TXT"},       {"readme  txt", "readme.txt"},
  };
  const std::vector<std::string> OTHERS = {"",           "README",     "README.TX",   "README.TXT ",
                                           "README TXT", "readme.txt", "README..TXT", "MAKEFILE.",
                                           "A.C ",       "A",          "FILE.C  ",    ". ",
                                           "X",          ".TXT",       "README.TXT"};
  for (const NAMECASE& C : CASES) {
    DIRTYPE SLOT;
    std::memset(&SLOT, 0, sizeof SLOT);
    std::memcpy(SLOT.FILENAME, C.STORED, 11);
    EXPECT_TRUE(TYPEDNAMEIS(SLOT, C.TYPED)) << "stored as '" << C.STORED << "'";
    for (const std::string& OTHER : OTHERS) {
      // The list also holds some cases' own matching names, which must not be tested as misses.
      if (OTHER == C.TYPED) continue;
      EXPECT_FALSE(TYPEDNAMEIS(SLOT, OTHER)) << "'" << C.STORED << "' against '" << OTHER << "'";
    }
  }
}

}  // namespace
