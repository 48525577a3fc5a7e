#include "tests/program_runner.h"

#include <dirent.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>
#include <thread>

extern char** environ;

// Runs PROGRAM with stdout into the file OUT and stderr into descriptor ERR.
static RUNRESULT SPAWN(const std::string& PROGRAM, const std::vector<std::string>& ARGUMENTS,
                       const std::string& WORKDIR, const std::vector<std::string>& ENVIRONMENT,
                       const unsigned& SECONDS, const int& ERR, const int& DRAIN,
                       std::string& DRAINED);

// ---- What holds for every run of either program, checked on each one ----------------------

namespace {

// Only these two are held to the invariants; tools such as mkfs.fat are meant to change images.
bool OURPROGRAM(const std::string& PROGRAM) {
  return PROGRAM == FATFETCHPROGRAM || PROGRAM == RECOVERPROGRAM;
}

// The files behind the drives a run maps, from its --drive options.
std::vector<std::string> MAPPEDFILES(const std::vector<std::string>& ARGUMENTS,
                                     const std::string& WORKDIR) {
  std::vector<std::string> FILES;
  for (size_t I = 0; I < ARGUMENTS.size(); ++I) {
    std::string VALUE;
    if (ARGUMENTS[I] == "--drive" && I + 1 < ARGUMENTS.size()) VALUE = ARGUMENTS[I + 1];
    else if (ARGUMENTS[I].compare(0, 8, "--drive=") == 0) VALUE = ARGUMENTS[I].substr(8);
    else if (ARGUMENTS[I] == "--") break;
    // Skips arguments that gave no value as well as values too short to be a letter, '=' and a
    // path.
    if (VALUE.size() < 3 || VALUE[1] != '=') continue;
    std::string PATH = VALUE.substr(2);
    const size_t AT = PATH.rfind('@');
    if (AT != std::string::npos && AT + 1 < PATH.size() &&
        PATH.find_first_not_of("0123456789", AT + 1) == std::string::npos)
      PATH.erase(AT);
    // The child changes into WORKDIR, so a relative path is meant from there.
    FILES.push_back(PATH[0] == '/' || WORKDIR.empty() ? PATH : WORKDIR + "/" + PATH);
  }
  return FILES;
}

// A checksum of the file's bytes; for files over 1 GiB (sparse test volumes) its size and times,
// which any write would change too.
std::string FINGERPRINT(const std::string& PATH) {
  struct stat FACTS {};
  // A missing file gets a print too, so one that appears or vanishes during the run counts as a
  // change.
  if (stat(PATH.c_str(), &FACTS) != 0) return "missing";
  std::string PRINT = std::to_string(FACTS.st_size) + "/" + std::to_string(FACTS.st_mtim.tv_sec) +
                      "." + std::to_string(FACTS.st_mtim.tv_nsec) + "/" +
                      std::to_string(FACTS.st_ctim.tv_nsec);
  if (!S_ISREG(FACTS.st_mode) || FACTS.st_size > (1ll << 30)) return PRINT;
  const int D = open(PATH.c_str(), O_RDONLY);
  if (D < 0) return PRINT + "/unreadable";
  std::vector<uint64_t> BLOCK(1 << 17);
  uint64_t HASH = 0x9E3779B97F4A7C15ull;
  ssize_t N = 0;
  while ((N = read(D, BLOCK.data(), BLOCK.size() * 8)) > 0) {
    const size_t WORDS = size_t(N + 7) / 8;
    // Clears the rest of the last word, which may hold bytes of an earlier read. With N = 13 two
    // words are hashed and 3 bytes cleared.
    if (N % 8) std::memset(reinterpret_cast<char*>(BLOCK.data()) + N, 0, size_t(8 - N % 8));
    for (size_t I = 0; I < WORDS; ++I) HASH = (HASH ^ BLOCK[I]) * 0x100000001B3ull + (HASH >> 29);
  }
  close(D);
  return PRINT + "/" + std::to_string(HASH);
}

// Whether the host option WORD takes the word after it as its value.
bool TAKESVALUE(const std::string& WORD) {
  return WORD == "--drive" || WORD == "--codepage" || WORD == "--layout";
}

// The output file as typed: the second DOS word.
std::string OUTPUTWORD(const std::vector<std::string>& ARGUMENTS) {
  size_t AT = 0;
  bool COPYALL = false;
  while (AT < ARGUMENTS.size() && ARGUMENTS[AT].compare(0, 2, "--") == 0) {
    if (ARGUMENTS[AT] == "--") {
      ++AT;
      break;
    }
    COPYALL |= ARGUMENTS[AT] == "--copy-all";
    AT += TAKESVALUE(ARGUMENTS[AT]) ? 2 : 1;
  }
  // --copy-all takes one or more paths, then OUTDIR: the last word.
  if (COPYALL && AT + 1 < ARGUMENTS.size()) return ARGUMENTS.back();
  // The shell word after the path, when either holds a blank, is the output's name whole.
  for (size_t I = AT; I < ARGUMENTS.size(); ++I) {
    if (ARGUMENTS[I].find_first_not_of(' ') == std::string::npos) continue;
    const bool BLANKPATH = ARGUMENTS[I].find(' ') != std::string::npos;
    if (BLANKPATH && I + 1 == ARGUMENTS.size()) return "";
    if (I + 1 < ARGUMENTS.size() && (BLANKPATH || ARGUMENTS[I + 1].find(' ') != std::string::npos))
      return ARGUMENTS[I + 1].substr(0, ARGUMENTS[I + 1].find('/'));
    break;
  }
  std::string TAIL;
  for (size_t I = AT; I < ARGUMENTS.size(); ++I) TAIL += (I > AT ? " " : "") + ARGUMENTS[I];
  TAIL.erase(0, TAIL.find_first_not_of(' ') == std::string::npos ? TAIL.size()
                                                                 : TAIL.find_first_not_of(' '));
  const size_t BLANK = TAIL.find(' ');
  if (BLANK == std::string::npos) return "";
  return TAIL.substr(BLANK + 1, TAIL.find(' ', BLANK + 1) - BLANK - 1);
}

// The one name a run may add to its folder: the output file's, or the folder it lies in.
std::string OUTPUTNAME(const std::vector<std::string>& ARGUMENTS) {
  const std::string WORD = OUTPUTWORD(ARGUMENTS);
  // For "out/a.txt" the new name is "out". An absolute path gives an empty name, which matches no
  // folder entry.
  return WORD.substr(0, WORD.find('/'));
}

// Standard output holds only the banner, the report, the help text and the documented lines.
bool DOCUMENTEDLINE(const std::string& LINE) {
  static const std::regex DOCUMENTED = [] {
    std::string LABELS;
    for (const char* LABEL :
         {"Boot Sector Volume Label", "Serial number", "OEM Identifier", "File system",
          "Partion Size", "Media descriptor", "Bytes/Sector", "Sectors/Cluster", "Reserved Sectors",
          "Number of Fats", "Root Directory Enteries", "Sectors/Fat", "Sectors/Tract",
          "Number of Heads", "Hiden sectors"}) {
      std::string PADDED = LABEL;
      PADDED.resize(24, ' ');
      LABELS += (LABELS.empty() ? "" : "|") + std::regex_replace(PADDED, std::regex("/"), "\\/");
    }
    return std::regex(
        "|Recover Fat 16 Files|Written by the fatfetch and recover developers|2026"
        "|Syntax RECOVER RecoverFileName OutFileName"
        "|Use Full Path Including Drive and driectory and Filename"
        "|Boot Sector for Drive [\\s\\S]*|={24}|-{59}"
        "|(" +
        LABELS +
        ") = [\\s\\S]*"
        "|Can't Find the File"
        "|Drive [A-Z]: is not mapped to a volume; map it with --drive [A-Z]=IMAGE"
        "|The path names no drive: begin it with the drive letter and a colon, as in C:\\\\, "
        "and map the drive with --drive C=IMAGE"
        "|Drive [^:]*: holds no usable (FAT32|FAT16 or FAT12) volume: .*\\."
        "|1 sector could not be read and was written as zeros"
        "|[0-9]+ sectors could not be read and were written as zeros"
        "|Error (2|3|4|5|11|29|61): [a-z ]+( \\(.*\\))?");
  }();
  return std::regex_match(LINE, DOCUMENTED);
}

// Whether the host option OPTION comes before the DOS words.
bool HOSTOPTION(const std::vector<std::string>& ARGUMENTS, const std::string& OPTION) {
  for (size_t I = 0; I < ARGUMENTS.size() && ARGUMENTS[I].compare(0, 2, "--") == 0;
       I += TAKESVALUE(ARGUMENTS[I]) ? 2 : 1) {
    if (ARGUMENTS[I] == "--") return false;
    if (ARGUMENTS[I] == OPTION) return true;
  }
  return false;
}

// The modes --list and --copy-all: stdout is the listing alone (nothing for a copy), UTF-8 lines
// ended by LF, no control byte in them; with --json each line one object of the listing's keys.
// The lines of --volumes: each ended by LF, with no control byte; with --json each one object of
// the documented fields.
void CHECKVOLUMES(const std::string& OUT, const bool& JSON, const std::string& WHAT) {
  static const std::regex OBJECT(
      "\\{\"drive\": \"[A-Z]:\", \"image\": \".*\", \"suffix\": \"(@\\+?[0-9]+)?\", "
      "\"sector\": [0-9]+, \"kind\": \"[^\"]*\", \"sectors\": [0-9]+, \"bytes\": [0-9]+, "
      "\"label\": \".*\", "
      "\"found\": \"(partition entry|boot sector|backup boot sector|inferred from [0-9]+ heads)\", "
      "\"confirmed\": \"[^\"]*\", \"fits\": (true|false)\\}");
  size_t AT = 0;
  while (AT < OUT.size()) {
    const size_t END = OUT.find('\n', AT);
    EXPECT_NE(END, std::string::npos) << "a volume line not ended by LF: " << WHAT;
    if (END == std::string::npos) break;
    const std::string LINE = OUT.substr(AT, END - AT);
    for (const char C : LINE) {
      EXPECT_FALSE(static_cast<uint8_t>(C) < 0x20 || C == 0x7F)
          << "a control byte in the volume line '" << LINE << "': " << WHAT;
    }
    if (JSON) {
      EXPECT_TRUE(std::regex_match(LINE, OBJECT))
          << "not a volume object: '" << LINE << "': " << WHAT;
    }
    AT = END + 1;
  }
}

void CHECKLISTING(const std::string& OUT, const bool& JSON, const std::string& WHAT) {
  static const std::regex OBJECT(
      "\\{\"path\": \"[^\"\\\\]*(\\\\.[^\"\\\\]*)*\", \"fetch\": .*, \"short\": .*, \"long\": .*, "
      "\"name\": \"[^\"\\\\]*(\\\\.[^\"\\\\]*)*\", "
      "\"kind\": \"(file|dir)\", \"state\": \"(live|orphan|deleted)\", \"size\": [0-9]+, "
      "\"cluster\": [0-9]+, \"attributes\": [0-9]+, \"modified\": (null|\"[0-9T:-]{19}\"), "
      "\"inside\": (true|false), \"overlaps\": (null|[0-9]+)(, \"overwritten\": (true|false))?"
      "(, \"chain\": \"(fat|consecutive)\")?\\}");
  if (!OUT.empty()) {
    EXPECT_EQ(OUT.back(), '\n') << "the listing's last line has no LF: " << WHAT;
  }
  size_t AT = 0;
  while (AT < OUT.size()) {
    size_t END = OUT.find('\n', AT);
    if (END == std::string::npos) END = OUT.size();
    const std::string LINE = OUT.substr(AT, END - AT);
    for (const char C : LINE) {
      EXPECT_FALSE(static_cast<uint8_t>(C) < 0x20 || C == 0x7F)
          << "a control byte in the listing line '" << LINE << "': " << WHAT;
    }
    if (JSON) {
      EXPECT_TRUE(std::regex_match(LINE, OBJECT))
          << "not a listing object: '" << LINE << "': " << WHAT;
    }
    AT = END + 1;
  }
}

void CHECKINVARIANTS(const std::vector<std::string>& ARGUMENTS, const RUNRESULT& R,
                     const std::vector<std::string>& FILES, const std::vector<std::string>& PRINTS,
                     const std::vector<std::string>& BEFORE, const std::string& WORKDIR) {
  const std::string WHAT = ::testing::PrintToString(ARGUMENTS);
  EXPECT_EQ(R.SIGNAL, 0) << "the run ended by signal " << R.SIGNAL << ": " << WHAT;
  static const std::vector<int> STATUSES = {0,  1,  2,  3,  4,  5,  11, 29,  61,  64,  65,
                                            66, 71, 72, 73, 74, 75, 77, 129, 130, 131, 143};
  EXPECT_NE(std::find(STATUSES.begin(), STATUSES.end(), R.STATUS), STATUSES.end())
      << "undocumented exit status " << R.STATUS << ": " << WHAT << "\n"
      << R.ERR;
  for (size_t I = 0; I < FILES.size(); ++I)
    EXPECT_EQ(FINGERPRINT(FILES[I]), PRINTS[I])
        << "the run changed the volume " << FILES[I] << ": " << WHAT;
  // An output that is standard output: stdout holds the file's bytes, no file may appear.
  const std::string OUTPUT = OUTPUTNAME(ARGUMENTS);
  const std::string WORD = OUTPUTWORD(ARGUMENTS);
  const bool TOSTDOUT = WORD == "-" || WORD == "/dev/stdout" || WORD == "/proc/self/fd/1";
  for (const std::string& NAME : FOLDERNAMES(WORKDIR))
    EXPECT_TRUE((NAME == OUTPUT && !TOSTDOUT) ||
                std::find(BEFORE.begin(), BEFORE.end(), NAME) != BEFORE.end())
        << "the run created " << NAME << ": " << WHAT;
  const bool HOSTTEXT = std::find_if(ARGUMENTS.begin(), ARGUMENTS.end(), [](const std::string& A) {
                          return A == "--help" || A == "--version";
                        }) != ARGUMENTS.end();
  if (HOSTTEXT || R.STATUS == 64 || TOSTDOUT) return;
  if (HOSTOPTION(ARGUMENTS, "--volumes")) {
    CHECKVOLUMES(R.OUT, HOSTOPTION(ARGUMENTS, "--json"), WHAT);
    return;
  }
  if (HOSTOPTION(ARGUMENTS, "--list") || HOSTOPTION(ARGUMENTS, "--copy-all")) {
    CHECKLISTING(R.OUT, HOSTOPTION(ARGUMENTS, "--json"), WHAT);
    return;
  }
  size_t AT = 0;
  while (AT < R.OUT.size()) {
    const size_t END = R.OUT.find("\r\n", AT);
    EXPECT_NE(END, std::string::npos) << "a line not ended by CR LF: " << WHAT;
    if (END == std::string::npos) break;
    const std::string LINE = R.OUT.substr(AT, END - AT);
    EXPECT_TRUE(DOCUMENTEDLINE(LINE)) << "undocumented output line '" << LINE << "': " << WHAT;
    AT = END + 2;
  }
}

}  // namespace

// The folder for temporary files: TMPDIR when it is set, else /tmp.
static std::string TEMPORARYFOLDER() {
  const char* BASE = std::getenv("TMPDIR");
  // A TMPDIR that is set but empty counts as unset.
  return BASE && *BASE ? BASE : "/tmp";
}

// Creates a new empty file in the temporary folder, its name begun by PREFIX; returns its
// descriptor (-1 when it cannot be made) and puts its path in PATH.
static int TEMPORARYFILE(const std::string& PREFIX, std::string& PATH) {
  const std::string TEMPLATE = TEMPORARYFOLDER() + "/" + PREFIX + "-XXXXXX";
  // mkstemp replaces the X's in place, so it needs a writable copy ended by a zero byte.
  std::vector<char> NAME(TEMPLATE.begin(), TEMPLATE.end());
  NAME.push_back('\0');
  const int DESCRIPTOR = mkstemp(NAME.data());
  PATH = NAME.data();
  return DESCRIPTOR;
}

// The prints and folder names are taken before the child starts, and the checks come last, when
// the error text is there for their messages.
RUNRESULT RUN(const std::string& PROGRAM, const std::vector<std::string>& ARGUMENTS,
              const std::string& WORKDIR, const std::vector<std::string>& ENVIRONMENT,
              const unsigned& SECONDS) {
  const bool OURS = OURPROGRAM(PROGRAM);
  const std::vector<std::string> FILES =
      OURS ? MAPPEDFILES(ARGUMENTS, WORKDIR) : std::vector<std::string>();
  std::vector<std::string> PRINTS;
  for (const std::string& MAPPED : FILES) PRINTS.push_back(FINGERPRINT(MAPPED));
  const std::vector<std::string> BEFORE = OURS ? FOLDERNAMES(WORKDIR) : std::vector<std::string>();
  std::string ERRNAME;
  // A file takes any amount of error output, whereas a pipe nobody reads would fill and block the
  // child.
  const int ERR = TEMPORARYFILE("runner-err", ERRNAME);
  std::string NOTHING;
  RUNRESULT RESULT = SPAWN(PROGRAM, ARGUMENTS, WORKDIR, ENVIRONMENT, SECONDS, ERR, -1, NOTHING);
  close(ERR);
  // Replaces the empty text SPAWN stored, as nothing was drained here.
  RESULT.ERR = READFILE(ERRNAME);
  unlink(ERRNAME.c_str());
  if (OURS) CHECKINVARIANTS(ARGUMENTS, RESULT, FILES, PRINTS, BEFORE, WORKDIR);
  return RESULT;
}

// Standard error is a pseudo-terminal here, and what the program writes to it comes back in ERR;
// standard output still goes to a file. CHECKINVARIANTS is not applied to these runs.
RUNRESULT RUNONTERMINAL(const std::string& PROGRAM, const std::vector<std::string>& ARGUMENTS,
                        const std::string& WORKDIR) {
  int MASTER = -1, SLAVE = -1;
  RUNRESULT RESULT;
  if (openpty(&MASTER, &SLAVE, nullptr, nullptr, nullptr) != 0) {
    ADD_FAILURE() << "no pseudo-terminal";
    return RESULT;
  }
  std::string TERMINAL;
  // SPAWN closes SLAVE itself, so only MASTER is left to close.
  RESULT = SPAWN(PROGRAM, ARGUMENTS, WORKDIR, {}, 120, SLAVE, MASTER, TERMINAL);
  close(MASTER);
  return RESULT;
}

static RUNRESULT SPAWN(const std::string& PROGRAM, const std::vector<std::string>& ARGUMENTS,
                       const std::string& WORKDIR, const std::vector<std::string>& ENVIRONMENT,
                       const unsigned& SECONDS, const int& ERR, const int& DRAIN,
                       std::string& DRAINED) {
  std::string OUTNAME;
  const int OUT = TEMPORARYFILE("runner-out", OUTNAME);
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
    putenv(const_cast<char*>("TSAN_OPTIONS=exitcode=88:halt_on_error=1"));
    for (const std::string& SETTING : ENVIRONMENT) putenv(const_cast<char*>(SETTING.c_str()));
    std::vector<char*> ARGV;
    ARGV.push_back(const_cast<char*>(PROGRAM.c_str()));
    for (const std::string& A : ARGUMENTS) ARGV.push_back(const_cast<char*>(A.c_str()));
    ARGV.push_back(nullptr);
    execvp(PROGRAM.c_str(), ARGV.data());
    _exit(127);
  }
  // A run that hangs is ended by SIGKILL after SECONDS: the programs catch SIGALRM and the other
  // signals that would end them, and an alarm would only interrupt them. The child is killed
  // only while it has not been reaped, so that its number can never be another process's.
  std::mutex LOCK;
  std::condition_variable ENDED;
  bool OVER = false;
  std::thread WATCHDOG([&] {
    std::unique_lock<std::mutex> HOLD(LOCK);
    if (!ENDED.wait_for(HOLD, std::chrono::seconds(SECONDS), [&] { return OVER; }))
      kill(CHILD, SIGKILL);
  });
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
  siginfo_t INFO{};
  while (waitid(P_PID, static_cast<id_t>(CHILD), &INFO, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
  {
    std::lock_guard<std::mutex> HOLD(LOCK);
    OVER = true;
  }
  ENDED.notify_one();
  WATCHDOG.join();
  int WAITED = 0;
  waitpid(CHILD, &WAITED, 0);
  if (WIFEXITED(WAITED)) RESULT.STATUS = WEXITSTATUS(WAITED);
  if (WIFSIGNALED(WAITED)) RESULT.SIGNAL = WTERMSIG(WAITED);
  close(OUT);
  RESULT.OUT = READFILE(OUTNAME);
  unlink(OUTNAME.c_str());
  RESULT.ERR = DRAINED;
  return RESULT;
}

// A file that is missing or cannot be read gives the same empty string as an empty one.
std::string READFILE(const std::string& PATH) {
  std::ifstream IN(PATH, std::ios::binary);
  std::ostringstream TEXT;
  TEXT << IN.rdbuf();
  return TEXT.str();
}

// Reads no more than COUNT bytes, so a large sparse image is not loaded whole. A shorter file
// gives a shorter string, a failure an empty one.
std::string FIRSTBYTES(const std::string& PATH, const size_t& COUNT) {
  std::string BYTES(COUNT, '\0');
  const int FROM = open(PATH.c_str(), O_RDONLY);
  const ssize_t GOT = FROM < 0 || COUNT == 0 ? 0 : pread(FROM, &BYTES[0], COUNT, 0);
  if (FROM >= 0) close(FROM);
  BYTES.resize(GOT > 0 ? size_t(GOT) : 0);
  return BYTES;
}

bool FILEEXISTS(const std::string& PATH) {
  struct stat FACTS {};
  // lstat does not follow links, so a symbolic link counts even when its target is missing.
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
  // A folder that cannot be opened gives an empty list and no failure.
  if (!D) return NAMES;
  while (const dirent* E = readdir(D))
    if (std::strcmp(E->d_name, ".") != 0 && std::strcmp(E->d_name, "..") != 0)
      NAMES.push_back(E->d_name);
  closedir(D);
  // readdir returns names in no fixed order; sorting makes results comparable.
  std::sort(NAMES.begin(), NAMES.end());
  return NAMES;
}

void TEMPFOLDERTEST::SetUp() {
  const std::string TEMPLATE = TEMPORARYFOLDER() + "/fatfetch-test-XXXXXX";
  std::vector<char> NAME(TEMPLATE.begin(), TEMPLATE.end());
  NAME.push_back('\0');
  ASSERT_NE(mkdtemp(NAME.data()), nullptr);
  // Set only on success: after a failed mkdtemp FOLDER stays empty, which is what TearDown tests
  // for.
  FOLDER = NAME.data();
}

void TEMPFOLDERTEST::TearDown() {
  if (FOLDER.empty()) return;
  // Put permissions back first, so that tests that took them away leave nothing behind.
  RUN("chmod", {"-R", "u+rwx", FOLDER}, "");
  RUN("rm", {"-rf", FOLDER}, "");
}

// BODY runs in a copy of the process, so changes to memory and test failures noted there do not
// reach the caller. Its result comes back as an exit status, which keeps only the low 8 bits; -1
// means the child was ended by a signal.
int INCHILD(const std::function<int()>& BODY, const bool& ASUSER) {
  const pid_t CHILD = fork();
  if (CHILD == 0) {
    // Root passes most permission checks, so ASUSER gives it up. The group goes first, since after
    // setuid the process could no longer change it. 126 reports that the switch failed.
    if (ASUSER && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(126);
    _exit(BODY());
  }
  int STATUS = 0;
  waitpid(CHILD, &STATUS, 0);
  return WIFEXITED(STATUS) ? WEXITSTATUS(STATUS) : -1;
}
