#include "tests/program_runner.h"

#include <dirent.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

extern char** environ;

// Runs PROGRAM with stdout into the file OUT and stderr into descriptor ERR.
static RUNRESULT SPAWN(const std::string& PROGRAM, const std::vector<std::string>& ARGUMENTS,
                       const std::string& WORKDIR, const std::vector<std::string>& ENVIRONMENT,
                       const unsigned& SECONDS, const int& ERR, const int& DRAIN, std::string& DRAINED);

RUNRESULT RUN(const std::string& PROGRAM, const std::vector<std::string>& ARGUMENTS,
              const std::string& WORKDIR, const std::vector<std::string>& ENVIRONMENT,
              const unsigned& SECONDS) {
  char ERRNAME[] = "/tmp/runner-err-XXXXXX";
  const int ERR = mkstemp(ERRNAME);
  std::string NOTHING;
  RUNRESULT RESULT = SPAWN(PROGRAM, ARGUMENTS, WORKDIR, ENVIRONMENT, SECONDS, ERR, -1, NOTHING);
  close(ERR);
  RESULT.ERR = READFILE(ERRNAME);
  unlink(ERRNAME);
  return RESULT;
}

RUNRESULT RUNONTERMINAL(const std::string& PROGRAM, const std::vector<std::string>& ARGUMENTS,
                        const std::string& WORKDIR) {
  int MASTER = -1, SLAVE = -1;
  RUNRESULT RESULT;
  if (openpty(&MASTER, &SLAVE, nullptr, nullptr, nullptr) != 0) {
    ADD_FAILURE() << "no pseudo-terminal";
    return RESULT;
  }
  std::string TERMINAL;
  RESULT = SPAWN(PROGRAM, ARGUMENTS, WORKDIR, {}, 120, SLAVE, MASTER, TERMINAL);
  close(MASTER);
  return RESULT;
}

static RUNRESULT SPAWN(const std::string& PROGRAM, const std::vector<std::string>& ARGUMENTS,
                       const std::string& WORKDIR, const std::vector<std::string>& ENVIRONMENT,
                       const unsigned& SECONDS, const int& ERR, const int& DRAIN, std::string& DRAINED) {
  char OUTNAME[] = "/tmp/runner-out-XXXXXX";
  const int OUT = mkstemp(OUTNAME);
  RUNRESULT RESULT;
  const pid_t CHILD = fork();
  if (CHILD == 0) {
    const int NOTHING = open("/dev/null", O_RDONLY);
    dup2(NOTHING, 0);
    dup2(OUT, 1);
    dup2(ERR, 2);
    if (DRAIN >= 0) close(DRAIN);
    if (!WORKDIR.empty() && chdir(WORKDIR.c_str()) != 0) _exit(127);
    // A sanitizer's report must never pass for one of the programs' own statuses (1 is one).
    putenv(const_cast<char*>("ASAN_OPTIONS=exitcode=86:detect_leaks=1"));
    putenv(const_cast<char*>("UBSAN_OPTIONS=exitcode=87:print_stacktrace=1"));
    for (const std::string& SETTING : ENVIRONMENT) putenv(const_cast<char*>(SETTING.c_str()));
    std::vector<char*> ARGV;
    ARGV.push_back(const_cast<char*>(PROGRAM.c_str()));
    for (const std::string& A : ARGUMENTS) ARGV.push_back(const_cast<char*>(A.c_str()));
    ARGV.push_back(nullptr);
    alarm(SECONDS);  // survives exec: a run that hangs is ended by SIGALRM
    execvp(PROGRAM.c_str(), ARGV.data());
    _exit(127);
  }
  if (DRAIN >= 0) {
    // The terminal's side is read while the program runs, so that it never waits on a full one.
    close(ERR);
    char BUFFER[4096];
    for (;;) {
      const ssize_t N = read(DRAIN, BUFFER, sizeof BUFFER);
      if (N <= 0) break;  // EIO once the program has closed its side
      DRAINED.append(BUFFER, size_t(N));
    }
  }
  int WAITED = 0;
  waitpid(CHILD, &WAITED, 0);
  if (WIFEXITED(WAITED)) RESULT.STATUS = WEXITSTATUS(WAITED);
  if (WIFSIGNALED(WAITED)) RESULT.SIGNAL = WTERMSIG(WAITED);
  close(OUT);
  RESULT.OUT = READFILE(OUTNAME);
  unlink(OUTNAME);
  RESULT.ERR = DRAINED;
  return RESULT;
}

std::string READFILE(const std::string& PATH) {
  std::ifstream IN(PATH, std::ios::binary);
  std::ostringstream TEXT;
  TEXT << IN.rdbuf();
  return TEXT.str();
}

bool FILEEXISTS(const std::string& PATH) {
  struct stat FACTS {};
  return lstat(PATH.c_str(), &FACTS) == 0;
}

void WRITEFILE(const std::string& PATH, const std::string& CONTENT) {
  std::ofstream OUT(PATH, std::ios::binary | std::ios::trunc);
  OUT << CONTENT;
}

std::string BYTESTEXT(const std::vector<uint8_t>& BYTES) {
  return std::string(BYTES.begin(), BYTES.end());
}

std::vector<std::string> FOLDERNAMES(const std::string& FOLDER) {
  std::vector<std::string> NAMES;
  DIR* D = opendir(FOLDER.c_str());
  if (!D) return NAMES;
  while (const dirent* E = readdir(D))
    if (std::strcmp(E->d_name, ".") != 0 && std::strcmp(E->d_name, "..") != 0) NAMES.push_back(E->d_name);
  closedir(D);
  std::sort(NAMES.begin(), NAMES.end());
  return NAMES;
}

void TEMPFOLDERTEST::SetUp() {
  const char* BASE = std::getenv("TMPDIR");
  std::string TEMPLATE = std::string(BASE && *BASE ? BASE : "/tmp") + "/fatfetch-test-XXXXXX";
  std::vector<char> NAME(TEMPLATE.begin(), TEMPLATE.end());
  NAME.push_back('\0');
  ASSERT_NE(mkdtemp(NAME.data()), nullptr);
  FOLDER = NAME.data();
}

void TEMPFOLDERTEST::TearDown() {
  if (FOLDER.empty()) return;
  // Put permissions back first, so that tests that took them away leave nothing behind.
  RUN("chmod", {"-R", "u+rwx", FOLDER}, "");
  RUN("rm", {"-rf", FOLDER}, "");
}

int INCHILD(const std::function<int()>& BODY, const bool& ASUSER) {
  const pid_t CHILD = fork();
  if (CHILD == 0) {
    if (ASUSER && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(126);
    _exit(BODY());
  }
  int STATUS = 0;
  waitpid(CHILD, &STATUS, 0);
  return WIFEXITED(STATUS) ? WEXITSTATUS(STATUS) : -1;
}
