#include <gtest/gtest.h>

#include "platform/code_page.h"

namespace {

TEST(UTF8TOCP437, ConvertsTextWhoseEveryCharacterIsInTheCodePage) {
  std::string OUT;
  EXPECT_TRUE(UTF8TOCP437("C:\\M\xC3\x9CLL\\DATEI.TXT", OUT));
  EXPECT_EQ(OUT, "C:\\M\x9ALL\\DATEI.TXT");
  EXPECT_TRUE(UTF8TOCP437("\xE2\x96\x91\xC2\xA0", OUT));  // a shade and the no-break space
  EXPECT_EQ(OUT, "\xB0\xFF");
  EXPECT_TRUE(UTF8TOCP437("plain", OUT));
  EXPECT_EQ(OUT, "plain");
}

TEST(UTF8TOCP437, LeavesOtherTextUnchanged) {
  const std::string OTHERS[] = {
      "\xC3\x9C \xE6\x97\xA5",  // one character outside the code page spoils the whole text
      "\x9A\x81",               // code page 437 already: not UTF-8
      "\xC0\xAF",               // an overlong form
      "\xED\xA0\x80",           // a surrogate
      "\xC3",                   // cut short
  };
  for (const std::string& TEXT : OTHERS) {
    std::string OUT = "stale";
    EXPECT_FALSE(UTF8TOCP437(TEXT, OUT));
    EXPECT_EQ(OUT, TEXT);
  }
}

TEST(CP437TOUTF8, RoundTripsTheUpperHalf) {
  std::string ALL;
  for (int CODE = 0x80; CODE <= 0xFF; ++CODE) ALL += static_cast<char>(CODE);
  std::string BACK;
  EXPECT_TRUE(UTF8TOCP437(CP437TOUTF8(ALL, false), BACK));
  EXPECT_EQ(BACK, ALL);
}

TEST(CP437TOUTF8, ShowsControlCodesAsGlyphsOnlyForTheConsole) {
  const std::string TEXT = std::string("A\x1B[2J\x7F") + '\0';
  EXPECT_EQ(CP437TOUTF8(TEXT, true), std::string("A\xE2\x86\x90[2J\xE2\x8C\x82 "));
  EXPECT_EQ(CP437TOUTF8(TEXT, false), TEXT);
}

}  // namespace
