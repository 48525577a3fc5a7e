/*
 * Pins the exact text of two number formatters, spaces at both ends included; the short form turns
 * to a rounded exponent once a value needs more than seven digits.
 */
#include "disk/report_lines.h"

#include <gtest/gtest.h>

namespace {

struct NUMBERCASE {
  uint32_t VALUE;
  const char* SHOWN;
};

TEST(SHORTNUMBER, SevenSignificantDigitsThenTheRoundedExponentForm) {
  // Rounding can carry through every digit: 99999995 becomes 1E+8 with its trailing zeros dropped,
  // while 99999994 stays at 9.999999E+7.
  const NUMBERCASE CASES[] = {
      {0, " 0 "},
      {63, " 63 "},
      {8000000, " 8000000 "},
      {9999999, " 9999999 "},
      {10000000, " 1E+7 "},
      {12345678, " 1.234568E+7 "},
      {12345675, " 1.234568E+7 "},
      {12345674, " 1.234567E+7 "},
      {16771797, " 1.67718E+7 "},
      {99999995, " 1E+8 "},
      {99999994, " 9.999999E+7 "},
      {305419896, " 3.054199E+8 "},
      {4294967295u, " 4.294967E+9 "},
  };
  for (const NUMBERCASE& C : CASES) EXPECT_EQ(SHORTNUMBER(C.VALUE), C.SHOWN) << C.VALUE;
}

TEST(LONGNUMBER, EveryDigitBetweenTheSignSpaceAndATrailingSpace) {
  EXPECT_EQ(LONGNUMBER(0), " 0 ");
  EXPECT_EQ(LONGNUMBER(512), " 512 ");
  EXPECT_EQ(LONGNUMBER(65535), " 65535 ");
}

}  // namespace
