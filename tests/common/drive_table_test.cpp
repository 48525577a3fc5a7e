#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/fault_seam.h"
#include "platform/host.h"
#include "tests/image_writer.h"
#include "tests/program_runner.h"

namespace {

class DRIVETABLE : public TEMPFOLDERTEST {
 protected:
  void SetUp() override {
    TEMPFOLDERTEST::SetUp();
    FORGETDRIVES();
    CLEARSECTORFAULTS();
  }
  void TearDown() override {
    FORGETDRIVES();
    CLEARSECTORFAULTS();
    TEMPFOLDERTEST::TearDown();
  }
  // A volume whose sector N begins with the bytes "SECTOR N".
  std::string NUMBEREDIMAGE(const std::string& NAME, const uint32_t& SECTORS) {
    VOLUME V;
    V.SHAPE.TOTALSECTORS = SECTORS;
    for (uint32_t N = 0; N < SECTORS; ++N) {
      const std::string MARK = "SECTOR " + std::to_string(N);
      PUTBYTES(V, uint64_t(N) * 512, std::vector<uint8_t>(MARK.begin(), MARK.end()));
    }
    SAVEVOLUME(V, IN(NAME));
    return IN(NAME);
  }
  static std::string MARKAT(const uint8_t* BYTES) { return reinterpret_cast<const char*>(BYTES); }
};

TEST_F(DRIVETABLE, RefusesWhatIsNoVolumeWithOneLineNamingTheProblem) {
  const std::string IMAGE = NUMBEREDIMAGE("disk.img", 16);
  mkdir(IN("folder").c_str(), 0755);
  mkfifo(IN("pipe").c_str(), 0644);
  struct CASE {
    std::string OPTION;
    const char* SAYS;
  } CASES[] = {
      {"7=" + IMAGE, "drive letter"},
      {"C", "X=IMAGE"},
      {"C=", "X=IMAGE"},
      {"C:" + IMAGE, "X=IMAGE"},
      {"C=" + IN("missing.img"), "No such file"},
      {"C=" + IN("folder"), "is a folder"},
      {"C=/dev/null", "character device"},
      {"C=" + IN("pipe"), "is a pipe"},
      {"C=" + IMAGE + "@3", "no partition 3"},
      {"C=" + IMAGE + "@0", "count from 1"},
  };
  for (const CASE& C : CASES) {
    std::string PROBLEM;
    EXPECT_FALSE(MAPDRIVE(C.OPTION, PROBLEM)) << C.OPTION;
    EXPECT_NE(PROBLEM.find(C.SAYS), std::string::npos) << C.OPTION << ": " << PROBLEM;
    EXPECT_EQ(PROBLEM.find('\n'), std::string::npos);
    EXPECT_FALSE(DRIVEMAPPED(3));
  }
  std::string PROBLEM;
  EXPECT_TRUE(MAPDRIVE("c=" + IMAGE, PROBLEM)) << PROBLEM;
  EXPECT_FALSE(MAPDRIVE("C=" + IMAGE, PROBLEM));
  EXPECT_NE(PROBLEM.find("mapped twice"), std::string::npos);
}

TEST_F(DRIVETABLE, AFileWithoutReadPermissionIsRefused) {
  const std::string IMAGE = NUMBEREDIMAGE("locked.img", 4);
  chmod(IMAGE.c_str(), 0);
  chmod(FOLDER.c_str(), 0755);
  EXPECT_EQ(INCHILD([&] {
              std::string PROBLEM;
              return !MAPDRIVE("C=" + IMAGE, PROBLEM) &&
                     PROBLEM.find("Permission denied") != std::string::npos ? 0 : 1;
            }, true), 0);
}

TEST_F(DRIVETABLE, ReadsSectorsOfTheVolumeAndZerosPastItsEnd) {
  std::string PROBLEM;
  ASSERT_TRUE(MAPDRIVE("C=" + NUMBEREDIMAGE("disk.img", 10), PROBLEM)) << PROBLEM;
  EXPECT_EQ(DRIVESECTORS(3), 10u);
  EXPECT_EQ(DRIVESECTORS(4), 0u);
  uint8_t BUFFER[4 * 512 + 1];
  std::memset(BUFFER, 0xEE, sizeof BUFFER);
  EXTENDEDREAD(3, 8, 4, BUFFER[0], 4 * 512);
  EXPECT_EQ(MARKAT(BUFFER), "SECTOR 8");
  EXPECT_EQ(MARKAT(BUFFER + 512), "SECTOR 9");
  for (int I = 1024; I < 2048; ++I) ASSERT_EQ(BUFFER[I], 0) << I;  // past the end: zeros
  EXPECT_EQ(BUFFER[2048], 0xEE);                                   // and nothing past the buffer
  EXPECT_EQ(FAILEDSECTORS(), 2u);

  ABSOLUTEREAD(2, 3, 1, BUFFER[0], 512);  // counted from 0: 2 is C:
  EXPECT_EQ(MARKAT(BUFFER), "SECTOR 3");
  EXPECT_EQ(FAILEDSECTORS(), 2u);
}

TEST_F(DRIVETABLE, NeverWritesPastTheCallersBuffer) {
  std::string PROBLEM;
  ASSERT_TRUE(MAPDRIVE("C=" + NUMBEREDIMAGE("disk.img", 10), PROBLEM)) << PROBLEM;
  uint8_t BUFFER[1024 + 16];
  std::memset(BUFFER, 0xEE, sizeof BUFFER);
  EXTENDEDREAD(3, 0, 8, BUFFER[0], 1024);
  EXPECT_EQ(MARKAT(BUFFER + 512), "SECTOR 1");
  for (int I = 1024; I < 1040; ++I) EXPECT_EQ(BUFFER[I], 0xEE);
}

TEST_F(DRIVETABLE, AnUnmappedDriveReadsAsZerosAndIsCounted) {
  uint8_t BUFFER[512];
  std::memset(BUFFER, 0xEE, sizeof BUFFER);
  EXTENDEDREAD(4, 0, 1, BUFFER[0], sizeof BUFFER);
  EXPECT_EQ(BUFFER[0], 0);
  EXPECT_EQ(BUFFER[511], 0);
  EXPECT_EQ(FAILEDSECTORS(), 1u);
}

TEST_F(DRIVETABLE, AnInjectedFaultFailsOnlyItsOwnSector) {
  std::string PROBLEM;
  ASSERT_TRUE(MAPDRIVE("C=" + NUMBEREDIMAGE("disk.img", 10), PROBLEM)) << PROBLEM;
  FAILSECTOR(3, 5);
  uint8_t BUFFER[10 * 512];
  EXTENDEDREAD(3, 0, 10, BUFFER[0], sizeof BUFFER);
  EXPECT_EQ(MARKAT(BUFFER + 4 * 512), "SECTOR 4");
  EXPECT_EQ(BUFFER[5 * 512], 0);
  EXPECT_EQ(MARKAT(BUFFER + 6 * 512), "SECTOR 6");
  EXPECT_EQ(FAILEDSECTORS(), 1u);
}

TEST_F(DRIVETABLE, AnMBRDiskGivesTheLetterToItsFirstFATPartition) {
  VOLUMESHAPE SHAPE;
  SHAPE.TOTALSECTORS = 4096;
  const VOLUME FIRST = NEWVOLUME(SHAPE);
  SHAPE.SERIALNO = 0x22222222;
  const VOLUME SECOND = NEWVOLUME(SHAPE);
  // Entry 1 is no FAT type, entry 2 runs past the disk: entry 3 gets the letter.
  SAVEDISK(IN("disk.img"), 16384,
           {{0x83, 100, 50, nullptr}, {0x0C, 2048, 99999, nullptr}, {0x0C, 4096, 4096, &FIRST},
            {0x0B, 8192, 4096, &SECOND}});
  std::string PROBLEM;
  ASSERT_TRUE(MAPDRIVE("C=" + IN("disk.img"), PROBLEM)) << PROBLEM;
  EXPECT_EQ(DRIVESECTORS(3), 4096u);
  uint8_t BUFFER[512];
  EXTENDEDREAD(3, 0, 1, BUFFER[0], sizeof BUFFER);
  EXPECT_EQ(BUFFER[67], 0xCD);  // FIRST's serial number, 0x1234ABCD, at offset 67
  EXPECT_EQ(BUFFER[70], 0x12);

  ASSERT_TRUE(MAPDRIVE("D=" + IN("disk.img") + "@4", PROBLEM)) << PROBLEM;
  EXTENDEDREAD(4, 0, 1, BUFFER[0], sizeof BUFFER);
  EXPECT_EQ(BUFFER[70], 0x22);
  EXPECT_FALSE(MAPDRIVE("E=" + IN("disk.img") + "@2", PROBLEM));  // past the disk's end
}

TEST_F(DRIVETABLE, APlausibleBootSectorIsTheVolumeEvenWithPartitionEntries) {
  VOLUMESHAPE SHAPE;
  SHAPE.TOTALSECTORS = 8192;
  VOLUME V = NEWVOLUME(SHAPE);
  // Bytes that read as a FAT partition entry inside the boot code.
  PUTBYTES(V, 0x1BE + 4, {0x0C, 0, 0, 0, 0x10, 0, 0, 0, 0x10, 0, 0, 0});
  SAVEVOLUME(V, IN("volume.img"));
  std::string PROBLEM;
  ASSERT_TRUE(MAPDRIVE("C=" + IN("volume.img"), PROBLEM)) << PROBLEM;
  EXPECT_EQ(DRIVESECTORS(3), 8192u);
}

TEST_F(DRIVETABLE, AnImageOfNoBytesIsAVolumeOfNoSectors) {
  WRITEFILE(IN("empty.img"), "");
  WRITEFILE(IN("short.img"), std::string(700, 'x'));
  std::string PROBLEM;
  ASSERT_TRUE(MAPDRIVE("C=" + IN("empty.img"), PROBLEM)) << PROBLEM;
  ASSERT_TRUE(MAPDRIVE("D=" + IN("short.img"), PROBLEM)) << PROBLEM;
  EXPECT_EQ(DRIVESECTORS(3), 0u);
  EXPECT_EQ(DRIVESECTORS(4), 1u);  // a partial last sector is not part of the volume
}

}  // namespace
