// The path walk of both editions: the root scan, the subdirectory search, and their ends.

#include <gtest/gtest.h>

#include "tests/fixtures/folders.h"
#include "tests/programs/edition_fixture.h"
#include "tests/stored_values.h"

namespace {

using WALK = EDITIONTEST;

// Replaces the last slot written to D.
void REWRITELAST(VOLUME& V, const DIRECTORY& D, const DIRTYPE& SLOT) {
  PUTSLOTAT(V, SLOTOFFSET(V, D, D.NEXTSLOT - 1), SLOT);
}

TEST_P(WALK, FollowsThePathThroughNestedDirectoriesToTheFile) {
  VOLUME V = NEW();
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  ADDFILE(V, ROOT, "DECOY.TXT", PATTERN(700, 1));
  DIRECTORY A = ADDDIRECTORY(V, ROOT, "A");
  DIRECTORY B = ADDDIRECTORY(V, A, "B");
  DIRECTORY C = ADDDIRECTORY(V, B, "C");
  ADDFILE(V, B, "OTHER.TXT", PATTERN(10, 2));
  const std::vector<uint8_t> DEPTH3 = PATTERN(5000, 3), DEPTH4 = PATTERN(3000, 4);
  ADDFILE(V, B, "F.TXT", DEPTH3);
  ADDFILE(V, C, "DEEP.BIN", DEPTH4);
  RUNRESULT R = FETCH(V, "c:\\a\\b\\f.txt");  // typed in lower case: DOS upper-cases it
  EXPECT_EQ(R.STATUS, 0) << R.OUT;
  EXPECT_EQ(AFTERREPORT(R), "");
  EXPECT_EQ(READFILE(IN("out.bin")), BYTESTEXT(DEPTH3));
  R = FETCH(V, "C:\\A\\B\\C\\DEEP.BIN", "deep.bin");
  EXPECT_EQ(R.STATUS, 0);
  EXPECT_EQ(READFILE(IN("deep.bin")), BYTESTEXT(DEPTH4));
  EXPECT_EQ(FOLDERNAMES(FOLDER), (std::vector<std::string>{"deep.bin", "out.bin", "v.img"}));
}

TEST_P(WALK, MatchesTheTypedFormOfTheStoredName) {
  VOLUME V = NEW();
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  DIRECTORY D = ADDDIRECTORY(V, ROOT, "DOCS");
  const struct {
    const char* STORED;
    const char* TYPED;
  } NAMES[] = {{"A       C  ", "A.C"},
               {"FILE    C  ", "FILE.C"},
               {"MAKEFILE   ", "MAKEFILE"},
               {"README  TXT", "README.TXT"}};
  std::vector<std::vector<uint8_t>> DATA;
  for (size_t I = 0; I < 4; ++I) {
    DATA.push_back(PATTERN(600 + I, static_cast<uint32_t>(10 + I)));
    const DIRTYPE SLOT = ADDFILE(V, D, "X" + std::to_string(I), DATA.back());
    DIRTYPE RENAMED = SLOT;
    std::memcpy(RENAMED.FILENAME, NAMES[I].STORED, 11);
    REWRITELAST(V, D, RENAMED);
  }
  for (size_t I = 0; I < 4; ++I) {
    const RUNRESULT R =
        FETCH(V, std::string("C:\\DOCS\\") + NAMES[I].TYPED, "out" + std::to_string(I));
    EXPECT_EQ(R.STATUS, 0) << NAMES[I].TYPED;
    EXPECT_EQ(READFILE(IN("out" + std::to_string(I))), BYTESTEXT(DATA[I])) << NAMES[I].TYPED;
  }
}

// Deleted and long-name slots lie between the live entries of a directory that goes on.
TEST_P(WALK, DeletedAndLongNameSlotsBeforeTheFileArePassedOver) {
  VOLUME V = NEW();
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  DIRECTORY D = ADDDIRECTORY(V, ROOT, "PHOTOS");
  DIRTYPE GONE = ADDFILE(V, D, "F.TXT", PATTERN(100, 1));  // a deleted file of the same name
  GONE.FILENAME[0] = 0xE5;
  REWRITELAST(V, D, GONE);
  ADDSLOT(V, D, PLAINSLOT(std::string("\x41W\0a\0n\0t\0e", 11), 0x0F, 0, 0xFFFFFFFF));
  const std::vector<uint8_t> WANTED = PATTERN(2000, 2);
  ADDFILE(V, D, "F.TXT", WANTED);
  const RUNRESULT R = FETCH(V, "C:\\PHOTOS\\F.TXT");
  EXPECT_EQ(R.STATUS, 0) << R.OUT;
  EXPECT_EQ(READFILE(IN("out.bin")), BYTESTEXT(WANTED));
}

// Any other implausible slot is the directory's end, even with the wanted file behind it.
TEST_P(WALK, AnImplausibleSlotEndsTheDirectory) {
  VOLUME V = NEW();
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  DIRECTORY D = ADDDIRECTORY(V, ROOT, "DIR");
  ADDSLOT(V, D, PLAINSLOT("BAD+NAMETXT", 0x20, 0, 10));
  ADDFILE(V, D, "F.TXT", PATTERN(100, 1));
  const RUNRESULT R = FETCH(V, "C:\\DIR\\F.TXT");
  EXPECT_EQ(R.STATUS, 1);
  EXPECT_EQ(AFTERREPORT(R), "Can't Find the File\r\n");
  EXPECT_EQ(FOLDERNAMES(FOLDER), std::vector<std::string>{"v.img"});  // no output file
}

TEST_P(WALK, AttributesDecideWhatAMatchingSubdirectorySlotIs) {
  const struct {
    uint8_t ATTRIBUTE;
    bool COPIED;
  } CASES[] = {{0x20, true},  {0x21, true},  {0x01, true},  {0x02, true},  {0x04, true},
               {0x00, true},  // a plain file whose archive bit a backup program cleared
               {0x08, false}, {0x40, false}, {0x80, false}, {0xC0, false}, {0x28, true}};
  for (const auto& C : CASES) {
    SCOPED_TRACE(int(C.ATTRIBUTE));
    VOLUME V = NEW();
    DIRECTORY ROOT = ROOTDIRECTORY(V);
    DIRECTORY D = ADDDIRECTORY(V, ROOT, "DIR");
    const std::vector<uint8_t> DATA = PATTERN(300, C.ATTRIBUTE);
    ADDFILE(V, D, "F.TXT", DATA, C.ATTRIBUTE);
    unlink(IN("out.bin").c_str());
    const RUNRESULT R = FETCH(V, "C:\\DIR\\F.TXT");
    EXPECT_EQ(R.STATUS, C.COPIED ? 0 : 1);
    EXPECT_EQ(AFTERREPORT(R), C.COPIED ? "" : "Can't Find the File\r\n");
    EXPECT_EQ(READFILE(IN("out.bin")), C.COPIED ? BYTESTEXT(DATA) : "");
  }
}

TEST_P(WALK, InTheRootEveryMatchingSlotWithoutTheDirectoryBitIsAFile) {
  for (const uint8_t ATTRIBUTE : std::vector<uint8_t>{0x00, 0x20, 0x27, 0x08, 0x40}) {
    VOLUME V = NEW();
    DIRECTORY ROOT = ROOTDIRECTORY(V);
    const std::vector<uint8_t> DATA = PATTERN(777, ATTRIBUTE);
    ADDFILE(V, ROOT, "ROOT.DAT", DATA, ATTRIBUTE);
    const RUNRESULT R = FETCH(V, "C:\\ROOT.DAT");
    EXPECT_EQ(R.STATUS, 0) << int(ATTRIBUTE);
    EXPECT_EQ(READFILE(IN("out.bin")), BYTESTEXT(DATA)) << int(ATTRIBUTE);
  }
}

TEST_P(WALK, TheRootScanTakesTheFirstPlausibleSlotOfTheName) {
  VOLUMESHAPE SHAPE;
  SHAPE.ROOTCLUSTERS = 4;
  VOLUME V = NEW(SHAPE);
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  DIRTYPE OLD = ADDFILE(V, ROOT, "DUP.TXT", PATTERN(100, 1));
  SETWORD(OLD.DIRDATE, DATEWORD(1983, 1, 1));  // implausible: passed over, the scan goes on
  REWRITELAST(V, ROOT, OLD);
  for (int I = 0; I < 20; ++I) ADDFILE(V, ROOT, "F" + std::to_string(I), PATTERN(10, I));
  const std::vector<uint8_t> FIRST = PATTERN(200, 2);
  ADDFILE(V, ROOT, "DUP.TXT", FIRST);
  ADDFILE(V, ROOT, "DUP.TXT", PATTERN(300, 3));
  const RUNRESULT R = FETCH(V, "C:\\DUP.TXT");
  EXPECT_EQ(R.STATUS, 0);
  EXPECT_EQ(READFILE(IN("out.bin")), BYTESTEXT(FIRST));
}

TEST_P(WALK, ADirectoryOfTwoClustersIsReadInTheSecondToo) {
  VOLUMESHAPE SHAPE;
  SHAPE.SECTORSPERCLUSTER = 4;  // 64 slots a cluster
  VOLUME V = NEW(SHAPE);
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  DIRECTORY D = ADDDIRECTORY(V, ROOT, "BIG", 2);
  FILLSLOTS(V, D, 70);
  const std::vector<uint8_t> DATA = PATTERN(1234, 5);
  ADDFILE(V, D, "AT70.TXT", DATA);  // slot 6 of the second cluster
  const RUNRESULT R = FETCH(V, "C:\\BIG\\AT70.TXT");
  EXPECT_EQ(R.STATUS, 0);
  EXPECT_EQ(READFILE(IN("out.bin")), BYTESTEXT(DATA));
}

// Every slot of a large cluster is examined, not just those of its first four sectors.
TEST_P(WALK, EverySlotOfALargeClusterIsExamined) {
  VOLUMESHAPE SHAPE;
  SHAPE.SECTORSPERCLUSTER = 16;  // 8 KiB clusters, 256 slots each
  SHAPE.TOTALSECTORS = 16384;
  VOLUME V = NEW(SHAPE);
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  DIRECTORY D = ADDDIRECTORY(V, ROOT, "WIDE");
  FILLSLOTS(V, D, 250);
  const std::vector<uint8_t> DATA = PATTERN(9000, 6);
  ADDFILE(V, D, "LATE.TXT", DATA);
  const RUNRESULT R = FETCH(V, "C:\\WIDE\\LATE.TXT");
  EXPECT_EQ(R.STATUS, 0);
  EXPECT_EQ(READFILE(IN("out.bin")), BYTESTEXT(DATA));
}

// The clusters of a directory are taken to follow each other: one that goes on elsewhere is lost.
TEST_P(WALK, ADirectoryThatGoesOnInAFarClusterEndsWhereItsNeighbourIsNoDirectory) {
  VOLUME V = NEW();
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  DIRECTORY D = ADDDIRECTORY(V, ROOT, "DIR");
  FILLSLOTS(V, D, 16);
  ADDFILE(V, ROOT, "NEIGHBOR.BIN", PATTERN(4096, 7));  // the cluster right after DIR's
  DIRECTORY FAR = LATERCLUSTER(V, D);
  ADDFILE(V, FAR, "F.TXT", PATTERN(100, 8));
  const RUNRESULT R = FETCH(V, "C:\\DIR\\F.TXT");
  EXPECT_EQ(R.STATUS, 1);
  EXPECT_EQ(AFTERREPORT(R), "Can't Find the File\r\n");
}

TEST_P(WALK, ADirectoryAsTheLastElementEndsWithTheMessage) {
  VOLUME V = NEW();
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  DIRECTORY A = ADDDIRECTORY(V, ROOT, "A");
  ADDDIRECTORY(V, A, "B");
  for (const char* PATH : {"C:\\A", "C:\\A\\B", "C:\\A\\\\B", "C:\\A\\NOPE.TXT"}) {
    const RUNRESULT R = FETCH(V, PATH);
    EXPECT_EQ(R.STATUS, 1) << PATH;
    EXPECT_EQ(AFTERREPORT(R), "Can't Find the File\r\n") << PATH;
  }
  EXPECT_EQ(FOLDERNAMES(FOLDER), std::vector<std::string>{"v.img"});
}

TEST_P(WALK, APathThatIsOnlyADriveEndsSilentlyAfterTheReport) {
  VOLUME V = NEW();
  const RUNRESULT R = FETCH(V, "C:\\");
  EXPECT_EQ(R.STATUS, 1);
  EXPECT_EQ(AFTERREPORT(R), "");
}

TEST_P(WALK, AFirstElementThatIsNotThereEndsAtTheRootsEnd) {
  VOLUME V = NEW();
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  ADDFILE(V, ROOT, "HERE.TXT", PATTERN(100, 1));
  const RUNRESULT R = FETCH(V, "C:\\NOTHERE.TXT");
  EXPECT_EQ(R.STATUS, 1);
  // fatfetch has read the data region to the volume's end; recover its fixed root area, silently.
  EXPECT_EQ(AFTERREPORT(R), FAT32EDITION() ? "Can't Find the File\r\n" : "");
  EXPECT_FALSE(FILEEXISTS(IN("out.bin")));
}

// A directory of nothing but plausible slots that runs to the volume's last sector ends there.
TEST_P(WALK, ASubdirectorySearchStopsAtTheVolumesEnd) {
  VOLUMESHAPE SHAPE;
  SHAPE.TOTALSECTORS = 2048;
  VOLUME V = NEW(SHAPE);
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  DIRECTORY D = ADDDIRECTORY(V, ROOT, "ENDLESS");
  const DIRTYPE FILLER = PLAINSLOT("FILLER  TXT", 0x20, 0, 0);
  for (uint64_t AT = SLOTOFFSET(V, D, 2); AT < 2048ull * 512; AT += 32) PUTSLOTAT(V, AT, FILLER);
  const RUNRESULT R = FETCH(V, "C:\\ENDLESS\\F.TXT");
  EXPECT_EQ(R.STATUS, 1);
  EXPECT_EQ(AFTERREPORT(R), "Can't Find the File\r\n");
}

// A slot that points at its own directory: the path may walk the loop 20 elements deep, no more.
TEST_P(WALK, ALoopOfDirectoriesIsWalkedAsDeepAsThePathAndNoDeeper) {
  VOLUME V = NEW();
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  DIRECTORY LOOP = ADDDIRECTORY(V, ROOT, "LOOP");
  ADDSLOT(V, LOOP, PLAINSLOT("LOOP       ", DIRECTORYBIT, LOOP.CLUSTER, 0));
  ADDSLOT(V, LOOP,
          PLAINSLOT("UP         ", DIRECTORYBIT, 0, 0));  // cluster 0: in front of the data
  const std::vector<uint8_t> DATA = PATTERN(321, 9);
  ADDFILE(V, LOOP, "F.TXT", DATA);
  std::string NINETEEN = "C:";
  for (int K = 0; K < 19; ++K) NINETEEN += "\\LOOP";
  RUNRESULT R = FETCH(V, NINETEEN + "\\F.TXT");  // 20 elements
  EXPECT_EQ(R.STATUS, 0) << R.OUT;
  EXPECT_EQ(READFILE(IN("out.bin")), BYTESTEXT(DATA));
  R = FETCH(V, NINETEEN + "\\LOOP");  // the 20th is a directory: one level deeper is nothing
  EXPECT_EQ(R.STATUS, 1);
  EXPECT_EQ(AFTERREPORT(R), "Can't Find the File\r\n");
  R = FETCH(V, NINETEEN + "\\LOOP\\F.TXT");
  EXPECT_EQ(R.STATUS, 64);
  R = FETCH(V, "C:\\LOOP\\UP\\UP\\F.TXT");
  EXPECT_EQ(R.STATUS, 1);
}

BOTHEDITIONS(WALK);

}  // namespace

namespace {

using PROGRESS = TEMPFOLDERTEST;

// A scan of 8 GiB takes seconds even of holes: a person at a terminal sees how far it has come,
// on stderr, redrawn in place and cleared at the end; standard output is what it always is.
TEST_F(PROGRESS, ALongScanShowsAProgressLineOnlyOnATerminal) {
  VOLUMESHAPE SHAPE;
  SHAPE.TOTALSECTORS = 16u << 20;  // 8 GiB, nearly all holes: seconds to read even from the cache
  SHAPE.SECTORSPERCLUSTER = 64;
  SAVEVOLUME(NEWVOLUME(SHAPE), IN("v.img"));
  const std::vector<std::string> WORDS = {"--drive", "C=v.img", "C:\\NOT\\THERE.TXT", "out"};
  const RUNRESULT SHOWN = RUNONTERMINAL(FATFETCHPROGRAM, WORDS, FOLDER);
  EXPECT_EQ(SHOWN.STATUS, 1);
  EXPECT_EQ(SHOWN.ERR.rfind("\rfatfetch: scanning the data region: ", 0), 0u) << SHOWN.ERR;
  EXPECT_NE(SHOWN.ERR.find(" sectors ("), std::string::npos);
  EXPECT_NE(SHOWN.ERR.find(" MiB/s\033[K"), std::string::npos);
  const std::string WHY = "fatfetch: no entry NOT in the root directory: the whole data region";
  EXPECT_NE(SHOWN.ERR.find("\r\033[K" + WHY), std::string::npos);  // cleared before the message
  const RUNRESULT PLAIN = RUN(FATFETCHPROGRAM, WORDS, FOLDER);
  EXPECT_EQ(PLAIN.ERR.rfind(WHY, 0), 0u) << PLAIN.ERR;  // no progress line, only the reason
  EXPECT_EQ(std::count(PLAIN.ERR.begin(), PLAIN.ERR.end(), '\n'), 1);
  EXPECT_EQ(SHOWN.OUT, PLAIN.OUT);
  EXPECT_EQ(PLAIN.OUT.substr(PLAIN.OUT.size() - 21), "Can't Find the File\r\n");
}

}  // namespace
