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

static uint64_t QUADAT(const uint8_t* BYTES, const int& OFFSET) {
  uint64_t VALUE = 0;
  for (int I = 7; I >= 0; --I) VALUE = VALUE << 8 | BYTES[OFFSET + I];
  return VALUE;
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

uint32_t CRC32(const std::vector<uint8_t>& BYTES) {
  uint32_t CRC = 0xFFFFFFFF;
  for (const uint8_t BYTE : BYTES) {
    CRC ^= BYTE;
    for (int BIT = 0; BIT < 8; ++BIT) CRC = (CRC >> 1) ^ (0xEDB88320 & (0u - (CRC & 1)));
  }
  return ~CRC;
}

// Reads COUNT bytes of PATH from byte OFFSET into BYTES; false unless every one of them arrived.
static bool READBYTES(const int& DESCRIPTOR, const uint64_t& OFFSET, const size_t& COUNT,
                      std::vector<uint8_t>& BYTES) {
  BYTES.assign(COUNT, 0);
  size_t DONE = 0;
  while (DONE < COUNT) {
    const ssize_t GOT = pread(DESCRIPTOR, BYTES.data() + DONE, COUNT - DONE,
                              static_cast<off_t>(OFFSET + DONE));
    if (GOT < 0 && errno == EINTR) continue;
    if (GOT <= 0) return false;
    DONE += static_cast<size_t>(GOT);
  }
  return true;
}

// A protective MBR marks a GPT disk: one of its four entries has type 0xEE. Like the MBR rules
// above it asks for no 0x55AA signature, so a damaged sector 0 still leads to the GPT.
static bool PROTECTIVEMBR(const uint8_t* SECTOR) {
  for (int NUMBER = 1; NUMBER <= 4; ++NUMBER)
    if (SECTOR[0x1BE + 16 * (NUMBER - 1) + 4] == 0xEE) return true;
  return false;
}

// The partition types a DOS letter goes to, as their 16 bytes are stored: the first three
// fields of a GUID are little-endian, the last two are kept in text order.
static const uint8_t EFISYSTEMTYPE[16] = {  // C12A7328-F81F-11D2-BA4B-00A0C93EC93B
    0x28, 0x73, 0x2A, 0xC1, 0x1F, 0xF8, 0xD2, 0x11, 0xBA, 0x4B, 0x00, 0xA0, 0xC9, 0x3E, 0xC9, 0x3B};
static const uint8_t BASICDATATYPE[16] = {  // EBD0A0A2-B9E5-4433-87C0-68B6B72699C7
    0xA2, 0xA0, 0xD0, 0xEB, 0xE5, 0xB9, 0x33, 0x44, 0x87, 0xC0, 0x68, 0xB6, 0xB7, 0x26, 0x99, 0xC7};

// One GPT as it was read and checked: its header's numbers and its whole entry array.
struct GPTTABLE {
  uint64_t ALTERNATELBA = 0;     // header offset 32: where the other header is
  uint64_t ENTRYLBA = 0;         // 72: first sector of the entry array
  uint32_t ENTRIES = 0;          // 80: number of entries
  uint32_t ENTRYSIZE = 0;        // 84: bytes per entry
  uint32_t ARRAYCRC = 0;         // 88: CRC32 of the entry array
  std::vector<uint8_t> ARRAY;    // ENTRIES * ENTRYSIZE bytes from ENTRYLBA
};

// The GPT header in sector LBA of PATH, when it is one: the signature "EFI PART", a header size
// of 92 to 512 bytes, its CRC32 (taken with the CRC field zero), and its own LBA in it, so that
// a stale copy elsewhere is not taken. The entry array must be of a bounded size and lie inside
// PATH, so that a hostile header cannot make us read more than half a MiB.
static bool READGPTHEADER(const int& DESCRIPTOR, const uint64_t& PATHSECTORS, const uint64_t& LBA,
                          GPTTABLE& TABLE) {
  std::vector<uint8_t> HEADER;
  if (LBA == 0 || LBA >= PATHSECTORS || !READBYTES(DESCRIPTOR, LBA * SECTORBYTES, 512, HEADER))
    return false;
  if (std::memcmp(HEADER.data(), "EFI PART", 8) != 0) return false;
  const uint32_t HEADERSIZE = LONGAT(HEADER.data(), 12);
  if (HEADERSIZE < 92 || HEADERSIZE > 512) return false;
  std::vector<uint8_t> CHECKED(HEADER.begin(), HEADER.begin() + HEADERSIZE);
  for (int I = 16; I < 20; ++I) CHECKED[I] = 0;
  if (CRC32(CHECKED) != LONGAT(HEADER.data(), 16)) return false;
  if (QUADAT(HEADER.data(), 24) != LBA) return false;
  TABLE.ALTERNATELBA = QUADAT(HEADER.data(), 32);
  TABLE.ENTRYLBA = QUADAT(HEADER.data(), 72);
  TABLE.ENTRIES = LONGAT(HEADER.data(), 80);
  TABLE.ENTRYSIZE = LONGAT(HEADER.data(), 84);
  TABLE.ARRAYCRC = LONGAT(HEADER.data(), 88);
  // Entries of 128, 256, 384 or 512 bytes; partitioners write 128 of 128 bytes.
  if (TABLE.ENTRYSIZE < 128 || TABLE.ENTRYSIZE > 512 || TABLE.ENTRYSIZE % 128 != 0) return false;
  if (TABLE.ENTRIES > 1024) return false;
  const uint64_t ARRAYSECTORS =
      (uint64_t(TABLE.ENTRIES) * TABLE.ENTRYSIZE + SECTORBYTES - 1) / SECTORBYTES;
  return TABLE.ENTRYLBA != 0 && TABLE.ENTRYLBA < PATHSECTORS &&
         ARRAYSECTORS <= PATHSECTORS - TABLE.ENTRYLBA;
}

// The entry array a checked header names, when its CRC32 agrees.
static bool READGPTENTRIES(const int& DESCRIPTOR, GPTTABLE& TABLE) {
  const size_t ARRAYBYTES = size_t(TABLE.ENTRIES) * TABLE.ENTRYSIZE;
  return READBYTES(DESCRIPTOR, TABLE.ENTRYLBA * SECTORBYTES, ARRAYBYTES, TABLE.ARRAY) &&
         CRC32(TABLE.ARRAY) == TABLE.ARRAYCRC;
}

// The GPT of PATH: the primary in sector 1; when it or its entries are damaged, the backup
// where the primary says it is (when the primary's header is sound), else the backup in the
// disk's last sector, each with its own entry array.
static bool FINDGPT(const int& DESCRIPTOR, const uint64_t& PATHSECTORS, GPTTABLE& TABLE) {
  GPTTABLE PRIMARY;
  const bool PRIMARYHEADER = READGPTHEADER(DESCRIPTOR, PATHSECTORS, 1, PRIMARY);
  if (PRIMARYHEADER && READGPTENTRIES(DESCRIPTOR, PRIMARY)) {
    TABLE = PRIMARY;
    return true;
  }
  const uint64_t BACKUPS[2] = {PRIMARYHEADER ? PRIMARY.ALTERNATELBA : 0,
                               PATHSECTORS > 0 ? PATHSECTORS - 1 : 0};
  for (int K = 0; K < 2; ++K) {
    if (BACKUPS[K] <= 1 || (K == 1 && BACKUPS[1] == BACKUPS[0])) continue;
    GPTTABLE BACKUP;
    if (READGPTHEADER(DESCRIPTOR, PATHSECTORS, BACKUPS[K], BACKUP) &&
        READGPTENTRIES(DESCRIPTOR, BACKUP)) {
      TABLE = BACKUP;
      return true;
    }
  }
  return false;
}

// The bytes of GPT entry NUMBER (from 1): 16 bytes of type, 16 of its own GUID, the first and
// the last sector.
static const uint8_t* GPTENTRY(const GPTTABLE& TABLE, const uint32_t& NUMBER) {
  return TABLE.ARRAY.data() + size_t(NUMBER - 1) * TABLE.ENTRYSIZE;
}

static bool TYPEIS(const uint8_t* ENTRY, const uint8_t* TYPE) {
  return std::memcmp(ENTRY, TYPE, 16) == 0;
}

// GPT entry NUMBER (from 1), when it is there: a type that is not all zeros (an unused entry),
// and a first and last sector (inclusive) that lie inside PATH.
static bool GPTPARTITIONINSIDE(const GPTTABLE& TABLE, const uint32_t& NUMBER,
                               const uint64_t& PATHSECTORS, uint64_t& FIRSTSECTOR,
                               uint64_t& SECTORS) {
  static const uint8_t UNUSED[16] = {};
  const uint8_t* ENTRY = GPTENTRY(TABLE, NUMBER);
  const uint64_t FIRSTLBA = QUADAT(ENTRY, 32);
  const uint64_t LASTLBA = QUADAT(ENTRY, 40);
  if (TYPEIS(ENTRY, UNUSED) || FIRSTLBA < 1 || LASTLBA < FIRSTLBA || LASTLBA >= PATHSECTORS)
    return false;
  FIRSTSECTOR = FIRSTLBA;
  SECTORS = LASTLBA - FIRSTLBA + 1;
  return true;
}

// The volume of a GPT disk: entry PARTITION when asked, else the first EFI system or Microsoft
// basic data partition, the two types a FAT volume is given.
static bool FINDGPTVOLUME(const int& DESCRIPTOR, const uint64_t& PATHSECTORS, const int& PARTITION,
                          HOSTDRIVE& DRIVE, std::string& PROBLEM) {
  GPTTABLE TABLE;
  if (!FINDGPT(DESCRIPTOR, PATHSECTORS, TABLE)) {
    PROBLEM = DRIVE.PATH + " has a protective MBR but no valid GPT: the header in sector 1, " +
              "its backup and their entry arrays fail their checks";
    return false;
  }
  uint64_t FIRSTSECTOR = 0, SECTORS = 0;
  if (PARTITION > 0) {
    const uint32_t NUMBER = static_cast<uint32_t>(PARTITION);
    if (NUMBER > TABLE.ENTRIES) {
      PROBLEM = DRIVE.PATH + " has no partition " + std::to_string(PARTITION) +
                " (its GPT has entries 1 to " + std::to_string(TABLE.ENTRIES) + ")";
      return false;
    }
    if (!GPTPARTITIONINSIDE(TABLE, NUMBER, PATHSECTORS, FIRSTSECTOR, SECTORS)) {
      PROBLEM = DRIVE.PATH + " has no partition " + std::to_string(PARTITION) +
                " (GPT entry " + std::to_string(PARTITION) + " is unused or lies outside the disk)";
      return false;
    }
  } else {
    bool FOUND = false;
    for (uint32_t NUMBER = 1; NUMBER <= TABLE.ENTRIES && !FOUND; ++NUMBER) {
      const uint8_t* ENTRY = GPTENTRY(TABLE, NUMBER);
      FOUND = (TYPEIS(ENTRY, EFISYSTEMTYPE) || TYPEIS(ENTRY, BASICDATATYPE)) &&
              GPTPARTITIONINSIDE(TABLE, NUMBER, PATHSECTORS, FIRSTSECTOR, SECTORS);
    }
    if (!FOUND) {
      PROBLEM = "the GPT of " + DRIVE.PATH + " has no EFI system or Microsoft basic data " +
                "partition inside the disk; name a partition with @N";
      return false;
    }
  }
  DRIVE.FIRSTBYTE = FIRSTSECTOR * SECTORBYTES;
  DRIVE.SECTORS = SECTORS;
  return true;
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
  const bool GPTDISK = HAVESECTOR0 && PROTECTIVEMBR(SECTOR);
  if (PARTITION > 0 && GPTDISK)
    return FINDGPTVOLUME(DESCRIPTOR, PATHSECTORS, PARTITION, DRIVE, PROBLEM);
  if (PARTITION > 0) {
    if (PARTITION > 4 || !HAVESECTOR0 ||
        !PARTITIONINSIDE(SECTOR, PARTITION, PATHSECTORS, FIRSTSECTOR, SECTORS)) {
      PROBLEM = DRIVE.PATH + " has no partition " + std::to_string(PARTITION) +
                " (an MBR has primary partitions 1 to 4)";
      return false;
    }
  } else if (HAVESECTOR0 && !PLAUSIBLEBOOT(SECTOR)) {
    // Not a boot sector of its own: a GPT disk, or an MBR that gives the letter to its first FAT
    // partition, as DOS does; a sector 0 that is neither stays the volume and is judged as a
    // boot sector.
    if (GPTDISK) return FINDGPTVOLUME(DESCRIPTOR, PATHSECTORS, 0, DRIVE, PROBLEM);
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
