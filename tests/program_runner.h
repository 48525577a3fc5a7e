#pragma once
// Runs the built programs, and the formatters used as oracles, as a user would: a separate
// process, its own output files, a time limit. And a temporary folder per test.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

/// How a run ended. STATUS is the exit status, or -1 when the process ended by a signal (its
/// number in SIGNAL); a run over the time limit ends by SIGKILL.
struct RUNRESULT {
  int STATUS = -1;
  int SIGNAL = 0;
  std::string OUT;
  std::string ERR;
};

/// Runs PROGRAM with ARGUMENTS in folder WORKDIR, with ENVIRONMENT added ("NAME=VALUE"); stdin
/// is /dev/null. A run longer than SECONDS is ended.
RUNRESULT RUN(const std::string& PROGRAM, const std::vector<std::string>& ARGUMENTS,
              const std::string& WORKDIR, const std::vector<std::string>& ENVIRONMENT = {},
              const unsigned& SECONDS = 120);

/// As RUN, with the program's stderr on a terminal (a pseudo-terminal the test reads), as a
/// person at a console has it; stdout stays a file. What the terminal received is in ERR.
RUNRESULT RUNONTERMINAL(const std::string& PROGRAM, const std::vector<std::string>& ARGUMENTS,
                        const std::string& WORKDIR);

/// The whole contents of a file ("" when it cannot be read), and whether it exists.
std::string READFILE(const std::string& PATH);
/// The first COUNT bytes of a file or device, or fewer when it is shorter; only those are read.
std::string FIRSTBYTES(const std::string& PATH, const size_t& COUNT);
bool FILEEXISTS(const std::string& PATH);
void WRITEFILE(const std::string& PATH, const std::string& CONTENT);
std::string BYTESTEXT(const std::vector<uint8_t>& BYTES);

/// The names in a folder, sorted.
std::vector<std::string> FOLDERNAMES(const std::string& FOLDER);

/// A fixture with a fresh temporary folder per test, removed afterwards.
class TEMPFOLDERTEST : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string IN(const std::string& NAME) const { return FOLDER + "/" + NAME; }
  std::string FOLDER;
};

/// Runs BODY in a child process and returns its result (-1 when the child did not end
/// normally). With ASUSER the child drops root first, to uid and gid 65534, so that file
/// permissions hold for it as they do for a user.
int INCHILD(const std::function<int()>& BODY, const bool& ASUSER);
