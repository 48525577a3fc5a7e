/*
 * Builds disk images for the tests by running outside tools through RUN and by patching the
 * results with plain reads and writes. Most tool calls go through MUSTRUN, which pins the clock
 * and turns a failed run into a test failure. The image file carries all state from one call to
 * the next, so order matters: format or partition first, then copy files in, and zero the FATs
 * last, because mtools finds its way through them.
 */
#include "tests/formatter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/image_writer.h"
#include "tests/plain_stamps.h"
#include "tests/program_runner.h"

// 1995-06-15 12:00 UTC. FAT stamps hold local time, so TZ is pinned too; otherwise the host's zone
// would change the bytes written.
static const std::vector<std::string> PINNEDCLOCK = {"SOURCE_DATE_EPOCH=803217600",
                                                     "MTOOLS_SKIP_CHECK=1", "TZ=UTC"};

// 2026-12-22 is stored as (46 << 9) | (12 << 5) | 22 = 0x5D96, whose high byte 0x5D is ']'.
static const std::vector<std::string> CLOCKIN2026 = {"SOURCE_DATE_EPOCH=1797940800",  // 12:00 UTC
                                                     "MTOOLS_SKIP_CHECK=1", "TZ=UTC"};

static void MUSTRUN(const std::string& PROGRAM, const std::vector<std::string>& ARGUMENTS,
                    const MTOOLSDAY& DAY = IN1995) {
  const RUNRESULT R = RUN(PROGRAM, ARGUMENTS, "", DAY == IN2026 ? CLOCKIN2026 : PINNEDCLOCK);
  // 127 is what SPAWN's child exits with when the program cannot be started.
  if (R.STATUS == 127)
    ADD_FAILURE() << PROGRAM << " is not installed (apt-get install dosfstools mtools)";
  else EXPECT_EQ(R.STATUS, 0) << PROGRAM << ": " << R.ERR;
}

void FORMAT(const std::string& IMAGE, const uint64_t& BYTES,
            const std::vector<std::string>& ARGUMENTS) {
  // truncate keeps the bytes of a file that exists, so an old image is removed first.
  unlink(IMAGE.c_str());
  MUSTRUN("truncate", {"-s", std::to_string(BYTES), IMAGE});
  std::vector<std::string> ALL = ARGUMENTS;
  ALL.push_back(IMAGE);
  MUSTRUN("mkfs.fat", ALL);
}

void PARTITIONDISK(const std::string& DISK, const uint64_t& BYTES, const std::string& SCRIPT) {
  unlink(DISK.c_str());
  MUSTRUN("truncate", {"-s", std::to_string(BYTES), DISK});
  // sfdisk reads its script on standard input, which RUN keeps at /dev/null.
  const RUNRESULT R =
      RUN("sh", {"-c", "printf '%s' \"$1\" | sfdisk --quiet \"$0\"", DISK, SCRIPT}, "");
  // sfdisk ends the pipeline, so its status is the shell's, and the shell gives 127 when it finds
  // no sfdisk.
  if (R.STATUS == 127) ADD_FAILURE() << "sfdisk is not installed (apt-get install fdisk)";
  else EXPECT_EQ(R.STATUS, 0) << "sfdisk: " << R.ERR;
}

void FORMATAT(const std::string& DISK, const uint64_t& FIRSTSECTOR, const uint64_t& SECTORS,
              const std::vector<std::string>& ARGUMENTS) {
  std::vector<std::string> ALL = ARGUMENTS;
  // mkfs.fat takes the size in blocks of 1024 bytes: 4096 sectors are passed as 2048.
  ALL.insert(ALL.end(),
             {"--offset", std::to_string(FIRSTSECTOR), DISK, std::to_string(SECTORS / 2)});
  MUSTRUN("mkfs.fat", ALL);
}

void MCOPY(const std::string& IMAGE, const std::string& FROM, const std::string& DOSPATH,
           const MTOOLSDAY& DAY) {
  MUSTRUN("mcopy", {"-o", "-i", IMAGE, FROM, DOSPATH}, DAY);
}

void MMD(const std::string& IMAGE, const std::string& DOSPATH, const MTOOLSDAY& DAY) {
  MUSTRUN("mmd", {"-i", IMAGE, DOSPATH}, DAY);
}

void MDEL(const std::string& IMAGE, const std::string& DOSPATH) {
  MUSTRUN("mdel", {"-i", IMAGE, DOSPATH});
}

std::vector<uint8_t> SECTORAT(const std::string& IMAGE, const uint64_t& SECTOR) {
  std::vector<uint8_t> BYTES(512, 0);
  const int D = open(IMAGE.c_str(), O_RDONLY);
  if (D < 0 || pread(D, BYTES.data(), 512, static_cast<off_t>(SECTOR * 512)) != 512)
    ADD_FAILURE() << "cannot read sector " << SECTOR << " of " << IMAGE;
  if (D >= 0) close(D);
  return BYTES;
}

void PUTBYTESAT(const std::string& IMAGE, const uint64_t& OFFSET,
                const std::vector<uint8_t>& BYTES) {
  // Neither O_CREAT nor O_TRUNC: the image must exist, and its other bytes stay.
  const int D = open(IMAGE.c_str(), O_WRONLY);
  ASSERT_GE(D, 0) << IMAGE;
  EXPECT_EQ(pwrite(D, BYTES.data(), BYTES.size(), static_cast<off_t>(OFFSET)),
            ssize_t(BYTES.size()));
  close(D);
}

void ZEROFATS(const std::string& IMAGE, const uint64_t& OFFSET) {
  // OFFSET has to be a multiple of 512, since the boot sector is fetched by sector number.
  const std::vector<uint8_t> B = SECTORAT(IMAGE, OFFSET / 512);
  const uint32_t RESERVED = WORDVALUE(B[14]);
  const uint32_t FATS = B[16];
  uint32_t FATSIZE = WORDVALUE(B[22]);           // the FAT12 and FAT16 field
  if (FATSIZE == 0) FATSIZE = LONGVALUE(B[36]);  // FAT32's own
  // The copies lie back to back, so one write covers them: 2 FATs of 9 sectors are 9216 bytes.
  const std::vector<uint8_t> ZEROS(size_t(FATS) * FATSIZE * 512, 0);
  const int D = open(IMAGE.c_str(), O_WRONLY);
  ASSERT_GE(D, 0);
  ASSERT_EQ(pwrite(D, ZEROS.data(), ZEROS.size(), static_cast<off_t>(OFFSET + RESERVED * 512ull)),
            ssize_t(ZEROS.size()));
  close(D);
}

void EMBEDINDISK(const std::string& VOLUME, const std::string& DISK, const uint32_t& FIRSTSECTOR,
                 const uint8_t& TYPE) {
  const std::string CONTENT = READFILE(VOLUME);
  const uint32_t SECTORS = static_cast<uint32_t>(CONTENT.size() / 512);
  // The volume is a file and not a VOLUME, so SAVEDISK gets no content and writes the partition
  // table alone; the bytes follow below.
  SAVEDISK(DISK, FIRSTSECTOR + SECTORS, {{TYPE, FIRSTSECTOR, SECTORS, nullptr}});
  const int D = open(DISK.c_str(), O_WRONLY);
  ASSERT_GE(D, 0);
  ASSERT_EQ(pwrite(D, CONTENT.data(), CONTENT.size(), static_cast<off_t>(FIRSTSECTOR * 512ull)),
            ssize_t(CONTENT.size()));
  close(D);
}

void ZEROCREATIONSTAMPS(const std::string& IMAGE) {
  std::string PROBLEM;
  EXPECT_TRUE(MAKEPLAINDOSSTAMPS(IMAGE, PROBLEM)) << PROBLEM;
}
