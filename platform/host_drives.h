#pragma once
// The drive table inside the host layer: which file or device stands behind each DOS drive.

#include <cstdint>
#include <string>

/// One mapped DOS drive: a byte range of an image file or block device, opened read-only.
struct HOSTDRIVE {
  int DESCRIPTOR = -1;       // read-only descriptor; -1 when the drive is not mapped
  std::string PATH;          // as given on the command line
  uint64_t FIRSTBYTE = 0;    // where the volume starts in PATH
  uint64_t SECTORS = 0;      // whole 512-byte sectors of the volume
  uint64_t PATHSECTORS = 0;  // whole 512-byte sectors of PATH, the volume's and any others
  uint64_t DEVICE = 0;       // identity of PATH, so the output can never be the volume:
  uint64_t INODE = 0;        //   st_dev and st_ino, and st_rdev of a block device
  uint64_t BLOCKDEVICE = 0;  // st_rdev when PATH is a block device, else 0
};

/// Drives 1 (A:) to 26 (Z:); entry 0 is never mapped.
extern HOSTDRIVE HOSTDRIVES[27];

/// The drive table entry of DOS drive DRIVE (1 = A:), or nullptr when it is not mapped.
const HOSTDRIVE* MAPPEDDRIVE(const uint8_t& DRIVE);

/// Forgets what the read-ahead window holds (the drive table has changed).
void EMPTYREADAHEAD();
