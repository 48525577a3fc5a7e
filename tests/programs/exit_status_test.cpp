#include "platform/exit_status.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "tests/program_runner.h"

namespace {

// Every named exit status with words that its entry in each exit table holds: README.md's, the
// manual pages' and --help's. The programs end with the names; users read the tables. A name
// given another number, or a table that drops or renumbers a status, fails here.
const struct {
  const char* NAME;
  int STATUS;
  const char* WORDS;  // lower case
} NAMED[] = {
    {"COPIED", COPIED, "copied"},
    {"NOTFOUND", NOTFOUND, "not found"},
    {"USAGEERROR", USAGEERROR, "usage error"},
    {"NOUSABLEVOLUME", NOUSABLEVOLUME, "no usable volume"},
    {"AMBIGUOUS", AMBIGUOUS, "ambiguous"},
    {"NOMEMORY", NOMEMORY, "out of memory"},
    {"STDOUTLOST", STDOUTLOST, "could not be written"},
    {"FILESNOTWRITTEN", FILESNOTWRITTEN, "written"},
    {"COPIEDWITHGAPS", COPIEDWITHGAPS, "sectors"},
    {"MISSEDSECTORS", MISSEDSECTORS, "sectors"},
    {"OUTPUTINUSE", OUTPUTINUSE, "another run"},
    {"NOPERMISSION", NOPERMISSION, "may not be read by this user"},
    {"ENDEDBYSIGNAL", ENDEDBYSIGNAL, "signal"},
};

std::string LOWER(std::string TEXT) {
  std::transform(TEXT.begin(), TEXT.end(), TEXT.begin(),
                 [](const unsigned char C) { return static_cast<char>(std::tolower(C)); });
  return TEXT;
}

std::vector<std::string> LINES(const std::string& TEXT) {
  std::vector<std::string> ALL;
  std::istringstream IN(TEXT);
  for (std::string LINE; std::getline(IN, LINE);) ALL.push_back(LINE);
  return ALL;
}

// The first word of an entry: "74", or "128" of "128 + N" and "128+N".
bool OPENSWITH(const std::string& TEXT, const int& STATUS) {
  const std::string NUMBER = std::to_string(STATUS);
  return TEXT.compare(0, NUMBER.size(), NUMBER) == 0 &&
         (TEXT.size() == NUMBER.size() || TEXT[NUMBER.size()] == ' ' || TEXT[NUMBER.size()] == '+');
}

// README.md: a row "| 74 | ... |" of the table under "## Exit status".
bool INREADME(const std::string& README, const int& STATUS, const std::string& WORDS) {
  for (const std::string& LINE : LINES(README.substr(README.find("## Exit status"))))
    if (LINE.compare(0, 2, "| ") == 0 && OPENSWITH(LINE.substr(2), STATUS) &&
        LOWER(LINE).find(WORDS) != std::string::npos)
      return true;
  return false;
}

// A manual page: ".It 74" in EXIT STATUS, and its text up to the next .It.
bool INPAGE(const std::string& PAGE, const int& STATUS, const std::string& WORDS) {
  const std::vector<std::string> ALL = LINES(PAGE.substr(PAGE.find(".Sh EXIT STATUS")));
  for (size_t I = 0; I < ALL.size(); ++I) {
    if (ALL[I].compare(0, 4, ".It ") != 0 || !OPENSWITH(ALL[I].substr(4), STATUS)) continue;
    std::string ENTRY;
    for (size_t J = I + 1; J < ALL.size() && ALL[J].compare(0, 3, ".It") != 0; ++J)
      ENTRY += ALL[J] + " ";
    if (LOWER(ENTRY).find(WORDS) != std::string::npos) return true;
  }
  return false;
}

// --help: the number as a word of an exit status line, the words after it on that line.
bool INHELP(const std::string& HELP, const int& STATUS, const std::string& WORDS) {
  const std::string TABLE = HELP.substr(HELP.find("Exit status:"));
  for (const std::string& LINE : LINES(TABLE.substr(0, TABLE.find("\n\n")))) {
    for (size_t AT = 0; AT < LINE.size(); ++AT) {
      if (AT > 0 && LINE[AT - 1] != ' ') continue;
      if (OPENSWITH(LINE.substr(AT), STATUS) &&
          LOWER(LINE.substr(AT)).find(WORDS) != std::string::npos)
        return true;
    }
  }
  return false;
}

class EXITTABLES : public TEMPFOLDERTEST {};

TEST_F(EXITTABLES, EveryNamedStatusStandsInEachTableByItsNumber) {
  const std::string SOURCE = SOURCEFOLDER;
  const std::string README = READFILE(SOURCE + "/README.md");
  ASSERT_NE(README.find("## Exit status"), std::string::npos);
  for (const char* PROGRAM : {FATFETCHPROGRAM, RECOVERPROGRAM}) {
    const std::string NAME = std::string(PROGRAM).substr(std::string(PROGRAM).rfind('/') + 1);
    SCOPED_TRACE(NAME);
    const std::string PAGE = READFILE(SOURCE + "/docs/" + NAME + ".1");
    ASSERT_NE(PAGE.find(".Sh EXIT STATUS"), std::string::npos);
    const RUNRESULT HELP = RUN(PROGRAM, {"--help"}, FOLDER);
    ASSERT_EQ(HELP.STATUS, COPIED);
    ASSERT_NE(HELP.OUT.find("Exit status:"), std::string::npos);
    for (const auto& N : NAMED) {
      SCOPED_TRACE(N.NAME);
      EXPECT_TRUE(INREADME(README, N.STATUS, N.WORDS)) << "README.md";
      EXPECT_TRUE(INHELP(HELP.OUT, N.STATUS, N.WORDS)) << "--help";
      EXPECT_TRUE(INPAGE(PAGE, N.STATUS, N.WORDS)) << "docs/" << NAME << ".1";
    }
  }
}

}  // namespace
