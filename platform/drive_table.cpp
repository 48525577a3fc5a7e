#include "platform/drive_table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/host.h"

HOSTDRIVE HOSTDRIVES[27];

static const uint64_t SECTORBYTES = 512;

const HOSTDRIVE* MAPPEDDRIVE(const uint8_t& DRIVE) {
  if (DRIVE < 1 || DRIVE > 26 || HOSTDRIVES[DRIVE].DESCRIPTOR < 0) return nullptr;
  return &HOSTDRIVES[DRIVE];
}

bool DRIVEMAPPED(const uint8_t& DRIVE) { return MAPPEDDRIVE(DRIVE) != nullptr; }

uint64_t DRIVESECTORS(const uint8_t& DRIVE) {
  const HOSTDRIVE* MAPPED = MAPPEDDRIVE(DRIVE);
  return MAPPED ? MAPPED->SECTORS : 0;
}

void FORGETDRIVES() {
  for (HOSTDRIVE& ENTRY : HOSTDRIVES) {
    if (ENTRY.DESCRIPTOR >= 0) close(ENTRY.DESCRIPTOR);
    ENTRY = HOSTDRIVE();
  }
  EMPTYREADAHEAD();
}

static uint16_t WORDAT(const uint8_t* SECTOR, const int& OFFSET) {
  return static_cast<uint16_t>(SECTOR[OFFSET] | SECTOR[OFFSET + 1] << 8);
}

static uint32_t LONGAT(const uint8_t* SECTOR, const int& OFFSET) {
  return uint32_t(SECTOR[OFFSET]) | uint32_t(SECTOR[OFFSET + 1]) << 8 |
         uint32_t(SECTOR[OFFSET + 2]) << 16 | uint32_t(SECTOR[OFFSET + 3]) << 24;
}

// A boot sector's parameter block is plausible when its sector size is one DOS knows, its
// cluster is a power of two sectors, and it has FATs and reserved sectors. Sector 0 that passes
// is a volume's own boot sector, never a partition table.
static bool PLAUSIBLEBOOT(const uint8_t* SECTOR) {
  const uint16_t BYTESPERSECTOR = WORDAT(SECTOR, 11);
  const uint8_t SECTORSPERCLUSTER = SECTOR[13];
  const bool SECTORSIZE = BYTESPERSECTOR == 512 || BYTESPERSECTOR == 1024 ||
                          BYTESPERSECTOR == 2048 || BYTESPERSECTOR == 4096;
  const bool POWEROFTWO = SECTORSPERCLUSTER != 0 &&
                          (SECTORSPERCLUSTER & (SECTORSPERCLUSTER - 1)) == 0;
  return SECTORSIZE && POWEROFTWO && SECTOR[16] != 0 && WORDAT(SECTOR, 14) != 0;
}

static bool FATPARTITIONTYPE(const uint8_t& TYPE) {
  return TYPE == 0x01 || TYPE == 0x04 || TYPE == 0x06 || TYPE == 0x0B || TYPE == 0x0C ||
         TYPE == 0x0E;
}

// One primary partition entry of an MBR, when it is there: a type, and a start and size that
// lie inside PATH.
static bool PARTITIONINSIDE(const uint8_t* SECTOR, const int& NUMBER, const uint64_t& PATHSECTORS,
                            uint64_t& FIRSTSECTOR, uint64_t& SECTORS) {
  const int ENTRY = 0x1BE + 16 * (NUMBER - 1);
  FIRSTSECTOR = LONGAT(SECTOR, ENTRY + 8);
  SECTORS = LONGAT(SECTOR, ENTRY + 12);
  return SECTOR[ENTRY + 4] != 0 && FIRSTSECTOR != 0 && SECTORS != 0 &&
         FIRSTSECTOR + SECTORS <= PATHSECTORS;
}

// Finds the volume inside PATH: the byte where it starts and its number of sectors.
static bool FINDVOLUME(const int& DESCRIPTOR, const uint64_t& PATHBYTES, const int& PARTITION,
                       HOSTDRIVE& DRIVE, std::string& PROBLEM) {
  const uint64_t PATHSECTORS = PATHBYTES / SECTORBYTES;
  uint8_t SECTOR[512] = {};
  const bool HAVESECTOR0 =
      PATHSECTORS > 0 && pread(DESCRIPTOR, SECTOR, sizeof SECTOR, 0) == ssize_t(sizeof SECTOR);
  uint64_t FIRSTSECTOR = 0;
  uint64_t SECTORS = PATHSECTORS;
  if (PARTITION > 0) {
    if (PARTITION > 4 || !HAVESECTOR0 ||
        !PARTITIONINSIDE(SECTOR, PARTITION, PATHSECTORS, FIRSTSECTOR, SECTORS)) {
      PROBLEM = DRIVE.PATH + " has no partition " + std::to_string(PARTITION) +
                " (an MBR has primary partitions 1 to 4)";
      return false;
    }
  } else if (HAVESECTOR0 && !PLAUSIBLEBOOT(SECTOR)) {
    // Not a boot sector of its own: an MBR gives the letter to its first FAT partition, as DOS
    // does; a sector 0 that is neither stays the volume and is judged as a boot sector.
    for (int NUMBER = 1; NUMBER <= 4; ++NUMBER) {
      uint64_t START = 0, SIZE = 0;
      if (FATPARTITIONTYPE(SECTOR[0x1BE + 16 * (NUMBER - 1) + 4]) &&
          PARTITIONINSIDE(SECTOR, NUMBER, PATHSECTORS, START, SIZE)) {
        FIRSTSECTOR = START;
        SECTORS = SIZE;
        break;
      }
    }
  }
  DRIVE.FIRSTBYTE = FIRSTSECTOR * SECTORBYTES;
  DRIVE.SECTORS = SECTORS;
  return true;
}

// Splits "X=PATH" or "X=PATH@N" into its drive, path and partition number (0 when not asked).
static bool SPLITOPTION(const std::string& OPTION, uint8_t& DRIVE, std::string& PATH,
                        int& PARTITION, std::string& PROBLEM) {
  const char LETTER = OPTION.empty() ? '\0' : OPTION[0];
  const bool ISLETTER = (LETTER >= 'A' && LETTER <= 'Z') || (LETTER >= 'a' && LETTER <= 'z');
  if (!ISLETTER || OPTION.size() < 3 || OPTION[1] != '=') {
    PROBLEM = "--drive wants X=IMAGE, X a drive letter A to Z (got '" + OPTION + "')";
    return false;
  }
  DRIVE = static_cast<uint8_t>((LETTER & ~0x20) - 'A' + 1);
  PATH = OPTION.substr(2);
  PARTITION = 0;
  const size_t AT = PATH.rfind('@');
  if (AT != std::string::npos && AT + 1 < PATH.size() &&
      PATH.find_first_not_of("0123456789", AT + 1) == std::string::npos) {
    const std::string NUMBER = PATH.substr(AT + 1);
    PATH.erase(AT);
    if (NUMBER.size() > 3 || std::stoi(NUMBER) == 0 || PATH.empty()) {
      PROBLEM = "--drive " + OPTION + ": partition numbers count from 1";
      return false;
    }
    PARTITION = std::stoi(NUMBER);
  }
  return true;
}

bool MAPDRIVE(const std::string& OPTION, std::string& PROBLEM) {
  uint8_t DRIVE = 0;
  int PARTITION = 0;
  HOSTDRIVE ENTRY;
  if (!SPLITOPTION(OPTION, DRIVE, ENTRY.PATH, PARTITION, PROBLEM)) return false;
  const std::string LETTER(1, static_cast<char>('A' + DRIVE - 1));
  if (HOSTDRIVES[DRIVE].DESCRIPTOR >= 0) {
    PROBLEM = "drive " + LETTER + ": is mapped twice";
    return false;
  }
  // O_NONBLOCK: opening a pipe must not wait for a writer; it is refused below in any case.
  const int DESCRIPTOR = open(ENTRY.PATH.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (DESCRIPTOR < 0) {
    PROBLEM = "cannot open " + ENTRY.PATH + ": " + std::strerror(errno);
    return false;
  }
  struct stat FACTS {};
  std::string KIND;
  if (fstat(DESCRIPTOR, &FACTS) != 0) KIND = std::string("cannot be examined: ") + std::strerror(errno);
  else if (S_ISDIR(FACTS.st_mode)) KIND = "is a folder";
  else if (S_ISCHR(FACTS.st_mode)) KIND = "is a character device";
  else if (S_ISFIFO(FACTS.st_mode)) KIND = "is a pipe";
  else if (S_ISSOCK(FACTS.st_mode)) KIND = "is a socket";
  else if (!S_ISREG(FACTS.st_mode) && !S_ISBLK(FACTS.st_mode)) KIND = "is not a file";
  if (!KIND.empty()) {
    close(DESCRIPTOR);
    PROBLEM = ENTRY.PATH + " " + KIND + "; a drive maps to an image file or a block device";
    return false;
  }
  uint64_t PATHBYTES = static_cast<uint64_t>(FACTS.st_size);
  if (S_ISBLK(FACTS.st_mode)) {
    const off_t END = lseek(DESCRIPTOR, 0, SEEK_END);
    PATHBYTES = END > 0 ? static_cast<uint64_t>(END) : 0;
    ENTRY.BLOCKDEVICE = FACTS.st_rdev;
  }
  ENTRY.DEVICE = FACTS.st_dev;
  ENTRY.INODE = FACTS.st_ino;
  if (!FINDVOLUME(DESCRIPTOR, PATHBYTES, PARTITION, ENTRY, PROBLEM)) {
    close(DESCRIPTOR);
    return false;
  }
  ENTRY.DESCRIPTOR = DESCRIPTOR;
  HOSTDRIVES[DRIVE] = ENTRY;
  return true;
}
