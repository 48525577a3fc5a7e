// How a run treats its output file at every end: a failed or interrupted copy never leaves a
// file that looks complete, standard output as the output holds the file's bytes alone, a pipe
// gets every byte, too little memory leaves no file behind, a failed stdout is said, a second
// run on the same output is refused, and no output may be storage of the drive being read.
// Each row checks the image, the output's content and size, the status and the line that says
// what happened.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <regex>
#include <thread>

#include "tests/programs/edition_fixture.h"

namespace {

// The checksum-like print of a file the runs must not change: its bytes.
std::string IMAGEOF(const std::string& PATH) { return READFILE(PATH); }

// Of an image too large to read whole: its size and times, which any write changes.
std::string STAMPOF(const std::string& PATH) {
  struct stat FACTS {};
  if (stat(PATH.c_str(), &FACTS) != 0) return "missing";
  return std::to_string(FACTS.st_size) + "/" + std::to_string(FACTS.st_mtim.tv_sec) + "." +
         std::to_string(FACTS.st_mtim.tv_nsec) + "/" + std::to_string(FACTS.st_ctim.tv_nsec);
}

bool MATCHES(const std::string& TEXT, const std::string& PATTERN) {
  return std::regex_search(TEXT, std::regex(PATTERN));
}

// A run started without waiting for it (RUN waits): stdout into descriptor OUT, stderr into the
// file ERRPATH, stdin /dev/null.
pid_t START(const std::string& PROGRAM, const std::vector<std::string>& ARGUMENTS,
            const std::string& FOLDER, const int& OUT, const std::string& ERRPATH) {
  const pid_t CHILD = fork();
  if (CHILD == 0) {
    const int NOTHING = open("/dev/null", O_RDONLY);
    const int ERR = open(ERRPATH.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(NOTHING, 0);
    dup2(OUT, 1);
    dup2(ERR, 2);
    if (chdir(FOLDER.c_str()) != 0) _exit(127);
    std::vector<char*> ARGV;
    ARGV.push_back(const_cast<char*>(PROGRAM.c_str()));
    for (const std::string& A : ARGUMENTS) ARGV.push_back(const_cast<char*>(A.c_str()));
    ARGV.push_back(nullptr);
    alarm(120);
    execv(PROGRAM.c_str(), ARGV.data());
    _exit(127);
  }
  return CHILD;
}

// The exit status of a started run; 1000 + the signal when one ended it.
int FINISH(const pid_t& CHILD) {
  int WAITED = 0;
  waitpid(CHILD, &WAITED, 0);
  return WIFEXITED(WAITED) ? WEXITSTATUS(WAITED) : 1000 + WTERMSIG(WAITED);
}

// Descriptors made in a test, closed at its end.
struct DESCRIPTORS {
  std::vector<int> OPEN;
  int operator()(const int& D) {
    OPEN.push_back(D);
    return D;
  }
  ~DESCRIPTORS() {
    for (const int D : OPEN)
      if (D >= 0) close(D);
  }
};

class OUTPUTENDS : public EDITIONTEST {
 protected:
  /// v.img with F.BIN (300000 bytes, more than a pipe holds) in the root, FATs wiped.
  std::vector<uint8_t> SMALLVOLUME() {
    VOLUME V = NEW();
    DIRECTORY ROOT = ROOTDIRECTORY(V);
    const std::vector<uint8_t> DATA = PATTERN(300000, 15);
    ADDFILE(V, ROOT, "F.BIN", DATA);
    WIPEFATS(V);
    SAVEVOLUME(V, IN("v.img"));
    return DATA;
  }
  /// v.img with BIG.BIN, a file of BIGSIZE bytes whose first MiB is a pattern and the rest the
  /// image's holes: a copy long enough to be interrupted on purpose.
  static constexpr uint32_t BIGSIZE = 1900000000;
  std::vector<uint8_t> BIGVOLUME() {
    VOLUMESHAPE SHAPE;
    SHAPE.SECTORSPERCLUSTER = 64;
    SHAPE.TOTALSECTORS = 4000000;
    VOLUME V = NEW(SHAPE);
    DIRECTORY ROOT = ROOTDIRECTORY(V);
    const std::vector<uint8_t> HEAD = PATTERN(1 << 20, 16);
    const uint32_t FIRST = ALLOCATE(V, BIGSIZE / 32768 + 1);
    PUTBYTES(V, CLUSTEROFFSET(V, FIRST), HEAD);
    ADDSLOT(V, ROOT, PLAINSLOT("BIG     BIN", 0x20, FIRST, BIGSIZE));
    WIPEFATS(V);
    SAVEVOLUME(V, IN("v.img"));
    return HEAD;
  }
  std::string PROGRAM() const { return GetParam().PROGRAM; }
  std::string NAME() const { return NAMEOF(GetParam()); }
};

// ---- Runs that end early, and runs whose output is standard output -------------------------

TEST_P(OUTPUTENDS, AnEarlyEndCutsTheOutputAndStandardOutputHoldsOnlyTheFile) {
  const std::vector<uint8_t> DATA = SMALLVOLUME();
  const std::string WHOLE = BYTESTEXT(DATA);
  const std::string IMAGE = IMAGEOF(IN("v.img"));
  const std::string OLD(400000, 'X');  // longer than the file: its tail must not stay
  const std::string RUNFILE = std::string("\"$0\" --drive C=v.img 'C:\\F.BIN' ");
  const std::string COPIEDLINE =
      NAME() + ": copied C:\\\\F\\.BIN to [^\n]*: 300,000 bytes from cluster [0-9,]+\n";
  const struct {
    const char* WHAT;
    std::vector<std::string> COMMAND;  // run in the folder; the program is $0 of sh
    bool OLDOUTPUT;                    // out.bin holds OLD before the run
    int STATUS;
    std::string OUTFILE;  // out.bin afterwards ("-": none)
    std::string STDOUT;   // "FILE": exactly the file's bytes; else a pattern
    std::string STDERR;   // a pattern of what stderr holds
  } ROWS[] = {
      {"a size limit over a longer file",
       {"prlimit", "--fsize=100000", PROGRAM(), "--drive", "C=v.img", "C:\\F.BIN", "out.bin"},
       true,
       61,
       WHOLE.substr(0, 100000),
       "Error 61: disk full \\(writing the output file: File too large\\)\r\n$",
       "^" + NAME() + ": out.bin: 100000 of 300000 bytes written; the file ends there\n$"},
      {"a full disk at the first byte",
       {PROGRAM(), "--drive", "C=v.img", "C:\\F.BIN", "/dev/full"},
       false,
       61,
       "-",
       "Error 61: disk full \\(writing the output file: No space left on device\\)\r\n$",
       "^" + NAME() + ": nothing was written to /dev/full\n$"},
      {"output -",
       {PROGRAM(), "--drive", "C=v.img", "C:\\F.BIN", "-"},
       false,
       0,
       "-",
       "FILE",
       "^\r\nRecover Fat 16 Files\r\n[\\s\\S]*Boot Sector for Drive C\r\n[\\s\\S]*-{59}\r\n" +
           COPIEDLINE + "$"},
      {"output /dev/stdout",
       {PROGRAM(), "--drive", "C=v.img", "C:\\F.BIN", "/dev/stdout"},
       false,
       0,
       "-",
       "FILE",
       "^\r\nRecover Fat 16 Files\r\n[\\s\\S]*-{59}\r\n" + COPIEDLINE + "$"},
      {"output the same file as stdout",
       {PROGRAM(), "--drive", "C=v.img", "C:\\F.BIN", "/proc/self/fd/1"},
       false,
       0,
       "-",
       "FILE",
       "^\r\nRecover Fat 16 Files\r\n[\\s\\S]*-{59}\r\n" + COPIEDLINE + "$"},
      {"output the file stdout appends to, by its name",
       {"sh", "-c", "exec " + RUNFILE + "out.bin >>out.bin", PROGRAM()},
       true,
       0,
       WHOLE,
       "^$",
       "^\r\nRecover Fat 16 Files\r\n[\\s\\S]*-{59}\r\n" + COPIEDLINE + "$"},
      {"output - while stdout is the image",
       {"sh", "-c", "exec " + RUNFILE + "- >>v.img", PROGRAM()},
       false,
       64,
       "-",
       "^$",
       "^" + NAME() +
           ": standard output is the volume of drive C:, which is only read; nothing is written "
           "there"},
      {"stdout the image, the output a file",
       {"sh", "-c", "exec " + RUNFILE + "out.bin >>v.img", PROGRAM()},
       false,
       64,
       "-",
       "^$",
       "^" + NAME() +
           ": standard output is the volume of drive C:, which is only read; nothing is written "
           "there"},
      {"stdout a full disk",
       {"sh", "-c", "exec " + RUNFILE + "out.bin >/dev/full", PROGRAM()},
       true,
       72,
       WHOLE,
       "^$",
       "^" + COPIEDLINE + NAME() +
           ": standard output could not be written: No space left on device; its lines are "
           "lost\n$"},
      {"stdout closed: it is /dev/null, and the image is not taken for it",
       {"sh", "-c", "exec " + RUNFILE + "out.bin >&-", PROGRAM()},
       true,
       0,
       WHOLE,
       "^$",
       "^" + COPIEDLINE + "$"},
      {"all three closed: neither the banner nor a line lands in the output",
       {"sh", "-c", "exec " + RUNFILE + "out.bin <&- >&- 2>&-", PROGRAM()},
       true,
       0,
       WHOLE,
       "^$",
       "^$"},
      {"stdout a full disk, file not found",
       {"sh", "-c", "exec \"$0\" --drive C=v.img 'C:\\NONE.BIN' out.bin >/dev/full", PROGRAM()},
       true,
       1,
       OLD,
       "^$",
       "^" + NAME() + ": [^\n]*NONE.BIN[^\n]*\n" + NAME() +
           ": standard output could not be written: No space left on device; its lines are "
           "lost\n$"},
  };
  for (const auto& ROW : ROWS) {
    SCOPED_TRACE(ROW.WHAT);
    unlink(IN("out.bin").c_str());
    if (ROW.OLDOUTPUT) WRITEFILE(IN("out.bin"), OLD);
    std::vector<std::string> ARGUMENTS(ROW.COMMAND.begin() + 1, ROW.COMMAND.end());
    const RUNRESULT R = RUN(ROW.COMMAND[0], ARGUMENTS, FOLDER);
    EXPECT_EQ(R.STATUS, ROW.STATUS) << R.ERR;
    EXPECT_EQ(IMAGEOF(IN("v.img")), IMAGE);
    if (ROW.OUTFILE == "-") EXPECT_FALSE(FILEEXISTS(IN("out.bin")));
    else
      EXPECT_TRUE(READFILE(IN("out.bin")) == ROW.OUTFILE)
          << READFILE(IN("out.bin")).size() << " bytes";
    if (ROW.STDOUT == "FILE") EXPECT_TRUE(R.OUT == WHOLE) << R.OUT.size() << " bytes on stdout";
    else EXPECT_TRUE(MATCHES(R.OUT, ROW.STDOUT)) << AFTERREPORT(R);
    EXPECT_TRUE(MATCHES(R.ERR, ROW.STDERR)) << R.ERR << "(stderr)";
    const std::vector<std::string> NAMES = ROW.OUTFILE == "-"
                                               ? std::vector<std::string>{"v.img"}
                                               : std::vector<std::string>{"out.bin", "v.img"};
    EXPECT_EQ(FOLDERNAMES(FOLDER), NAMES) << "no file named - nor any other";
    unlink(IN("out.bin").c_str());
  }
}

// A disk that is full from the first byte (a small file system, filled): nothing of the run is
// in the output, so a file the run made goes again and an older one stays as it was; a disk
// that fills part way cuts the file where it filled.
TEST_P(OUTPUTENDS, AFullDiskLeavesNoFileThatLooksComplete) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  const std::vector<uint8_t> DATA = SMALLVOLUME();
  const std::string IMAGE = IMAGEOF(IN("v.img"));
  mkdir(IN("small").c_str(), 0755);
  if (mount("small", IN("small").c_str(), "tmpfs", 0, "size=128k") != 0)
    GTEST_SKIP() << "a tmpfs cannot be mounted here: " << std::strerror(errno);
  struct UNMOUNT {
    std::string POINT;
    ~UNMOUNT() { umount2(POINT.c_str(), MNT_DETACH); }
  } AFTER{IN("small")};
  // Fills the file system but for ROOM bytes.
  auto FILL = [&](const size_t& ROOM) {
    const int TO = open(IN("small/filler").c_str(), O_WRONLY | O_CREAT, 0644);
    const std::string BLOCK(4096, 'f');
    while (write(TO, BLOCK.data(), BLOCK.size()) > 0) {}
    close(TO);
    struct stat FACTS {};
    stat(IN("small/filler").c_str(), &FACTS);
    if (ROOM > 0 && off_t(ROOM) <= FACTS.st_size) {
      EXPECT_EQ(truncate(IN("small/filler").c_str(), FACTS.st_size - off_t(ROOM)), 0);
    }
  };
  const std::string OUT = "small/out.bin";
  const struct {
    const char* WHAT;
    bool OLDFILE;        // small/out.bin holds 8192 bytes of 'o' before the run
    size_t ROOM;         // bytes left free
    std::string STDERR;  // the line
  } ROWS[] = {
      {"full, a new file", false, 0,
       NAME() + ": nothing was written to small/out.bin, which was removed\n"},
      {"full, an older shorter file", true, 0, ""},  // its own blocks take the first 8192 bytes
      {"room for 64 KiB, a new file", false, 65536, ""},
  };
  for (const auto& ROW : ROWS) {
    SCOPED_TRACE(ROW.WHAT);
    unlink(IN(OUT).c_str());
    unlink(IN("small/filler").c_str());
    if (ROW.OLDFILE) WRITEFILE(IN(OUT), std::string(8192, 'o'));
    FILL(ROW.ROOM);
    const RUNRESULT R = RUN(PROGRAM(), {"--drive", "C=v.img", "C:\\F.BIN", OUT}, FOLDER);
    EXPECT_EQ(R.STATUS, 61);
    EXPECT_EQ(AFTERREPORT(R),
              "Error 61: disk full (writing the output file: No space left on device)\r\n");
    EXPECT_EQ(IMAGEOF(IN("v.img")), IMAGE);
    if (!ROW.STDERR.empty()) {
      EXPECT_EQ(R.ERR, ROW.STDERR);
      EXPECT_FALSE(FILEEXISTS(IN(OUT)));
      continue;
    }
    // Cut where the disk filled: the file's own first bytes, as many as the line says.
    std::smatch FOUND;
    ASSERT_TRUE(std::regex_match(
        R.ERR, FOUND,
        std::regex(NAME() +
                   ": small/out.bin: ([0-9]+) of 300000 bytes written; the file ends there\n")))
        << R.ERR;
    const size_t WRITTEN = std::stoul(FOUND[1]);
    EXPECT_GE(WRITTEN, ROW.OLDFILE ? 8192u : ROW.ROOM);
    EXPECT_LT(WRITTEN, DATA.size());
    EXPECT_TRUE(READFILE(IN(OUT)) == BYTESTEXT(DATA).substr(0, WRITTEN));
  }
}

// Runs that meet a pipe, a closed pipe, a lock or a signal, started without waiting for them.
TEST_P(OUTPUTENDS, PipesLocksAndSignals) {
  const std::vector<uint8_t> DATA = SMALLVOLUME();
  const std::string WHOLE = BYTESTEXT(DATA);
  const std::string IMAGE = IMAGEOF(IN("v.img"));
  const std::string ERRPATH = FOLDER + ".err";
  const std::vector<std::string> COPY = {"--drive", "C=v.img", "C:\\F.BIN"};
  auto WITH = [&](const std::string& OUTPUT) {
    std::vector<std::string> A = COPY;
    A.push_back(OUTPUT);
    return A;
  };
  DESCRIPTORS D;
  const int NOWHERE = D(open("/dev/null", O_WRONLY));

  {
    SCOPED_TRACE("a pipe with a reader gets every byte, more than the pipe holds");
    ASSERT_EQ(mkfifo(IN("pipe").c_str(), 0644), 0);
    std::string GOT;
    std::thread READER([&] {
      const int FROM = open(IN("pipe").c_str(), O_RDONLY);
      char BYTES[8192];
      for (ssize_t N; (N = read(FROM, BYTES, sizeof BYTES)) > 0;) GOT.append(BYTES, size_t(N));
      close(FROM);
    });
    const int STATUS = FINISH(START(PROGRAM(), WITH("pipe"), FOLDER, NOWHERE, ERRPATH));
    READER.join();
    EXPECT_EQ(STATUS, 0);
    EXPECT_TRUE(GOT == WHOLE) << GOT.size() << " bytes";
    EXPECT_EQ(READFILE(ERRPATH).rfind(
                  NAME() + ": copied C:\\F.BIN to pipe: 300,000 bytes from cluster ", 0),
              0u);
  }
  {
    SCOPED_TRACE("interrupted while the pipe waits for its reader");
    const pid_t RUNNING = START(PROGRAM(), WITH("pipe"), FOLDER, NOWHERE, ERRPATH);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(RUNNING, SIGINT);
    EXPECT_EQ(FINISH(RUNNING), 130);
    EXPECT_EQ(READFILE(ERRPATH), NAME() + ": interrupted by SIGINT\n");
    unlink(IN("pipe").c_str());
  }
  {
    SCOPED_TRACE("stdout a closed pipe, the file not found");
    int ENDS[2];
    ASSERT_EQ(pipe(ENDS), 0);
    close(ENDS[0]);
    D(ENDS[1]);
    const std::vector<std::string> NOTFOUND = {"--drive", "C=v.img", "C:\\NONE.BIN", "out.bin"};
    EXPECT_EQ(FINISH(START(PROGRAM(), NOTFOUND, FOLDER, ENDS[1], ERRPATH)), 1);
    const std::string SAID = READFILE(ERRPATH);
    const std::string LAST =
        NAME() + ": standard output could not be written: Broken pipe; its lines are lost\n";
    EXPECT_NE(SAID.find("NONE.BIN"), std::string::npos) << SAID;  // why it was not found, first
    EXPECT_EQ(SAID.substr(SAID.size() - std::min(SAID.size(), LAST.size())), LAST);
    EXPECT_FALSE(FILEEXISTS(IN("out.bin")));
  }
  {
    SCOPED_TRACE("another run holds the output");
    WRITEFILE(IN("out.bin"), "another run's bytes");
    const int HELD = D(open(IN("out.bin").c_str(), O_RDWR));
    ASSERT_EQ(flock(HELD, LOCK_EX), 0);
    const RUNRESULT R = RUN(PROGRAM(), WITH("out.bin"), FOLDER);
    EXPECT_EQ(R.STATUS, 75);
    EXPECT_EQ(R.ERR,
              NAME() + ": out.bin is being written by another run; nothing was written to it\n");
    EXPECT_EQ(READFILE(IN("out.bin")), "another run's bytes");
    flock(HELD, LOCK_UN);
    const RUNRESULT AFTER = RUN(PROGRAM(), WITH("out.bin"), FOLDER);
    EXPECT_EQ(AFTER.STATUS, 0);
    EXPECT_TRUE(READFILE(IN("out.bin")) == WHOLE);
    unlink(IN("out.bin").c_str());
  }
  EXPECT_EQ(IMAGEOF(IN("v.img")), IMAGE);
  unlink(ERRPATH.c_str());
}

// A signal in the middle of a long copy over an older, longer file: the file ends at the last
// byte written, the line says how many, the status is 128 + the signal. The run is stopped
// while the signal is sent, so that it arrives in the middle of the copy and not after it.
TEST_P(OUTPUTENDS, ASignalDuringTheCopyCutsTheOutputAtTheLastByteWritten) {
  if (GetParam().KIND == FAT12)
    GTEST_SKIP() << "a FAT12 volume holds no file whose copy lasts long enough";
  const std::vector<uint8_t> HEAD = BIGVOLUME();
  const std::string IMAGE = STAMPOF(IN("v.img"));
  const std::string ERRPATH = FOLDER + ".err";
  DESCRIPTORS D;
  const int NOWHERE = D(open("/dev/null", O_WRONLY));
  const struct {
    int SIGNAL;
    const char* NAME;
  } ROWS[] = {{SIGINT, "SIGINT"},   {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"},
              {SIGQUIT, "SIGQUIT"}, {SIGUSR1, "SIGUSR1"}, {SIGUSR2, "SIGUSR2"},
              {SIGALRM, "SIGALRM"}, {SIGXCPU, "SIGXCPU"}, {SIGRTMIN + 2, "SIGRTMIN\\+2"}};
  for (const auto& ROW : ROWS) {
    SCOPED_TRACE(ROW.NAME);
    unlink(IN("out.bin").c_str());
    WRITEFILE(IN("out.bin"), "");
    ASSERT_EQ(truncate(IN("out.bin").c_str(), off_t(BIGSIZE) + 4096), 0);  // longer, and a hole
    const pid_t RUNNING = START(PROGRAM(), {"--drive", "C=v.img", "C:\\BIG.BIN", "out.bin"}, FOLDER,
                                NOWHERE, ERRPATH);
    struct stat FACTS {};
    for (int WAIT = 0; WAIT < 20000; ++WAIT) {  // until the first bytes land: at most 20 s
      if (stat(IN("out.bin").c_str(), &FACTS) == 0 && FACTS.st_blocks > 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    kill(RUNNING, SIGSTOP);
    kill(RUNNING, ROW.SIGNAL);
    kill(RUNNING, SIGCONT);
    EXPECT_EQ(FINISH(RUNNING), 128 + ROW.SIGNAL);
    const std::string ERR = READFILE(ERRPATH);
    std::smatch FOUND;
    ASSERT_TRUE(std::regex_match(
        ERR, FOUND,
        std::regex(NAME() + ": interrupted by " + ROW.NAME + "; out.bin: ([0-9]+) of " +
                   std::to_string(BIGSIZE) + " bytes written; the file ends there\n")))
        << ERR;
    const uint64_t WRITTEN = std::stoull(FOUND[1]);
    ASSERT_EQ(stat(IN("out.bin").c_str(), &FACTS), 0);
    EXPECT_EQ(uint64_t(FACTS.st_size), WRITTEN);
    EXPECT_GT(WRITTEN, 0u);
    EXPECT_LT(WRITTEN, BIGSIZE);
    const std::string GOT = FIRSTBYTES(IN("out.bin"), HEAD.size());
    EXPECT_TRUE(GOT == BYTESTEXT(HEAD).substr(0, GOT.size()));
  }
  EXPECT_EQ(STAMPOF(IN("v.img")), IMAGE);
  unlink(ERRPATH.c_str());
}

// A bulk copy's file is locked while it is written, as the one-file output is: a one-file run
// on it is refused (75) and writes nothing into it. A signal then ends the bulk copy as any
// other: the unfinished file is removed, since a later run would skip it as existing.
TEST_P(OUTPUTENDS, ABulkCopysFileIsLockedWhileWrittenAndASignalRemovesIt) {
  if (GetParam().KIND == FAT12)
    GTEST_SKIP() << "a FAT12 volume holds no file whose copy lasts long enough";
  BIGVOLUME();
  const std::string IMAGE = STAMPOF(IN("v.img"));
  const std::string ERRPATH = FOLDER + ".err";
  DESCRIPTORS D;
  const int NOWHERE = D(open("/dev/null", O_WRONLY));
  const struct {
    int SIGNAL;
    const char* NAME;
  } ROWS[] = {{SIGUSR1, "SIGUSR1"}, {SIGALRM, "SIGALRM"}, {SIGTERM, "SIGTERM"}};
  for (const auto& ROW : ROWS) {
    SCOPED_TRACE(ROW.NAME);
    const pid_t RUNNING = START(PROGRAM(), {"--drive", "C=v.img", "--copy-all", "C:\\", "od"},
                                FOLDER, NOWHERE, ERRPATH);
    struct stat FACTS {};
    for (int WAIT = 0; WAIT < 20000; ++WAIT) {  // until the first bytes land: at most 20 s
      if (stat(IN("od/BIG.BIN").c_str(), &FACTS) == 0 && FACTS.st_blocks > 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    kill(RUNNING, SIGSTOP);
    int STOPPED = 0;
    waitpid(RUNNING, &STOPPED, WUNTRACED);  // stopped indeed: the file's size holds still
    ASSERT_TRUE(WIFSTOPPED(STOPPED));
    ASSERT_EQ(stat(IN("od/BIG.BIN").c_str(), &FACTS), 0);
    const off_t SIZE = FACTS.st_size;
    const RUNRESULT ONE =
        RUN(PROGRAM(), {"--drive", "C=v.img", "C:\\BIG.BIN", "od/BIG.BIN"}, FOLDER);
    EXPECT_EQ(ONE.STATUS, 75) << ONE.ERR;
    EXPECT_EQ(ONE.ERR,
              NAME() + ": od/BIG.BIN is being written by another run; nothing was written to it\n");
    ASSERT_EQ(stat(IN("od/BIG.BIN").c_str(), &FACTS), 0);
    EXPECT_EQ(FACTS.st_size, SIZE);
    kill(RUNNING, ROW.SIGNAL);
    kill(RUNNING, SIGCONT);
    EXPECT_EQ(FINISH(RUNNING), 128 + ROW.SIGNAL);
    const std::string ERR = READFILE(ERRPATH);
    EXPECT_TRUE(MATCHES(ERR, "^" + NAME() + ": interrupted by " + ROW.NAME +
                                 "; BIG.BIN was not finished \\([0-9]+ of " +
                                 std::to_string(BIGSIZE) + " bytes written\\) and was removed\n$"))
        << ERR;
    EXPECT_TRUE(FOLDERNAMES(IN("od")).empty());
  }
  EXPECT_EQ(STAMPOF(IN("v.img")), IMAGE);
  unlink(ERRPATH.c_str());
}

// Too little memory: the run ends with one line and status 71 wherever memory runs out, before
// the output is opened, and no output file appears; an existing one stays as it was. The limits
// tried go from one the program cannot even start under to one it runs under.
TEST_P(OUTPUTENDS, TooLittleMemoryEndsWithOneLineAndLeavesNoFile) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' shadow memory needs more address space than any limit leaves";
#endif
  const std::vector<uint8_t> DATA = SMALLVOLUME();
  const std::string IMAGE = IMAGEOF(IN("v.img"));
  int OUTOFMEMORY = 0;
  bool COPIED = false;
  // From a limit under which the kernel can still map the program and its 1 MiB of static
  // buffers: below it, exec itself ends in a signal before the loader runs (2048 KiB did once the
  // program had grown past 620 KB).
  for (int LIMIT = 2560; LIMIT <= 16384 && !COPIED; LIMIT += 256) {  // KiB of address space
    for (const bool EXISTING : {false, true}) {
      SCOPED_TRACE(std::to_string(LIMIT) + " KiB" + (EXISTING ? ", an older output" : ""));
      unlink(IN("out.bin").c_str());
      if (EXISTING) WRITEFILE(IN("out.bin"), "older");
      const RUNRESULT R = RUN("prlimit",
                              {"--as=" + std::to_string(LIMIT * 1024), PROGRAM(), "--drive",
                               "C=v.img", "C:\\F.BIN", "out.bin"},
                              FOLDER);
      EXPECT_EQ(IMAGEOF(IN("v.img")), IMAGE);
      if (R.STATUS == 71) {
        ++OUTOFMEMORY;
        EXPECT_EQ(R.ERR, NAME() + ": out of memory\n");
        if (EXISTING) EXPECT_EQ(READFILE(IN("out.bin")), "older");
        else EXPECT_FALSE(FILEEXISTS(IN("out.bin")));
      } else if (R.STATUS == 0) {
        COPIED = true;
        EXPECT_TRUE(READFILE(IN("out.bin")) == BYTESTEXT(DATA));
      } else {
        // Too little to start: the loader's own failure, before the program runs. Never an
        // abort of the runtime's own (a signal).
        EXPECT_EQ(R.STATUS, 127) << R.ERR;
        EXPECT_EQ(R.SIGNAL, 0);
        EXPECT_EQ(READFILE(IN("out.bin")), EXISTING ? "older" : "");
      }
    }
  }
  EXPECT_GT(OUTOFMEMORY, 0) << "no limit made the program run out of memory";
  EXPECT_TRUE(COPIED) << "no limit let the program copy the file";
}

// Under a memory limit (ulimit -v) a run that ends well at one limit ends well at every higher
// one: the passes over the region take what they cannot do without (their buffers) before what
// they can (the threads of other processors, which need memory of their own), so a limit never
// lets the threads start only to leave too little for the rest. The limits tried run up to where
// four threads with stacks of 8 MiB fitted but their buffers did not; on one processor no thread
// starts and the test shows nothing.
TEST_P(OUTPUTENDS, AMemoryLimitARunEndsWellUnderItEndsWellUnderAnyHigherOne) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' shadow memory needs more address space than any limit leaves";
#endif
  SMALLVOLUME();
  const struct {
    const char* WHAT;
    std::vector<std::string> WORDS;
    int STATUS;  // when it ends well
  } ROWS[] = {
      {"the listing", {"--list", "C:\\"}, 0},
      {"the bulk copy", {"--copy-all", "C:\\", "od"}, 0},
      {"a name the root scan does not find", {"C:\\NONE.BIN", "out.bin"}, 1},
  };
  for (const auto& ROW : ROWS) {
    int FIRSTWELL = 0;                                       // the lowest limit it ended well under
    for (int LIMIT = 4096; LIMIT <= 49152; LIMIT += 1024) {  // KiB of address space
      SCOPED_TRACE(std::string(ROW.WHAT) + ", " + std::to_string(LIMIT) + " KiB");
      std::vector<std::string> ARGUMENTS = {"--as=" + std::to_string(LIMIT * 1024), PROGRAM(),
                                            "--drive", "C=v.img"};
      ARGUMENTS.insert(ARGUMENTS.end(), ROW.WORDS.begin(), ROW.WORDS.end());
      const RUNRESULT R = RUN("prlimit", ARGUMENTS, FOLDER);
      RUN("rm", {"-rf", "od"}, FOLDER);
      if (R.STATUS == ROW.STATUS) {
        if (FIRSTWELL == 0) FIRSTWELL = LIMIT;
        continue;
      }
      EXPECT_EQ(FIRSTWELL, 0) << "ended " << R.STATUS << " though it ended well under " << FIRSTWELL
                              << " KiB: " << R.ERR;
      if (R.STATUS == 71) EXPECT_EQ(R.ERR, NAME() + ": out of memory\n");
      else EXPECT_EQ(R.STATUS, 127) << R.ERR;  // too little to start: the loader's own failure
    }
    EXPECT_GT(FIRSTWELL, 0) << ROW.WHAT << " never ended well";
  }
}

BOTHEDITIONS(OUTPUTENDS);

// ---- Typed text in host messages -----------------------------------------------------------

TEST_F(TEMPFOLDERTEST, TypedControlBytesAreShownEscapedInHostMessages) {
  const struct {
    const char* WHAT;
    std::string TYPED;
    std::string SHOWN;
  } ROWS[] = {
      {"ESC and a bell", "a\x1B[2J\x07.img", "a\\x1B[2J\\x07.img"},
      {"a C1 control in UTF-8 and a lone 0x9B",
       "b\xC2\x9B"
       "1m\x9B.img",
       "b\\xC2\\x9B1m\\x9B.img"},
      {"UTF-8 text stays", "M\xC3\xBCll.img", "M\xC3\xBCll.img"},
  };
  for (const auto& ROW : ROWS) {
    SCOPED_TRACE(ROW.WHAT);
    const RUNRESULT R = RUN(FATFETCHPROGRAM, {"--drive", "C=" + ROW.TYPED, "C:\\A", "out"}, FOLDER);
    EXPECT_EQ(R.STATUS, 64);
    EXPECT_EQ(R.ERR, "fatfetch: cannot open " + ROW.SHOWN + ": No such file or directory\n");
  }
}

}  // namespace
