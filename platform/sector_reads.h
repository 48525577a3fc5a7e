#pragma once
// The disk seam: all that a reader of a volume's sectors asks of its drive. Whether the drive is
// there, how many sectors its volume has, a read of sectors (in DOS's two numberings of the
// drives), a read announced ahead, and where an image's next data lies. What a read could not
// read is counted (platform/unread_sectors.h).

#include <cstdint>

/// Whether DOS drive DRIVE (1 = A:, 26 = Z:) has a volume behind it.
bool DRIVEMAPPED(const uint8_t& DRIVE);

/// The number of 512-byte sectors of the volume behind DOS drive DRIVE (1 = A:); 0 when the
/// drive is not mapped.
uint64_t DRIVESECTORS(const uint8_t& DRIVE);

/// Reads COUNT 512-byte sectors of DOS drive DRIVE (1 = A:) from FIRSTSECTOR into DESTINATION,
/// which holds CAPACITY bytes (the stand-in for DOS interrupt 21h function 7305h). A sector that
/// cannot be read (an I/O error, past the volume's end, or a drive with no mapping) arrives as
/// zero bytes and is counted. Never writes past CAPACITY; never writes to the drive. Threads may
/// read at once; the other host services belong to the thread that runs the program.
void EXTENDEDREAD(const uint8_t& DRIVE, const uint32_t& FIRSTSECTOR, const uint16_t& COUNT,
                  uint8_t& DESTINATION, const uint32_t& CAPACITY);

/// The same read for a drive counted from 0 (0 = A:), the stand-in for DOS interrupt 25h.
void ABSOLUTEREAD(const uint8_t& DRIVE, const uint32_t& FIRSTSECTOR, const uint16_t& COUNT,
                  uint8_t& DESTINATION, const uint32_t& CAPACITY);

/// Tells the host that COUNT sectors of DOS drive DRIVE from FIRSTSECTOR will be read soon, by
/// a pass that reads a long stretch in shares at once: the kernel starts reading them from the
/// image or device now, so that they are there when asked for. Nothing is read into the program,
/// and nothing is counted; sectors outside the volume are left alone.
void READSOON(const uint8_t& DRIVE, const uint64_t& FIRSTSECTOR, const uint64_t& COUNT);

/// The first sector from FIRSTSECTOR on of DOS drive DRIVE's volume that may hold data: where an
/// image file has a hole (the kernel's SEEK_DATA), its sectors read as zeros and a pass may skip
/// them unread. FIRSTSECTOR itself for a block device, or when the host cannot tell; the volume's
/// sector count when only a hole is left. Reads nothing and counts nothing.
uint64_t NEXTDATASECTOR(const uint8_t& DRIVE, const uint64_t& FIRSTSECTOR);
