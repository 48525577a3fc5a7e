#include "shell/command_line.h"

#include <gtest/gtest.h>

#include "dirent/name_rules.h"
#include "platform/host_options.h"
#include "recovery/path_parser.h"

namespace {

struct GETIOCASE {
  const char* WHAT;
  std::vector<std::string> WORDS;  // the words after the program name, as the shell passes them
  std::string DRIVEFILE;
  std::string OUTPATH;
};

TEST(GETIO, SplitsTheTailIntoSourceAndOutputUpperCased) {
  // The words are joined by single blanks and split again at every blank, so an empty shell word
  // in the middle becomes an empty word 2, and the real output name lands in word 3, which is not
  // used.
  const GETIOCASE CASES[] = {
      {"both names upper-cased", {"c:\\dir\\file.txt", "out.txt"}, "C:\\DIR\\FILE.TXT", "OUT.TXT"},
      {"leading blanks change nothing", {"", "", "C:\\A.TXT", "B.TXT"}, "C:\\A.TXT", "B.TXT"},
      {"one trailing blank changes nothing", {"C:\\A.TXT", "B.TXT", ""}, "C:\\A.TXT", "B.TXT"},
      {"a help switch with a second word is no help request", {"/?", "X"}, "/?", "X"},
      {"a help switch with a trailing blank is no help request", {"/?", ""}, "/?", ""},
      {"two blanks leave an empty word 2", {"C:\\A.TXT", "", "B.TXT"}, "C:\\A.TXT", ""},
      {"a one-letter output name at the end", {"C:\\A.TXT", "X"}, "C:\\A.TXT", "X"},
      {"a tab does not separate", {"C:\\A.TXT\tB.TXT"}, "C:\\A.TXT\tB.TXT", ""},
      {"a leading tab stays", {"\tC:\\A.TXT", "B"}, "\tC:\\A.TXT", "B"},
      {"one word leaves the output empty", {"C:\\A.TXT"}, "C:\\A.TXT", ""},
      {"words after the third are ignored", {"A", "B", "C", "D", "E"}, "A", "B"},
      {"code page letters become capitals", {"c:\\\x84\x87.txt", "o"}, "C:\\\x8E\x80.TXT", "O"},
      {"UTF-8 in code page 437 arrives as code page 437",
       {"c:\\m\xC3\xBCll\\x", "o"},
       "C:\\M\x9ALL\\X",
       "O"},
      {"UTF-8 outside code page 437 passes unchanged",
       {"C:\\\xE6\x97\xA5", "o"},
       "C:\\\xE6\x97\xA5",
       "O"},
  };
  for (const GETIOCASE& C : CASES) {
    SCOPED_TRACE(C.WHAT);
    READHOSTOPTIONS(C.WORDS);
    // The stale text shows that GETIO overwrites both strings, even when the output is empty.
    std::string SOURCE = "stale", OUTPUT = "stale";
    GETIO(SOURCE, OUTPUT);
    EXPECT_EQ(SOURCE, C.DRIVEFILE);
    EXPECT_EQ(OUTPUT, C.OUTPATH);
  }
}

TEST(GETIO, HelpRequestsEndTheProgramWithStatus0) {
  // Two empty words leave only blanks, which are trimmed away, so they count as an empty line.
  const std::vector<std::vector<std::string>> HELP = {{},     {"", ""}, {"/?"}, {"/H"},
                                                      {"-?"}, {"-H"},   {"/h"}, {"-h"}};
  for (const auto& WORDS : HELP) {
    READHOSTOPTIONS(WORDS);
    std::string SOURCE, OUTPUT;
    // GETIO ends the process here, so each call runs in a child process and the loop can go on.
    EXPECT_EXIT(GETIO(SOURCE, OUTPUT), ::testing::ExitedWithCode(0), "");
  }
}

TEST(UPPERCASE, LettersAndTheSevenCodePageLettersOnly) {
  // The backquote and the brace sit just outside a to z, and 0x85 is a letter that must stay as it
  // is.
  std::string TEXT = "az AZ 09 \x84\x94\x81\x82\xA4\x86\x87 \x8E\x85{`~";
  UPPERCASE(TEXT);
  EXPECT_EQ(TEXT, "AZ AZ 09 \x8E\x99\x9A\x90\xA5\x8F\x80 \x8E\x85{`~");
}

TEST(INVALID, HoldsTheThirteenCharactersAShortNameMayNotHold) {
  BUILDINVALID();
  // The comparison fixes the order of the characters as well as the set.
  EXPECT_EQ(INVALID, "+=|\\[]:;,<>/\"");
}

}  // namespace
