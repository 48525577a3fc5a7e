// --copy-all never writes outside OUTDIR, whatever the volume's names say and whatever lies in
// OUTDIR already; and --list shows those names escaped. Volumes from the image writer.

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>

#include "dirent/long_name.h"
#include "disk/stored_numbers.h"
#include "tests/programs/edition_fixture.h"

namespace {

// A file of DATA named SHORT11 (as stored) with the long name LONG (none when empty).
void ADDNAMED(VOLUME& V, DIRECTORY& D, const std::string& SHORT11, const std::u16string& LONG,
              const std::vector<uint8_t>& DATA) {
  const uint32_t CB = V.SHAPE.SECTORSPERCLUSTER * 512;
  const uint32_t FIRST = ALLOCATE(V, uint32_t((DATA.size() + CB - 1) / CB));
  PUTBYTES(V, CLUSTEROFFSET(V, FIRST), DATA);
  const DIRTYPE SLOT = PLAINSLOT(SHORT11, 0x20, FIRST, uint32_t(DATA.size()));
  if (!LONG.empty())
    for (const DIRTYPE& PART : LONGNAMESLOTS(LONG, SHORT11)) ADDSLOT(V, D, PART);
  ADDSLOT(V, D, SLOT);
}

class BULKCOPY : public EDITIONTEST {
 protected:
  // The hostile volume: names that would climb out, drive the terminal, or land on one name.
  void MAKEHOSTILE() {
    VOLUME V = NEW();
    DIRECTORY ROOT = ROOTDIRECTORY(V);
    DIRECTORY DOCS = ADDDIRECTORY(V, ROOT, "DOCS");
    ADDNAMED(V, DOCS, "DOTDOT  TXT", u"..", PATTERN(100, 1));
    ADDNAMED(V, DOCS, "SLASH   TXT", u"../../escape.txt", PATTERN(200, 2));
    ADDNAMED(V, DOCS, "ESC     TXT", u"\x1B]0;pwned\x07.txt", PATTERN(300, 3));
    ADDNAMED(V, DOCS,
             std::string("A\x01"
                         "B     TXT",
                         11),
             u"", PATTERN(400, 4));
    ADDNAMED(V, ROOT, "NOTE    TXT", u"same.txt", PATTERN(500, 5));
    ADDNAMED(V, ROOT, "NOTE2   TXT", u"same.txt", PATTERN(600, 6));
    ADDNAMED(V, ROOT, "EXIST   TXT", u"", PATTERN(700, 7));
    ADDNAMED(V, ROOT, "LINKED  TXT", u"", PATTERN(800, 8));
    WIPEFATS(V);
    SAVEVOLUME(V, IN("v.img"));
  }
  RUNRESULT COPYALL(const std::string& OUTDIR) {
    return RUN(GetParam().PROGRAM, {"--drive", "C=v.img", "--copy-all", "C:\\", OUTDIR}, FOLDER);
  }
};

struct PLACE {
  const char* WHAT;
  const char* FILE;  // under the output folder
  int SEED, SIZE;    // its bytes, PATTERN(SIZE, SEED); SIZE 0: must not be there
};

TEST_P(BULKCOPY, HostileNamesLandSafelyInsideTheOutputFolder) {
  MAKEHOSTILE();
  mkdir(IN("out").c_str(), 0777);
  mkdir(IN("outside").c_str(), 0777);
  WRITEFILE(IN("outside/victim"), "victim");
  WRITEFILE(IN("out/EXIST.TXT"), "keep");
  ASSERT_EQ(symlink("../outside/victim", IN("out/LINKED.TXT").c_str()), 0);
  const RUNRESULT R = COPYALL("out");
  EXPECT_EQ(R.STATUS, 73) << R.ERR;  // two names were taken: nothing overwritten, and said so
  EXPECT_NE(R.ERR.find("2 files skipped: a file of that name was there"), std::string::npos)
      << R.ERR;
  const PLACE PLACES[] = {
      {"a long name '..' gives way to the short name", "DOCS/DOTDOT.TXT", 1, 100},
      {"a long name with slashes gives way to the short name", "DOCS/SLASH.TXT", 2, 200},
      {"a long name with control characters gives way to the short name", "DOCS/ESC.TXT", 3, 300},
      {"a control character in a short name becomes '_'", "DOCS/A_B.TXT", 4, 400},
      {"the first of two entries of one name takes it", "same.txt", 5, 500},
      {"the second gets (2)", "same (2).txt", 6, 600},
  };
  for (const PLACE& P : PLACES) {
    SCOPED_TRACE(P.WHAT);
    EXPECT_TRUE(READFILE(IN(std::string("out/") + P.FILE)) ==
                BYTESTEXT(PATTERN(size_t(P.SIZE), uint32_t(P.SEED))));
  }
  EXPECT_EQ(FOLDERNAMES(IN("out/DOCS")).size(), 4u);
  EXPECT_EQ(READFILE(IN("out/EXIST.TXT")), "keep");     // an existing file is never overwritten
  EXPECT_EQ(READFILE(IN("outside/victim")), "victim");  // a link in OUTDIR is never followed
  EXPECT_EQ(FOLDERNAMES(IN("outside")), std::vector<std::string>{"victim"});
  EXPECT_FALSE(FILEEXISTS(IN("escape.txt")));

  // The listing shows every one of those names, escaped: no control byte reaches the terminal.
  const RUNRESULT LIST = RUN(GetParam().PROGRAM, {"--drive", "C=v.img", "--list", "C:\\"}, FOLDER);
  EXPECT_EQ(LIST.STATUS, 0);
  EXPECT_NE(LIST.OUT.find("\"\\x1B]0;pwned\\x07.txt\""), std::string::npos) << LIST.OUT;
  EXPECT_NE(LIST.OUT.find("C:\\DOCS\\A\\x01B.TXT"), std::string::npos) << LIST.OUT;
  const RUNRESULT JSON =
      RUN(GetParam().PROGRAM, {"--drive", "C=v.img", "--list", "--json", "C:\\"}, FOLDER);
  EXPECT_NE(JSON.OUT.find("\"long\": \"\\u001B]0;pwned\\u0007.txt\""), std::string::npos)
      << JSON.OUT;
}

TEST_P(BULKCOPY, AFolderLinkPlantedInTheOutputFolderIsNeverFollowed) {
  MAKEHOSTILE();
  mkdir(IN("out").c_str(), 0777);
  mkdir(IN("outside").c_str(), 0777);
  ASSERT_EQ(symlink("../outside", IN("out/DOCS").c_str()), 0);
  const RUNRESULT R = COPYALL("out");
  EXPECT_EQ(R.STATUS, 73) << R.ERR;
  EXPECT_NE(R.ERR.find("4 files could not be written"), std::string::npos) << R.ERR;
  EXPECT_TRUE(FOLDERNAMES(IN("outside")).empty());
  EXPECT_TRUE(READFILE(IN("out/LINKED.TXT")) ==
              BYTESTEXT(PATTERN(800, 8)));  // the rest still comes
}

TEST_P(BULKCOPY, TheOutputFolderIsMadeAndEachFileTakesItsWriteStamp) {
  MAKEHOSTILE();
  const RUNRESULT R = COPYALL("new");
  EXPECT_EQ(R.STATUS, 0) << R.ERR;
  struct stat FACTS {};
  ASSERT_EQ(stat(IN("new/EXIST.TXT").c_str(), &FACTS), 0);
  std::tm LOCAL{};
  const time_t WHEN = FACTS.st_mtime;
  localtime_r(&WHEN, &LOCAL);
  EXPECT_EQ(LOCAL.tm_year + 1900, 1995);  // PLAINSLOT's 1995-06-15 12:30:20
  EXPECT_EQ(LOCAL.tm_mon + 1, 6);
  EXPECT_EQ(LOCAL.tm_mday, 15);
  EXPECT_EQ(LOCAL.tm_hour, 12);
  EXPECT_EQ(LOCAL.tm_min, 30);
  EXPECT_EQ(LOCAL.tm_sec, 20);
  // A second run over the same folder finds every file there already, as the first left it: the
  // job is done, and the run says so.
  const RUNRESULT AGAIN = COPYALL("new");
  EXPECT_EQ(AGAIN.STATUS, 0) << AGAIN.ERR;
  EXPECT_NE(AGAIN.ERR.find("copied 0 files"), std::string::npos) << AGAIN.ERR;
  EXPECT_NE(AGAIN.ERR.find("files were there already from an earlier run"), std::string::npos)
      << AGAIN.ERR;
  // A file of that name that is no copy of the entry (another size, or another time) is never
  // overwritten: it is named, and the run ends 73.
  WRITEFILE(IN("new/EXIST.TXT"), "the user's own file");
  const RUNRESULT THIRD = COPYALL("new");
  EXPECT_EQ(THIRD.STATUS, 73) << THIRD.ERR;
  EXPECT_NE(THIRD.ERR.find("EXIST.TXT: skipped: EXIST.TXT is there already, and is no copy of it"),
            std::string::npos)
      << THIRD.ERR;
  EXPECT_EQ(READFILE(IN("new/EXIST.TXT")), "the user's own file");
}

// Two entries of one long name at the name limit: the second's " (2)" takes the end of its stem,
// not a name over 255 bytes that cannot be made.
TEST_P(BULKCOPY, ANamesakeAtTheNameLimitGivesUpTheEndOfItsStem) {
  VOLUMESHAPE SHAPE;
  SHAPE.SECTORSPERCLUSTER = 8;  // a cluster holds both entries' 42 slots
  VOLUME V = NEW(SHAPE);
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  const std::u16string LONG = std::u16string(249, u'x') + u".txt";  // 253 bytes on the host
  ADDNAMED(V, ROOT, "XXXXXX~1TXT", LONG, PATTERN(100, 1));
  ADDNAMED(V, ROOT, "XXXXXX~2TXT", LONG, PATTERN(200, 2));
  WIPEFATS(V);
  SAVEVOLUME(V, IN("v.img"));
  const RUNRESULT R = COPYALL("out");
  EXPECT_EQ(R.STATUS, 0) << R.ERR;
  EXPECT_TRUE(READFILE(IN("out/" + std::string(249, 'x') + ".txt")) == BYTESTEXT(PATTERN(100, 1)));
  EXPECT_TRUE(READFILE(IN("out/" + std::string(247, 'x') + " (2).txt")) ==
              BYTESTEXT(PATTERN(200, 2)));
}

// A tree deeper than the descriptors a process may hold: the copy keeps a bounded number of
// folders open and opens a closed one again by its name on the way back up. Each folder holds
// its subfolder first and its own file after it, so that every file is written after the walk
// came back from below; the limits are the bound with room to spare, and one below it.
TEST_P(BULKCOPY, ATreeDeeperThanTheDescriptorLimitIsCopiedWhole) {
  constexpr int DEPTH = 300;
  VOLUME V = NEW();
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  std::vector<DIRECTORY> LEVELS = {ROOT};
  for (int K = 1; K <= DEPTH; ++K) LEVELS.push_back(ADDDIRECTORY(V, LEVELS.back(), "D"));
  for (int K = 0; K <= DEPTH; ++K)
    ADDFILE(V, LEVELS[size_t(K)], "F.TXT", PATTERN(size_t(10 + K), uint32_t(K)));
  WIPEFATS(V);
  SAVEVOLUME(V, IN("v.img"));
  for (const int LIMIT : {280, 24}) {
    SCOPED_TRACE("ulimit -n " + std::to_string(LIMIT));
    const RUNRESULT R =
        RUN("sh",
            {"-c",
             "ulimit -n " + std::to_string(LIMIT) +
                 "; exec \"$0\" --drive C=v.img --copy-all 'C:\\' out" + std::to_string(LIMIT),
             GetParam().PROGRAM},
            FOLDER);
    EXPECT_EQ(R.STATUS, 0) << R.ERR;
    EXPECT_NE(R.ERR.find("copied 301 files"), std::string::npos) << R.ERR;
    std::string PATH = IN("out" + std::to_string(LIMIT));
    int WHOLE = 0;
    for (int K = 0; K <= DEPTH; ++K, PATH += "/D")
      WHOLE += READFILE(PATH + "/F.TXT") == BYTESTEXT(PATTERN(size_t(10 + K), uint32_t(K)));
    EXPECT_EQ(WHOLE, DEPTH + 1);
  }
}

// Several paths: each is listed or copied in turn, into one OUTDIR, where a later path's
// namesake gets " (2)" and a file there before the run is never overwritten; the run's status is
// the worst of theirs: a failure over 74 over 1 over 0.
TEST_P(BULKCOPY, SeveralPathsAreEachTakenInTurnAndTheWorstStatusStands) {
  VOLUME V = NEW();
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  DIRECTORY A = ADDDIRECTORY(V, ROOT, "A");
  DIRECTORY B = ADDDIRECTORY(V, ROOT, "B");
  ADDFILE(V, A, "X.TXT", PATTERN(1000, 1));
  ADDFILE(V, B, "X.TXT", PATTERN(2000, 2));
  DIRECTORY SUB = ADDDIRECTORY(V, B, "SUB");
  ADDFILE(V, SUB, "Y.TXT", PATTERN(3000, 3));
  ADDFILE(V, ROOT, "ROOT.TXT", PATTERN(4000, 4));
  WIPEFATS(V);
  SAVEVOLUME(V, IN("v.img"));
  const auto RUNWITH = [&](const std::vector<std::string>& WORDS) {
    std::vector<std::string> ARGUMENTS = {"--drive", "C=v.img"};
    ARGUMENTS.insert(ARGUMENTS.end(), WORDS.begin(), WORDS.end());
    return RUN(GetParam().PROGRAM, ARGUMENTS, FOLDER);
  };
  RUNRESULT R = RUNWITH({"--copy-all", "C:\\A", "C:\\B", "C:\\ROOT.TXT", "out"});
  EXPECT_EQ(R.STATUS, 0) << R.ERR;
  EXPECT_EQ(R.OUT, "");
  EXPECT_TRUE(READFILE(IN("out/X.TXT")) == BYTESTEXT(PATTERN(1000, 1)));
  EXPECT_TRUE(READFILE(IN("out/X (2).TXT")) == BYTESTEXT(PATTERN(2000, 2)));
  EXPECT_TRUE(READFILE(IN("out/SUB/Y.TXT")) == BYTESTEXT(PATTERN(3000, 3)));
  EXPECT_TRUE(READFILE(IN("out/ROOT.TXT")) == BYTESTEXT(PATTERN(4000, 4)));
  EXPECT_EQ(FOLDERNAMES(IN("out")), (std::vector<std::string>{"ROOT.TXT", "SUB", "X (2).TXT",
                                                               "X.TXT"}));
  // The same paths again: every name is there before the run, and nothing is overwritten.
  WRITEFILE(IN("out/X.TXT"), "mine");
  R = RUNWITH({"--copy-all", "C:\\A", "C:\\B", "out"});
  EXPECT_EQ(R.STATUS, 73) << R.ERR;
  EXPECT_EQ(READFILE(IN("out/X.TXT")), "mine");
  EXPECT_NE(R.ERR.find("1 file skipped: a file of that name was there"), std::string::npos)
      << R.ERR;
  // Each path's listing in turn, on stdout alone.
  R = RUNWITH({"--list", "C:\\B", "C:\\A"});
  EXPECT_EQ(R.STATUS, 0) << R.ERR;
  const size_t BFILE = R.OUT.find("C:\\B\\SUB\\Y.TXT"), AFILE = R.OUT.find("C:\\A\\X.TXT");
  EXPECT_NE(BFILE, std::string::npos) << R.OUT;
  EXPECT_NE(AFILE, std::string::npos) << R.OUT;
  EXPECT_LT(BFILE, AFILE) << R.OUT;
  const struct {
    const char* WHAT;
    std::vector<std::string> WORDS;
    int STATUS;
  } WORST[] = {
      {"nothing at one path: 1 over 0", {"--list", "C:\\A", "C:\\NOPE"}, 1},
      {"nothing at one path first: 1 over 0", {"--list", "C:\\NOPE", "C:\\A"}, 1},
      {"no volume on one drive: 65 over 0", {"--list", "D:\\", "C:\\A"}, 65},
      {"no volume on one drive: 65 over 1", {"--list", "C:\\NOPE", "D:\\X"}, 65},
      {"a copy that cannot write: 73 over 1", {"--copy-all", "C:\\NOPE", "C:\\A", "out"}, 73},
      {"every path found: 0", {"--list", "C:\\A", "C:\\ROOT.TXT"}, 0},
  };
  for (const auto& C : WORST) {
    SCOPED_TRACE(C.WHAT);
    R = RUNWITH(C.WORDS);
    EXPECT_EQ(R.STATUS, C.STATUS) << R.ERR;
    if (C.STATUS == 1) {
      EXPECT_NE(R.ERR.find("nothing found at C:\\NOPE"), std::string::npos) << R.ERR;
    }
    if (C.WORDS[0] == "--list" &&
        std::find(C.WORDS.begin(), C.WORDS.end(), "C:\\A") != C.WORDS.end()) {
      EXPECT_NE(R.OUT.find("C:\\A\\X.TXT"), std::string::npos) << R.OUT;  // listed all the same
    }
  }
}

BOTHEDITIONS(BULKCOPY);

// A file whose first cluster lies in front of the data region, or (FAT32) wraps round onto
// another file's sectors, comes out as the one-file copy gives it: zeros, never the bytes of the
// FAT or of the other file.
TEST_P(BULKCOPY, AFileOutsideTheDataRegionIsZerosAsTheOneFileCopyGivesIt) {
  VOLUMESHAPE SHAPE;
  SHAPE.SECTORSPERCLUSTER = 8;
  VOLUME V = NEW(SHAPE);
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  const DIRTYPE SECRET = ADDFILE(V, ROOT, "SECRET.BIN", PATTERN(3000, 9));
  ADDSLOT(V, ROOT, PLAINSLOT(STOREDNAME("EARLY.BIN"), 0x20, 1, 3000));
  // 2^32 sectors on from SECRET.BIN's cluster: the same sector, modulo 2^32.
  if (FAT32EDITION())
    ADDSLOT(V, ROOT,
            PLAINSLOT(STOREDNAME("WRAPS.BIN"), 0x20,
                      (uint32_t(WORDVALUE(SECRET.DIRHICLUSTER)) << 16 | WORDVALUE(SECRET.CLUSTER)) +
                          0x20000000u,
                      3000));
  WIPEFATS(V);
  SAVEVOLUME(V, IN("v.img"));
  const RUNRESULT R = COPYALL("out");
  EXPECT_EQ(R.STATUS, 74) << R.ERR;
  EXPECT_NE(R.ERR.find("in front of the data region"), std::string::npos) << R.ERR;
  std::vector<std::string> NAMES = {"EARLY.BIN"};
  if (FAT32EDITION()) NAMES.push_back("WRAPS.BIN");
  for (const std::string& NAME : NAMES) {
    SCOPED_TRACE(NAME);
    EXPECT_EQ(READFILE(IN("out/" + NAME)), std::string(3000, '\0'));
    const RUNRESULT ONE =
        RUN(GetParam().PROGRAM, {"--drive", "C=v.img", "C:\\" + NAME, NAME}, FOLDER);
    EXPECT_EQ(ONE.STATUS, 74) << ONE.ERR;
    EXPECT_EQ(READFILE(IN(NAME)), READFILE(IN("out/" + NAME)));
  }
}

// A file the copy cannot finish (a file size limit) is not left behind at a short size: a second
// run would take it for a whole one and pass it over.
TEST_P(BULKCOPY, AFileThatCannotBeFinishedIsRemoved) {
  VOLUME V = NEW();
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  ADDFILE(V, ROOT, "BIG.BIN", PATTERN(20000, 5));
  ADDFILE(V, ROOT, "SMALL.TXT", PATTERN(1000, 6));
  WIPEFATS(V);
  SAVEVOLUME(V, IN("v.img"));
  const RUNRESULT LIMITED = RUN(
      "sh",
      {"-c", "ulimit -f 8; exec \"$0\" --drive C=v.img --copy-all 'C:\\' out", GetParam().PROGRAM},
      FOLDER);
  EXPECT_EQ(LIMITED.STATUS, 73) << LIMITED.ERR;
  EXPECT_NE(LIMITED.ERR.find("1 file could not be written"), std::string::npos) << LIMITED.ERR;
  EXPECT_FALSE(FILEEXISTS(IN("out/BIG.BIN")));
  EXPECT_TRUE(READFILE(IN("out/SMALL.TXT")) == BYTESTEXT(PATTERN(1000, 6)));
  const RUNRESULT AGAIN = COPYALL("out");
  EXPECT_NE(AGAIN.ERR.find("copied 1 file (20,000 bytes)"), std::string::npos) << AGAIN.ERR;
  EXPECT_TRUE(READFILE(IN("out/BIG.BIN")) == BYTESTEXT(PATTERN(20000, 5)));
}

}  // namespace
