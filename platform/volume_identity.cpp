#include "platform/volume_identity.h"

#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>

namespace {

const unsigned LOOPMAJOR = 7;  // the block major of loop devices

// What the kernel says of one block device.
struct BLOCKFACTS {
  bool KNOWN = false;       // /sys/dev/block has it
  uint64_t DEVICE = 0;      // the device itself
  uint64_t WHOLE = 0;       // the disk it is a partition of; itself when it is a whole disk
  bool BACKED = false;      // a loop device, or a partition of one, and its backing file known:
  uint64_t BACKDEVICE = 0;  //   st_dev and st_ino of the backing file
  uint64_t BACKINODE = 0;
};

std::string SYSFSFOLDER(const uint64_t& DEVICE) {
  return "/sys/dev/block/" + std::to_string(major(DEVICE)) + ":" + std::to_string(minor(DEVICE));
}

// The first line of a small sysfs file, without its line end; false when it cannot be read.
bool READLINE(const std::string& PATH, std::string& TEXT) {
  const int DESCRIPTOR = open(PATH.c_str(), O_RDONLY | O_CLOEXEC);
  if (DESCRIPTOR < 0) return false;
  char BYTES[4096];
  const ssize_t GOT = read(DESCRIPTOR, BYTES, sizeof BYTES);
  close(DESCRIPTOR);
  if (GOT <= 0) return false;
  TEXT.assign(BYTES, size_t(GOT));
  const size_t END = TEXT.find('\n');
  if (END != std::string::npos) TEXT.erase(END);
  return !TEXT.empty();
}

// A device number as sysfs writes it, "MAJOR:MINOR".
bool PARSEDEVICE(const std::string& TEXT, uint64_t& DEVICE) {
  unsigned MAJOR = 0, MINOR = 0;
  char REST = 0;
  if (std::sscanf(TEXT.c_str(), "%u:%u%c", &MAJOR, &MINOR, &REST) != 2) return false;
  DEVICE = makedev(MAJOR, MINOR);
  return true;
}

bool EXISTS(const std::string& PATH) {
  struct stat FACTS {};
  return stat(PATH.c_str(), &FACTS) == 0;
}

// The facts of block device DEVICE; DESCRIPTOR, when it is open on it, or -1.
BLOCKFACTS FACTSOF(const uint64_t& DEVICE, const int& DESCRIPTOR) {
  BLOCKFACTS FACTS;
  FACTS.DEVICE = DEVICE;
  FACTS.WHOLE = DEVICE;
  const std::string FOLDER = SYSFSFOLDER(DEVICE);
  FACTS.KNOWN = EXISTS(FOLDER);
  std::string WHOLEFOLDER = FOLDER;
  std::string TEXT;
  if (FACTS.KNOWN && EXISTS(FOLDER + "/partition") && READLINE(FOLDER + "/../dev", TEXT) &&
      PARSEDEVICE(TEXT, FACTS.WHOLE))
    WHOLEFOLDER = FOLDER + "/..";
  const bool LOOP = EXISTS(WHOLEFOLDER + "/loop") || major(FACTS.WHOLE) == LOOPMAJOR;
  if (!LOOP) return FACTS;
  // The loop device's own status names its backing file exactly; the path in sysfs is the
  // fallback when no descriptor of it is open.
  loop_info64 INFO{};
  if (DESCRIPTOR >= 0 && ioctl(DESCRIPTOR, LOOP_GET_STATUS64, &INFO) == 0) {
    FACTS.BACKED = true;
    FACTS.BACKDEVICE = INFO.lo_device;
    FACTS.BACKINODE = INFO.lo_inode;
    return FACTS;
  }
  struct stat BACKING {};
  if (READLINE(WHOLEFOLDER + "/loop/backing_file", TEXT) && stat(TEXT.c_str(), &BACKING) == 0) {
    FACTS.BACKED = true;
    FACTS.BACKDEVICE = BACKING.st_dev;
    FACTS.BACKINODE = BACKING.st_ino;
  }
  return FACTS;
}

// One is the other, or the disk the other is a partition of. Two partitions of one disk are
// not related: each is its own range of the disk.
bool RELATED(const BLOCKFACTS& A, const BLOCKFACTS& B) {
  return A.DEVICE == B.DEVICE || A.WHOLE == B.DEVICE || B.WHOLE == A.DEVICE;
}

bool BACKEDBY(const BLOCKFACTS& A, const uint64_t& DEVICE, const uint64_t& INODE) {
  return A.BACKED && A.BACKDEVICE == DEVICE && A.BACKINODE == INODE;
}

}  // namespace

bool SHARESSTORAGE(const struct stat& FACTS, const int& DESCRIPTOR, const HOSTDRIVE& DRIVE,
                   std::string& HOW) {
  if (DRIVE.DESCRIPTOR < 0) return false;
  if (FACTS.st_dev == DRIVE.DEVICE && FACTS.st_ino == DRIVE.INODE) {
    HOW = "the same file";
    return true;
  }
  const bool DRIVEBLOCK = DRIVE.BLOCKDEVICE != 0;
  const BLOCKFACTS DRIVEFACTS =
      DRIVEBLOCK ? FACTSOF(DRIVE.BLOCKDEVICE, DRIVE.DESCRIPTOR) : BLOCKFACTS();
  const bool FILEORFOLDER = S_ISREG(FACTS.st_mode) || S_ISDIR(FACTS.st_mode);
  if (S_ISREG(FACTS.st_mode) && DRIVEBLOCK && BACKEDBY(DRIVEFACTS, FACTS.st_dev, FACTS.st_ino)) {
    HOW = "the backing file of its loop device";
    return true;
  }
  // The block device a write lands on: the output itself, or the device its file system is
  // mounted from.
  BLOCKFACTS TARGET;
  if (S_ISBLK(FACTS.st_mode)) TARGET = FACTSOF(FACTS.st_rdev, DESCRIPTOR);
  else if (FILEORFOLDER) TARGET = FACTSOF(FACTS.st_dev, -1);
  else return false;  // a pipe, a socket, a character device: no storage of a drive
  if (!S_ISBLK(FACTS.st_mode) && !TARGET.KNOWN) return false;  // not on a block device
  const std::string ON = S_ISBLK(FACTS.st_mode) ? "" : "on a file system mounted from ";
  if (DRIVEBLOCK && RELATED(TARGET, DRIVEFACTS)) {
    HOW = ON + (TARGET.DEVICE == DRIVEFACTS.DEVICE  ? "the same device"
                : TARGET.WHOLE == DRIVEFACTS.DEVICE ? "a partition of its disk"
                                                    : "the disk of its partition");
    return true;
  }
  if (DRIVEBLOCK && TARGET.WHOLE != DRIVEFACTS.WHOLE && DRIVEFACTS.BACKED &&
      BACKEDBY(TARGET, DRIVEFACTS.BACKDEVICE, DRIVEFACTS.BACKINODE)) {
    HOW = ON + "a loop device over the same file";
    return true;
  }
  if (!DRIVEBLOCK && BACKEDBY(TARGET, DRIVE.DEVICE, DRIVE.INODE)) {
    HOW = ON + "a loop device of its image";
    return true;
  }
  // A device written whole under the image's own file system: the device the image is stored
  // on, or its disk or partition. (A file beside the image on that file system is no harm.)
  if (!DRIVEBLOCK && S_ISBLK(FACTS.st_mode)) {
    const BLOCKFACTS HOME = FACTSOF(DRIVE.DEVICE, -1);
    if (HOME.KNOWN && RELATED(TARGET, HOME)) {
      HOW = TARGET.DEVICE == HOME.DEVICE
                ? "the device its image is stored on"
                : "the disk or a partition of the device its image is stored on";
      return true;
    }
  }
  return false;
}

std::string FOLDEROF(const std::string& NAME) {
  std::string PATH = NAME;
  while (PATH.size() > 1 && PATH.back() == '/') PATH.pop_back();
  const size_t SLASH = PATH.rfind('/');
  if (SLASH == std::string::npos) return ".";
  return SLASH == 0 ? "/" : PATH.substr(0, SLASH);
}

bool ONADRIVE(const std::string& HOSTNAME, const struct stat& FACTS, const int& DESCRIPTOR,
              std::string& WHY) {
  for (int DRIVE = 1; DRIVE <= 26; ++DRIVE) {
    std::string HOW;
    if (!SHARESSTORAGE(FACTS, DESCRIPTOR, HOSTDRIVES[DRIVE], HOW)) continue;
    const std::string LETTER(1, static_cast<char>('A' + DRIVE - 1));
    WHY = HOSTNAME + " is the volume of drive " + LETTER + ":" +
          (HOW == "the same file" ? "" : " (" + HOW + ")") + ", which is only read";
    return true;
  }
  return false;
}
