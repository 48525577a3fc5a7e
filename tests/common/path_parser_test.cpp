#include "recovery/path_parser.h"

#include <gtest/gtest.h>

#include "disk/sector_reader.h"
#include "recovery/volume_name.h"

namespace {

struct PARSECASE {
  const char* WHAT;
  std::string PATH;
  std::vector<std::string> ELEMENTS;  // elements 1 on; the rest must be empty
};

TEST(PARSE, SplitsAtBackslashesAndSlashes) {
  const PARSECASE CASES[] = {
      {"three elements", "DIR1\\DIR2\\FILE.TXT", {"DIR1", "DIR2", "FILE.TXT"}},
      {"one element", "FILE.TXT", {"FILE.TXT"}},
      {"lower case is upper-cased", "dir\\file.txt", {"DIR", "FILE.TXT"}},
      {"two backslashes leave an empty element", "DIR\\\\FILE.TXT", {"DIR", "", "FILE.TXT"}},
      {"a leading backslash gives an empty element 1", "\\DIR\\FILE.TXT", {"", "DIR", "FILE.TXT"}},
      {"a trailing backslash starts no element", "DIR\\", {"DIR"}},
      {"a one-character last element", "DIR\\A", {"DIR", "A"}},
      {"blanks, dots and colons are ordinary; a slash separates", "A B\\C:D/E.F",
       {"A B", "C:D", "E.F"}},
  };
  for (const PARSECASE& C : CASES) {
    SCOPED_TRACE(C.WHAT);
    PATHLIST LIST;
    int16_t SIGNAL = 0;
    std::string PATH = C.PATH;
    PARSE(PATH, LIST, SIGNAL);
    EXPECT_EQ(SIGNAL, 0);
    std::string UPPER = C.PATH;
    for (char& CH : UPPER) CH = static_cast<char>(std::toupper(static_cast<unsigned char>(CH)));
    EXPECT_EQ(PATH, UPPER);
    EXPECT_EQ(LIST[0], UPPER);
    for (size_t K = 1; K <= 20; ++K)
      EXPECT_EQ(LIST[K], K <= C.ELEMENTS.size() ? C.ELEMENTS[K - 1] : "") << "element " << K;
  }
}

TEST(PARSE, AnEmptyPathSignalsMinusOne) {
  PATHLIST LIST;
  int16_t SIGNAL = 0;
  std::string PATH;
  PARSE(PATH, LIST, SIGNAL);
  EXPECT_EQ(SIGNAL, -1);
  for (const std::string& ELEMENT : LIST) EXPECT_EQ(ELEMENT, "");
}

TEST(PARSE, TwentyElementsFillTheListAndTwentyOneAreRefused) {
  std::string TWENTY;
  for (int K = 1; K <= 20; ++K) TWENTY += (K > 1 ? "\\D" : "D") + std::to_string(K);
  PATHLIST LIST;
  int16_t SIGNAL = 0;
  std::string PATH = TWENTY;
  PARSE(PATH, LIST, SIGNAL);
  EXPECT_EQ(LIST[20], "D20");
  EXPECT_EQ(PATHELEMENT(LIST, 21), "");  // one level deeper reads as empty

  PATHLIST FRESH;
  std::string LONGER = TWENTY + "\\F.TXT";
  // PARSE ends the process with code 64 here, so the call runs as a death test, and the pattern is
  // matched against its error output.
  EXPECT_EXIT(PARSE(LONGER, FRESH, SIGNAL), ::testing::ExitedWithCode(64), "21 elements");
}

struct VOLUMECASE {
  const char* WHAT;
  std::string PATH;
  std::string READDRIVE;
  std::string REST;
};

// The head ends at the colon, and one backslash after it goes too: "AB:\X" leaves "X". Only the
// head is upper-cased. Without a colon three characters are cut regardless, so "AB" leaves
// nothing.
TEST(NAMEVOLUME, TheHeadNamesTheDriveAndThePrefixGoes) {
  const VOLUMECASE CASES[] = {
      {"drive, colon, backslash", "C:\\DIR\\FILE.TXT", "C", "DIR\\FILE.TXT"},
      {"no backslash after the colon", "D:FILE.TXT", "D", "FILE.TXT"},
      {"the head is upper-cased", "c:\\x", "C", "x"},
      {"the root alone", "C:\\", "C", ""},
      {"a drive alone", "C:", "C", ""},
      {"a longer head is the drive text", "AB:\\X", "AB", "X"},
      {"an empty head reads drive C, path unchanged", ":\\X.TXT", "C", ":\\X.TXT"},
      {"an empty path reads drive C", "", "C", ""},
      {"no colon: the whole path names it, three characters go", "README.TXT", "README.TXT",
       "DME.TXT"},
      {"no colon, short", "AB", "AB", ""},
  };
  for (const VOLUMECASE& C : CASES) {
    SCOPED_TRACE(C.WHAT);
    std::string PATH = C.PATH;
    // READDRIVE is not reset between cases, so the row with the empty head also shows that C
    // replaces the AB left by the row before.
    NAMEVOLUME(PATH);
    EXPECT_EQ(READDRIVE, C.READDRIVE);
    EXPECT_EQ(PATH, C.REST);
  }
}

}  // namespace
