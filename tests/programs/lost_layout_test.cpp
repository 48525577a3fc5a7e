// Volumes whose layout is lost: a FAT32 boot sector damaged while its copy in sector 6 is sound,
// a disk whose partition table is gone. Each as mkfs.fat, mcopy and sfdisk write it, then
// damaged; both programs get the files back and say on stderr how the layout was found.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "tests/formatter.h"
#include "tests/image_writer.h"
#include "tests/program_runner.h"

namespace {

using LOSTLAYOUT = TEMPFOLDERTEST;

// Where mkfs.fat is, for a run of it outside the formatter's helpers.
std::vector<std::string> SBIN() { return {"PATH=/usr/sbin:/sbin:/usr/bin:/bin"}; }

// A FAT32 volume of 64 MiB as mkfs.fat writes it, with a file in the root and one in a folder.
void FAT32CARD(const std::string& IMAGE) {
  FORMAT(IMAGE, 64ull << 20, {"-F", "32", "-s", "1", "-i", "1234ABCD", "-n", "CARD"});
}

void PUTFILE(const std::string& FOLDER, const std::string& IMAGE, const std::string& DOSPATH,
             const std::vector<uint8_t>& DATA) {
  WRITEFILE(FOLDER + "/host.bin", BYTESTEXT(DATA));
  MCOPY(IMAGE, FOLDER + "/host.bin", DOSPATH);
}

// recover takes entries as mtools writes them (creation stamps set) with --any-writer.
bool ISRECOVER(const char* PROGRAM) { return std::string(PROGRAM) == RECOVERPROGRAM; }

RUNRESULT FETCHFROM(const char* PROGRAM, const std::string& FOLDER, const std::string& DRIVE,
                    const std::string& PATH) {
  if (ISRECOVER(PROGRAM))
    return RUN(PROGRAM, {"--any-writer", "--drive", DRIVE, PATH, "out.bin"}, FOLDER);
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
    const RUNRESULT LIST =
        RUN(FATFETCHPROGRAM, {"--drive", "C=card.img", "--list", "C:\\"}, FOLDER);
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

// A disk of 64 MiB whose partition table is gone, its volume at FIRSTSECTOR as mkfs.fat writes
// it (FAT32 or FAT16 by KIND), with DATA as ::/DCIM/PHOTO.BIN. DAMAGE says what is gone.
enum TABLEDAMAGE : uint8_t { SECTOR0ZEROED, ENTRIESZEROED, BOOTTOO };

void LOSTTABLEDISK(const std::string& FOLDER, const std::string& DISK, const uint64_t& FIRSTSECTOR,
                   const char* KIND, const std::vector<uint8_t>& DATA, const TABLEDAMAGE& DAMAGE) {
  const uint64_t SECTORS = 90000;
  PARTITIONDISK(DISK, 64ull << 20,
                "label: dos\nstart=" + std::to_string(FIRSTSECTOR) +
                    ", size=" + std::to_string(SECTORS) + ", type=c\n");
  FORMATAT(DISK, FIRSTSECTOR, SECTORS, {"-F", KIND, "-i", "1234ABCD", "-n", "FOUND"});
  const std::string AT = DISK + "@@" + std::to_string(FIRSTSECTOR * 512);
  MMD(AT, "::/DCIM");
  PUTFILE(FOLDER, AT, "::/DCIM/PHOTO.BIN", DATA);
  if (DAMAGE == ENTRIESZEROED) PUTBYTESAT(DISK, 446, std::vector<uint8_t>(64, 0));
  else PUTBYTESAT(DISK, 0, std::vector<uint8_t>(512, 0));
  if (DAMAGE == BOOTTOO) PUTBYTESAT(DISK, FIRSTSECTOR * 512, std::vector<uint8_t>(512, 0));
}

// The search finds the volume wherever a card's writer put it, in the order of its passes, and
// stderr says where and how; both editions, the table zeroed or only its entries.
TEST_F(LOSTLAYOUT, ADiskWithNoPartitionTableIsSearchedForItsVolume) {
  const std::vector<uint8_t> PHOTO = PATTERN(50000, 3);
  const struct {
    const char* PROGRAM;
    const char* KIND;
    uint64_t FIRSTSECTOR;
    TABLEDAMAGE DAMAGE;
    const char* SAYS;
  } CASES[] = {
      {FATFETCHPROGRAM, "32", 2048, SECTOR0ZEROED,
       "the search found a FAT32 volume by its boot sector at sector 2048, a 1 MiB boundary "
       "(confirmed: its copy 6 sectors on agrees); drive C: is that volume, as --drive "
       "C=disk.img@+2048 maps it"},
      {FATFETCHPROGRAM, "32", 63, ENTRIESZEROED,
       "by its boot sector at sector 63, a multiple of 63 sectors"},
      {FATFETCHPROGRAM, "32", 5001, SECTOR0ZEROED,
       "by its boot sector at sector 5001, found by a look at every sector"},
      {FATFETCHPROGRAM, "32", 8192, BOOTTOO,
       "by the copy of its boot sector at sector 8198 (its boot sector at sector 8192, a 1 MiB "
       "boundary, is damaged; confirmed: its FAT's first entries hold the media byte"},
      {RECOVERPROGRAM, "16", 2048, SECTOR0ZEROED,
       "the search found a FAT16 volume by its boot sector at sector 2048, a 1 MiB boundary "
       "(confirmed: its FAT's first entries hold the media byte and the end mark)"},
      {RECOVERPROGRAM, "12", 4095, ENTRIESZEROED,
       "a FAT12 volume by its boot sector at sector 4095"},
  };
  for (const auto& C : CASES) {
    SCOPED_TRACE(std::string(C.KIND) + " at " + std::to_string(C.FIRSTSECTOR));
    LOSTTABLEDISK(FOLDER, IN("disk.img"), C.FIRSTSECTOR, C.KIND, PHOTO, C.DAMAGE);
    const RUNRESULT R = FETCHFROM(C.PROGRAM, FOLDER, "C=disk.img", "C:\\DCIM\\PHOTO.BIN");
    EXPECT_EQ(R.STATUS, 0) << R.OUT << R.ERR;
    EXPECT_TRUE(READFILE(IN("out.bin")) == BYTESTEXT(PHOTO));
    EXPECT_NE(R.ERR.find("disk.img has no partition table"), std::string::npos) << R.ERR;
    EXPECT_NE(R.ERR.find(C.SAYS), std::string::npos) << R.ERR;
    EXPECT_NE(R.OUT.find("Boot Sector Volume Label = FOUND"), std::string::npos) << R.OUT;
    const RUNRESULT LIST =
        RUN(C.PROGRAM, {"--any-writer", "--drive", "C=disk.img", "--list", "C:\\"}, FOLDER);
    EXPECT_EQ(LIST.STATUS, 0) << LIST.ERR;
    EXPECT_NE(LIST.OUT.find("C:\\DCIM\\PHOTO.BIN"), std::string::npos) << LIST.OUT;
    // The suffix the line gives maps the same volume.
    const RUNRESULT AT = FETCHFROM(
        C.PROGRAM, FOLDER, "C=disk.img@+" + std::to_string(C.FIRSTSECTOR), "C:\\DCIM\\PHOTO.BIN");
    EXPECT_EQ(AT.STATUS, C.DAMAGE == BOOTTOO && ISRECOVER(C.PROGRAM) ? 65 : 0) << AT.ERR;
    EXPECT_EQ(AT.ERR.find("no partition table"), std::string::npos) << AT.ERR;
    RUN("rm", {"-f", "out.bin", "disk.img"}, FOLDER);
  }
}

// A volume at a 1 MiB boundary is found before one at a lower sector that only a later pass
// looks at; a boot sector no second fact confirms (its FATs zeroed) is passed over; a disk with
// none ends 65 as before, its sector 0 named.
TEST_F(LOSTLAYOUT, TheSearchKeepsItsPassesOrderAndTakesOnlyConfirmedVolumes) {
  const std::string DISK = IN("disk.img");
  PARTITIONDISK(DISK, 64ull << 20, "label: dos\nstart=63, size=40000, type=c\n");
  FORMATAT(DISK, 63, 40000, {"-F", "16", "-i", "1234ABCD", "-n", "ODD"});
  FORMATAT(DISK, 61440, 40000, {"-F", "16", "-i", "1234ABCD", "-n", "ALIGNED"});
  PUTBYTESAT(DISK, 0, std::vector<uint8_t>(512, 0));
  RUNRESULT R = FETCHFROM(RECOVERPROGRAM, FOLDER, "C=disk.img", "C:\\NONE.TXT");
  EXPECT_NE(R.ERR.find("at sector 61440, a 1 MiB boundary"), std::string::npos) << R.ERR;
  EXPECT_NE(R.OUT.find("Boot Sector Volume Label = ALIGNED"), std::string::npos) << R.OUT;
  // The aligned one's FATs zeroed: nothing confirms it, and the one at sector 63 is taken.
  ZEROFATS(DISK, 61440 * 512);
  R = FETCHFROM(RECOVERPROGRAM, FOLDER, "C=disk.img", "C:\\NONE.TXT");
  EXPECT_NE(R.ERR.find("at sector 63, a multiple of 63 sectors"), std::string::npos) << R.ERR;
  ZEROFATS(DISK, 63 * 512);
  R = FETCHFROM(RECOVERPROGRAM, FOLDER, "C=disk.img", "C:\\NONE.TXT");
  EXPECT_EQ(R.STATUS, 65) << R.ERR;
  EXPECT_EQ(R.ERR.find("the search found"), std::string::npos) << R.ERR;
  EXPECT_NE(R.OUT.find("its boot sector is all zero bytes"), std::string::npos) << R.OUT;
}

// --volumes lists the table's entries and the volumes the search finds outside them, each with
// the suffix that maps it; with the table gone, the search alone finds them all, a FAT32 one
// whose boot sector is damaged by its copy. Each suffix maps its volume.
TEST_F(LOSTLAYOUT, VolumesListsEveryVolumeWithTheSuffixThatMapsIt) {
  const std::string DISK = IN("disk.img");
  PARTITIONDISK(DISK, 64ull << 20,
                "label: dos\nstart=2048, size=70000, type=c\nstart=100352, size=20000, type=6\n");
  FORMATAT(DISK, 2048, 70000, {"-F", "32", "-i", "1234ABCD", "-n", "THIRTYTWO"});
  FORMATAT(DISK, 80001, 8000, {"-F", "12", "-i", "1234ABCD", "-n", "STRAY"});
  FORMATAT(DISK, 100352, 20000, {"-F", "16", "-i", "1234ABCD", "-n", "SIXTEEN"});
  const auto VOLUMES = [&](const char* PROGRAM, const bool& JSON) {
    std::vector<std::string> ARGUMENTS = {"--drive", "C=disk.img", "--volumes"};
    if (JSON) ARGUMENTS.push_back("--json");
    return RUN(PROGRAM, ARGUMENTS, FOLDER);
  };
  RUNRESULT R = VOLUMES(FATFETCHPROGRAM, false);
  EXPECT_EQ(R.STATUS, 0) << R.ERR;
  EXPECT_EQ(R.OUT,
            "C=disk.img@1            FAT32  34.2 MiB  at sector 2048  \"THIRTYTWO\"  partition "
            "entry 1\n"
            "C=disk.img@+80001       FAT12  3.9 MiB  at sector 80001  \"STRAY\"  boot sector (its "
            "FAT's first entries hold the media byte and the end mark)\n"
            "C=disk.img@2            FAT16  9.8 MiB  at sector 100352  \"SIXTEEN\"  partition "
            "entry 2\n");
  EXPECT_EQ(R.ERR, "");
  // Both programs list alike; the table gone, every volume is found by the search.
  PUTBYTESAT(DISK, 0, std::vector<uint8_t>(512, 0));
  PUTBYTESAT(DISK, 2048 * 512, std::vector<uint8_t>(512, 0));
  R = VOLUMES(RECOVERPROGRAM, true);
  EXPECT_EQ(R.STATUS, 0) << R.ERR;
  EXPECT_EQ(R.OUT,
            "{\"drive\": \"C:\", \"image\": \"disk.img\", \"suffix\": \"@+2048\", \"sector\": "
            "2048, \"kind\": \"FAT32\", \"sectors\": 69984, \"bytes\": 35831808, \"label\": "
            "\"THIRTYTWO\", \"found\": \"backup boot sector\", \"confirmed\": \"its FAT's first "
            "entries hold the media byte and the end mark\", \"fits\": true}\n"
            "{\"drive\": \"C:\", \"image\": \"disk.img\", \"suffix\": \"@+80001\", \"sector\": "
            "80001, \"kind\": \"FAT12\", \"sectors\": 8000, \"bytes\": 4096000, \"label\": "
            "\"STRAY\", \"found\": \"boot sector\", \"confirmed\": \"its FAT's first entries hold "
            "the media byte and the end mark\", \"fits\": true}\n"
            "{\"drive\": \"C:\", \"image\": \"disk.img\", \"suffix\": \"@+100352\", \"sector\": "
            "100352, \"kind\": \"FAT16\", \"sectors\": 20000, \"bytes\": 10240000, \"label\": "
            "\"SIXTEEN\", \"found\": \"boot sector\", \"confirmed\": \"its FAT's first entries "
            "hold the media byte and the end mark\", \"fits\": true}\n");
  // Each suffix maps its volume: the report names its label.
  const struct {
    const char* PROGRAM;
    const char* SUFFIX;
    const char* LABEL;
  } MAPS[] = {{FATFETCHPROGRAM, "@+2048", "THIRTYTWO"},
              {RECOVERPROGRAM, "@+80001", "STRAY"},
              {RECOVERPROGRAM, "@+100352", "SIXTEEN"}};
  for (const auto& M : MAPS) {
    const RUNRESULT ONE =
        FETCHFROM(M.PROGRAM, FOLDER, std::string("C=disk.img") + M.SUFFIX, "C:\\NONE.TXT");
    EXPECT_NE(ONE.OUT.find(std::string("Boot Sector Volume Label = ") + M.LABEL), std::string::npos)
        << M.SUFFIX << ONE.OUT;
  }
}

// What --volumes and @+SECTOR refuse: a path beside --volumes, --volumes with --list, a sector
// past the image's end; a file with no volume lists none and ends 1.
TEST_F(LOSTLAYOUT, VolumesAndStartSectorsRefuseWhatTheyCannotDo) {
  WRITEFILE(IN("noise.bin"), BYTESTEXT(PATTERN(1 << 20, 5)));
  const struct {
    std::vector<std::string> ARGUMENTS;
    int STATUS;
    const char* SAYS;
  } CASES[] = {
      {{"--drive", "C=noise.bin", "--volumes", "C:\\"}, 64, "--volumes takes no path"},
      {{"--drive", "C=noise.bin", "--volumes", "--list", "C:\\"}, 64, "cannot be asked for with"},
      {{"--volumes"}, 64, "--volumes wants a drive"},
      {{"--drive", "C=noise.bin@+2048", "C:\\A.TXT", "out"},
       64,
       "noise.bin has no sector 2048 (it holds 2048 sectors)"},
      {{"--drive", "C=noise.bin@+", "C:\\A.TXT", "out"}, 64, "cannot open noise.bin@+"},
      {{"--drive", "C=noise.bin", "--volumes"}, 1, "no volume found on noise.bin"},
  };
  for (const auto& C : CASES) {
    SCOPED_TRACE(C.SAYS);
    for (const char* PROGRAM : {FATFETCHPROGRAM, RECOVERPROGRAM}) {
      const RUNRESULT R = RUN(PROGRAM, C.ARGUMENTS, FOLDER);
      EXPECT_EQ(R.STATUS, C.STATUS) << R.ERR;
      EXPECT_NE(R.ERR.find(C.SAYS), std::string::npos) << R.ERR;
      EXPECT_EQ(R.OUT, "");
    }
  }
}

// A volume with no boot sector left: the layout comes from its folder heads, both editions, and
// every mode works by it; the FATs found in front of the data give the chains, so a file in two
// pieces comes back whole; the report shows the inferred values and stderr says how many heads
// gave them. With the FATs wiped too, the layout stands alone and no FAT is said.
TEST_F(LOSTLAYOUT, WithNoBootSectorLeftTheLayoutIsInferredFromTheFolderHeads) {
  const std::vector<uint8_t> DEEP = PATTERN(30000, 4), TOP = PATTERN(900, 5),
                             HOLE = PATTERN(20000, 6), PIECES = PATTERN(60000, 7);
  const struct {
    const char* PROGRAM;
    std::vector<std::string> FORMAT;
    uint64_t BYTES;
    const char* SAYS;
    const char* FATS;      // how the line goes on: the FATs found
    const char* RESERVED;  // the report's line: the sectors in front of the first FAT
    uint64_t FATSEND;      // the sector after the last FAT's
  } CASES[] = {
      {FATFETCHPROGRAM,
       {"-F", "32", "-s", "8"},
       300ull << 20,
       "the layout was inferred from its folders: 4 KiB clusters (8 sectors), cluster 2 at sector "
       "1232, the root from cluster 2 (2 folders name it as parent), from 3 folder heads that all "
       "agree",
       ", and its 2 FATs of 600 sectors from sector 32 in front of it",
       "Reserved Sectors         =  32 ",
       1232},
      {RECOVERPROGRAM,
       {"-F", "16", "-s", "4"},
       64ull << 20,
       "the layout was inferred from its folders: 2 KiB clusters (4 sectors), cluster 2 at sector "
       "292, the root directory area at sectors 260 to 291, from 3 folder heads that all agree",
       ", and its 2 FATs of 128 sectors from sector 4 in front of it",
       "Reserved Sectors         =  4 ",
       260},
      {RECOVERPROGRAM,
       {"-F", "12", "-s", "2"},
       4ull << 20,
       "the layout was inferred from its folders: 1 KiB clusters (2 sectors)",
       ", and its 2 FATs of ",
       "Reserved Sectors         =  1 ",
       25},
  };
  for (const auto& C : CASES) {
    SCOPED_TRACE(C.SAYS);
    const std::string IMAGE = IN("card.img");
    std::vector<std::string> ARGUMENTS = C.FORMAT;
    ARGUMENTS.insert(ARGUMENTS.end(), {"-i", "1234ABCD"});
    FORMAT(IMAGE, C.BYTES, ARGUMENTS);
    for (const char* FOLDERNAME : {"::/DCIM", "::/DCIM/100PHOTO", "::/DOCS"})
      MMD(IMAGE, FOLDERNAME);
    PUTFILE(FOLDER, IMAGE, "::/DCIM/100PHOTO/DEEP.BIN", DEEP);
    PUTFILE(FOLDER, IMAGE, "::/TOP.BIN", TOP);
    // A file in two pieces: the hole a deleted file left, and what follows the last file. FAT32
    // keeps where to look for free clusters in its second sector: from the data's start.
    PUTFILE(FOLDER, IMAGE, "::/DOCS/HOLE.BIN", HOLE);
    PUTFILE(FOLDER, IMAGE, "::/DOCS/AFTER.BIN", TOP);
    MDEL(IMAGE, "::/DOCS/HOLE.BIN");
    if (C.PROGRAM == std::string(FATFETCHPROGRAM)) PUTBYTESAT(IMAGE, 512 + 492, {2, 0, 0, 0});
    PUTFILE(FOLDER, IMAGE, "::/DOCS/PIECES.BIN", PIECES);
    PUTBYTESAT(IMAGE, 0, std::vector<uint8_t>(512, 0));
    PUTBYTESAT(IMAGE, 6 * 512, std::vector<uint8_t>(512, 0));
    for (const char* PATH :
         {"C:\\DCIM\\100PHOTO\\DEEP.BIN", "C:\\TOP.BIN", "C:\\DOCS\\PIECES.BIN"}) {
      const RUNRESULT R = FETCHFROM(C.PROGRAM, FOLDER, "C=card.img", PATH);
      EXPECT_EQ(R.STATUS, 0) << PATH << R.OUT << R.ERR;
      const std::vector<uint8_t>& WANTED =
          PATH[3] == 'D' && PATH[4] == 'C' ? DEEP : PATH[3] == 'T' ? TOP : PIECES;
      EXPECT_TRUE(READFILE(IN("out.bin")) == BYTESTEXT(WANTED)) << PATH;
      EXPECT_NE(R.ERR.find("has no boot sector to read it by (its boot sector is all zero bytes"),
                std::string::npos)
          << R.ERR;
      EXPECT_NE(R.ERR.find(C.SAYS), std::string::npos) << R.ERR;
      EXPECT_NE(R.ERR.find(C.FATS), std::string::npos) << R.ERR;
      EXPECT_NE(R.OUT.find(C.RESERVED), std::string::npos) << R.OUT;
      EXPECT_NE(R.OUT.find("Number of Fats           =  2 "), std::string::npos) << R.OUT;
    }
    const RUNRESULT COPY = RUN(
        C.PROGRAM, {"--any-writer", "--drive", "C=card.img", "--copy-all", "C:\\", "od"}, FOLDER);
    EXPECT_EQ(COPY.STATUS, 0) << COPY.ERR;
    EXPECT_TRUE(READFILE(IN("od/DCIM/100PHOTO/DEEP.BIN")) == BYTESTEXT(DEEP));
    EXPECT_TRUE(READFILE(IN("od/TOP.BIN")) == BYTESTEXT(TOP));
    EXPECT_TRUE(READFILE(IN("od/DOCS/PIECES.BIN")) == BYTESTEXT(PIECES));
    // The FATs wiped as well: the layout alone, the file in one piece read as it follows.
    PUTBYTESAT(IMAGE, 512, std::vector<uint8_t>((C.FATSEND - 1) * 512, 0));
    const RUNRESULT R = FETCHFROM(C.PROGRAM, FOLDER, "C=card.img", "C:\\TOP.BIN");
    EXPECT_EQ(R.STATUS, 0) << R.ERR;
    EXPECT_TRUE(READFILE(IN("out.bin")) == BYTESTEXT(TOP));
    EXPECT_NE(R.ERR.find("that all agree, and no FAT in front of it"), std::string::npos) << R.ERR;
    EXPECT_NE(R.OUT.find("Number of Fats           =  0 "), std::string::npos) << R.OUT;
    RUN("rm", {"-rf", "od", "card.img", "out.bin"}, FOLDER);
  }
}

// A volume with no boot sector left is told apart by its folders: FAT16 and FAT12 keep a root
// directory area just before cluster 2, FAT32 its FAT. Each program sends the other's volume on
// to the other (65, nothing written) and reads its own; --volumes names the volume's kind and
// that its layout was inferred.
TEST_F(LOSTLAYOUT, WithNoBootSectorTheFoldersTellWhichProgramReadsTheVolume) {
  const std::vector<uint8_t> DATA = PATTERN(9000, 3);
  const struct {
    std::vector<std::string> FORMAT;
    uint64_t BYTES;
    const char* READER;
    const char* OTHER;
    const char* OTHERSAYS;
    const char* VOLUMESLINE;
  } CASES[] = {
      {{"-F", "16", "-s", "4"},
       32ull << 20,
       RECOVERPROGRAM,
       FATFETCHPROGRAM,
       "they are a FAT16 or FAT12 volume's, whose root directory area lies at sectors 132 to 163, "
       "before cluster 2, where a FAT32 volume has its FAT: recover reads it",
       "C=card.img              FAT16  32.0 MiB  at sector 0  (no label)  inferred from 2 heads "
       "(2 KiB clusters, cluster 2 at sector 164, every head agrees)\n"},
      {{"-F", "32", "-s", "8"},
       300ull << 20,
       FATFETCHPROGRAM,
       RECOVERPROGRAM,
       "no root directory area with entries lies before cluster 2, at sector 1232, as in a FAT32 "
       "volume, which fatfetch reads",
       "C=card.img              FAT32  300.0 MiB  at sector 0  (no label)  inferred from 2 heads "
       "(4 KiB clusters, cluster 2 at sector 1232, every head agrees)\n"},
  };
  for (const auto& C : CASES) {
    SCOPED_TRACE(C.READER);
    const std::string IMAGE = IN("card.img");
    std::vector<std::string> ARGUMENTS = C.FORMAT;
    ARGUMENTS.insert(ARGUMENTS.end(), {"-i", "1234ABCD"});
    FORMAT(IMAGE, C.BYTES, ARGUMENTS);
    MMD(IMAGE, "::/DCIM");
    MMD(IMAGE, "::/DOCS");
    PUTFILE(FOLDER, IMAGE, "::/DOCS/A.BIN", DATA);
    PUTBYTESAT(IMAGE, 0, std::vector<uint8_t>(512, 0));
    PUTBYTESAT(IMAGE, 6 * 512, std::vector<uint8_t>(512, 0));
    RUNRESULT R = FETCHFROM(C.OTHER, FOLDER, "C=card.img", "C:\\DOCS\\A.BIN");
    EXPECT_EQ(R.STATUS, 65) << R.ERR;
    EXPECT_NE(R.ERR.find(C.OTHERSAYS), std::string::npos) << R.ERR;
    EXPECT_FALSE(FILEEXISTS(IN("out.bin")));
    R = FETCHFROM(C.READER, FOLDER, "C=card.img", "C:\\DOCS\\A.BIN");
    EXPECT_EQ(R.STATUS, 0) << R.ERR;
    EXPECT_TRUE(READFILE(IN("out.bin")) == BYTESTEXT(DATA));
    for (const char* PROGRAM : {C.READER, C.OTHER}) {
      R = RUN(PROGRAM, {"--drive", "C=card.img", "--volumes"}, FOLDER);
      EXPECT_EQ(R.STATUS, 0) << R.ERR;
      EXPECT_EQ(R.OUT, C.VOLUMESLINE);
    }
    R = RUN(C.READER, {"--json", "--drive", "C=card.img", "--volumes"}, FOLDER);
    EXPECT_NE(R.OUT.find("\"suffix\": \"\", \"sector\": 0, "), std::string::npos) << R.OUT;
    EXPECT_NE(R.OUT.find("\"found\": \"inferred from 2 heads\""), std::string::npos) << R.OUT;
    RUN("rm", {"-f", "card.img", "out.bin"}, FOLDER);
  }
}

// Heads too few, or heads that disagree (one written where the others' layout puts no such
// cluster): no layout is taken, the run ends 65 and stderr says why.
TEST_F(LOSTLAYOUT, TooFewOrDisagreeingFolderHeadsGiveNoLayout) {
  for (const bool FAT32 : {true, false}) {
    SCOPED_TRACE(FAT32 ? "fatfetch" : "recover");
    const char* PROGRAM = FAT32 ? FATFETCHPROGRAM : RECOVERPROGRAM;
    const std::string IMAGE = IN("card.img");
    FORMAT(IMAGE, FAT32 ? 300ull << 20 : 64ull << 20,
           {"-F", FAT32 ? "32" : "16", "-s", "8", "-i", "1234ABCD"});
    MMD(IMAGE, "::/ONLY");
    PUTFILE(FOLDER, IMAGE, "::/ONLY/A.BIN", PATTERN(5000, 6));
    RUN("cp", {"card.img", "one.img"}, FOLDER);
    MMD(IMAGE, "::/TWO");
    for (const char* DAMAGED : {"one.img", "card.img"}) {
      PUTBYTESAT(IN(DAMAGED), 0, std::vector<uint8_t>(512, 0));
      PUTBYTESAT(IN(DAMAGED), 6 * 512, std::vector<uint8_t>(512, 0));
    }
    RUNRESULT R = FETCHFROM(PROGRAM, FOLDER, "C=one.img", "C:\\ONLY\\A.BIN");
    EXPECT_EQ(R.STATUS, 65) << R.ERR;
    EXPECT_NE(R.ERR.find("no layout can be inferred from its folders: only 1 folder head was "
                         "found, and two that agree are needed"),
              std::string::npos)
        << R.ERR;
    EXPECT_FALSE(FILEEXISTS(IN("out.bin")));
    // Two folders give the layout; a copy of a head an odd number of sectors further on
    // disagrees with it.
    R = FETCHFROM(PROGRAM, FOLDER, "C=card.img", "C:\\ONLY\\A.BIN");
    EXPECT_EQ(R.STATUS, 0) << R.ERR;
    RUN("rm", {"-f", "out.bin", "one.img"}, FOLDER);
    std::vector<uint8_t> HEAD;
    uint64_t AT = 0;
    for (uint64_t SECTOR = 1; SECTOR < 200000 && HEAD.empty(); ++SECTOR) {
      const std::vector<uint8_t> BYTES = SECTORAT(IMAGE, SECTOR);
      if (BYTES[0] == '.' && BYTES[1] == ' ' && BYTES[32] == '.' && BYTES[33] == '.') {
        HEAD = BYTES;
        AT = SECTOR;
      }
    }
    ASSERT_FALSE(HEAD.empty());
    PUTBYTESAT(IMAGE, (AT + 4099) * 512, HEAD);
    R = FETCHFROM(PROGRAM, FOLDER, "C=card.img", "C:\\ONLY\\A.BIN");
    EXPECT_EQ(R.STATUS, 65) << R.ERR;
    EXPECT_NE(R.ERR.find("folder heads were found, but they disagree"), std::string::npos) << R.ERR;
    EXPECT_FALSE(FILEEXISTS(IN("out.bin")));
    RUN("rm", {"-f", "card.img"}, FOLDER);
  }
}

// A card's volume with folders ::/A, ::/B and ::/A/C and DATA as ::/A/P.BIN, as mkfs.fat and
// mcopy write it with ARGUMENTS; the sector of its cluster 2, from its boot sector.
uint64_t FOLDERSCARD(const std::string& FOLDER, const std::string& IMAGE, const uint64_t& BYTES,
                     const std::vector<std::string>& ARGUMENTS, const std::vector<uint8_t>& DATA) {
  FORMAT(IMAGE, BYTES, ARGUMENTS);
  for (const char* NAME : {"::/A", "::/B", "::/A/C"}) MMD(IMAGE, NAME);
  PUTFILE(FOLDER, IMAGE, "::/A/P.BIN", DATA);
  const std::vector<uint8_t> BOOT = SECTORAT(IMAGE, 0);
  const auto WORD = [&](const size_t& AT) { return uint64_t(BOOT[AT]) | uint64_t(BOOT[AT + 1]) << 8; };
  const uint64_t FATSIZE = WORD(22) != 0 ? WORD(22) : WORD(36) | WORD(38) << 16;
  return WORD(14) + BOOT[16] * FATSIZE + (WORD(17) * 32 + 511) / 512;
}

// The sectors of IMAGE from sector FIRST on, written to COPY: an image that begins inside a
// volume, past its start.
void CUTFRONT(const std::string& FOLDER, const std::string& IMAGE, const uint64_t& FIRST,
              const std::string& COPY) {
  ASSERT_EQ(RUN("dd", {"if=" + IMAGE, "of=" + COPY, "bs=512", "skip=" + std::to_string(FIRST),
                       "status=none"},
                FOLDER)
                .STATUS,
            0);
}

// Hostile and odd layouts, as the search, the partition entries and the folder heads meet them:
// each run ends with its documented status and a line that says what was found, and a file
// that comes back is the file itself. (Too few heads, and heads that disagree: above.)
TEST_F(LOSTLAYOUT, HostileAndOddLayoutsEndWithAClearLineAndNeverAWrongFile) {
  const std::vector<uint8_t> DATA = PATTERN(20000, 11);
  const std::string DISK = IN("disk.img");
  // A disk of 64 MiB whose one partition entry says 2048, over a volume at FIRSTSECTOR.
  const auto ENTRYSAYS2048 = [&](const uint64_t& FIRSTSECTOR, const char* KIND) {
    PARTITIONDISK(DISK, 64ull << 20, "label: dos\nstart=2048, size=90000, type=c\n");
    FORMATAT(DISK, FIRSTSECTOR, 88000, {"-F", KIND, "-i", "1234ABCD", "-n", "OFF"});
    const std::string AT = DISK + "@@" + std::to_string(FIRSTSECTOR * 512);
    for (const char* NAME : {"::/A", "::/B"}) MMD(AT, NAME);
    PUTFILE(FOLDER, AT, "::/A/P.BIN", DATA);
  };
  const struct {
    const char* WHAT;
    std::function<void()> MAKE;  // makes disk.img
    const char* PROGRAM;
    const char* DRIVE;
    int STATUS;
    const char* SAYS;     // on stderr
    const char* LISTED;   // in --volumes, or null
    const char* NOTSAYS;  // never on stderr, or null
  } CASES[] = {
      {"heads that put cluster 2 before the image's start (FAT32)",
       [&] {
         const uint64_t CLUSTER2 =
             FOLDERSCARD(FOLDER, IN("card.img"), 300ull << 20, {"-F", "32", "-s", "8"}, DATA);
         CUTFRONT(FOLDER, IN("card.img"), CLUSTER2 + 4, DISK);
       },
       FATFETCHPROGRAM, "C=disk.img", 65,
       "no layout can be inferred from its folders: 3 folder heads were found, but they put "
       "cluster 2 at sector -4, outside the volume",
       nullptr, nullptr},
      {"heads that put cluster 2 before the image's start (FAT16)",
       [&] {
         const uint64_t CLUSTER2 =
             FOLDERSCARD(FOLDER, IN("card.img"), 64ull << 20, {"-F", "16", "-s", "4"}, DATA);
         CUTFRONT(FOLDER, IN("card.img"), CLUSTER2 + 2, DISK);
       },
       RECOVERPROGRAM, "C=disk.img", 65,
       "2 folder heads were found, but they put cluster 2 at sector -2, outside the volume",
       nullptr, nullptr},
      {"heads whose root area the image's start cut (FAT16)",
       [&] {
         const uint64_t CLUSTER2 =
             FOLDERSCARD(FOLDER, IN("card.img"), 64ull << 20, {"-F", "16", "-s", "4"}, DATA);
         CUTFRONT(FOLDER, IN("card.img"), CLUSTER2 - 12, DISK);
       },
       RECOVERPROGRAM, "C=disk.img", 65,
       "3 folder heads were found, but no root directory area with entries lies before cluster "
       "2, at sector 12",
       nullptr, nullptr},
      {"a volume of 4096-byte sectors on a disk with no table",
       [&] {
         FOLDERSCARD(FOLDER, IN("card.img"), 300ull << 20, {"-F", "32", "-S", "4096"}, DATA);
         ASSERT_EQ(RUN("truncate", {"-s", "400M", "disk.img"}, FOLDER).STATUS, 0);
         ASSERT_EQ(RUN("dd", {"if=card.img", "of=disk.img", "bs=1M", "seek=1", "conv=notrunc",
                              "status=none"},
                       FOLDER)
                       .STATUS,
                   0);
       },
       FATFETCHPROGRAM, "C=disk.img", 0,
       "the search found a FAT32 volume by its boot sector at sector 2048, a 1 MiB boundary "
       "(confirmed: its copy 6 sectors on agrees; its sectors are 4096 bytes)",
       "FAT32  300.0 MiB  at sector 2048  (no label)  boot sector (its copy 6 sectors on agrees; "
       "its sectors are 4096 bytes)",
       nullptr},
      {"a FAT32 sector size field of 4096, its copy in sector 6 sound",
       [&] {
         FOLDERSCARD(FOLDER, DISK, 300ull << 20, {"-F", "32", "-s", "8"}, DATA);
         PUTBYTESAT(DISK, 11, {0x00, 0x10});
       },
       FATFETCHPROGRAM, "C=disk.img", 0,
       "is damaged (its sectors are 4096 bytes, not 512); its backup at sector 6 was used",
       nullptr, nullptr},
      {"a FAT16 sector size field of 4096",
       [&] {
         FOLDERSCARD(FOLDER, DISK, 64ull << 20, {"-F", "16", "-s", "4"}, DATA);
         PUTBYTESAT(DISK, 11, {0x00, 0x10});
       },
       RECOVERPROGRAM, "C=disk.img", 0,
       "has no boot sector to read it by (its sectors are 4096 bytes, not 512): the layout was "
       "inferred from its folders: 2 KiB clusters (4 sectors)",
       nullptr, nullptr},
      {"an entry that says 2048 over a FAT32 volume at 2049", [&] { ENTRYSAYS2048(2049, "32"); },
       FATFETCHPROGRAM, "C=disk.img", 0,
       "disk.img: partition entry 1 says its volume starts at sector 2048, which holds no boot "
       "sector; a FAT32 volume stands 1 sector after where the entry says, found by its boot "
       "sector at sector 2049 (confirmed: its copy 6 sectors on agrees); drive C: is that volume, "
       "as --drive C=disk.img@+2049 maps it",
       "FAT32  43.0 MiB  at sector 2049  \"OFF\"  boot sector", nullptr},
      {"@1 of an entry that says 2048 over a FAT32 volume at 2049",
       [&] { ENTRYSAYS2048(2049, "32"); }, FATFETCHPROGRAM, "C=disk.img@1", 0,
       "a FAT32 volume stands 1 sector after where the entry says", nullptr, nullptr},
      {"an entry that says 2048 over a FAT16 volume at 63", [&] { ENTRYSAYS2048(63, "16"); },
       RECOVERPROGRAM, "C=disk.img", 65,
       "a FAT16 volume stands 1985 sectors before where the entry says, found by its boot sector "
       "at sector 63 (confirmed: its FAT's first entries hold the media byte and the end mark), "
       "and runs over the entry's start: it may be the volume the entry meant, or an older one a "
       "format left behind; drive C: is the entry's volume as it stands, and --drive "
       "C=disk.img@+63 reads that one",
       "FAT16  43.0 MiB  at sector 63  \"OFF\"  boot sector", nullptr},
      {"an older volume at 63 behind the entry's own at 2048, whose boot sector is gone",
       [&] {
         ENTRYSAYS2048(63, "16");
         PUTFILE(FOLDER, DISK + "@@" + std::to_string(63 * 512), "::/A/P.BIN", PATTERN(20000, 12));
         FORMATAT(DISK, 2048, 88000, {"-F", "16", "-i", "1234ABCD", "-n", "NEW"});
         const std::string AT = DISK + "@@" + std::to_string(2048 * 512);
         for (const char* NAME : {"::/A", "::/B"}) MMD(AT, NAME);
         PUTFILE(FOLDER, AT, "::/A/P.BIN", DATA);
         PUTBYTESAT(DISK, 2048 * 512, std::vector<uint8_t>(512, 0));
       },
       RECOVERPROGRAM, "C=disk.img", 0,
       "drive C: is the entry's volume as it stands, and --drive C=disk.img@+63 reads that one",
       nullptr, nullptr},
      {"a boot sector whose hidden sectors say 63 where its entry says 2048",
       [&] {
         ENTRYSAYS2048(2048, "32");
         for (const uint64_t SECTOR : {2048, 2054}) PUTBYTESAT(DISK, SECTOR * 512 + 28, {63, 0, 0, 0});
       },
       FATFETCHPROGRAM, "C=disk.img", 0, "copied C:\\A\\P.BIN to out.bin", nullptr,
       "holds no boot sector"},
  };
  for (const auto& C : CASES) {
    SCOPED_TRACE(C.WHAT);
    RUN("rm", {"-rf", "card.img", "disk.img", "out.bin"}, FOLDER);
    C.MAKE();
    const RUNRESULT R = FETCHFROM(C.PROGRAM, FOLDER, C.DRIVE, "C:\\A\\P.BIN");
    EXPECT_EQ(R.STATUS, C.STATUS) << R.OUT << R.ERR;
    EXPECT_NE(R.ERR.find(C.SAYS), std::string::npos) << R.ERR;
    if (C.STATUS == 0) EXPECT_TRUE(READFILE(IN("out.bin")) == BYTESTEXT(DATA));
    else EXPECT_FALSE(FILEEXISTS(IN("out.bin")));
    if (C.NOTSAYS) {
      EXPECT_EQ(R.ERR.find(C.NOTSAYS), std::string::npos) << R.ERR;
    }
    if (!C.LISTED) continue;
    const RUNRESULT LIST = RUN(C.PROGRAM, {"--drive", "C=disk.img", "--volumes"}, FOLDER);
    EXPECT_EQ(LIST.STATUS, 0) << LIST.ERR;
    EXPECT_NE(LIST.OUT.find(C.LISTED), std::string::npos) << LIST.OUT;
  }
}

// A disk made to hold a FAT12 boot sector and its FAT every 16 sectors, 5,120 tiny volumes:
// --volumes lists 4,096 and says where its look at every sector stopped, in a run that stays
// short and small.
TEST_F(LOSTLAYOUT, VolumesStopsAtFourThousandAndNinetySixVolumesAndSaysSo) {
  std::string DISK(40u << 20, '\0');
  const uint8_t BOOT[] = {0xEB, 0x3C, 0x90, 'M', 'S', 'W', 'I', 'N', '4', '.', '1',
                          0x00, 0x02,  // 512 bytes a sector
                          0x01,        // 1 sector a cluster
                          0x01, 0x00,  // 1 reserved sector
                          0x01,        // 1 FAT
                          0x10, 0x00,  // 16 root entries
                          0x10, 0x00,  // 16 sectors
                          0xF8, 0x01, 0x00};
  for (size_t AT = 16 * 512; AT < DISK.size(); AT += 16 * 512) {
    DISK.replace(AT, sizeof BOOT, reinterpret_cast<const char*>(BOOT), sizeof BOOT);
    DISK[AT + 510] = '\x55';
    DISK[AT + 511] = '\xAA';
    DISK.replace(AT + 512, 3, "\xF8\xFF\xFF");
  }
  WRITEFILE(IN("many.img"), DISK);
  const RUNRESULT R = RUN(FATFETCHPROGRAM, {"--drive", "C=many.img", "--volumes"}, FOLDER);
  EXPECT_EQ(R.STATUS, 0) << R.ERR;
  EXPECT_EQ(std::count(R.OUT.begin(), R.OUT.end(), '\n'), 4096);
  EXPECT_EQ(R.OUT.compare(0, 14, "C=many.img@+16"), 0) << R.OUT.substr(0, 200);
  EXPECT_NE(R.OUT.find("FAT12  8 KiB  at sector 16  "), std::string::npos);
  EXPECT_NE(R.ERR.find("the search of many.img stopped after 4096 volumes, more than any disk is "
                       "made with: its look at every sector ended at sector"),
            std::string::npos)
      << R.ERR;
}

// A card reformatted with other settings: the new boot sector is sound, the old folders do not
// fit it. --layout inferred reads by the folders' layout, whatever the boot sector says, and
// --layout boot keeps a damaged volume to its boot sector; a value of neither is a usage error.
TEST_F(LOSTLAYOUT, LayoutInferredReadsAReformattedCardByItsFolders) {
  const std::vector<uint8_t> DATA = PATTERN(20000, 9);
  const std::string IMAGE = IN("card.img");
  FORMAT(IMAGE, 300ull << 20, {"-F", "32", "-s", "1", "-i", "1234ABCD"});
  for (const char* NAME : {"::/A", "::/B", "::/C"}) MMD(IMAGE, NAME);
  PUTFILE(FOLDER, IMAGE, "::/B/PHOTO.BIN", DATA);
  const RUNRESULT FORMATTED =
      RUN("mkfs.fat", {"-F", "32", "-s", "8", "-i", "99999999", IMAGE}, FOLDER, SBIN());
  ASSERT_EQ(FORMATTED.STATUS, 0) << FORMATTED.ERR;
  RUNRESULT R = FETCHFROM(FATFETCHPROGRAM, FOLDER, "C=card.img", "C:\\B\\PHOTO.BIN");
  EXPECT_NE(R.STATUS, 0);
  EXPECT_FALSE(FILEEXISTS(IN("out.bin")));
  R = RUN(FATFETCHPROGRAM,
          {"--layout", "inferred", "--drive", "C=card.img", "C:\\B\\PHOTO.BIN", "out.bin"}, FOLDER);
  EXPECT_EQ(R.STATUS, 0) << R.ERR;
  EXPECT_TRUE(READFILE(IN("out.bin")) == BYTESTEXT(DATA));
  EXPECT_NE(R.ERR.find("--layout inferred reads it by its folders: the layout was inferred from "
                       "its folders: 512-byte clusters (1 sector)"),
            std::string::npos)
      << R.ERR;
  EXPECT_NE(R.OUT.find("Sectors/Cluster          =  1 "), std::string::npos) << R.OUT;
  // Sector 0 zeroed as well: --layout boot keeps to the boot sector (and its copy, zeroed too).
  PUTBYTESAT(IMAGE, 0, std::vector<uint8_t>(512, 0));
  PUTBYTESAT(IMAGE, 6 * 512, std::vector<uint8_t>(512, 0));
  RUN("rm", {"-f", "out.bin"}, FOLDER);
  R = RUN(RECOVERPROGRAM,
          {"--layout", "boot", "--drive", "C=card.img", "C:\\B\\PHOTO.BIN", "out.bin"}, FOLDER);
  EXPECT_EQ(R.STATUS, 65) << R.ERR;
  EXPECT_EQ(R.ERR.find("inferred"), std::string::npos) << R.ERR;
  WRITEFILE(IN("noise.bin"), BYTESTEXT(PATTERN(1 << 20, 5)));
  R = RUN(FATFETCHPROGRAM,
          {"--layout", "inferred", "--drive", "C=noise.bin", "C:\\A.BIN", "out.bin"}, FOLDER);
  EXPECT_EQ(R.STATUS, 65) << R.ERR;
  EXPECT_NE(R.OUT.find("--layout inferred finds no layout in its folders."), std::string::npos);
  R = RUN(RECOVERPROGRAM, {"--layout", "guess", "--drive", "C=card.img", "C:\\A.BIN", "out.bin"},
          FOLDER);
  EXPECT_EQ(R.STATUS, 64);
  EXPECT_NE(R.ERR.find("--layout wants inferred"), std::string::npos) << R.ERR;
  EXPECT_FALSE(FILEEXISTS(IN("out.bin")));
}

// A card formatted again with other settings, and given new folders (as a camera makes its
// own): the listing and the bulk copy of the whole volume say that the old folders' heads fit
// another layout, and end 74; --layout inferred, leaving out the heads the new boot sector's
// layout holds, reads the old files by the old layout. Both editions.
TEST_F(LOSTLAYOUT, AReformatWithOtherSettingsIsToldAndTheOldFoldersAreReadByTheirLayout) {
  const std::vector<uint8_t> DATA = PATTERN(7000, 2);
  const struct {
    const char* PROGRAM;
    uint64_t BYTES;
    std::vector<std::string> BEFORE, AFTER;
    const char* SAYS;
  } CASES[] = {
      {FATFETCHPROGRAM,
       300ull << 20,
       {"-F", "32", "-s", "1"},
       {"-F", "32", "-s", "8"},
       "drive C: 3 folder heads fit 512-byte clusters from sector 9484, not this volume's layout "
       "(4 KiB clusters from sector 1232), as when a card is formatted again with other "
       "settings: --layout inferred reads by them"},
      {RECOVERPROGRAM,
       64ull << 20,
       {"-F", "16", "-s", "2"},
       {"-F", "16", "-s", "16"},
       "drive C: 3 folder heads fit 1 KiB clusters from sector "},
  };
  for (const auto& C : CASES) {
    SCOPED_TRACE(C.PROGRAM);
    const std::string IMAGE = IN("card.img");
    std::vector<std::string> BEFORE = C.BEFORE;
    BEFORE.insert(BEFORE.end(), {"-i", "1234ABCD"});
    FORMAT(IMAGE, C.BYTES, BEFORE);
    for (const char* NAME : {"::/A", "::/B", "::/C"}) MMD(IMAGE, NAME);
    PUTFILE(FOLDER, IMAGE, "::/B/PHOTO.BIN", DATA);
    std::vector<std::string> AFTER = C.AFTER;
    AFTER.insert(AFTER.end(), {"-i", "99999999", IMAGE});
    ASSERT_EQ(RUN("mkfs.fat", AFTER, FOLDER, SBIN()).STATUS, 0);
    MMD(IMAGE, "::/DCIM");
    MMD(IMAGE, "::/DCIM/100CANON");
    for (const bool COPY : {false, true}) {
      const RUNRESULT R =
          COPY ? RUN(C.PROGRAM, {"--any-writer", "--drive", "C=card.img", "--copy-all", "C:\\",
                                 "od"},
                     FOLDER)
               : RUN(C.PROGRAM, {"--any-writer", "--drive", "C=card.img", "--list", "C:\\"},
                     FOLDER);
      EXPECT_EQ(R.STATUS, 74) << R.ERR;
      EXPECT_NE(R.ERR.find(C.SAYS), std::string::npos) << R.ERR;
      EXPECT_EQ(R.ERR.find("PHOTO"), std::string::npos) << R.ERR;
    }
    const RUNRESULT R = RUN(C.PROGRAM,
                            {"--any-writer", "--layout", "inferred", "--drive", "C=card.img",
                             "C:\\B\\PHOTO.BIN", "out.bin"},
                            FOLDER);
    EXPECT_EQ(R.STATUS, 0) << R.ERR;
    EXPECT_TRUE(READFILE(IN("out.bin")) == BYTESTEXT(DATA));
    const RUNRESULT LISTED = RUN(
        C.PROGRAM, {"--any-writer", "--layout", "inferred", "--drive", "C=card.img", "--list",
                    "C:\\"},
        FOLDER);
    EXPECT_EQ(LISTED.STATUS, 0) << LISTED.ERR;
    EXPECT_NE(LISTED.OUT.find("C:\\B\\PHOTO.BIN"), std::string::npos) << LISTED.OUT;
    EXPECT_EQ(LISTED.ERR.find("folder heads fit"), std::string::npos) << LISTED.ERR;
    RUN("rm", {"-rf", "card.img", "out.bin", "od"}, FOLDER);
  }
}

// An exFAT volume on the disk is named where the search finds it, confirmed by its backup boot
// region, and never mapped by the FAT programs' search; exfatfetch lists alike.
TEST_F(LOSTLAYOUT, VolumesNamesAnExFATVolumeTheSearchFinds) {
  ASSERT_EQ(RUN("truncate", {"-s", "16M", "x.img"}, FOLDER).STATUS, 0);
  const RUNRESULT MADE = RUN("mkfs.exfat", {"x.img"}, FOLDER, SBIN());
  if (MADE.STATUS == 127)
    GTEST_SKIP() << "mkfs.exfat is not installed (apt-get install exfatprogs)";
  ASSERT_EQ(MADE.STATUS, 0) << MADE.ERR;
  for (const char* PROGRAM : {FATFETCHPROGRAM, EXFATFETCHPROGRAM}) {
    const RUNRESULT R = RUN(PROGRAM, {"--drive", "C=x.img", "--volumes"}, FOLDER);
    EXPECT_EQ(R.STATUS, 0) << R.ERR;
    EXPECT_EQ(R.OUT,
              "C=x.img@+0              exFAT  16.0 MiB  at sector 0  (no label)  boot sector "
              "(its backup boot sector 12 sectors on agrees)\n");
  }
}

}  // namespace
