// Volumes whose layout is lost: a FAT32 boot sector damaged while its copy in sector 6 is sound,
// a disk whose partition table is gone. Each as mkfs.fat, mcopy and sfdisk write it, then
// damaged; both programs get the files back and say on stderr how the layout was found.

#include <gtest/gtest.h>

#include "tests/formatter.h"
#include "tests/image_writer.h"
#include "tests/program_runner.h"

namespace {

using LOSTLAYOUT = TEMPFOLDERTEST;

// A FAT32 volume of 64 MiB as mkfs.fat writes it, with a file in the root and one in a folder.
void FAT32CARD(const std::string& IMAGE) {
  FORMAT(IMAGE, 64ull << 20, {"-F", "32", "-s", "1", "-i", "1234ABCD", "-n", "CARD"});
}

void PUTFILE(const std::string& FOLDER, const std::string& IMAGE, const std::string& DOSPATH,
             const std::vector<uint8_t>& DATA) {
  WRITEFILE(FOLDER + "/host.bin", BYTESTEXT(DATA));
  MCOPY(IMAGE, FOLDER + "/host.bin", DOSPATH);
}

RUNRESULT FETCHFROM(const char* PROGRAM, const std::string& FOLDER, const std::string& DRIVE,
                    const std::string& PATH) {
  return RUN(PROGRAM, {"--drive", DRIVE, PATH, "out.bin"}, FOLDER);
}

// Sector 0 damaged in each way a card's is, sector 6 sound: the file comes back by the copy, in
// every mode, the report shows the copy's fields, and stderr says which sector stood for the
// boot sector and why.
TEST_F(LOSTLAYOUT, ADamagedFAT32BootSectorGivesWayToItsCopyInSector6) {
  const std::vector<uint8_t> DEEP = PATTERN(70000, 7), TOP = PATTERN(3000, 8);
  const struct {
    const char* DAMAGE;
    std::vector<uint8_t> SECTOR0;  // written over sector 0
    const char* SAYS;
  } CASES[] = {
      {"zeroed", std::vector<uint8_t>(512, 0), "(its boot sector is all zero bytes)"},
      {"noise", PATTERN(512, 99), "is damaged ("},
      {"a bad sector size", {}, "(its sectors are 0 bytes, not 512)"},
  };
  for (const auto& C : CASES) {
    SCOPED_TRACE(C.DAMAGE);
    const std::string IMAGE = IN("card.img");
    FAT32CARD(IMAGE);
    MMD(IMAGE, "::/DCIM");
    PUTFILE(FOLDER, IMAGE, "::/DCIM/DEEP.BIN", DEEP);
    PUTFILE(FOLDER, IMAGE, "::/TOP.BIN", TOP);
    // The copy's label differs from sector 0's, so that the report shows which was read.
    PUTBYTESAT(IMAGE, 6 * 512 + 71, {'B', 'A', 'C', 'K', 'U', 'P', ' ', ' ', ' ', ' ', ' '});
    if (C.SECTOR0.empty()) PUTBYTESAT(IMAGE, 11, {0, 0});
    else PUTBYTESAT(IMAGE, 0, C.SECTOR0);
    for (const char* PATH : {"C:\\DCIM\\DEEP.BIN", "C:\\TOP.BIN"}) {
      const RUNRESULT R = FETCHFROM(FATFETCHPROGRAM, FOLDER, "C=card.img", PATH);
      EXPECT_EQ(R.STATUS, 0) << PATH << R.OUT << R.ERR;
      EXPECT_TRUE(READFILE(IN("out.bin")) == BYTESTEXT(PATH[3] == 'D' ? DEEP : TOP)) << PATH;
      EXPECT_NE(R.OUT.find("Boot Sector Volume Label = BACKUP"), std::string::npos) << R.OUT;
      EXPECT_NE(R.ERR.find("fatfetch: the boot sector of drive C: is damaged"), std::string::npos)
          << R.ERR;
      EXPECT_NE(R.ERR.find(C.SAYS), std::string::npos) << R.ERR;
      EXPECT_NE(R.ERR.find("its backup at sector 6 was used"), std::string::npos) << R.ERR;
    }
    const RUNRESULT LIST = RUN(FATFETCHPROGRAM, {"--drive", "C=card.img", "--list", "C:\\"}, FOLDER);
    EXPECT_EQ(LIST.STATUS, 0) << LIST.ERR;
    EXPECT_NE(LIST.OUT.find("C:\\DCIM\\DEEP.BIN"), std::string::npos) << LIST.OUT;
    EXPECT_NE(LIST.ERR.find("its backup at sector 6 was used"), std::string::npos) << LIST.ERR;
    const RUNRESULT COPY =
        RUN(FATFETCHPROGRAM, {"--drive", "C=card.img", "--copy-all", "C:\\", "od"}, FOLDER);
    EXPECT_EQ(COPY.STATUS, 0) << COPY.ERR;
    EXPECT_TRUE(READFILE(IN("od/DCIM/DEEP.BIN")) == BYTESTEXT(DEEP));
    RUN("rm", {"-rf", "od", "card.img"}, FOLDER);
  }
}

// A sound sector 0 is read as it is, whatever sector 6 holds; a copy in sector 6 that does not
// name itself the backup (its own field gives another sector) is no copy; a sound FAT16 boot
// sector in sector 0 is recover's volume, never the old FAT32 copy behind it.
TEST_F(LOSTLAYOUT, Sector6StandsInOnlyForADamagedBootSectorAndOnlyAsTheCopy) {
  const std::string IMAGE = IN("card.img");
  FAT32CARD(IMAGE);
  PUTFILE(FOLDER, IMAGE, "::/TOP.BIN", PATTERN(3000, 8));
  PUTBYTESAT(IMAGE, 6 * 512 + 71, {'B', 'A', 'C', 'K', 'U', 'P', ' ', ' ', ' ', ' ', ' '});
  RUNRESULT R = FETCHFROM(FATFETCHPROGRAM, FOLDER, "C=card.img", "C:\\TOP.BIN");
  EXPECT_EQ(R.STATUS, 0);
  EXPECT_NE(R.OUT.find("Boot Sector Volume Label = CARD"), std::string::npos) << R.OUT;
  EXPECT_EQ(R.ERR.find("sector 6"), std::string::npos) << R.ERR;
  // The copy's backup field says 0: it is not taken.
  PUTBYTESAT(IMAGE, 6 * 512 + 50, {0, 0});
  PUTBYTESAT(IMAGE, 0, std::vector<uint8_t>(512, 0));
  RUN("rm", {"-f", "out.bin"}, FOLDER);
  R = FETCHFROM(FATFETCHPROGRAM, FOLDER, "C=card.img", "C:\\TOP.BIN");
  EXPECT_EQ(R.STATUS, 65) << R.OUT << R.ERR;
  EXPECT_EQ(R.ERR.find("sector 6 was used"), std::string::npos) << R.ERR;
  EXPECT_FALSE(FILEEXISTS(IN("out.bin")));
  // A FAT16 volume written over the start of the old FAT32 one, its copy still in sector 6.
  FAT32CARD(IMAGE);
  const std::vector<uint8_t> COPY = SECTORAT(IMAGE, 6);
  FORMAT(IN("small.img"), 32ull << 20, {"-F", "16", "-R", "1", "-i", "1234ABCD"});
  PUTBYTESAT(IMAGE, 0, SECTORAT(IN("small.img"), 0));
  PUTBYTESAT(IMAGE, 6 * 512, COPY);
  R = FETCHFROM(FATFETCHPROGRAM, FOLDER, "C=card.img", "C:\\TOP.BIN");
  EXPECT_EQ(R.STATUS, 65) << R.OUT << R.ERR;
  EXPECT_NE(R.OUT.find("it is a FAT16 or FAT12 volume"), std::string::npos) << R.OUT;
  EXPECT_EQ(R.ERR.find("sector 6 was used"), std::string::npos) << R.ERR;
}

}  // namespace
