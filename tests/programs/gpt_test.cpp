// Both programs on a GPT disk image as sfdisk partitions it, mkfs.fat formats it and mtools fills
// it: an EFI system partition, the FAT32 volume a user meets most often today, and a basic data
// partition after it; every FAT on the disk zeroed.

#include <gtest/gtest.h>

#include "tests/formatter.h"
#include "tests/image_writer.h"
#include "tests/program_runner.h"

namespace {

const uint64_t ESPSTART = 2048, ESPSECTORS = 81920;  // 40 MiB: FAT32 with 512-byte clusters
const uint64_t DATASTART = ESPSTART + ESPSECTORS, DATASECTORS = 65536;  // 32 MiB: FAT16
const uint64_t DISKSECTORS = DATASTART + DATASECTORS + 2048;

class GPTDISKS : public TEMPFOLDERTEST {
 protected:
  // disk.img: entry 1 the EFI system partition at 1 MiB, holding \EFI\BOOT\BOOTX64.EFI; entry 2
  // a basic data partition holding a FAT16 volume with \DOCS\README.TXT, its entries as plain
  // DOS writes them (no creation stamps), formatted on its own and copied in.
  void SetUp() override {
    TEMPFOLDERTEST::SetUp();
    DISK = IN("disk.img");
    PARTITIONDISK(DISK, DISKSECTORS * 512,
                  "label: gpt\n"
                  "label-id: 0B5E3C2A-7F41-4D8E-9A6B-1C2D3E4F5A6B\n"
                  "start=" +
                      std::to_string(ESPSTART) + ", size=" + std::to_string(ESPSECTORS) +
                      ", type=C12A7328-F81F-11D2-BA4B-00A0C93EC93B, "
                      "uuid=AAAAAAAA-AAAA-4AAA-8AAA-AAAAAAAAAAAA, name=\"EFI system partition\"\n"
                      "start=" +
                      std::to_string(DATASTART) + ", size=" + std::to_string(DATASECTORS) +
                      ", type=EBD0A0A2-B9E5-4433-87C0-68B6B72699C7, "
                      "uuid=BBBBBBBB-BBBB-4BBB-8BBB-BBBBBBBBBBBB, name=\"Basic data\"\n");
    FORMATAT(DISK, ESPSTART, ESPSECTORS, {"-F", "32", "-s", "1", "-i", "1234ABCD", "-n", "ESP"});
    const std::string ESP = DISK + "@@" + std::to_string(ESPSTART * 512);
    MMD(ESP, "::/EFI");
    MMD(ESP, "::/EFI/BOOT");
    WRITEFILE(IN("host.bin"), BYTESTEXT(LOADER));
    MCOPY(ESP, IN("host.bin"), "::/EFI/BOOT/BOOTX64.EFI");
    ZEROFATS(DISK, ESPSTART * 512);

    FORMAT(IN("data.img"), DATASECTORS * 512, {"-F", "16", "-i", "5678CDEF", "-n", "DATA"});
    MMD(IN("data.img"), "::/DOCS");
    WRITEFILE(IN("host.bin"), BYTESTEXT(README));
    MCOPY(IN("data.img"), IN("host.bin"), "::/DOCS/README.TXT");
    ZEROCREATIONSTAMPS(IN("data.img"));
    ZEROFATS(IN("data.img"));
    const std::string VOLUME = READFILE(IN("data.img"));
    PUTBYTESAT(DISK, DATASTART * 512, std::vector<uint8_t>(VOLUME.begin(), VOLUME.end()));
    unlink(IN("data.img").c_str());
    unlink(IN("host.bin").c_str());
  }
  std::string DISK;
  const std::vector<uint8_t> LOADER = PATTERN(300000, 7);
  const std::vector<uint8_t> README = PATTERN(9000, 8);
};

TEST_F(GPTDISKS, EachProgramReadsItsVolumeOffTheDiskWithEveryFATZeroed) {
  // The FATs are really gone: a tool that follows them does not get the loader back.
  const std::string ESP = DISK + "@@" + std::to_string(ESPSTART * 512);
  RUN("mcopy", {"-n", "-i", ESP, "::/EFI/BOOT/BOOTX64.EFI", IN("mcopy.bin")}, FOLDER,
      {"MTOOLS_SKIP_CHECK=1"});
  EXPECT_NE(READFILE(IN("mcopy.bin")), BYTESTEXT(LOADER));
  unlink(IN("mcopy.bin").c_str());

  const struct {
    const char* WHAT;
    const char* PROGRAM;
    const char* DRIVE;
    const char* PATH;
    int STATUS;
    const std::vector<uint8_t>* DATA;  // what out.bin holds; none when the run finds no volume
    const char* SAYS;                  // then, a part of the last line
    const char* ADVICE;                // and the stderr line that names the partition to map
  } CASES[] = {
      {"fatfetch takes the EFI system partition", FATFETCHPROGRAM, "C=disk.img",
       "C:\\EFI\\BOOT\\BOOTX64.EFI", 0, &LOADER, "", ""},
      {"fatfetch @1", FATFETCHPROGRAM, "C=disk.img@1", "C:\\EFI\\BOOT\\BOOTX64.EFI", 0, &LOADER, "",
       ""},
      {"recover @2 takes the basic data partition", RECOVERPROGRAM, "C=disk.img@2",
       "C:\\DOCS\\README.TXT", 0, &README, "", ""},
      {"recover without @2 is given the EFI system partition, which is FAT32", RECOVERPROGRAM,
       "C=disk.img", "C:\\DOCS\\README.TXT", 65, nullptr, "holds no usable FAT16 or FAT12 volume",
       "recover: partition 2 of disk.img holds a FAT16 or FAT12 volume: map it with --drive "
       "C=disk.img@2\n"},
      {"fatfetch @2 is given the FAT16 volume", FATFETCHPROGRAM, "C=disk.img@2",
       "C:\\DOCS\\README.TXT", 65, nullptr, "holds no usable FAT32 volume",
       "fatfetch: partition 1 of disk.img holds a FAT32 volume: map it with --drive "
       "C=disk.img@1\n"},
  };
  for (const auto& C : CASES) {
    SCOPED_TRACE(C.WHAT);
    const RUNRESULT R = RUN(C.PROGRAM, {"--drive", C.DRIVE, C.PATH, "out.bin"}, FOLDER);
    EXPECT_EQ(R.STATUS, C.STATUS) << R.OUT << R.ERR;
    if (C.DATA) {
      EXPECT_TRUE(READFILE(IN("out.bin")) == BYTESTEXT(*C.DATA));
      // Nothing after the report's closing rule.
      EXPECT_EQ(R.OUT.substr(R.OUT.size() - 61), std::string(59, '-') + "\r\n");
    } else {
      EXPECT_FALSE(FILEEXISTS(IN("out.bin")));
      EXPECT_NE(R.OUT.find(C.SAYS), std::string::npos) << R.OUT;
      EXPECT_NE(R.ERR.find(C.ADVICE), std::string::npos) << R.ERR;
    }
    if (!*C.ADVICE) { EXPECT_EQ(R.ERR.find("partition"), std::string::npos) << R.ERR; }
    unlink(IN("out.bin").c_str());
  }
  EXPECT_EQ(FOLDERNAMES(FOLDER), std::vector<std::string>{"disk.img"});
}

TEST_F(GPTDISKS, ADamagedPrimaryGPTIsReadThroughItsBackupAndTwoAreAUsageError) {
  PUTBYTESAT(DISK, 512, std::vector<uint8_t>(512, 0));
  for (const char* DRIVE : {"C=disk.img", "C=disk.img@1"}) {
    SCOPED_TRACE(DRIVE);
    const RUNRESULT R =
        RUN(FATFETCHPROGRAM, {"--drive", DRIVE, "C:\\EFI\\BOOT\\BOOTX64.EFI", "out.bin"}, FOLDER);
    EXPECT_EQ(R.STATUS, 0) << R.OUT << R.ERR;
    EXPECT_TRUE(READFILE(IN("out.bin")) == BYTESTEXT(LOADER));
    unlink(IN("out.bin").c_str());
  }

  PUTBYTESAT(DISK, (DISKSECTORS - 1) * 512, std::vector<uint8_t>(512, 0));
  for (const char* PROGRAM : {FATFETCHPROGRAM, RECOVERPROGRAM}) {
    for (const char* DRIVE : {"C=disk.img", "C=disk.img@2"}) {
      SCOPED_TRACE(std::string(PROGRAM) + " " + DRIVE);
      const RUNRESULT R =
          RUN(PROGRAM, {"--drive", DRIVE, "C:\\EFI\\BOOT\\BOOTX64.EFI", "out.bin"}, FOLDER);
      const std::string NAME = std::string(PROGRAM).substr(std::string(PROGRAM).rfind('/') + 1);
      EXPECT_EQ(R.STATUS, 64);
      EXPECT_EQ(R.OUT, "");
      EXPECT_EQ(R.ERR, NAME +
                           ": disk.img has a protective MBR but no valid GPT: the header in "
                           "sector 1, its backup and their entry arrays fail their checks\n");
    }
  }
  EXPECT_EQ(FOLDERNAMES(FOLDER), std::vector<std::string>{"disk.img"});
}

}  // namespace
