#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "disk/partition_table.h"
#include "disk/stored_numbers.h"
#include "platform/drive_table.h"
#include "platform/seams.h"
#include "platform/sector_reads.h"
#include "platform/unread_sectors.h"
#include "tests/formatter.h"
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
    EXPECT_FALSE(MAPDRIVE(C.OPTION, PROBLEM, FINDVOLUME)) << C.OPTION;
    EXPECT_NE(PROBLEM.find(C.SAYS), std::string::npos) << C.OPTION << ": " << PROBLEM;
    EXPECT_EQ(PROBLEM.find('\n'), std::string::npos);
    EXPECT_FALSE(DRIVEMAPPED(3));
  }
  std::string PROBLEM;
  EXPECT_TRUE(MAPDRIVE("c=" + IMAGE, PROBLEM, FINDVOLUME)) << PROBLEM;
  EXPECT_FALSE(MAPDRIVE("C=" + IMAGE, PROBLEM, FINDVOLUME));
  EXPECT_NE(PROBLEM.find("mapped twice"), std::string::npos);
}

TEST_F(DRIVETABLE, AFileWithoutReadPermissionIsRefused) {
  const std::string IMAGE = NUMBEREDIMAGE("locked.img", 4);
  chmod(IMAGE.c_str(), 0);
  chmod(FOLDER.c_str(), 0755);
  EXPECT_EQ(INCHILD(
                [&] {
                  std::string PROBLEM;
                  const bool LOCKED =
                      !MAPDRIVE("C=" + IMAGE, PROBLEM, FINDVOLUME) && MAPDENIED() &&
                      PROBLEM.find("Permission denied; run as root") != std::string::npos;
                  // A missing image is not one this user may not read.
                  const bool MISSING =
                      !MAPDRIVE("C=" + IN("missing.img"), PROBLEM, FINDVOLUME) && !MAPDENIED();
                  return LOCKED && MISSING ? 0 : 1;
                },
                true),
            0);
}

TEST_F(DRIVETABLE, ReadsSectorsOfTheVolumeAndZerosPastItsEnd) {
  std::string PROBLEM;
  ASSERT_TRUE(MAPDRIVE("C=" + NUMBEREDIMAGE("disk.img", 10), PROBLEM, FINDVOLUME)) << PROBLEM;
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
  ASSERT_TRUE(MAPDRIVE("C=" + NUMBEREDIMAGE("disk.img", 10), PROBLEM, FINDVOLUME)) << PROBLEM;
  uint8_t BUFFER[1024 + 16];
  std::memset(BUFFER, 0xEE, sizeof BUFFER);
  EXTENDEDREAD(3, 0, 8, BUFFER[0], 1024);
  EXPECT_EQ(MARKAT(BUFFER + 512), "SECTOR 1");
  for (int I = 1024; I < 1040; ++I) EXPECT_EQ(BUFFER[I], 0xEE);
}

// One-sector requests in order, then jumps back and forth: each arrives as its own sector while
// the read-ahead window grows and moves; a new mapping of the letter never sees the old one's.
TEST_F(DRIVETABLE, SectorsServedAheadAreTheSectorsAsked) {
  std::string PROBLEM;
  ASSERT_TRUE(MAPDRIVE("C=" + NUMBEREDIMAGE("disk.img", 5000), PROBLEM, FINDVOLUME)) << PROBLEM;
  uint8_t BUFFER[8 * 512];
  std::vector<uint32_t> ORDER;
  for (uint32_t N = 0; N < 5000; ++N) ORDER.push_back(N);
  for (const uint32_t N : {4999u, 3u, 2047u, 2048u, 130u, 129u, 4000u, 0u}) ORDER.push_back(N);
  for (const uint32_t N : ORDER) {
    EXTENDEDREAD(3, N, 1, BUFFER[0], 512);
    ASSERT_EQ(MARKAT(BUFFER), "SECTOR " + std::to_string(N));
  }
  EXTENDEDREAD(3, 4996, 8, BUFFER[0], sizeof BUFFER);  // runs past the end: 4 sectors, 4 zeros
  EXPECT_EQ(MARKAT(BUFFER + 3 * 512), "SECTOR 4999");
  EXPECT_EQ(BUFFER[4 * 512], 0);
  EXPECT_EQ(FAILEDSECTORS(), 4u);

  FORGETDRIVES();
  ASSERT_TRUE(MAPDRIVE("C=" + NUMBEREDIMAGE("other.img", 10), PROBLEM, FINDVOLUME)) << PROBLEM;
  EXTENDEDREAD(3, 5, 1, BUFFER[0], 512);
  EXPECT_EQ(MARKAT(BUFFER), "SECTOR 5");
  EXTENDEDREAD(3, 300, 1, BUFFER[0], 512);
  EXPECT_EQ(BUFFER[0], 0);  // past the new volume's end, whatever the window held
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
  ASSERT_TRUE(MAPDRIVE("C=" + NUMBEREDIMAGE("disk.img", 10), PROBLEM, FINDVOLUME)) << PROBLEM;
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
           {{0x83, 100, 50, nullptr},
            {0x0C, 2048, 99999, nullptr},
            {0x0C, 4096, 4096, &FIRST},
            {0x0B, 8192, 4096, &SECOND}});
  std::string PROBLEM;
  ASSERT_TRUE(MAPDRIVE("C=" + IN("disk.img"), PROBLEM, FINDVOLUME)) << PROBLEM;
  EXPECT_EQ(DRIVESECTORS(3), 4096u);
  uint8_t BUFFER[512];
  EXTENDEDREAD(3, 0, 1, BUFFER[0], sizeof BUFFER);
  EXPECT_EQ(BUFFER[67], 0xCD);  // FIRST's serial number, 0x1234ABCD, at offset 67
  EXPECT_EQ(BUFFER[70], 0x12);

  ASSERT_TRUE(MAPDRIVE("D=" + IN("disk.img") + "@4", PROBLEM, FINDVOLUME)) << PROBLEM;
  EXTENDEDREAD(4, 0, 1, BUFFER[0], sizeof BUFFER);
  EXPECT_EQ(BUFFER[70], 0x22);
  // Entry 2 runs past the disk's end: asked for, it is taken as far as the disk holds it.
  ASSERT_TRUE(MAPDRIVE("E=" + IN("disk.img") + "@2", PROBLEM, FINDVOLUME)) << PROBLEM;
  EXPECT_EQ(DRIVESECTORS(5), 16384u - 2048u);
}

// A card imaged only part way: its one partition runs past the image's end, and is the volume,
// as far as the image holds it.
TEST_F(DRIVETABLE, AnMBRPartitionCutByTheImagesEndIsTheVolume) {
  VOLUMESHAPE SHAPE;
  const VOLUME INSIDE = NEWVOLUME(SHAPE);
  SAVEDISK(IN("disk.img"), 3000, {{0x0C, 2048, 8192, &INSIDE}});
  SAVEDISK(IN("past.img"), 2000, {{0x0C, 2048, 8192, nullptr}});
  for (const char* DRIVE : {"C=disk.img", "C=disk.img@1"}) {
    SCOPED_TRACE(DRIVE);
    FORGETDRIVES();
    std::string PROBLEM;
    ASSERT_TRUE(MAPDRIVE(std::string(DRIVE).replace(2, 8, IN("disk.img")), PROBLEM, FINDVOLUME))
        << PROBLEM;
    EXPECT_EQ(DRIVESECTORS(3), 952u);
    uint8_t BUFFER[512];
    EXTENDEDREAD(3, 0, 1, BUFFER[0], sizeof BUFFER);
    EXPECT_EQ(BUFFER[67], 0xCD);  // the volume's serial number, 0x1234ABCD, at offset 67
  }
  // A partition that starts past the image's end is none.
  std::string PROBLEM;
  EXPECT_FALSE(MAPDRIVE("D=" + IN("past.img") + "@1", PROBLEM, FINDVOLUME));
  EXPECT_NE(PROBLEM.find("has no partition 1"), std::string::npos) << PROBLEM;
}

TEST_F(DRIVETABLE, APlausibleBootSectorIsTheVolumeEvenWithPartitionEntries) {
  // Bytes inside the boot code that read as a FAT partition entry, or as a protective MBR's.
  for (const uint8_t TYPE : {uint8_t(0x0C), uint8_t(0xEE)}) {
    SCOPED_TRACE(int(TYPE));
    FORGETDRIVES();
    VOLUMESHAPE SHAPE;
    SHAPE.TOTALSECTORS = 8192;
    VOLUME V = NEWVOLUME(SHAPE);
    PUTBYTES(V, 0x1BE + 4, {TYPE, 0, 0, 0, 0x10, 0, 0, 0, 0x10, 0, 0, 0});
    SAVEVOLUME(V, IN("volume.img"));
    std::string PROBLEM;
    ASSERT_TRUE(MAPDRIVE("C=" + IN("volume.img"), PROBLEM, FINDVOLUME)) << PROBLEM;
    EXPECT_EQ(DRIVESECTORS(3), 8192u);
  }
}

// Without its 0x55AA signature, a sector whose byte at 0x1C2 is 0xEE (a file's bytes, say) is no
// protective MBR: the whole path is the volume, and no GPT is looked for.
TEST_F(DRIVETABLE, AProtectiveMBRCountsOnlyWithItsSignature) {
  for (const bool SIGNED : {false, true}) {
    SCOPED_TRACE(SIGNED ? "signed" : "unsigned");
    FORGETDRIVES();
    std::string SECTOR(4096, 'x');
    SECTOR[0x1BE + 4] = char(0xEE);
    SECTOR[510] = SIGNED ? char(0x55) : 'x';
    SECTOR[511] = SIGNED ? char(0xAA) : 'x';
    WRITEFILE(IN("file.bin"), SECTOR);
    std::string PROBLEM;
    EXPECT_EQ(MAPDRIVE("C=" + IN("file.bin"), PROBLEM, FINDVOLUME), !SIGNED);
    EXPECT_EQ(PROBLEM.find("has a protective MBR but no valid GPT") != std::string::npos, SIGNED)
        << PROBLEM;
  }
}

TEST_F(DRIVETABLE, AnImageOfNoBytesIsAVolumeOfNoSectors) {
  WRITEFILE(IN("empty.img"), "");
  WRITEFILE(IN("short.img"), std::string(700, 'x'));
  std::string PROBLEM;
  ASSERT_TRUE(MAPDRIVE("C=" + IN("empty.img"), PROBLEM, FINDVOLUME)) << PROBLEM;
  ASSERT_TRUE(MAPDRIVE("D=" + IN("short.img"), PROBLEM, FINDVOLUME)) << PROBLEM;
  EXPECT_EQ(DRIVESECTORS(3), 0u);
  EXPECT_EQ(DRIVESECTORS(4), 1u);  // a partial last sector is not part of the volume
}

TEST(CRC32, GivesTheCatalogueCheckValues) {
  const std::string NINE = "123456789";
  EXPECT_EQ(CRC32(std::vector<uint8_t>(NINE.begin(), NINE.end())), 0xCBF43926u);
  EXPECT_EQ(CRC32({}), 0u);
  EXPECT_EQ(CRC32(std::vector<uint8_t>(32, 0)), 0x190A55ADu);
  EXPECT_EQ(CRC32(std::vector<uint8_t>(32, 0xFF)), 0xFF6CAB0Bu);
}

// ---- GPT disks, as sfdisk writes them ----------------------------------------------------------

// Where things are in the GPT disk of the fixture below (16384 sectors): the primary header in
// sector 1 and its 128 entries of 128 bytes from sector 2; the backup's entries from 16351 and
// its header in the last sector.
const uint64_t GPTSECTORS = 16384;
const uint64_t PRIMARYLBA = 1, BACKUPLBA = GPTSECTORS - 1;
// Header fields, by offset.
const int HEADERSIZE = 12, HEADERCRC = 16, MYLBA = 24, ENTRYLBA = 72, ENTRYCOUNT = 80,
          ENTRYSIZE = 84, ARRAYCRC = 88;
// Entry fields, by offset.
const int FIRSTLBA = 32, LASTLBA = 40;
const std::vector<uint8_t> LINUXTYPE = {0xAF, 0x3D, 0xC6, 0x0F, 0x83, 0x84, 0x72, 0x47,
                                        0x8E, 0x79, 0x3D, 0x69, 0xD8, 0x47, 0x7D, 0xE4};

// The low BYTES bytes of VALUE as a field of that width stores them.
std::vector<uint8_t> LITTLEENDIAN(const uint64_t& VALUE, const int& BYTES) {
  uint8_t STORED[8];
  SETQUAD(STORED[0], VALUE);
  return std::vector<uint8_t>(STORED, STORED + BYTES);
}

// Changes field AT of the GPT header in sector LBA of DISK, leaving its CRC as it was.
void SETHEADER(const std::string& DISK, const uint64_t& LBA, const int& AT, const uint64_t& VALUE,
               const int& SIZE) {
  PUTBYTESAT(DISK, LBA * 512 + AT, LITTLEENDIAN(VALUE, SIZE));
}

// Changes field AT of entry NUMBER in the primary entry array, leaving every CRC as it was.
void SETENTRY(const std::string& DISK, const int& NUMBER, const int& AT,
              const std::vector<uint8_t>& BYTES) {
  PUTBYTESAT(DISK, 2 * 512 + 128 * uint64_t(NUMBER - 1) + AT, BYTES);
}

// Makes the GPT header in sector LBA of DISK check again after a change: the CRC of the entry
// array it names (when that array lies inside the disk), then the header's own over its first
// HeaderSize bytes (kept to 20 to 512) with the CRC field zero.
void RESEAL(const std::string& DISK, const uint64_t& LBA) {
  std::vector<uint8_t> HEADER = SECTORAT(DISK, LBA);
  const std::string ALL = READFILE(DISK);
  const uint64_t AT = QUADVALUE(HEADER[ENTRYLBA]) * 512;
  const uint64_t BYTES = LONGVALUE(HEADER[ENTRYCOUNT]) * LONGVALUE(HEADER[ENTRYSIZE]);
  if (AT / 512 < ALL.size() / 512 && BYTES <= ALL.size() - AT) {
    const std::string ARRAY = ALL.substr(AT, BYTES);
    SETLONG(HEADER[ARRAYCRC], CRC32(std::vector<uint8_t>(ARRAY.begin(), ARRAY.end())));
  }
  const uint64_t SIZE =
      std::min<uint64_t>(std::max<uint64_t>(LONGVALUE(HEADER[HEADERSIZE]), 20), 512);
  SETLONG(HEADER[HEADERCRC], 0);
  const std::vector<uint8_t> CHECKED(HEADER.begin(), HEADER.begin() + long(SIZE));
  SETLONG(HEADER[HEADERCRC], CRC32(CHECKED));
  PUTBYTESAT(DISK, LBA * 512, HEADER);
}

// Changes field AT of the primary header and makes it check again, then wipes the backup
// header: the primary alone decides.
std::function<void(const std::string&)> PRIMARYONLYWITH(const int& AT, const uint64_t& VALUE,
                                                        const int& SIZE) {
  return [=](const std::string& DISK) {
    SETHEADER(DISK, PRIMARYLBA, AT, VALUE, SIZE);
    RESEAL(DISK, PRIMARYLBA);
    PUTBYTESAT(DISK, BACKUPLBA * 512, std::vector<uint8_t>(512, 0));
  };
}

// Breaks the signature "EFI PART" of the GPT header in sector LBA.
void BREAKSIGNATURE(const std::string& DISK, const uint64_t& LBA) {
  PUTBYTESAT(DISK, LBA * 512, {'X'});
}

// Entry 2 of the primary array is retyped as a Linux partition: where the primary is used, the
// letter goes to entry 3 (basic data) instead of entry 2 (EFI system), so the two can be told
// apart.
void RETYPEENTRY2(const std::string& DISK) { SETENTRY(DISK, 2, 0, LINUXTYPE); }

// Grows the disk by a MiB, as when an image is copied onto a larger one: the backup is no longer
// in the last sector, only where the primary says it is.
void GROW(const std::string& DISK) {
  ASSERT_EQ(truncate(DISK.c_str(), off_t(GPTSECTORS + 2048) * 512), 0);
}

struct GPTCASE {
  const char* WHAT;
  std::function<void(const std::string&)> CHANGE;  // what is done to the disk as sfdisk wrote it
  const char* SUFFIX;                              // after X=PATH: "" or "@N"
  int PARTITION;                                   // the partition mapped, or 0 when refused
  const char* SAYS;                                // when refused, a part of the problem line
};

class GPTDISK : public DRIVETABLE {
 protected:
  // The disk as sfdisk writes it: entry 1 a Linux partition at 2048, entry 2 the EFI system
  // partition at 4096, entry 3 a Microsoft basic data partition at 8192. The first sector of
  // each says which it is ("PART 2").
  // sfdisk syncs every disk it writes, so it runs once per test and each case gets a copy.
  std::string MAKEDISK() {
    const std::string DISK = IN("gpt.img");
    if (!PRISTINE.empty()) {
      WRITEFILE(DISK, PRISTINE);
      return DISK;
    }
    PARTITIONDISK(DISK, GPTSECTORS * 512,
                  "label: gpt\n"
                  "label-id: 6D2C6F8A-1B7E-4B8F-9C61-2A4E1D5B7C30\n"
                  "start=2048, size=2048, type=0FC63DAF-8483-4772-8E79-3D69D8477DE4, "
                  "uuid=11111111-1111-4111-8111-111111111111\n"
                  "start=4096, size=4096, type=C12A7328-F81F-11D2-BA4B-00A0C93EC93B, "
                  "uuid=22222222-2222-4222-8222-222222222222\n"
                  "start=8192, size=4096, type=EBD0A0A2-B9E5-4433-87C0-68B6B72699C7, "
                  "uuid=33333333-3333-4333-8333-333333333333\n");
    for (int N = 1; N <= 3; ++N) {
      const std::string MARK = "PART " + std::to_string(N);
      PUTBYTESAT(DISK, STARTS[N - 1] * 512, std::vector<uint8_t>(MARK.begin(), MARK.end() + 1));
    }
    PRISTINE = READFILE(DISK);
    EXPECT_EQ(PRISTINE.size(), GPTSECTORS * 512);
    return DISK;
  }
  std::string PRISTINE;
  // Builds the disk afresh, changes it, maps it, and checks what the case expects: a refusal,
  // or the partition mapped, of SECTORS sectors (0: as sfdisk made it).
  void CHECK(const GPTCASE& C, const uint64_t& SECTORS = 0) {
    SCOPED_TRACE(C.WHAT);
    FORGETDRIVES();
    const std::string DISK = MAKEDISK();
    if (C.CHANGE) C.CHANGE(DISK);
    std::string PROBLEM;
    const bool MAPPED = MAPDRIVE("C=" + DISK + C.SUFFIX, PROBLEM, FINDVOLUME);
    if (C.PARTITION == 0) {
      EXPECT_FALSE(MAPPED);
      EXPECT_NE(PROBLEM.find(C.SAYS), std::string::npos) << PROBLEM;
      EXPECT_EQ(PROBLEM.find('\n'), std::string::npos);
      EXPECT_FALSE(DRIVEMAPPED(3));
      return;
    }
    ASSERT_TRUE(MAPPED) << PROBLEM;
    EXPECT_EQ(DRIVESECTORS(3), SECTORS ? SECTORS : SIZES[C.PARTITION - 1]);
    uint8_t BUFFER[512];
    EXTENDEDREAD(3, 0, 1, BUFFER[0], sizeof BUFFER);
    EXPECT_EQ(MARKAT(BUFFER), "PART " + std::to_string(C.PARTITION));
  }
  static constexpr uint64_t STARTS[3] = {2048, 4096, 8192};
  static constexpr uint64_t SIZES[3] = {2048, 4096, 4096};
};

TEST_F(GPTDISK, GivesTheLetterToTheFirstEFISystemOrBasicDataPartitionOrToEntryN) {
  const GPTCASE CASES[] = {
      {"the first of the two types: the EFI system partition", nullptr, "", 2, ""},
      {"without an EFI system partition, the basic data one",
       [](const std::string& D) {
         RETYPEENTRY2(D);
         RESEAL(D, PRIMARYLBA);
       },
       "", 3, ""},
      {"@1 takes any type", nullptr, "@1", 1, ""},
      {"@3", nullptr, "@3", 3, ""},
      {"@4 is an unused entry", nullptr, "@4", 0, "no partition 4 (GPT entry 4 is unused"},
      {"@129 is past the entries", nullptr, "@129", 0,
       "no partition 129 (its GPT has entries 1 to 128)"},
      {"no partition of the two types",
       [](const std::string& D) {
         RETYPEENTRY2(D);
         SETENTRY(D, 3, 0, LINUXTYPE);
         RESEAL(D, PRIMARYLBA);
       },
       "", 0, "has no EFI system or Microsoft basic data partition"},
  };
  for (const GPTCASE& C : CASES) CHECK(C);
}

// A partition lies inside the disk: a first sector from 1, a last sector (inclusive) from the
// first and before the disk's end. One that does not is passed over, and @N refuses it; but one
// that starts inside and only ends past the disk (an image cut short) is taken as far as the disk
// holds it, when asked for or when no partition of the two types lies whole inside.
TEST_F(GPTDISK, APartitionOutsideTheDiskIsNoPartition) {
  auto ENTRY2 = [](const int& AT, const uint64_t& VALUE) {
    return [=](const std::string& D) {
      SETENTRY(D, 2, AT, LITTLEENDIAN(VALUE, 8));
      RESEAL(D, PRIMARYLBA);
    };
  };
  auto BOTH = [](const uint64_t& FIRST, const uint64_t& LAST) {
    return [=](const std::string& D) {
      SETENTRY(D, 2, FIRSTLBA, LITTLEENDIAN(FIRST, 8));
      SETENTRY(D, 2, LASTLBA, LITTLEENDIAN(LAST, 8));
      RESEAL(D, PRIMARYLBA);
    };
  };
  auto UNUSED2 = [](const std::string& D) {
    SETENTRY(D, 2, 0, std::vector<uint8_t>(16, 0));
    RESEAL(D, PRIMARYLBA);
  };
  CHECK({"ending in the disk's last sector", ENTRY2(LASTLBA, GPTSECTORS - 1), "@2", 2, ""},
        GPTSECTORS - 4096);
  CHECK({"ending past the disk, asked for: cut at the disk's end", ENTRY2(LASTLBA, GPTSECTORS),
         "@2", 2, ""},
        GPTSECTORS - 4096);
  CHECK({"ending past the disk, the only one of the two types: cut at the disk's end",
         [](const std::string& D) {
           SETENTRY(D, 2, LASTLBA, LITTLEENDIAN(GPTSECTORS + 100, 8));
           SETENTRY(D, 3, 0, LINUXTYPE);
           RESEAL(D, PRIMARYLBA);
         },
         "", 2, ""},
        GPTSECTORS - 4096);
  const GPTCASE CASES[] = {
      {"ending past the disk: passed over for one inside", ENTRY2(LASTLBA, GPTSECTORS), "", 3, ""},
      {"starting past the disk: refused", BOTH(GPTSECTORS, GPTSECTORS + 10), "@2", 0,
       "lies outside the disk"},
      {"starting at sector 0", ENTRY2(FIRSTLBA, 0), "@2", 0, "lies outside the disk"},
      {"ending before it starts", ENTRY2(LASTLBA, 4095), "@2", 0, "lies outside the disk"},
      {"a size that wraps", BOTH(0, ~0ull), "@2", 0, "lies outside the disk"},
      {"a type of zeros is an unused entry: passed over", UNUSED2, "", 3, ""},
      {"a type of zeros is an unused entry: refused", UNUSED2, "@2", 0, "GPT entry 2 is unused"},
  };
  for (const GPTCASE& C : CASES) CHECK(C);
}

// Each damage to the primary, alone, is one the primary must be refused for: entry 2 is retyped
// in its array, so a primary taken in spite of the damage maps partition 3, the backup 2.
TEST_F(GPTDISK, ADamagedPrimaryGivesWayToTheBackup) {
  const GPTCASE CASES[] = {
      {"the primary's signature broken",
       [](const std::string& D) {
         RETYPEENTRY2(D);
         RESEAL(D, PRIMARYLBA);
         BREAKSIGNATURE(D, PRIMARYLBA);
       },
       "", 2, ""},
      {"the primary's entries changed, their CRC not", RETYPEENTRY2, "", 2, ""},
      {"the primary's header changed, its CRC not",
       [](const std::string& D) {
         RETYPEENTRY2(D);
         RESEAL(D, PRIMARYLBA);
         SETHEADER(D, PRIMARYLBA, 56, 0x55, 1);  // a byte of the disk's GUID
       },
       "", 2, ""},
      {"the primary says it is elsewhere",
       [](const std::string& D) {
         RETYPEENTRY2(D);
         SETHEADER(D, PRIMARYLBA, MYLBA, 5, 8);
         RESEAL(D, PRIMARYLBA);
       },
       "", 2, ""},
      {"a grown disk: the backup where the primary says, not in the last sector",
       [](const std::string& D) {
         GROW(D);
         RETYPEENTRY2(D);
       },
       "", 2, ""},
      {"the backup answers @N too",
       [](const std::string& D) { SETENTRY(D, 2, LASTLBA, LITTLEENDIAN(GPTSECTORS, 8)); }, "@2", 2,
       ""},
      {"the control: the primary changed and resealed is the primary taken",
       [](const std::string& D) {
         RETYPEENTRY2(D);
         RESEAL(D, PRIMARYLBA);
       },
       "", 3, ""},
  };
  for (const GPTCASE& C : CASES) CHECK(C);
}

// A protective MBR with no sound GPT behind it is one line, never a read of what a hostile
// header names. Each hostile primary is resealed (its CRCs agree) and the backup is wiped.
TEST_F(GPTDISK, WithoutASoundHeaderTheDiskIsRefusedInOneLine) {
  const char* NOGPT = "has a protective MBR but no valid GPT";
  auto BREAKBOTH = [](const std::string& D) {
    BREAKSIGNATURE(D, PRIMARYLBA);
    BREAKSIGNATURE(D, BACKUPLBA);
  };
  const GPTCASE CASES[] = {
      {"the control: resealed as it was", PRIMARYONLYWITH(MYLBA, PRIMARYLBA, 8), "", 2, ""},
      {"1024 entries", PRIMARYONLYWITH(ENTRYCOUNT, 1024, 4), "", 2, ""},
      {"1025 entries, inside the disk, their CRC right", PRIMARYONLYWITH(ENTRYCOUNT, 1025, 4), "",
       0, NOGPT},
      {"2^32 - 1 entries", PRIMARYONLYWITH(ENTRYCOUNT, 0xFFFFFFFF, 4), "", 0, NOGPT},
      {"entries of 0 bytes", PRIMARYONLYWITH(ENTRYSIZE, 0, 4), "", 0, NOGPT},
      {"entries of 100 bytes", PRIMARYONLYWITH(ENTRYSIZE, 100, 4), "", 0, NOGPT},
      {"entries of 1024 bytes", PRIMARYONLYWITH(ENTRYSIZE, 1024, 4), "", 0, NOGPT},
      {"a header of 91 bytes", PRIMARYONLYWITH(HEADERSIZE, 91, 4), "", 0, NOGPT},
      {"a header of 513 bytes", PRIMARYONLYWITH(HEADERSIZE, 513, 4), "", 0, NOGPT},
      {"entries past the disk's end", PRIMARYONLYWITH(ENTRYLBA, GPTSECTORS - 16, 8), "", 0, NOGPT},
      {"entries at sector 2^64 - 1", PRIMARYONLYWITH(ENTRYLBA, ~0ull, 8), "", 0, NOGPT},
      {"entries at sector 2^55 + 2, whose byte offset wraps to sector 2's",
       PRIMARYONLYWITH(ENTRYLBA, (1ull << 55) + 2, 8), "", 0, NOGPT},
      {"both signatures broken", BREAKBOTH, "", 0, NOGPT},
      {"both signatures broken, asked for @2", BREAKBOTH, "@2", 0, NOGPT},
      {"a grown disk with a broken primary header: its backup is not trusted to be found",
       [](const std::string& D) {
         GROW(D);
         BREAKSIGNATURE(D, PRIMARYLBA);
       },
       "", 0, NOGPT},
  };
  for (const GPTCASE& C : CASES) CHECK(C);
}

}  // namespace
