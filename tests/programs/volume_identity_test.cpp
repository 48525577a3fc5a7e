// An output that is the volume being read under another name is refused before anything is
// written: error stop 5, one line saying so, the image unchanged. The names come from loop
// devices, which need root and a kernel that lets a container attach them; where it does not,
// the rows are skipped and say why.

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tests/programs/edition_fixture.h"

namespace {

class VOLUMEIDENTITY : public EDITIONTEST {
 protected:
  void TearDown() override {
    for (const std::string& POINT : MOUNTS) umount2(POINT.c_str(), MNT_DETACH);
    for (const std::string& DEVICE : LOOPS) RUN("losetup", {"-d", DEVICE}, "");
    EDITIONTEST::TearDown();
  }
  /// A loop device over PATH (with losetup's OPTIONS), detached at the end; "" when none could
  /// be attached.
  std::string LOOP(const std::string& PATH, const std::vector<std::string>& OPTIONS = {}) {
    std::vector<std::string> ARGUMENTS = {"-f", "--show"};
    ARGUMENTS.insert(ARGUMENTS.end(), OPTIONS.begin(), OPTIONS.end());
    ARGUMENTS.push_back(PATH);
    const RUNRESULT R = RUN("losetup", ARGUMENTS, "");
    if (R.STATUS != 0 || R.OUT.empty()) return "";
    const std::string DEVICE = R.OUT.substr(0, R.OUT.find('\n'));
    LOOPS.push_back(DEVICE);
    return DEVICE;
  }
  /// v.img with F.BIN in its root, FATs wiped; its bytes.
  std::string SAVEWITHFILE(const std::string& NAME = "v.img") {
    VOLUME V = NEW();
    DIRECTORY ROOT = ROOTDIRECTORY(V);
    ADDFILE(V, ROOT, "F.BIN", PATTERN(5000, 21));
    WIPEFATS(V);
    SAVEVOLUME(V, IN(NAME));
    return READFILE(IN(NAME));
  }
  /// Runs the program for C:\F.BIN from DRIVE into OUTPUT and checks the refusal: status 5 and
  /// one line that names the output as the volume of drive C: and says HOW (nothing more when
  /// it is the very file or device).
  void EXPECTREFUSED(const std::string& DRIVE, const std::string& OUTPUT, const std::string& HOW) {
    const RUNRESULT R =
        RUN(GetParam().PROGRAM, {"--drive", "C=" + DRIVE, "C:\\F.BIN", OUTPUT}, FOLDER);
    EXPECT_EQ(R.STATUS, 5) << R.OUT << R.ERR;
    EXPECT_EQ(AFTERREPORT(R), "Error 5: access denied (" + OUTPUT + " is the volume of drive C:" +
                                  (HOW.empty() ? "" : " (" + HOW + ")") +
                                  ", which is only read)\r\n");
    EXPECT_EQ(R.ERR, "");
  }
  std::vector<std::string> LOOPS;
  std::vector<std::string> MOUNTS;
};

TEST_P(VOLUMEIDENTITY, AnOutputThatSharesTheDrivesStorageIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "loop devices need root";
  const std::string IMAGE = SAVEWITHFILE();
  const std::string FIRST = LOOP(IN("v.img"));
  if (FIRST.empty()) GTEST_SKIP() << "losetup cannot attach a loop device here";
  const std::string SECOND = LOOP(IN("v.img"));
  ASSERT_FALSE(SECOND.empty());
  const struct {
    const char* WHAT;
    std::string DRIVE, OUTPUT, HOW;
  } ROWS[] = {
      {"the drive a loop device, the output its backing file", FIRST, IN("v.img"),
       "the backing file of its loop device"},
      {"the drive the image, the output a loop device of it", IN("v.img"), FIRST,
       "a loop device of its image"},
      {"two loop devices over one image", FIRST, SECOND, "a loop device over the same file"},
      {"the drive's own loop device", FIRST, FIRST, ""},
  };
  for (const auto& ROW : ROWS) {
    SCOPED_TRACE(ROW.WHAT);
    EXPECTREFUSED(ROW.DRIVE, ROW.OUTPUT, ROW.HOW);
    EXPECT_TRUE(READFILE(IN("v.img")) == IMAGE) << "the image changed";
  }
  // A loop device of another image is not the volume: the copy goes there.
  SAVEWITHFILE("other.img");
  const std::string OTHER = LOOP(IN("other.img"));
  ASSERT_FALSE(OTHER.empty());
  const RUNRESULT R =
      RUN(GetParam().PROGRAM, {"--drive", "C=" + FIRST, "C:\\F.BIN", OTHER}, FOLDER);
  EXPECT_EQ(R.STATUS, 0) << R.OUT;
  EXPECT_TRUE(READFILE(IN("v.img")) == IMAGE);
  EXPECT_TRUE(FIRSTBYTES(OTHER, 5000) == BYTESTEXT(PATTERN(5000, 21)))
      << "the copy did not reach " << OTHER;
}

// An image whose first part is the FAT volume and whose later part holds a file system, mounted
// through a loop device at that offset: a file on the mounted file system is in the image.
TEST_P(VOLUMEIDENTITY, AFileOnAFileSystemMountedFromTheImageIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "loop devices and mounts need root";
  SAVEWITHFILE("disk.img");
  const off_t VOLUMEBYTES = off_t(READFILE(IN("disk.img")).size());
  const off_t START = (VOLUMEBYTES + 1048575) / 1048576 * 1048576;
  ASSERT_EQ(truncate(IN("disk.img").c_str(), START + (32 << 20)), 0);
  const std::string PART =
      LOOP(IN("disk.img"), {"-o", std::to_string(START), "--sizelimit", std::to_string(32 << 20)});
  if (PART.empty()) GTEST_SKIP() << "losetup cannot attach a loop device here";
  // Its tables made now, so that the file system writes nothing of its own while mounted.
  if (RUN("mkfs.ext4", {"-q", "-F", "-E", "lazy_itable_init=0,lazy_journal_init=0", PART}, "")
          .STATUS != 0)
    GTEST_SKIP() << "mkfs.ext4 cannot make the file system";
  mkdir(IN("mnt").c_str(), 0755);
  if (mount(PART.c_str(), IN("mnt").c_str(), "ext4", 0, nullptr) != 0)
    GTEST_SKIP() << "an ext4 file system cannot be mounted here: " << std::strerror(errno);
  MOUNTS.push_back(IN("mnt"));
  {
    SCOPED_TRACE("a new file there");
    EXPECTREFUSED(IN("disk.img"), IN("mnt/out.bin"),
                  "on a file system mounted from a loop device of its image");
    EXPECT_FALSE(FILEEXISTS(IN("mnt/out.bin"))) << "the file was made on the drive's file system";
  }
  {
    SCOPED_TRACE("an existing file there");
    WRITEFILE(IN("mnt/old.bin"), "old");
    sync();
    const std::string BEFORE = READFILE(IN("disk.img"));
    EXPECTREFUSED(IN("disk.img"), IN("mnt/old.bin"),
                  "on a file system mounted from a loop device of its image");
    sync();
    EXPECT_TRUE(READFILE(IN("disk.img")) == BEFORE) << "the image changed";
    EXPECT_EQ(READFILE(IN("mnt/old.bin")), "old");
  }
  {
    SCOPED_TRACE("a bulk copy's folder there, new or existing");
    sync();
    const std::string BEFORE = READFILE(IN("disk.img"));
    for (const std::string& OUTDIR : {IN("mnt/rescued"), IN("mnt")}) {
      const RUNRESULT R =
          RUN(GetParam().PROGRAM, {"--drive", "C=" + IN("disk.img"), "--copy-all", "C:\\", OUTDIR},
              FOLDER);
      EXPECT_EQ(R.STATUS, 73) << R.ERR;
      EXPECT_NE(R.ERR.find(OUTDIR + " is the volume of drive C: (on a file system mounted from a "
                                    "loop device of its image), which is only read; nothing was "
                                    "written there"),
                std::string::npos)
          << R.ERR;
    }
    EXPECT_FALSE(FILEEXISTS(IN("mnt/rescued")));
    EXPECT_FALSE(FILEEXISTS(IN("mnt/F.BIN")));
    sync();
    EXPECT_TRUE(READFILE(IN("disk.img")) == BEFORE) << "the image changed";
  }
  {
    SCOPED_TRACE("the device an image on that file system is stored on");
    const std::string INNER = SAVEWITHFILE("mnt/inner.img");
    sync();
    EXPECTREFUSED(IN("mnt/inner.img"), PART, "the device its image is stored on");
    EXPECT_TRUE(READFILE(IN("mnt/inner.img")) == INNER) << "the image changed";
  }
}

// A disk with an MBR, as a loop device with its partitions: the disk and its partition are one
// storage either way round; two partitions of one disk are not.
TEST_P(VOLUMEIDENTITY, ADiskAndItsPartitionAreOneStorage) {
  if (geteuid() != 0) GTEST_SKIP() << "loop devices need root";
  VOLUME V = NEW();
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  ADDFILE(V, ROOT, "F.BIN", PATTERN(5000, 21));
  WIPEFATS(V);
  const uint32_t SECTORS = V.SHAPE.TOTALSECTORS;
  PARTITION FIRST;
  FIRST.TYPE = GetParam().KIND == FAT32 ? 0x0C : 0x06;
  FIRST.FIRSTSECTOR = 2048;
  FIRST.SECTORS = SECTORS;
  FIRST.CONTENT = &V;
  PARTITION SECOND;
  SECOND.TYPE = 0x83;
  SECOND.FIRSTSECTOR = 2048 + SECTORS;
  SECOND.SECTORS = 2048;
  SAVEDISK(IN("disk.img"), 2048 + SECTORS + 2048, {FIRST, SECOND});
  const std::string DISK = LOOP(IN("disk.img"), {"-P"});
  if (DISK.empty()) GTEST_SKIP() << "losetup cannot attach a loop device here";
  if (!FILEEXISTS(DISK + "p1") || !FILEEXISTS(DISK + "p2"))
    GTEST_SKIP() << "the kernel made no partition devices for " << DISK;
  const std::string IMAGE = READFILE(IN("disk.img"));
  const struct {
    const char* WHAT;
    std::string DRIVE, OUTPUT, HOW;
  } ROWS[] = {
      {"the drive the disk, the output its partition", DISK, DISK + "p1",
       "a partition of its disk"},
      {"the drive the partition, the output its disk", DISK + "p1", DISK,
       "the disk of its partition"},
  };
  for (const auto& ROW : ROWS) {
    SCOPED_TRACE(ROW.WHAT);
    EXPECTREFUSED(ROW.DRIVE, ROW.OUTPUT, ROW.HOW);
    EXPECT_TRUE(READFILE(IN("disk.img")) == IMAGE) << "the disk changed";
  }
  const RUNRESULT R =
      RUN(GetParam().PROGRAM, {"--drive", "C=" + DISK + "p1", "C:\\F.BIN", DISK + "p2"}, FOLDER);
  EXPECT_EQ(R.STATUS, 0) << R.OUT;
}

BOTHEDITIONS(VOLUMEIDENTITY);

}  // namespace
