#include "platform/drive_table.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/host_drives.h"
#include "platform/sector_reads.h"

HOSTDRIVE HOSTDRIVES[27];
static bool DENIED = false;  // the last refused drive may not be read by this user

static const uint64_t SECTORBYTES = 512;

// The range test comes first, so a number outside 1 to 26 never indexes the table. The pointer
// leads into the table itself, so what it shows changes when the drive is forgotten.
const HOSTDRIVE* MAPPEDDRIVE(const uint8_t& DRIVE) {
  if (DRIVE < 1 || DRIVE > 26 || HOSTDRIVES[DRIVE].DESCRIPTOR < 0) return nullptr;
  return &HOSTDRIVES[DRIVE];
}

bool DRIVEMAPPED(const uint8_t& DRIVE) { return MAPPEDDRIVE(DRIVE) != nullptr; }

uint64_t DRIVESECTORS(const uint8_t& DRIVE) {
  const HOSTDRIVE* MAPPED = MAPPEDDRIVE(DRIVE);
  return MAPPED ? MAPPED->SECTORS : 0;
}

// Resetting an entry puts its descriptor back to -1, which frees the letter for MAPDRIVE and keeps
// a second call from closing the same descriptor again.
void FORGETDRIVES() {
  for (HOSTDRIVE& ENTRY : HOSTDRIVES) {
    if (ENTRY.DESCRIPTOR >= 0) close(ENTRY.DESCRIPTOR);
    ENTRY = HOSTDRIVE();
  }
  EMPTYREADAHEAD();
}

// Reads COUNT bytes of PATH from byte OFFSET into DESTINATION; false unless every one of them
// arrived.
static bool READBYTESINTO(const int& DESCRIPTOR, const uint64_t& OFFSET, const size_t& COUNT,
                          uint8_t* DESTINATION) {
  size_t DONE = 0;
  while (DONE < COUNT) {
    const ssize_t GOT =
        pread(DESCRIPTOR, DESTINATION + DONE, COUNT - DONE, static_cast<off_t>(OFFSET + DONE));
    if (GOT < 0 && errno == EINTR) continue;
    if (GOT <= 0) return false;
    DONE += static_cast<size_t>(GOT);
  }
  return true;
}

// The same into BYTES, which then holds COUNT bytes (zeros where none arrived).
static bool READBYTES(const int& DESCRIPTOR, const uint64_t& OFFSET, const size_t& COUNT,
                      std::vector<uint8_t>& BYTES) {
  BYTES.assign(COUNT, 0);
  return READBYTESINTO(DESCRIPTOR, OFFSET, COUNT, BYTES.data());
}

uint64_t IMAGESECTORS(const uint8_t& DRIVE) {
  const HOSTDRIVE* MAPPED = MAPPEDDRIVE(DRIVE);
  return MAPPED ? MAPPED->PATHSECTORS : 0;
}

std::string DRIVEIMAGE(const uint8_t& DRIVE) {
  const HOSTDRIVE* MAPPED = MAPPEDDRIVE(DRIVE);
  return MAPPED ? MAPPED->PATH : std::string();
}

bool READIMAGEBYTES(const uint8_t& DRIVE, const uint64_t& OFFSET, const size_t& COUNT,
                    std::vector<uint8_t>& BYTES) {
  const HOSTDRIVE* MAPPED = MAPPEDDRIVE(DRIVE);
  if (!MAPPED) {
    BYTES.assign(COUNT, 0);
    return false;
  }
  return READBYTES(MAPPED->DESCRIPTOR, OFFSET, COUNT, BYTES);
}

bool READIMAGEINTO(const uint8_t& DRIVE, const uint64_t& OFFSET, const size_t& COUNT,
                   uint8_t& DESTINATION) {
  const HOSTDRIVE* MAPPED = MAPPEDDRIVE(DRIVE);
  return MAPPED && READBYTESINTO(MAPPED->DESCRIPTOR, OFFSET, COUNT, &DESTINATION);
}

uint64_t NEXTDATASECTOR(const uint8_t& DRIVE, const uint64_t& FIRSTSECTOR) {
  const HOSTDRIVE* MAPPED = MAPPEDDRIVE(DRIVE);
  if (!MAPPED || MAPPED->BLOCKDEVICE != 0 || FIRSTSECTOR >= MAPPED->SECTORS) return FIRSTSECTOR;
  // The descriptor's offset moves, which no read uses: every read names its own place.
  const off_t AT = static_cast<off_t>(MAPPED->FIRSTBYTE + FIRSTSECTOR * SECTORBYTES);
  const off_t DATA = lseek(MAPPED->DESCRIPTOR, AT, SEEK_DATA);
  if (DATA < 0) return errno == ENXIO ? MAPPED->SECTORS : FIRSTSECTOR;
  const uint64_t SECTOR = (static_cast<uint64_t>(DATA) - MAPPED->FIRSTBYTE) / SECTORBYTES;
  return std::min<uint64_t>(std::max<uint64_t>(SECTOR, FIRSTSECTOR), MAPPED->SECTORS);
}

void SETDRIVEVOLUME(const uint8_t& DRIVE, const uint64_t& FIRSTSECTOR, const uint64_t& SECTORS) {
  if (!MAPPEDDRIVE(DRIVE)) return;
  // Partition tables count in sectors, the entry in bytes: a volume at sector 2048 starts at byte
  // 1048576.
  HOSTDRIVES[DRIVE].FIRSTBYTE = FIRSTSECTOR * SECTORBYTES;
  HOSTDRIVES[DRIVE].SECTORS = SECTORS;
}

bool WHOLEPATHVOLUME(const uint8_t& DRIVE, const uint16_t& PARTITION, const uint64_t& STARTSECTOR,
                     std::string& PROBLEM) {
  if (STARTSECTOR != NOSTARTSECTOR) {
    const uint64_t SECTORS = IMAGESECTORS(DRIVE);
    if (STARTSECTOR >= SECTORS) {
      PROBLEM = DRIVEIMAGE(DRIVE) + " has no sector " + std::to_string(STARTSECTOR) +
                " (it holds " + std::to_string(SECTORS) + " sectors)";
      return false;
    }
    SETDRIVEVOLUME(DRIVE, STARTSECTOR, SECTORS - STARTSECTOR);
    return true;
  }
  if (PARTITION == 0) return true;
  PROBLEM = DRIVEIMAGE(DRIVE) + " has no partition " + std::to_string(PARTITION) +
            " (no partition table is read for it)";
  return false;
}

bool MAPDENIED() { return DENIED; }

// The line for PATH, which this user may not open (REASON is EACCES or EPERM), with the next
// step. A device is read by root, or by its group when the group may read it; or imaged once by
// someone who may, after which the image is read as any user, and a failing card is read only
// once. An image file is read by root or by a user its permissions let in. Root refused as well
// meets a rule of the system's own (a container's devices, a security module).
static std::string DENIEDPROBLEM(const std::string& PATH, const int& REASON) {
  const std::string LINE = "cannot open " + PATH + ": " + std::strerror(REASON) + "; ";
  struct stat FACTS {};
  const bool DEVICE = stat(PATH.c_str(), &FACTS) == 0 && S_ISBLK(FACTS.st_mode);
  if (geteuid() == 0)
    return LINE + "even root may not read it here (a container's or a security module's rule)" +
           (DEVICE ? ": image the device with ddrescue where it may be read, then read the image"
                   : "");
  if (!DEVICE) return LINE + "run as root or as a user who may read it";
  const group* GROUP = (FACTS.st_mode & S_IRGRP) ? getgrgid(FACTS.st_gid) : nullptr;
  return LINE + "run as root" +
         (GROUP ? std::string(" or as a member of the group ") + GROUP->gr_name : "") +
         ", or image the device first with ddrescue (sudo ddrescue " + PATH +
         " card.img card.map) and read card.img";
}

// Splits "X=PATH", "X=PATH@N" or "X=PATH@+SECTOR" into its drive, path, partition number (0 when
// not asked) and start sector (NOSTARTSECTOR when not asked).
static bool SPLITOPTION(const std::string& OPTION, uint8_t& DRIVE, std::string& PATH,
                        uint16_t& PARTITION, uint64_t& STARTSECTOR, std::string& PROBLEM) {
  const char LETTER = OPTION.empty() ? '\0' : OPTION[0];
  const bool ISLETTER = (LETTER >= 'A' && LETTER <= 'Z') || (LETTER >= 'a' && LETTER <= 'z');
  if (!ISLETTER || OPTION.size() < 3 || OPTION[1] != '=') {
    PROBLEM = "--drive wants X=IMAGE, X a drive letter A to Z (got '" + OPTION + "')";
    return false;
  }
  DRIVE = static_cast<uint8_t>((LETTER & ~0x20) - 'A' + 1);
  PATH = OPTION.substr(2);
  PARTITION = 0;
  STARTSECTOR = NOSTARTSECTOR;
  const size_t AT = PATH.rfind('@');
  if (AT != std::string::npos && AT + 2 < PATH.size() && PATH[AT + 1] == '+' &&
      PATH.find_first_not_of("0123456789", AT + 2) == std::string::npos) {
    const std::string NUMBER = PATH.substr(AT + 2);
    PATH.erase(AT);
    // At most 2^48 sectors (128 PiB): more digits name no sector of any disk.
    if (NUMBER.size() > 15 || PATH.empty()) {
      PROBLEM = "--drive " + OPTION + ": @+SECTOR wants the volume's first sector of the image";
      return false;
    }
    STARTSECTOR = std::stoull(NUMBER);
    return true;
  }
  if (AT != std::string::npos && AT + 1 < PATH.size() &&
      PATH.find_first_not_of("0123456789", AT + 1) == std::string::npos) {
    const std::string NUMBER = PATH.substr(AT + 1);
    PATH.erase(AT);
    if (NUMBER.size() > 3 || std::stoi(NUMBER) == 0 || PATH.empty()) {
      PROBLEM = "--drive " + OPTION + ": partition numbers count from 1";
      return false;
    }
    PARTITION = static_cast<uint16_t>(std::stoi(NUMBER));
  }
  return true;
}

bool MAPDRIVE(const std::string& OPTION, std::string& PROBLEM, VOLUMEFINDER& FINDVOLUME) {
  uint8_t DRIVE = 0;
  uint16_t PARTITION = 0;
  uint64_t STARTSECTOR = NOSTARTSECTOR;
  HOSTDRIVE ENTRY;
  DENIED = false;
  if (!SPLITOPTION(OPTION, DRIVE, ENTRY.PATH, PARTITION, STARTSECTOR, PROBLEM)) return false;
  const std::string LETTER(1, static_cast<char>('A' + DRIVE - 1));
  if (HOSTDRIVES[DRIVE].DESCRIPTOR >= 0) {
    PROBLEM = "drive " + LETTER + ": is mapped twice";
    return false;
  }
  // O_NONBLOCK: opening a pipe must not wait for a writer; it is refused below in any case.
  const int DESCRIPTOR = open(ENTRY.PATH.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (DESCRIPTOR < 0) {
    const int REASON = errno;
    DENIED = REASON == EACCES || REASON == EPERM;
    PROBLEM = DENIED ? DENIEDPROBLEM(ENTRY.PATH, REASON)
                     : "cannot open " + ENTRY.PATH + ": " + std::strerror(REASON);
    return false;
  }
  struct stat FACTS {};
  std::string KIND;
  if (fstat(DESCRIPTOR, &FACTS) != 0)
    KIND = std::string("cannot be examined: ") + std::strerror(errno);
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
  ENTRY.PATHSECTORS = PATHBYTES / SECTORBYTES;
  ENTRY.SECTORS = ENTRY.PATHSECTORS;  // the whole of PATH, until FINDVOLUME says otherwise
  ENTRY.DESCRIPTOR = DESCRIPTOR;
  HOSTDRIVES[DRIVE] = ENTRY;
  if (!FINDVOLUME(DRIVE, PARTITION, STARTSECTOR, PROBLEM)) {
    close(DESCRIPTOR);
    HOSTDRIVES[DRIVE] = HOSTDRIVE();
    return false;
  }
  return true;
}
