#pragma once
// The drive table: which image or device, and which part of it, stands behind each DOS drive.
// The --drive options fill it (READHOSTOPTIONS, or MAPDRIVE itself), the program's finder places
// the volume in it, and the sector reads (platform/sector_reads.h) read through it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// How the volume inside a drive's image or device is found once it is open (see MAPDRIVE):
/// DRIVE (1 = A:) is mapped to the whole of its path, PARTITION is the N of @N (0 when none was
/// asked for), STARTSECTOR the SECTOR of @+SECTOR (NOSTARTSECTOR when none was). It reads the
/// path's bytes with READIMAGEBYTES and may set the volume with SETDRIVEVOLUME; it returns true,
/// or false with one line in PROBLEM naming what is wrong.
/// Partition tables are on-disk records and are read above the host layer: the program hands
/// its finder (disk/partition_table.h) to READHOSTOPTIONS.
using VOLUMEFINDER = bool(const uint8_t& DRIVE, const uint16_t& PARTITION,
                          const uint64_t& STARTSECTOR, std::string& PROBLEM);

/// The STARTSECTOR of a --drive option without @+SECTOR.
constexpr uint64_t NOSTARTSECTOR = UINT64_MAX;

/// The finder that reads no partition table: the volume is the whole path, or with @+SECTOR all
/// of it from that sector on; @N is refused.
bool WHOLEPATHVOLUME(const uint8_t& DRIVE, const uint16_t& PARTITION, const uint64_t& STARTSECTOR,
                     std::string& PROBLEM);

/// Maps a DOS drive to a volume, from the value of a --drive option: "X=PATH", "X=PATH@N" or
/// "X=PATH@+SECTOR". PATH is opened read-only; it must be a regular file or a block device. The
/// drive is then the whole of PATH, and FINDVOLUME, given the drive, N (0 without @N) and SECTOR
/// (NOSTARTSECTOR without @+SECTOR), finds the volume in it. Returns true when the drive is
/// mapped; otherwise PROBLEM holds one line naming what is wrong and nothing is mapped.
bool MAPDRIVE(const std::string& OPTION, std::string& PROBLEM,
              VOLUMEFINDER& FINDVOLUME = WHOLEPATHVOLUME);

/// Whether the last MAPDRIVE that returned false refused the drive because this user may not
/// read its image or device (EACCES, EPERM): PROBLEM then says what to do next, and the run
/// ends with PERMISSIONSTOP, not as a usage error.
bool MAPDENIED();

/// The number of whole 512-byte sectors of the image or device behind DOS drive DRIVE, the
/// volume's and any others (0 when the drive is not mapped).
uint64_t IMAGESECTORS(const uint8_t& DRIVE);

/// The image or device behind DOS drive DRIVE, as the --drive option named it ("" when the drive
/// is not mapped).
std::string DRIVEIMAGE(const uint8_t& DRIVE);

/// Reads COUNT bytes of the image or device behind DOS drive DRIVE from its byte OFFSET (not the
/// volume's) into BYTES, for finding the volume in it: not through the sector reads, so nothing
/// is counted or read ahead. False unless every byte arrived; BYTES always holds COUNT bytes.
bool READIMAGEBYTES(const uint8_t& DRIVE, const uint64_t& OFFSET, const size_t& COUNT,
                    std::vector<uint8_t>& BYTES);

/// The same read into DESTINATION, which holds COUNT bytes, for a pass over a whole disk: its
/// buffer starts on a page boundary (platform/page_buffer.h), where the kernel's copy runs at
/// full speed. False unless every byte arrived; bytes that did not arrive are left as they were.
bool READIMAGEINTO(const uint8_t& DRIVE, const uint64_t& OFFSET, const size_t& COUNT,
                   uint8_t& DESTINATION);

/// Makes the volume of DOS drive DRIVE the SECTORS sectors from sector FIRSTSECTOR of its image
/// or device, which hold them (FIRSTSECTOR + SECTORS <= IMAGESECTORS).
void SETDRIVEVOLUME(const uint8_t& DRIVE, const uint64_t& FIRSTSECTOR, const uint64_t& SECTORS);

/// Closes every mapped drive and forgets the table (a new run in the same process).
void FORGETDRIVES();
