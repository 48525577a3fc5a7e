#include "text/code_page.h"

#include <gtest/gtest.h>
#include <iconv.h>

namespace {

TEST(UTF8TOCODEPAGE, ConvertsTextWhoseEveryCharacterIsInTheCodePage) {
  std::string OUT;
  EXPECT_TRUE(UTF8TOCODEPAGE("C:\\M\xC3\x9CLL\\DATEI.TXT", 437, OUT));
  EXPECT_EQ(OUT, "C:\\M\x9ALL\\DATEI.TXT");
  EXPECT_TRUE(UTF8TOCODEPAGE("\xE2\x96\x91\xC2\xA0", 437, OUT));  // a shade and the no-break space
  EXPECT_EQ(OUT, "\xB0\xFF");
  EXPECT_TRUE(UTF8TOCODEPAGE("plain", 437, OUT));
  EXPECT_EQ(OUT, "plain");
}

TEST(UTF8TOCODEPAGE, LeavesOtherTextUnchanged) {
  const std::string OTHERS[] = {
      "\xC3\x9C \xE6\x97\xA5",  // one character outside the code page spoils the whole text
      "\x9A\x81",               // code page 437 already: not UTF-8
      "\xC0\xAF",               // an overlong form
      "\xED\xA0\x80",           // a surrogate
      "\xC3",                   // cut short
  };
  for (const std::string& TEXT : OTHERS) {
    std::string OUT = "stale";
    EXPECT_FALSE(UTF8TOCODEPAGE(TEXT, 437, OUT));
    EXPECT_EQ(OUT, TEXT);
  }
}

TEST(CODEPAGETOUTF8, RoundTripsTheUpperHalf) {
  std::string ALL;
  for (int CODE = 0x80; CODE <= 0xFF; ++CODE) ALL += static_cast<char>(CODE);
  std::string BACK;
  EXPECT_TRUE(UTF8TOCODEPAGE(CODEPAGETOUTF8(ALL, 437, false), 437, BACK));
  EXPECT_EQ(BACK, ALL);
}

TEST(CODEPAGETOUTF8, ShowsControlCodesAsGlyphsOnlyForTheConsole) {
  const std::string TEXT = std::string("A\x1B[2J\x7F") + '\0';
  EXPECT_EQ(CODEPAGETOUTF8(TEXT, 437, true), std::string("A\xE2\x86\x90[2J\xE2\x8C\x82 "));
  EXPECT_EQ(CODEPAGETOUTF8(TEXT, 437, false), TEXT);
}

// Code page 850 keeps 437's letters up to 0x9A and puts Western European letters where 437 has
// Greek and box glyphs: mtools stores a typed capital I with diaeresis as 0xD8.
TEST(UTF8TOCODEPAGE, ConvertsToTheChosenCodePage) {
  const struct {
    const char* WHAT;
    std::string TYPED;
    uint16_t CODEPAGE;
    bool CONVERTED;
    std::string STORED;
  } CASES[] = {
      {"I with diaeresis in 850", "C:\\NA\xC3\x8FVE.TXT", 850, true, "C:\\NA\xD8VE.TXT"},
      {"U umlaut is the same in both", "M\xC3\x9CLL", 850, true, "M\x9ALL"},
      {"O stroke in 850", "\xC3\x98L", 850, true, "\x9DL"},
      {"O stroke is not in 437", "\xC3\x98L", 437, false, "\xC3\x98L"},
      {"a box glyph 850 dropped", "\xE2\x95\xAA", 850, false, "\xE2\x95\xAA"},
      {"the same box glyph in 437", "\xE2\x95\xAA", 437, true, "\xD8"},
      {"any other number is 437", "\xE2\x95\xAA", 852, true, "\xD8"},
  };
  for (const auto& C : CASES) {
    SCOPED_TRACE(C.WHAT);
    std::string OUT;
    EXPECT_EQ(UTF8TOCODEPAGE(C.TYPED, C.CODEPAGE, OUT), C.CONVERTED);
    EXPECT_EQ(OUT, C.STORED);
  }
}

TEST(CODEPAGETOUTF8, RoundTripsEachUpperHalfAndKeepsTheControlGlyphs) {
  std::string ALL;
  for (int CODE = 0x80; CODE <= 0xFF; ++CODE) ALL += static_cast<char>(CODE);
  for (const uint16_t CODEPAGE : {uint16_t(437), uint16_t(850)}) {
    SCOPED_TRACE(CODEPAGE);
    std::string BACK;
    EXPECT_TRUE(UTF8TOCODEPAGE(CODEPAGETOUTF8(ALL, CODEPAGE, false), CODEPAGE, BACK));
    EXPECT_EQ(BACK, ALL);
    EXPECT_EQ(CODEPAGETOUTF8("A\x1B\x7F", CODEPAGE, true), "A\xE2\x86\x90\xE2\x8C\x82");
  }
  EXPECT_EQ(CODEPAGETOUTF8("\xD8", 850, false), "\xC3\x8F");
  EXPECT_EQ(CODEPAGETOUTF8("\xD8", 437, false), "\xE2\x95\xAA");
}

// The C library's iconv as the oracle of both tables, byte by byte over each upper half.
TEST(CODEPAGETOUTF8, AgreesWithTheCLibrarysConversion) {
  for (const uint16_t CODEPAGE : {uint16_t(437), uint16_t(850)}) {
    SCOPED_TRACE(CODEPAGE);
    const iconv_t CONVERSION = iconv_open("UTF-8", ("CP" + std::to_string(CODEPAGE)).c_str());
    ASSERT_NE(CONVERSION, iconv_t(-1)) << "iconv knows no CP" << CODEPAGE;
    for (int CODE = 0x80; CODE <= 0xFF; ++CODE) {
      char IN[1] = {static_cast<char>(CODE)};
      char OUT[8] = {};
      char* FROM = IN;
      char* TO = OUT;
      size_t LEFT = 1, ROOM = sizeof OUT;
      ASSERT_NE(iconv(CONVERSION, &FROM, &LEFT, &TO, &ROOM), size_t(-1)) << CODE;
      EXPECT_EQ(CODEPAGETOUTF8(std::string(1, IN[0]), CODEPAGE, false), std::string(OUT, TO))
          << CODE;
    }
    iconv_close(CONVERSION);
  }
}

}  // namespace
