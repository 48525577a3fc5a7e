// Volumes made to break the walk: boot sector fields at their extremes, slots that loop or point
// past the image, images of one sector or none, a partition table that lies, a block device.
// Every run must end with its documented outcome; the runner checks on every run that the volume
// is unchanged, that no file but the output appears, and that stdout holds only documented lines.

#include <gtest/gtest.h>

#include "disk/stored_numbers.h"
#include "tests/programs/edition_fixture.h"

namespace {

using HOSTILE = TEMPFOLDERTEST;

struct FIELDCASE {
  const char* FIELD;
  uint32_t OFFSET, WIDTH, VALUE;
  int FATFETCH;  // exit status of fatfetch on its FAT32 volume
  int RECOVER;   // exit status of recover on its FAT16 volume; -1 where the field is FAT32's own
};
// (74 where the root area lies past the image's end: its sectors could not be read, and the run
// does not pass that off as a sound volume without the file.)

// The fixture: README.TXT in the root and A.TXT in \DOCS, FATs wiped; the walk looks for
// C:\DOCS\A.TXT.
TEST_F(HOSTILE, EveryBootSectorFieldAtZeroAndAtItsLargest) {
  const uint32_t ALL = 0xFFFFFFFF;
  const FIELDCASE CASES[] = {
      {"BYTESPERSECTOR", 11, 2, 0, 65, 65},
      {"BYTESPERSECTOR", 11, 2, ALL, 65, 65},
      {"SECTORSPERCLUSTER", 13, 1, 0, 65, 65},
      {"SECTORSPERCLUSTER", 13, 1, ALL, 1, 1},
      {"RESERVEDSECTORS", 14, 2, 0, 1, 0},
      {"RESERVEDSECTORS", 14, 2, ALL, 65, 74},
      {"FATS", 16, 1, 0, 65, 65},
      {"FATS", 16, 1, ALL, 65, 74},
      {"ROOTDIRENTRIES", 17, 2, 0, 0, 65},
      {"ROOTDIRENTRIES", 17, 2, ALL, 0, 1},
      {"SMALLTOTALSECTORS", 19, 2, 0, 0, 0},
      {"SMALLTOTALSECTORS", 19, 2, ALL, 0, 0},
      {"MEDIA", 21, 1, 0, 0, 0},
      {"MEDIA", 21, 1, ALL, 0, 0},
      {"SECTORSPERFAT", 22, 2, 0, 0, 65},
      {"SECTORSPERFAT", 22, 2, ALL, 0, 74},
      {"SECTORSPERTRACK", 24, 2, 0, 0, 0},
      {"SECTORSPERTRACK", 24, 2, ALL, 0, 0},
      {"HEADS", 26, 2, 0, 0, 0},
      {"HEADS", 26, 2, ALL, 0, 0},
      {"HIDDENSECTORS", 28, 4, 0, 0, 0},
      {"HIDDENSECTORS", 28, 4, ALL, 0, 0},
      {"TOTALSECTORS", 32, 4, 0, 0, 0},
      {"TOTALSECTORS", 32, 4, ALL, 0, 0},
      {"TOTALSECTORS below the data region", 32, 4, 100, 65, -1},
      {"FATSIZE32", 36, 4, 0, 1, -1},
      {"FATSIZE32", 36, 4, ALL, 65, -1},
      {"ROOTCLUSTER", 44, 4, 0, 0, -1},
      {"ROOTCLUSTER", 44, 4, ALL, 0, -1},
  };
  for (const FATKIND KIND : {FAT32, FAT16}) {
    for (const FIELDCASE& C : CASES) {
      const int EXPECTED = KIND == FAT32 ? C.FATFETCH : C.RECOVER;
      if (EXPECTED < 0) continue;
      SCOPED_TRACE(std::string(C.FIELD) + " = " + std::to_string(C.VALUE) +
                   (KIND == FAT32 ? ", fatfetch" : ", recover"));
      VOLUMESHAPE SHAPE;
      SHAPE.KIND = KIND;
      SHAPE.TOTALSECTORS = 8192;
      VOLUME V = NEWVOLUME(SHAPE);
      DIRECTORY ROOT = ROOTDIRECTORY(V);
      ADDFILE(V, ROOT, "README.TXT", PATTERN(700, 1));
      DIRECTORY DOCS = ADDDIRECTORY(V, ROOT, "DOCS");
      const std::vector<uint8_t> DATA = PATTERN(3000, 2);
      ADDFILE(V, DOCS, "A.TXT", DATA);
      WIPEFATS(V);
      uint8_t STORED[4];
      SETLONG(STORED[0], C.VALUE);  // the field's low WIDTH bytes, as the volume stores them
      PUTBYTES(V, C.OFFSET, std::vector<uint8_t>(STORED, STORED + C.WIDTH));
      // On FAT32 in the copy in sector 6 too, which would stand in for a boot sector refused.
      if (KIND == FAT32)
        PUTBYTES(V, 6 * 512 + C.OFFSET, std::vector<uint8_t>(STORED, STORED + C.WIDTH));
      SAVEVOLUME(V, IN("v.img"));
      unlink(IN("out").c_str());
      const RUNRESULT R = RUN(KIND == FAT32 ? FATFETCHPROGRAM : RECOVERPROGRAM,
                              {"--drive", "C=v.img", "C:\\DOCS\\A.TXT", "out"}, FOLDER);
      EXPECT_EQ(R.STATUS, EXPECTED);
      if (EXPECTED == 0) {
        EXPECT_EQ(READFILE(IN("out")), BYTESTEXT(DATA));
      } else {
        EXPECT_FALSE(FILEEXISTS(IN("out")));
      }
    }
  }
}

using LOOPS = EDITIONTEST;

// Slots that point back: at the directory's parent, and at clusters 0 and 1, which lie in front
// of the data region. A path may walk them twenty elements deep and no deeper.
TEST_P(LOOPS, SlotsThatPointBackAreWalkedAsDeepAsThePath) {
  VOLUME V = NEW();
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  DIRECTORY DIR = ADDDIRECTORY(V, ROOT, "DIR");
  ADDSLOT(V, DIR, PLAINSLOT("UP         ", DIRECTORYBIT, FAT32EDITION() ? 2 : 0, 0));
  ADDSLOT(V, DIR, PLAINSLOT("ZERO       ", DIRECTORYBIT, 0, 0));
  ADDSLOT(V, DIR, PLAINSLOT("ONE        ", DIRECTORYBIT, 1, 0));
  ADDSLOT(V, DIR, PLAINSLOT("SELF       ", DIRECTORYBIT, DIR.CLUSTER, 0));
  const std::vector<uint8_t> DATA = PATTERN(2000, 3);
  ADDFILE(V, DIR, "F.TXT", DATA);
  std::string SELF = "C:\\DIR";
  for (int K = 0; K < 18; ++K) SELF += "\\SELF";
  EXPECT_EQ(FETCH(V, SELF + "\\F.TXT").STATUS, 0);
  EXPECT_EQ(READFILE(IN("out.bin")), BYTESTEXT(DATA));
  EXPECT_EQ(FETCH(V, SELF + "\\SELF\\F.TXT").STATUS, 64);  // 21 elements
  for (const char* PATH :
       {"C:\\DIR\\ZERO\\F.TXT", "C:\\DIR\\ONE\\F.TXT", "C:\\DIR\\ONE\\ONE\\ONE"}) {
    const RUNRESULT R = FETCH(V, PATH);
    EXPECT_EQ(R.STATUS, 1) << PATH;
    EXPECT_EQ(AFTERREPORT(R), "Can't Find the File\r\n") << PATH;
  }
  if (FAT32EDITION()) {
    // Up to the root and down again, ten times over: the twentieth element is the file.
    std::string ROUND = "C:";
    for (int K = 0; K < 9; ++K) ROUND += "\\DIR\\UP";
    EXPECT_EQ(FETCH(V, ROUND + "\\DIR\\F.TXT").STATUS, 0);
  }
}

// A slot whose cluster, or whose size, reaches past the image: what cannot be read is zeros,
// counted; the copy still ends, with exactly the recorded size.
TEST_P(LOOPS, ClustersAndSizesPastTheImagesEndGiveZerosCounted) {
  VOLUME V = NEW();
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  ADDSLOT(V, ROOT, PLAINSLOT("FAR     BIN", 0x20, 60000, 10000));
  ADDSLOT(V, ROOT, PLAINSLOT("HUGE    BIN", 0x20, 60000, 0xFFFFFFFF));
  RUNRESULT R = FETCH(V, "C:\\FAR.BIN");
  EXPECT_EQ(R.STATUS, 74);
  EXPECT_EQ(AFTERREPORT(R), "20 sectors could not be read and were written as zeros\r\n");
  EXPECT_EQ(READFILE(IN("out.bin")), std::string(10000, '\0'));
  R = FETCH(V, "C:\\HUGE.BIN", "/dev/null");
  EXPECT_EQ(R.STATUS, 74);
  EXPECT_EQ(AFTERREPORT(R), "8388608 sectors could not be read and were written as zeros\r\n");
}

BOTHEDITIONS(LOOPS);

// Random bytes, with and without a plausible boot sector in front: whatever the walk meets, the
// runner's checks of every run hold (a documented status, the image unchanged, no stray file).
TEST_F(HOSTILE, RandomBytesEndWithADocumentedOutcome) {
  for (uint32_t SEED = 1; SEED <= 12; ++SEED) {
    std::vector<uint8_t> BYTES = PATTERN(size_t(64) << (SEED % 6 * 2), SEED);  // 64 B to 64 KiB
    if (SEED % 2 == 0 && BYTES.size() >= 512) {
      VOLUMESHAPE SHAPE;
      SHAPE.KIND = SEED % 4 == 0 ? FAT32 : FAT16;
      const VOLUME V = NEWVOLUME(SHAPE);
      std::copy(V.BYTES.begin(), V.BYTES.begin() + 512, BYTES.begin());
    }
    WRITEFILE(IN("random.img"), BYTESTEXT(BYTES));
    for (const char* PROGRAM : {FATFETCHPROGRAM, RECOVERPROGRAM})
      for (const char* PATH : {"C:\\README.TXT", "C:\\A\\B\\C.TXT"}) {
        const RUNRESULT R = RUN(PROGRAM, {"--drive", "C=random.img", PATH, "out"}, FOLDER);
        EXPECT_TRUE(R.STATUS == 1 || R.STATUS == 65 || R.STATUS == 0 || R.STATUS == 74) << R.STATUS;
        unlink(IN("out").c_str());
      }
  }
}

TEST_F(HOSTILE, ImagesOfOneSectorOrNone) {
  VOLUMESHAPE SHAPE;
  for (const FATKIND KIND : {FAT32, FAT16}) {
    SHAPE.KIND = KIND;
    VOLUME V = NEWVOLUME(SHAPE);
    V.SHAPE.TOTALSECTORS = 1;  // the boot sector still says 8192 or 4096
    SAVEVOLUME(V, IN("one.img"));
    WRITEFILE(IN("none.img"), "");
    const char* PROGRAM = KIND == FAT32 ? FATFETCHPROGRAM : RECOVERPROGRAM;
    const RUNRESULT ONE = RUN(PROGRAM, {"--drive", "C=one.img", "C:\\A.TXT", "out"}, FOLDER);
    const RUNRESULT NONE = RUN(PROGRAM, {"--drive", "C=none.img", "C:\\A.TXT", "out"}, FOLDER);
    // The volume is what its boot sector says: its FATs, root and data lie past the one sector
    // and cannot be read, so the name is not found, and it may have been in the sectors not read.
    EXPECT_EQ(ONE.STATUS, 74);
    EXPECT_NE(ONE.ERR.find("ends at sector 1 while its volume has " +
                           std::string(KIND == FAT32 ? "8,192" : "4,096") +
                           " sectors, so the "
                           "search is likely cut short"),
              std::string::npos)
        << ONE.ERR;
    EXPECT_EQ(NONE.STATUS, 65);
    EXPECT_NE(NONE.OUT.find("all zero bytes"), std::string::npos);
    EXPECT_FALSE(FILEEXISTS(IN("out")));
  }
}

TEST_F(HOSTILE, AnMBRWhosePartitionRunsPastTheImagesEnd) {
  VOLUMESHAPE SHAPE;
  const VOLUME INSIDE = NEWVOLUME(SHAPE);
  SAVEDISK(IN("disk.img"), 3000, {{0x0C, 2048, 8192, &INSIDE}});  // 8192 sectors claimed, 952 there
  // The partition is taken as far as the image holds it, with or without @1: the name is not in
  // the part there, and the search says the image is cut short.
  for (const char* DRIVE : {"C=disk.img", "C=disk.img@1"}) {
    SCOPED_TRACE(DRIVE);
    const RUNRESULT R = RUN(FATFETCHPROGRAM, {"--drive", DRIVE, "C:\\A.TXT", "out"}, FOLDER);
    EXPECT_EQ(R.STATUS, 74) << R.OUT << R.ERR;
    EXPECT_NE(R.ERR.find("ends at sector 952 while its volume has 8,192 sectors, so the search"),
              std::string::npos)
        << R.ERR;
    EXPECT_FALSE(FILEEXISTS(IN("out")));
  }
}

// A block device is a volume like an image file, and just as safe from the output.
TEST_F(HOSTILE, ABlockDeviceIsReadLikeAnImage) {
  VOLUMESHAPE SHAPE;
  VOLUME V = NEWVOLUME(SHAPE);
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  const std::vector<uint8_t> DATA = PATTERN(5000, 4);
  ADDFILE(V, ROOT, "F.BIN", DATA);
  WIPEFATS(V);
  SAVEVOLUME(V, IN("v.img"));
  const RUNRESULT LOOP = RUN("losetup", {"--find", "--show", "--read-only", IN("v.img")}, FOLDER);
  if (LOOP.STATUS != 0) GTEST_SKIP() << "no loop device here (losetup: " << LOOP.ERR << ")";
  const std::string DEVICE = LOOP.OUT.substr(0, LOOP.OUT.find('\n'));
  const RUNRESULT R = RUN(FATFETCHPROGRAM, {"--drive", "C=" + DEVICE, "C:\\F.BIN", "out"}, FOLDER);
  const RUNRESULT ONTOITSELF =
      RUN(FATFETCHPROGRAM, {"--drive", "C=" + DEVICE, "C:\\F.BIN", DEVICE}, FOLDER);
  RUN("losetup", {"--detach", DEVICE}, FOLDER);
  EXPECT_EQ(R.STATUS, 0);
  EXPECT_EQ(READFILE(IN("out")), BYTESTEXT(DATA));
  EXPECT_EQ(ONTOITSELF.STATUS, 5);
}

}  // namespace
