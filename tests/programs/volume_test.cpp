// Boot sectors that describe no volume an edition can walk, and FAT32's own cluster numbers.

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include "tests/image_writer.h"
#include "tests/program_runner.h"

namespace {

using VOLUMETEST = TEMPFOLDERTEST;

struct BOOTCASE {
  const char* WHY;  // what the line says
  std::function<void(VOLUME&)> CHANGE;
};

// Each boot sector is refused after its report, with one line; nothing is scanned or written.
void EXPECTREFUSED(const std::string& FOLDER, const char* PROGRAM, const FATKIND& KIND,
                   const std::vector<BOOTCASE>& CASES, const std::string& PREFIX,
                   const std::string& SUFFIX) {
  for (const BOOTCASE& C : CASES) {
    SCOPED_TRACE(C.WHY);
    VOLUMESHAPE SHAPE;
    SHAPE.KIND = KIND;
    VOLUME V = NEWVOLUME(SHAPE);
    DIRECTORY ROOT = ROOTDIRECTORY(V);
    ADDFILE(V, ROOT, "F.TXT", PATTERN(100, 1));
    C.CHANGE(V);
    // FAT32's copy in sector 6 says the same: with a sound copy, fatfetch reads by it.
    if (KIND == FAT32) std::copy(V.BYTES.begin(), V.BYTES.begin() + 512, V.BYTES.begin() + 6 * 512);
    SAVEVOLUME(V, FOLDER + "/v.img");
    const RUNRESULT R = RUN(PROGRAM, {"--drive", "C=v.img", "C:\\F.TXT", "out"}, FOLDER);
    EXPECT_EQ(R.STATUS, 65);
    const std::string LINE = PREFIX + C.WHY + SUFFIX + "\r\n";
    EXPECT_EQ(R.OUT.substr(R.OUT.size() - std::min(R.OUT.size(), LINE.size())), LINE);
    EXPECT_FALSE(FILEEXISTS(FOLDER + "/out"));
  }
}

TEST_F(VOLUMETEST, FatfetchRefusesABootSectorItCannotWalk) {
  EXPECTREFUSED(
      FOLDER, FATFETCHPROGRAM, FAT32,
      {
          {"its sectors are 1024 bytes, not 512", [](VOLUME& V) { PUTWORD(V, 11, 1024); }},
          {"its sectors are 0 bytes, not 512", [](VOLUME& V) { PUTWORD(V, 11, 0); }},
          {"its boot sector gives 0 sectors per cluster", [](VOLUME& V) { V.BYTES[13] = 0; }},
          {"its boot sector gives no FATs", [](VOLUME& V) { V.BYTES[16] = 0; }},
          {"its FATs reach its last sector 8191", [](VOLUME& V) { PUTLONG(V, 36, 4080); }},
          {"its FATs reach its last sector 8191",
           [](VOLUME& V) {
             V.BYTES[16] = 255;
             PUTLONG(V, 36, 0xFFFFFFFF);
           }},
          {"its FATs reach its last sector 99", [](VOLUME& V) { PUTLONG(V, 32, 100); }},
          {"its boot sector is all zero bytes",
           [](VOLUME& V) { std::fill(V.BYTES.begin(), V.BYTES.begin() + 512, 0); }},
      },
      "Drive C: holds no usable FAT32 volume: ", ".");
  // recover is named only for FAT16 fields with no FAT32 layout of its own beside them.
  EXPECTREFUSED(
      FOLDER, FATFETCHPROGRAM, FAT32,
      {
          {"it is a FAT16 or FAT12 volume",
           [](VOLUME& V) {
             PUTWORD(V, 17, 512);
             PUTLONG(V, 36, 0);
           }},
          {"it is a FAT16 or FAT12 volume",
           [](VOLUME& V) {
             PUTWORD(V, 22, 9);
             PUTWORD(V, 42, 1);
           }},
      },
      "Drive C: holds no usable FAT32 volume: ", ". FAT16 and FAT12 volumes are read by recover.");
}

TEST_F(VOLUMETEST, RecoverRefusesABootSectorItCannotWalk) {
  EXPECTREFUSED(
      FOLDER, RECOVERPROGRAM, FAT16,
      {
          {"its sectors are 4096 bytes, not 512", [](VOLUME& V) { PUTWORD(V, 11, 4096); }},
          {"its boot sector gives 0 sectors per cluster", [](VOLUME& V) { V.BYTES[13] = 0; }},
          {"its boot sector gives no FATs", [](VOLUME& V) { V.BYTES[16] = 0; }},
          {"it is a FAT32 volume, which fatfetch reads", [](VOLUME& V) { PUTWORD(V, 22, 0); }},
          {"it is a FAT32 volume, which fatfetch reads", [](VOLUME& V) { PUTWORD(V, 17, 0); }},
      },
      "Drive C: holds no usable FAT16 or FAT12 volume: ", ".");
}

// Fields the walk does not use never refuse a volume: a size of 0 in both size fields is the
// drive's own size, a stale FAT16 field beside a sound FAT32 layout is passed over, a reserved
// area of 0 sectors still holds the boot sector.
TEST_F(VOLUMETEST, FieldsTheWalkDoesNotUseNeverRefuseAVolume) {
  const struct {
    const char* WHAT;
    FATKIND KIND;
    std::function<void(VOLUME&)> CHANGE;
    uint64_t IMAGESECTORS;  // 0: the volume's own size
    int STATUS;
  } CASES[] = {
      {"fatfetch: both size fields 0", FAT32,
       [](VOLUME& V) {
         PUTLONG(V, 32, 0);
         PUTWORD(V, 19, 0);
       },
       0, 0},
      {"fatfetch: both size fields 0, the image cut in the file", FAT32,
       [](VOLUME& V) { PUTLONG(V, 32, 0); }, 0, 74},
      {"fatfetch: a stale root entry count", FAT32, [](VOLUME& V) { PUTWORD(V, 17, 512); }, 0, 0},
      {"fatfetch: a stale FAT16 FAT size", FAT32, [](VOLUME& V) { PUTWORD(V, 22, 9); }, 0, 0},
      {"fatfetch: both stale", FAT32,
       [](VOLUME& V) {
         PUTWORD(V, 17, 512);
         PUTWORD(V, 22, 9);
       },
       0, 0},
      {"recover: both size fields 0", FAT16,
       [](VOLUME& V) {
         PUTWORD(V, 19, 0);
         PUTLONG(V, 32, 0);
       },
       0, 0},
      {"recover: 0 reserved sectors", FAT16, [](VOLUME& V) { PUTWORD(V, 14, 0); }, 0, 0},
      {"recover: 0 reserved sectors on a floppy", FAT12, [](VOLUME& V) { PUTWORD(V, 14, 0); }, 0,
       0},
  };
  for (const auto& C : CASES) {
    SCOPED_TRACE(C.WHAT);
    VOLUMESHAPE SHAPE;
    SHAPE.KIND = C.KIND;
    VOLUME V = NEWVOLUME(SHAPE);
    DIRECTORY ROOT = ROOTDIRECTORY(V);
    DIRECTORY D = ADDDIRECTORY(V, ROOT, "DOCS");
    const std::vector<uint8_t> DATA = PATTERN(5000, 7);
    const DIRTYPE SLOT = ADDFILE(V, D, "F.TXT", DATA);
    C.CHANGE(V);
    WIPEFATS(V);
    SAVEVOLUME(V, IN("v.img"));
    const uint64_t FILESTART =
        CLUSTEROFFSET(V, uint32_t(WORDVALUE(SLOT.DIRHICLUSTER)) << 16 | WORDVALUE(SLOT.CLUSTER));
    if (C.STATUS == 74) {
      ASSERT_EQ(truncate(IN("v.img").c_str(), static_cast<off_t>(FILESTART + 1024)), 0);
    }
    unlink(IN("out").c_str());
    const RUNRESULT R = RUN(C.KIND == FAT32 ? FATFETCHPROGRAM : RECOVERPROGRAM,
                            {"--drive", "C=v.img", "C:\\DOCS\\F.TXT", "out"}, FOLDER);
    EXPECT_EQ(R.STATUS, C.STATUS) << R.OUT << R.ERR;
    std::string EXPECTED = BYTESTEXT(DATA);
    if (C.STATUS == 74) std::fill(EXPECTED.begin() + 1024, EXPECTED.end(), '\0');
    EXPECT_TRUE(READFILE(IN("out")) == EXPECTED);
  }
}

TEST_F(VOLUMETEST, EachEditionSendsTheOtherKindToTheOtherProgram) {
  for (const FATKIND KIND : {FAT32, FAT16, FAT12}) {
    VOLUMESHAPE SHAPE;
    SHAPE.KIND = KIND;
    VOLUME V = NEWVOLUME(SHAPE);
    DIRECTORY ROOT = ROOTDIRECTORY(V);
    ADDFILE(V, ROOT, "F.TXT", PATTERN(100, 1));
    SAVEVOLUME(V, IN("v.img"));
    const RUNRESULT R = RUN(KIND == FAT32 ? RECOVERPROGRAM : FATFETCHPROGRAM,
                            {"--drive", "C=v.img", "C:\\F.TXT", "out"}, FOLDER);
    EXPECT_EQ(R.STATUS, 65);
    EXPECT_NE(R.OUT.find(KIND == FAT32 ? "which fatfetch reads" : "are read by recover"),
              std::string::npos);
    EXPECT_EQ(R.ERR.find("partition"), std::string::npos) << R.ERR;  // a volume of its own
  }
  // An MBR disk whose first FAT partition is FAT16 and whose second is FAT32: the program given
  // the other kind says which partition to map instead, on stderr.
  VOLUMESHAPE SHAPE;
  SHAPE.KIND = FAT16;
  const VOLUME SIXTEEN = NEWVOLUME(SHAPE);
  SHAPE.KIND = FAT32;
  const VOLUME THIRTYTWO = NEWVOLUME(SHAPE);
  SAVEDISK(IN("disk.img"), 16384, {{0x06, 2048, 4096, &SIXTEEN}, {0x0C, 8192, 8192, &THIRTYTWO}});
  const struct {
    const char* PROGRAM;
    const char* DRIVE;
    const char* ADVICE;
  } DISKCASES[] = {
      {FATFETCHPROGRAM, "C=disk.img",
       "fatfetch: partition 2 of disk.img holds a FAT32 volume: map it with --drive "
       "C=disk.img@2\n"},
      {RECOVERPROGRAM, "C=disk.img@2",
       "recover: partition 1 of disk.img holds a FAT16 or FAT12 volume: map it with --drive "
       "C=disk.img@1\n"},
  };
  for (const auto& C : DISKCASES) {
    SCOPED_TRACE(C.DRIVE);
    const RUNRESULT R = RUN(C.PROGRAM, {"--drive", C.DRIVE, "C:\\F.TXT", "out"}, FOLDER);
    EXPECT_EQ(R.STATUS, 65);
    EXPECT_NE(R.ERR.find(C.ADVICE), std::string::npos) << R.ERR;
  }
}

// A first cluster past 65535 needs the high cluster word.
TEST_F(VOLUMETEST, FatfetchJoinsTheHighClusterWord) {
  VOLUMESHAPE SHAPE;
  SHAPE.TOTALSECTORS = 70000;
  VOLUME V = NEWVOLUME(SHAPE);
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  DIRECTORY D = ADDDIRECTORY(V, ROOT, "DIR");
  V.NEXTCLUSTER = 0x10005;  // the file lands at cluster 65541: high word 1, low word 5
  const std::vector<uint8_t> DATA = PATTERN(5000, 2);
  const DIRTYPE SLOT = ADDFILE(V, D, "HIGH.BIN", DATA);
  ASSERT_EQ(WORDVALUE(SLOT.DIRHICLUSTER), 1);
  ADDFILE(V, D, "LOW.BIN", PATTERN(5000, 3));
  V.NEXTCLUSTER = 5;  // and something else at cluster 5, where the low word alone points
  PUTBYTES(V, CLUSTEROFFSET(V, 5), PATTERN(5000, 4));
  WIPEFATS(V);
  SAVEVOLUME(V, IN("v.img"));
  const RUNRESULT R =
      RUN(FATFETCHPROGRAM, {"--drive", "C=v.img", "C:\\DIR\\HIGH.BIN", "out"}, FOLDER);
  EXPECT_EQ(R.STATUS, 0);
  EXPECT_TRUE(READFILE(IN("out")) == BYTESTEXT(DATA));
}

// recover never reads a high cluster word: a slot that has one is not plain DOS and scores 0.
TEST_F(VOLUMETEST, RecoverRejectsASlotWithAHighClusterWord) {
  VOLUMESHAPE SHAPE;
  SHAPE.KIND = FAT16;
  VOLUME V = NEWVOLUME(SHAPE);
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  DIRECTORY D = ADDDIRECTORY(V, ROOT, "DIR");
  DIRTYPE ODD = PLAINSLOT("ODD     BIN", 0x20, 0x10005, 10);
  ADDSLOT(V, D, ODD);
  ADDFILE(V, D, "F.TXT", PATTERN(10, 1));
  SAVEVOLUME(V, IN("v.img"));
  const RUNRESULT R = RUN(RECOVERPROGRAM, {"--drive", "C=v.img", "C:\\DIR\\F.TXT", "out"}, FOLDER);
  EXPECT_EQ(R.STATUS, 1);
  EXPECT_NE(R.OUT.find("Can't Find the File\r\n"), std::string::npos);
}

}  // namespace
