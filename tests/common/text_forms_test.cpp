// Names from a volume on their way out: each form's escape, with hostile bytes.

#include "inventory/text_forms.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unordered_set>
#include <vector>

#include "inventory/listing.h"
#include "text/code_page.h"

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
    {"nor its other form", "\\u{202E}", "\\\\u{202E}", "\"\\\\u{202E}\"", "\\u{202E}", true},
    {"a path's separator before x or u stays single", "C:\\users\\xmas\\x1.jpg",
     "C:\\users\\xmas\\x1.jpg", "\"C:\\\\users\\\\xmas\\\\x1.jpg\"", "C:\\users\\xmas\\x1.jpg",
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

// Every control character, C0, DEL and C1, one at a time between two letters: each form escapes
// it, and the characters just outside the ranges (the blank, the tilde, the no-break space) stay.
TEST(TEXTFORMS, EveryControlCharacterIsEscapedInEachForm) {
  std::vector<uint32_t> CONTROLS;
  for (uint32_t CODE = 0x00; CODE <= 0x1F; ++CODE) CONTROLS.push_back(CODE);
  for (uint32_t CODE = 0x7F; CODE <= 0x9F; ++CODE) CONTROLS.push_back(CODE);
  for (const uint32_t CODE : CONTROLS) {
    SCOPED_TRACE(CODE);
    std::string TEXT = "a";
    APPENDUTF8(CODE, TEXT);
    TEXT += "b";
    char HEX[8];
    std::snprintf(HEX, sizeof HEX, "%02X", static_cast<unsigned>(CODE));
    EXPECT_EQ(TERMINALTEXT(TEXT), std::string("a\\x") + HEX + "b");
    EXPECT_EQ(JSONSTRING(TEXT), std::string("\"a\\u00") + HEX + "b\"");
    bool SAFE = true;
    EXPECT_EQ(HOSTNAMEOF(TEXT, SAFE), "a_b");
    EXPECT_FALSE(SAFE);
  }
  for (const uint32_t CODE : {uint32_t(0x20), uint32_t(0x7E), uint32_t(0xA0)}) {
    SCOPED_TRACE(CODE);
    std::string TEXT = "a";
    APPENDUTF8(CODE, TEXT);
    TEXT += "b";
    EXPECT_EQ(TERMINALTEXT(TEXT), TEXT);
    EXPECT_EQ(JSONSTRING(TEXT), "\"" + TEXT + "\"");
    bool SAFE = false;
    EXPECT_EQ(HOSTNAMEOF(TEXT, SAFE), TEXT);
    EXPECT_TRUE(SAFE);
  }
}

// Whether LINE holds a control character as it stands: a C0 byte, DEL, or a C1 character in
// UTF-8 (0xC2 0x80 to 0xC2 0x9F).
bool RAWCONTROL(const std::string& LINE) {
  for (size_t I = 0; I < LINE.size(); ++I) {
    const uint8_t B = static_cast<uint8_t>(LINE[I]);
    if (B < 0x20 || B == 0x7F) return true;
    if (B == 0xC2 && I + 1 < LINE.size() && static_cast<uint8_t>(LINE[I + 1]) >= 0x80 &&
        static_cast<uint8_t>(LINE[I + 1]) <= 0x9F)
      return true;
  }
  return false;
}

// The listing's own lines, human and JSON, for an entry whose long name holds each control
// character (C0, DEL, C1) and for one whose short name holds each control byte: no line carries
// one as it stands, and the long name stands in each line in its form's escape.
TEST(TEXTFORMS, EveryControlCharacterOfANameIsEscapedInTheListingsLines) {
  std::vector<uint32_t> CONTROLS;
  for (uint32_t CODE = 0x00; CODE <= 0x1F; ++CODE) CONTROLS.push_back(CODE);
  for (uint32_t CODE = 0x7F; CODE <= 0x9F; ++CODE) CONTROLS.push_back(CODE);
  for (const uint32_t CODE : CONTROLS) {
    SCOPED_TRACE(CODE);
    INVENTORY ALL;
    ENTRYRECORD E;
    E.NAME = E.SHOWN = "AB~1.TXT";
    E.LONGNAME = "a";
    APPENDUTF8(CODE, E.LONGNAME);
    E.LONGNAME += "b.txt";
    E.FETCH = BYROOTSCAN;
    E.FETCHDEPTH = 1;
    ALL.ENTRIES.push_back(E);
    char HEX[8];
    std::snprintf(HEX, sizeof HEX, "%02X", static_cast<unsigned>(CODE));
    const std::string HUMAN = HUMANLINE(ALL, ALL.ENTRIES[0]);
    const std::string JSON = JSONLINE(ALL, ALL.ENTRIES[0]);
    EXPECT_FALSE(RAWCONTROL(HUMAN)) << HUMAN;
    EXPECT_FALSE(RAWCONTROL(JSON)) << JSON;
    EXPECT_NE(HUMAN.find(std::string("\"a\\x") + HEX + "b.txt\""), std::string::npos) << HUMAN;
    EXPECT_NE(JSON.find(std::string("\"long\": \"a\\u00") + HEX + "b.txt\""), std::string::npos)
        << JSON;
    EXPECT_NE(JSON.find(std::string("\"name\": \"a\\u00") + HEX + "b.txt\""), std::string::npos)
        << JSON;
    if (CODE > 0x7F) continue;  // a short name's byte: 0x80 and on are the code page's letters
    ENTRYRECORD S;
    S.NAME = S.SHOWN = std::string("A") + static_cast<char>(CODE) + "B.TXT";
    S.FETCH = BYROOTSCAN;  // a path to fetch it by, which names it too
    S.FETCHDEPTH = 1;
    ALL.ENTRIES.push_back(S);
    for (const std::string& LINE : {HUMANLINE(ALL, ALL.ENTRIES[1]), JSONLINE(ALL, ALL.ENTRIES[1])})
      EXPECT_FALSE(RAWCONTROL(LINE)) << LINE;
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

// Whether TEXT is whole UTF-8: no character cut in two.
bool WHOLEUTF8(const std::string& TEXT) {
  size_t AT = 0;
  while (AT < TEXT.size()) {
    const uint8_t LEAD = static_cast<uint8_t>(TEXT[AT]);
    const size_t LENGTH = LEAD < 0x80    ? 1
                          : LEAD >= 0xF0 ? 4
                          : LEAD >= 0xE0 ? 3
                          : LEAD >= 0xC0 ? 2
                                         : 0;
    if (LENGTH == 0 || AT + LENGTH > TEXT.size()) return false;
    for (size_t K = 1; K < LENGTH; ++K)
      if ((static_cast<uint8_t>(TEXT[AT + K]) & 0xC0) != 0x80) return false;
    AT += LENGTH;
  }
  return true;
}

std::string TIMES(const std::string& TEXT, const int& COUNT) {
  std::string ALL;
  for (int K = 0; K < COUNT; ++K) ALL += TEXT;
  return ALL;
}

// Namesakes past the name limit: the stem gives way to " (N)", the extension stays, and no
// character is cut in two.
TEST(UNIQUENAME, ANameAtTheLimitShortensItsStemForTheNumber) {
  const std::string E2 = "\xC3\xA9";  // e with acute accent, 2 bytes
  const struct {
    const char* WHAT;
    std::string NAME;
    std::string SECOND;  // what the second of the name becomes
  } NAMECASES[] = {
      {"a short name gets its number before the extension", "same.txt", "same (2).txt"},
      {"a name without an extension gets it at its end", "README", "README (2)"},
      {"a name that is only an extension keeps its dot in front", ".profile", ".profile (2)"},
      {"a 253-byte name loses two bytes of its stem", std::string(249, 'x') + ".txt",
       std::string(247, 'x') + " (2).txt"},
      {"a 255-byte name without an extension loses four", std::string(255, 'y'),
       std::string(251, 'y') + " (2)"},
      {"a stem of two-byte letters is cut at a letter's end", TIMES(E2, 124) + ".txt",
       TIMES(E2, 123) + " (2).txt"},
      {"an extension too long to leave a stem is cut as part of the name",
       "a." + std::string(250, 'z'), "a." + std::string(249, 'z') + " (2)"},
  };
  for (const auto& C : NAMECASES) {
    SCOPED_TRACE(C.WHAT);
    GIVENNAMES NAMES;
    EXPECT_EQ(UNIQUENAME(NAMES, C.NAME), C.NAME);
    const std::string SECOND = UNIQUENAME(NAMES, C.NAME);
    EXPECT_EQ(SECOND, C.SECOND);
    EXPECT_LE(SECOND.size(), 255u);
    EXPECT_TRUE(WHOLEUTF8(SECOND));
    // The tenth has one digit more, and its stem gives way by one more byte (or character).
    std::string TENTH;
    for (int K = 3; K <= 10; ++K) TENTH = UNIQUENAME(NAMES, C.NAME);
    EXPECT_LE(TENTH.size(), 255u);
    EXPECT_TRUE(WHOLEUTF8(TENTH));
    EXPECT_NE(TENTH.find(" (10)"), std::string::npos) << TENTH;
    EXPECT_EQ(NAMES.TAKEN.size(), 10u);
  }
}

// Namesakes by the thousand are named in one try each, however the names meet: one name many
// times, names the volume itself spells with a number, and long names that cut to one stem.
TEST(UNIQUENAME, ThousandsOfNamesakesTakeATryEach) {
  constexpr uint64_t COUNT = 4000;
  {
    SCOPED_TRACE("one name, many times");
    GIVENNAMES NAMES;
    std::unordered_set<std::string> SEEN;
    for (uint64_t K = 0; K < COUNT; ++K) SEEN.insert(UNIQUENAME(NAMES, "IMG_0001.JPG"));
    EXPECT_EQ(SEEN.size(), COUNT);
    EXPECT_EQ(SEEN.count("IMG_0001 (4000).JPG"), 1u);
    EXPECT_LE(NAMES.TRIES, 2 * COUNT);
  }
  {
    SCOPED_TRACE("a name the volume spells with its number already");
    GIVENNAMES NAMES;
    EXPECT_EQ(UNIQUENAME(NAMES, "x (2).txt"), "x (2).txt");
    EXPECT_EQ(UNIQUENAME(NAMES, "x.txt"), "x.txt");
    EXPECT_EQ(UNIQUENAME(NAMES, "x.txt"), "x (3).txt");
    EXPECT_EQ(UNIQUENAME(NAMES, "x (2).txt"), "x (2) (2).txt");
  }
  {
    SCOPED_TRACE("long names, each twice, that cut to one stem");
    GIVENNAMES NAMES;
    std::unordered_set<std::string> SEEN;
    const std::string PREFIX(240, 'p');
    for (uint64_t K = 0; K < COUNT; ++K) {
      const std::string NAME = PREFIX + std::to_string(10000 + K) + ".dat";  // 249 bytes
      SEEN.insert(UNIQUENAME(NAMES, NAME));
      SEEN.insert(UNIQUENAME(NAMES, NAME));
    }
    EXPECT_EQ(SEEN.size(), 2 * COUNT);
    for (const std::string& NAME : SEEN) EXPECT_LE(NAME.size(), 255u);
    EXPECT_LE(NAMES.TRIES, 2 * 2 * COUNT);
  }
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
