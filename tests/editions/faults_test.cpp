// Read errors at chosen sectors, injected through the host layer's read path, in directory
// reads and in data reads. Each run is the whole program, minus main, in a child process; the
// same cases run for fatfetch on FAT32 and for recover on FAT16.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "platform/end_program.h"
#include "platform/round_crew.h"
#include "platform/seams.h"
#include "shell/program.h"
#include "tests/image_writer.h"
#include "tests/program_runner.h"

namespace {

struct FAULTRUN {
  int STATUS = -1;
  std::string OUT;
};

// Runs the program on ARGUMENTS with the sectors FAULTS of drive C: unreadable, on PROCESSORS
// processors (0: as many as the machine has).
FAULTRUN RUNWITHFAULTS(const std::string& FOLDER, const std::vector<std::string>& ARGUMENTS,
                       const std::vector<uint64_t>& FAULTS, const unsigned& PROCESSORS = 0) {
  const std::string CAPTURE = FOLDER + "/stdout.txt";
  FAULTRUN RESULT;
  RESULT.STATUS = INCHILD(
      [&] {
        if (chdir(FOLDER.c_str()) != 0 || !std::freopen(CAPTURE.c_str(), "w", stdout)) return 126;
        for (const uint64_t SECTOR : FAULTS) FAILSECTOR(3, SECTOR);
        CREWPROCESSORS = PROCESSORS;
        ENDPROGRAM(RUNPROGRAM(ARGUMENTS));
      },
      false);
  RESULT.OUT = READFILE(CAPTURE);
  unlink(CAPTURE.c_str());
  return RESULT;
}

std::string LASTLINE(const std::string& OUT) {
  const size_t END = OUT.rfind("\r\n");
  const size_t START = OUT.rfind("\r\n", END - 1);
  return OUT.substr(START + 2, END - START - 2);
}

class FAULTS : public TEMPFOLDERTEST {
 protected:
  // \DOCS\A.TXT of 20000 bytes, \DOCS of two clusters with \DOCS\LATE.TXT in the second.
  void SetUp() override {
    TEMPFOLDERTEST::SetUp();
    VOLUMESHAPE SHAPE;
    SHAPE.KIND = TESTEDKIND;
    SHAPE.TOTALSECTORS = 8192;
    SHAPE.SECTORSPERCLUSTER = 2;
    VOLUME V = NEWVOLUME(SHAPE);
    DIRECTORY ROOT = ROOTDIRECTORY(V);
    DIRECTORY DOCS = ADDDIRECTORY(V, ROOT, "DOCS", 2);
    DATA = PATTERN(20000, 7);
    const DIRTYPE SLOT = ADDFILE(V, DOCS, "A.TXT", DATA);
    FILLSLOTS(V, DOCS, 40);
    ADDFILE(V, DOCS, "LATE.TXT", PATTERN(100, 8));
    FILESECTOR = CLUSTEROFFSET(V, WORDVALUE(SLOT.CLUSTER)) / 512;
    DOCSSECTOR = CLUSTEROFFSET(V, DOCS.CLUSTER) / 512;
    ROOTSECTOR = SLOTOFFSET(V, ROOT, 0) / 512;
    FATSECTOR = V.FATSTART + 1;
    WIPEFATS(V);
    SAVEVOLUME(V, IN("v.img"));
  }
  FAULTRUN FETCH(const std::string& PATH, const std::vector<uint64_t>& UNREADABLE) {
    return RUNWITHFAULTS(FOLDER, {"--drive", "C=v.img", PATH, "out.bin"}, UNREADABLE);
  }
  std::vector<uint8_t> DATA;
  uint64_t FILESECTOR = 0, DOCSSECTOR = 0, ROOTSECTOR = 0, FATSECTOR = 0;
};

TEST_F(FAULTS, UnreadableDataSectorsAreZerosInTheCopyAndCounted) {
  const FAULTRUN R = FETCH("C:\\DOCS\\A.TXT", {FILESECTOR + 2, FILESECTOR + 39});
  EXPECT_EQ(R.STATUS, 74);
  EXPECT_EQ(LASTLINE(R.OUT), "2 sectors could not be read and were written as zeros");
  std::string EXPECTED = BYTESTEXT(DATA);
  std::fill(EXPECTED.begin() + 2 * 512, EXPECTED.begin() + 3 * 512, '\0');
  std::fill(EXPECTED.begin() + 39 * 512, EXPECTED.end(), '\0');  // the tail sector: 32 bytes
  EXPECT_EQ(READFILE(IN("out.bin")), EXPECTED);
  const FAULTRUN ONE = FETCH("C:\\DOCS\\A.TXT", {FILESECTOR + 20});
  EXPECT_EQ(LASTLINE(ONE.OUT), "1 sector could not be read and was written as zeros");
}

// The inventory's pass takes the data region in shares of 2 MiB, one per processor, each round
// of four ending before the next begins, and the root scan past its first runs in shares of 1 MiB:
// on four processors they find what one finds, in the same order. Folders whose root entries were
// cleared lie in later shares and rounds, and, on FAT32, a slot in a file's data bears a root
// file's name (the fetch paths' filter meets it).
TEST_F(FAULTS, ThePassesOnSeveralProcessorsFindWhatOneFinds) {
  VOLUMESHAPE SHAPE;
  SHAPE.KIND = TESTEDKIND;
  SHAPE.TOTALSECTORS = TESTEDKIND == FAT32 ? 140000 : 65000;
  SHAPE.SECTORSPERCLUSTER = 1;
  VOLUME V = NEWVOLUME(SHAPE);
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  std::vector<uint32_t> DATAS, HIDDEN;
  for (int I = 0; I < 6; ++I) {
    const DIRTYPE BIG = ADDFILE(V, ROOT, "BIG" + std::to_string(I) + ".BIN",
                                PATTERN(4 << 20, static_cast<uint32_t>(I)));
    DATAS.push_back(WORDVALUE(BIG.CLUSTER) | uint32_t(WORDVALUE(BIG.DIRHICLUSTER)) << 16);
    if (I >= 2) HIDDEN.push_back(ROOT.NEXTSLOT);
    DIRECTORY D = ADDDIRECTORY(V, ROOT, "D" + std::to_string(I));
    ADDFILE(V, D, "F" + std::to_string(I) + ".TXT", PATTERN(700, 20 + I));
  }
  for (const uint32_t SLOT : HIDDEN)
    PUTBYTES(V, SLOTOFFSET(V, ROOT, SLOT), std::vector<uint8_t>(32, 0));
  PUTSLOTAT(V, CLUSTEROFFSET(V, DATAS[4] + 3000) + 64,
            PLAINSLOT(STOREDNAME("BIG0.BIN"), 0x20, DATAS[0], 4 << 20));
  // Two slots of one name in file data, in two shares of one round of the root scan (its rounds
  // of four runs of 2048 sectors begin 1984 sectors into the data region): the first is copied.
  const uint64_t ROUNDS = CLUSTEROFFSET(V, 2) / 512 + 1984, BIG2 = CLUSTEROFFSET(V, DATAS[2]) / 512;
  uint64_t TWIN = BIG2 + (8192 + 100 - (BIG2 - ROUNDS) % 8192) % 8192;
  if (TWIN >= BIG2 + 4096) TWIN -= 4096;
  if (TWIN < BIG2) TWIN += 4096;
  PUTSLOTAT(V, TWIN * 512, PLAINSLOT(STOREDNAME("TWIN.TXT"), 0x20, DATAS[0], 1000));
  PUTSLOTAT(V, (TWIN + 2048) * 512, PLAINSLOT(STOREDNAME("TWIN.TXT"), 0x20, DATAS[1], 1000));
  WIPEFATS(V);
  SAVEVOLUME(V, IN("p.img"));
  const uint64_t LATE = CLUSTEROFFSET(V, DATAS[5] + 100) / 512;
  std::vector<std::vector<std::string>> RUNS = {
      {"--drive", "C=p.img", "--list", "--json", "C:\\"},
      {"--drive", "C=p.img", "--list", "--deleted", "C:\\"}};
  // fatfetch's root scan too: a file of the last orphan folder, a name that is nowhere, and the
  // two slots of one name.
  if (TESTEDKIND == FAT32)
    for (const char* PATH : {"C:\\F5.TXT", "C:\\NOTHERE.TXT", "C:\\TWIN.TXT"})
      RUNS.push_back({"--drive", "C=p.img", PATH, "out.bin"});
  for (const auto& ARGUMENTS : RUNS) {
    for (const std::vector<uint64_t>& UNREADABLE :
         {std::vector<uint64_t>{}, std::vector<uint64_t>{LATE}}) {
      SCOPED_TRACE(ARGUMENTS[3] + " with " + std::to_string(UNREADABLE.size()) + " faults");
      const bool LIST = ARGUMENTS[2] == "--list";
      const FAULTRUN ONE = RUNWITHFAULTS(FOLDER, ARGUMENTS, UNREADABLE, 1);
      const std::string ONECOPY = LIST ? "" : READFILE(IN("out.bin"));
      const FAULTRUN FOUR = RUNWITHFAULTS(FOLDER, ARGUMENTS, UNREADABLE, 4);
      EXPECT_EQ(FOUR.STATUS, ONE.STATUS);
      EXPECT_EQ(FOUR.OUT, ONE.OUT);
      if (LIST) {
        EXPECT_EQ(ONE.STATUS, UNREADABLE.empty() ? 0 : 74);
        EXPECT_NE(ONE.OUT.find("F5.TXT"), std::string::npos) << ONE.OUT;  // the last orphan
      } else {
        EXPECT_EQ(READFILE(IN("out.bin")), ONECOPY);
      }
      if (ARGUMENTS[2] == "C:\\F5.TXT" && UNREADABLE.empty()) {
        EXPECT_EQ(ONE.STATUS, 0);
        EXPECT_EQ(ONECOPY, BYTESTEXT(PATTERN(700, 25)));
      }
      if (ARGUMENTS[2] == "C:\\TWIN.TXT" && UNREADABLE.empty()) {
        EXPECT_EQ(ONE.STATUS, 66);  // ambiguous: the first taken
        EXPECT_EQ(ONECOPY, BYTESTEXT(PATTERN(1000, 0)));
      }
      unlink(IN("out.bin").c_str());
    }
  }
}

TEST_F(FAULTS, AnUnreadableSectorNobodyNeedsChangesNothing) {
  const FAULTRUN R = FETCH("C:\\DOCS\\A.TXT", {FATSECTOR, DOCSSECTOR + 3});
  EXPECT_EQ(R.STATUS, 0);
  EXPECT_EQ(READFILE(IN("out.bin")), BYTESTEXT(DATA));
}

// A directory sector that cannot be read reads as zeros, which ends the search there; the file
// may lie in it, so the run does not end as if the volume were sound (74, not 1).
TEST_F(FAULTS, AnUnreadableDirectorySectorEndsTheSearchThere) {
  FAULTRUN R = FETCH("C:\\DOCS\\A.TXT", {DOCSSECTOR});
  EXPECT_EQ(R.STATUS, 74);
  EXPECT_EQ(LASTLINE(R.OUT), "Can't Find the File");
  R = FETCH("C:\\DOCS\\LATE.TXT", {DOCSSECTOR + 2});  // the directory's second cluster
  EXPECT_EQ(R.STATUS, 74);
  EXPECT_EQ(LASTLINE(R.OUT), "Can't Find the File");
  R = FETCH("C:\\DOCS\\LATE.TXT", {});
  EXPECT_EQ(R.STATUS, 0);
}

TEST_F(FAULTS, AnUnreadableRootSectorHidesItsEntries) {
  const FAULTRUN R = FETCH("C:\\DOCS\\A.TXT", {ROOTSECTOR});
  EXPECT_EQ(R.STATUS, 74);
  // fatfetch reads on to the volume's end and says so; recover ends at its root area's end.
  EXPECT_EQ(LASTLINE(R.OUT), TESTEDKIND == FAT32 ? "Can't Find the File" : std::string(59, '-'));
}

// An element no short name can be ends the search at once, with the outcome the whole search
// would reach: a sector the whole search would read, made unreadable, shows it is not read.
TEST_F(FAULTS, AnElementThatCanNeverMatchIsNotLookedForBeyondTheFirstCluster) {
  const struct {
    const char* WHAT;
    const char* NEVER;   // ends at once, or (a long name's) is looked for to the end
    const char* LOOKED;  // the same folder, searched to its end
    bool ROOT;
    bool LONGNAME;  // NEVER may be a long name: it is looked for as far as LOOKED
  } CASES[] = {
      {"in a folder: its second cluster is not read", "C:\\DOCS\\TOO|LONGNAME.TXT",
       "C:\\DOCS\\NOTHERE.TXT", false, false},
      {"a character neither name holds", "C:\\DOCS\\A<B.TXT", "C:\\DOCS\\AB.TXT", false, false},
      {"in the root: the data region is not scanned", "C:\\TOO>LONGNAME.TXT", "C:\\NOTHERE.TXT",
       true, false},
      {"a long name is looked for as far as a short one", "C:\\DOCS\\ABCDEFG.TEXT",
       "C:\\DOCS\\ABCDEFG.TXU", false, true},
      {"in the root too", "C:\\TOOLONGNAME.TXT", "C:\\NOTHERE.TXT", true, true},
  };
  for (const auto& C : CASES) {
    SCOPED_TRACE(C.WHAT);
    const uint64_t FAULT = C.ROOT ? FILESECTOR : DOCSSECTOR + 2;
    const bool SILENT = C.ROOT && TESTEDKIND != FAT32;  // recover ends at its root silently
    // recover's root area is all it reads; the rest would read the faulty sector.
    const int SEARCHED = SILENT ? 1 : 74;
    const FAULTRUN NEVER = FETCH(C.NEVER, {FAULT});
    EXPECT_EQ(NEVER.STATUS, C.LONGNAME ? SEARCHED : 1);
    EXPECT_EQ(LASTLINE(NEVER.OUT), SILENT ? std::string(59, '-') : "Can't Find the File");
    const FAULTRUN LOOKED = FETCH(C.LOOKED, {FAULT});
    EXPECT_EQ(LOOKED.STATUS, SEARCHED);
    EXPECT_FALSE(FILEEXISTS(IN("out.bin")));
  }
}

// On FAT32 its copy in sector 6 is unreadable too: with that copy readable, fatfetch reads the
// volume by it.
TEST_F(FAULTS, AnUnreadableBootSectorIsAnAllZeroOne) {
  const FAULTRUN R = FETCH("C:\\DOCS\\A.TXT", {0, 6});
  EXPECT_EQ(R.STATUS, 65);
  EXPECT_NE(LASTLINE(R.OUT).find("its boot sector is all zero bytes"), std::string::npos);
  EXPECT_FALSE(FILEEXISTS(IN("out.bin")));
  if (TESTEDKIND != FAT32) return;
  const FAULTRUN BYCOPY = FETCH("C:\\DOCS\\A.TXT", {0});
  EXPECT_EQ(BYCOPY.STATUS, 0) << BYCOPY.OUT;
  EXPECT_TRUE(FILEEXISTS(IN("out.bin")));
}

}  // namespace
