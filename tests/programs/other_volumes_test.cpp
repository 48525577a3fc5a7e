// Both programs given what is no FAT volume: another file system as its formatter writes it, a
// disk's partition table, a photo, an empty partition. Each run names what it was given, in
// every mode, with the exit status 65, and names the other program only for that program's kind.

#include <gtest/gtest.h>

#include "tests/image_writer.h"
#include "tests/program_runner.h"

namespace {

using OTHERVOLUMES = TEMPFOLDERTEST;

const std::vector<std::string> SBINPATH = {"PATH=/usr/sbin:/sbin:/usr/bin:/bin"};

// Runs PROGRAM on X.img with drive C: in each mode (one-file, --list, --copy-all) and checks
// that each ends 65 with SAYS in its line and no word of the other program.
void EXPECTNAMED(const std::string& FOLDER, const std::string& IMAGE, const std::string& SAYS) {
  for (const char* PROGRAM : {FATFETCHPROGRAM, RECOVERPROGRAM}) {
    const std::vector<std::vector<std::string>> MODES = {
        {"C:\\A.TXT", "out"}, {"--list", "C:\\"}, {"--copy-all", "C:\\", "od"}};
    for (const std::vector<std::string>& WORDS : MODES) {
      SCOPED_TRACE(std::string(PROGRAM) + " " + WORDS[0]);
      std::vector<std::string> ARGUMENTS = {"--drive", "C=" + IMAGE};
      ARGUMENTS.insert(ARGUMENTS.end(), WORDS.begin(), WORDS.end());
      const RUNRESULT R = RUN(PROGRAM, ARGUMENTS, FOLDER);
      EXPECT_EQ(R.STATUS, 65) << R.OUT << R.ERR;
      EXPECT_NE((R.OUT + R.ERR).find(SAYS), std::string::npos) << R.OUT << R.ERR;
      EXPECT_EQ((R.OUT + R.ERR).find("read by recover"), std::string::npos) << R.OUT;
      EXPECT_EQ((R.OUT + R.ERR).find("which fatfetch reads"), std::string::npos) << R.OUT;
      EXPECT_FALSE(FILEEXISTS(FOLDER + "/out"));
      EXPECT_FALSE(FILEEXISTS(FOLDER + "/od"));
    }
  }
}

TEST_F(OTHERVOLUMES, EachFileSystemAsItsFormatterWritesItIsNamed) {
  const struct {
    const char* TOOL;  // the formatter, and its package
    const char* PACKAGE;
    std::vector<std::string> ARGUMENTS;  // before the image's name
    const char* SAYS;
  } CASES[] = {
      {"mkfs.exfat", "exfatprogs", {}, "it is an exFAT volume: exFAT volumes are read by exfatfetch"},
      {"mkfs.ntfs", "ntfs-3g", {"-F", "-Q", "-q"}, "it is an NTFS volume"},
      {"mkfs.ext2", "e2fsprogs", {"-q", "-F"}, "it is an ext2 volume"},
      {"mkfs.ext3", "e2fsprogs", {"-q", "-F"}, "it is an ext3 volume"},
      {"mkfs.ext4", "e2fsprogs", {"-q", "-F"}, "it is an ext4 volume"},
  };
  std::string MISSING;
  for (const auto& C : CASES) {
    SCOPED_TRACE(C.TOOL);
    const std::string IMAGE = std::string(C.TOOL) + ".img";
    ASSERT_EQ(RUN("truncate", {"-s", "16M", IMAGE}, FOLDER).STATUS, 0);
    std::vector<std::string> ARGUMENTS = C.ARGUMENTS;
    ARGUMENTS.push_back(IMAGE);
    const RUNRESULT MADE = RUN(C.TOOL, ARGUMENTS, FOLDER, SBINPATH);
    if (MADE.STATUS == 127) {
      MISSING += std::string(MISSING.empty() ? "" : ", ") + C.TOOL + " (apt-get install " +
                 C.PACKAGE + ")";
      continue;
    }
    ASSERT_EQ(MADE.STATUS, 0) << MADE.ERR;
    EXPECTNAMED(FOLDER, IMAGE, C.SAYS);
  }
  if (!MISSING.empty()) GTEST_SKIP() << "not installed here: " << MISSING;
}

TEST_F(OTHERVOLUMES, APhotoAnEmptyPartitionAndADisksPartitionTableAreNamed) {
  // A JPEG photo off the card, given in place of the card's image.
  std::string PHOTO = "\xFF\xD8\xFF\xE0\x00\x10JFIF";
  PHOTO += BYTESTEXT(PATTERN(20000, 9));
  WRITEFILE(IN("photo.jpg"), PHOTO);
  EXPECTNAMED(FOLDER, "photo.jpg", "it is a JPEG picture, not a volume");
  // A partition never formatted, or wiped.
  WRITEFILE(IN("empty.img"), std::string(1 << 20, '\0'));
  EXPECTNAMED(FOLDER, "empty.img", "its boot sector is all zero bytes");
  // A disk whose partitions are no FAT type (a Linux one, and one for NTFS or exFAT): sector 0
  // stays the volume, and is named for what it is, with the @N that picks a partition.
  SAVEDISK(IN("disk.img"), 16384, {{0x83, 2048, 4096, nullptr}, {0x07, 8192, 4096, nullptr}});
  EXPECTNAMED(FOLDER, "disk.img",
              "its sector 0 is a disk's partition table (an MBR with partitions 1 and 2), not a "
              "boot sector; name the partition to read with @N after the image, as in --drive "
              "C=disk.img@1");
  // The same table with FAT volumes in partitions of no FAT type: each program names the one
  // that holds its own kind, with the option that maps it.
  VOLUMESHAPE SHAPE;
  const VOLUME THIRTYTWO = NEWVOLUME(SHAPE);
  SHAPE.KIND = FAT16;
  const VOLUME SIXTEEN = NEWVOLUME(SHAPE);
  SAVEDISK(IN("typed.img"), 16384, {{0x83, 2048, 8192, &THIRTYTWO}, {0x07, 10240, 4096, &SIXTEEN}});
  const struct {
    const char* PROGRAM;
    const char* SAYS;
  } HOLDING[] = {
      {FATFETCHPROGRAM,
       "(an MBR with partitions 1 and 2), not a boot sector; partition 1 holds a "
       "FAT32 volume: map it with --drive C=typed.img@1"},
      {RECOVERPROGRAM,
       "(an MBR with partitions 1 and 2), not a boot sector; partition 2 holds a "
       "FAT16 or FAT12 volume: map it with --drive C=typed.img@2"},
  };
  for (const auto& C : HOLDING) {
    SCOPED_TRACE(C.PROGRAM);
    const RUNRESULT R = RUN(C.PROGRAM, {"--drive", "C=typed.img", "C:\\A.TXT", "out"}, FOLDER);
    EXPECT_EQ(R.STATUS, 65);
    EXPECT_NE(R.OUT.find(C.SAYS), std::string::npos) << R.OUT;
  }
  // A file with no boot sector's signature and no mark of anything known.
  WRITEFILE(IN("noise.bin"), BYTESTEXT(PATTERN(4096, 11)));
  EXPECTNAMED(FOLDER, "noise.bin", "no 0x55AA signature at its end");
}

}  // namespace
