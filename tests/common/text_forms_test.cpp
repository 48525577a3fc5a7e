// Names from a volume on their way out: each form's escape, with hostile bytes.

#include "inventory/text_forms.h"

#include <gtest/gtest.h>

namespace {

struct FORMCASE {
  const char* WHAT;
  // A std::string rather than a char pointer, because one case holds a NUL: built with an explicit
  // length of 3, it keeps the byte after it.
  std::string TEXT;
  std::string TERMINAL;  // TERMINALTEXT
  std::string JSON;      // JSONSTRING
  std::string HOST;      // HOSTNAMEOF
  bool SAFE;             // HOSTNAMEOF found it safe as it stands
};

// One input is judged by three different rules. The terminal form doubles a backslash, so typed
// text such as \x41 can't pass for an escaped byte. JSON puts U+FFFD (EF BF BD) for each byte that
// is not UTF-8. The host form puts one underscore for each bad character, not for each byte: C2 9B
// gives one, the stray FF and C3 give two.
const FORMCASE CASES[] = {
    {"plain ASCII stays", "README.TXT", "README.TXT", "\"README.TXT\"", "README.TXT", true},
    {"UTF-8 letters stay", "M\xC3\x9CLL.txt", "M\xC3\x9CLL.txt", "\"M\xC3\x9CLL.txt\"",
     "M\xC3\x9CLL.txt", true},
    {"an escape sequence cannot reach the terminal", "\x1B[31mred", "\\x1B[31mred",
     "\"\\u001B[31mred\"", "_[31mred", false},
    {"a bell, a tab, a CR and DEL", "a\x07\t\r\x7F", "a\\x07\\x09\\x0D\\x7F",
     "\"a\\u0007\\u0009\\u000D\\u007F\"", "a____", false},
    {"a C1 control (U+009B, CSI)", "x\xC2\x9By", "x\\x9By", "\"x\\u009By\"", "x_y", false},
    {"a right-to-left override",
     "gpj.\xE2\x80\xAE"
     "exe",
     "gpj.\\u{202E}exe", "\"gpj.\\u202Eexe\"", "gpj._exe", false},
    {"quotes and backslashes", "a\"b\\c", "a\"b\\c", "\"a\\\"b\\\\c\"", "a\"b\\c", true},
    {"an escape cannot be forged on the terminal", "\\x41", "\\\\x41", "\"\\\\x41\"", "\\x41",
     true},
    {"a slash never reaches the file system", "a/b.txt", "a/b.txt", "\"a/b.txt\"", "a_b.txt",
     false},
    {"dot-dot is no name", "..", "..", "\"..\"", "_..", false},
    {"dot is no name", ".", ".", "\".\"", "_.", false},
    {"empty is no name", "", "", "\"\"", "_", false},
    {"bytes that are not UTF-8", "a\xFF\xC3", "a\\xFF\\xC3", "\"a\xEF\xBF\xBD\xEF\xBF\xBD\"", "a__",
     false},
    {"NUL in the middle", std::string("a\0b", 3), "a\\x00b", "\"a\\u0000b\"", "a_b", false},
};

TEST(TEXTFORMS, EachFormEscapesHostileBytesItsOwnWay) {
  for (const FORMCASE& C : CASES) {
    SCOPED_TRACE(C.WHAT);
    EXPECT_EQ(TERMINALTEXT(C.TEXT), C.TERMINAL);
    EXPECT_EQ(JSONSTRING(C.TEXT), C.JSON);
    // Starts as the opposite of the expected answer, so a call that leaves the flag unwritten
    // fails the case.
    bool SAFE = !C.SAFE;
    EXPECT_EQ(HOSTNAMEOF(C.TEXT, SAFE), C.HOST);
    EXPECT_EQ(SAFE, C.SAFE);
  }
}

TEST(TEXTFORMS, AHostNameHoldsAt255BytesAndEndsOnACharacter) {
  bool SAFE = true;
  // 254 letters and a two-byte character make 256 bytes. A cut at 255 would keep C3 without its
  // 9C, so the whole character goes and 254 bytes remain. The flag is false because the name was
  // changed.
  const std::string LONG = std::string(254, 'a') + "\xC3\x9C" + "b";
  const std::string NAME = HOSTNAMEOF(LONG, SAFE);
  EXPECT_EQ(NAME, std::string(254, 'a'));
  EXPECT_FALSE(SAFE);
}

TEST(TEXTFORMS, ShortNamesComeFromCodePage437) {
  EXPECT_EQ(SHORTNAMETEXT("M\x9ALL"), "M\xC3\x9CLL");  // 0x9A is U with diaeresis
  EXPECT_EQ(SHORTNAMETEXT("A\x01"), "A\x01");  // control bytes stay, for the forms to escape
}

struct STAMPCASE {
  const char* WHAT;
  uint16_t DATE, TIME;
  bool VALID;
};

TEST(TEXTFORMS, OnlyARealDateAndTimeIsAStamp) {
  // The year since 1980 sits above bit 9, the month above bit 5, the day in the low five bits: 15
  // June 1995 is 7680 + 192 + 15 = 7887.
  const auto DATE = [](int Y, int M, int D) { return uint16_t((Y - 1980) << 9 | M << 5 | D); };
  // Seconds are stored halved, so 60 becomes 30 and still fits its five bits. Hour 24 and minute
  // 60 fit their fields too, which is why a stamp can hold them and has to be checked.
  const auto TIME = [](int H, int M, int S) { return uint16_t(H << 11 | M << 5 | S / 2); };
  const STAMPCASE STAMPS[] = {
      {"an ordinary stamp", DATE(1995, 6, 15), TIME(12, 30, 20), true},
      {"29 February of a leap year", DATE(2024, 2, 29), TIME(0, 0, 0), true},
      {"29 February of another year", DATE(2023, 2, 29), TIME(0, 0, 0), false},
      {"month 0 (date 0, no clock)", 0, 0, false},
      {"month 13", DATE(2000, 13, 1), TIME(0, 0, 0), false},
      {"31 April", DATE(2000, 4, 31), TIME(0, 0, 0), false},
      {"hour 24", DATE(2000, 1, 1), TIME(24, 0, 0), false},
      {"minute 60", DATE(2000, 1, 1), TIME(1, 60, 0), false},
      {"second 60", DATE(2000, 1, 1), TIME(1, 1, 60), false},
  };
  for (const STAMPCASE& C : STAMPS) {
    SCOPED_TRACE(C.WHAT);
    uint16_t Y = 0, MO = 0, D = 0, H = 0, MI = 0, S = 0;
    // Just the verdict is compared; the six parts are outputs whose values this test leaves
    // unchecked.
    EXPECT_EQ(STAMPPARTS(C.DATE, C.TIME, Y, MO, D, H, MI, S), C.VALID);
  }
}

}  // namespace
