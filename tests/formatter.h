#pragma once
// Volumes as the world writes them: mkfs.fat formats, mtools copies files in, sfdisk partitions
// disks. Runs are made reproducible (fixed volume id, fixed clock, fixed GUIDs); a missing tool
// fails the test, it never skips it.

#include <cstdint>
#include <string>
#include <vector>

/// Makes IMAGE a file of BYTES bytes (sparse) and formats it with mkfs.fat and ARGUMENTS.
void FORMAT(const std::string& IMAGE, const uint64_t& BYTES,
            const std::vector<std::string>& ARGUMENTS);

/// Makes DISK a file of BYTES bytes (sparse) and partitions it with sfdisk, SCRIPT being its
/// script input ("label: gpt\nstart=2048, size=4096, type=uefi\n"...).
void PARTITIONDISK(const std::string& DISK, const uint64_t& BYTES, const std::string& SCRIPT);

/// Formats the SECTORS sectors of DISK from FIRSTSECTOR with mkfs.fat and ARGUMENTS (mkfs.fat
/// --offset), leaving the rest of DISK as it is. SECTORS is even.
void FORMATAT(const std::string& DISK, const uint64_t& FIRSTSECTOR, const uint64_t& SECTORS,
              const std::vector<std::string>& ARGUMENTS);

/// The day mtools' clock is pinned to: 1995-06-15, when every stamp it writes is plausible by the
/// system's own rules, or 2026-12-22, as today's systems write: creation stamps set, and a
/// last-access date whose high byte is ']', a character a short name may not hold.
enum MTOOLSDAY : uint8_t { IN1995, IN2026 };

/// Copies the host file FROM into IMAGE as DOSPATH ("::/DOCS/README.TXT"), with mtools' clock
/// pinned to DAY.
void MCOPY(const std::string& IMAGE, const std::string& FROM, const std::string& DOSPATH,
           const MTOOLSDAY& DAY = IN1995);

/// Makes the folder DOSPATH in IMAGE, with mtools' clock pinned to DAY.
void MMD(const std::string& IMAGE, const std::string& DOSPATH, const MTOOLSDAY& DAY = IN1995);

/// Deletes DOSPATH from IMAGE.
void MDEL(const std::string& IMAGE, const std::string& DOSPATH);

/// Zeroes every FAT copy of the volume that starts at byte OFFSET of IMAGE, as its boot sector
/// lays them out.
void ZEROFATS(const std::string& IMAGE, const uint64_t& OFFSET = 0);

/// Writes a whole-disk image DISK: an MBR whose partition 1, of type TYPE, starts at FIRSTSECTOR
/// and holds the volume image VOLUME.
void EMBEDINDISK(const std::string& VOLUME, const std::string& DISK, const uint32_t& FIRSTSECTOR,
                 const uint8_t& TYPE);

/// Writes BYTES into the file IMAGE at byte OFFSET, in place.
void PUTBYTESAT(const std::string& IMAGE, const uint64_t& OFFSET,
                const std::vector<uint8_t>& BYTES);

/// The 512 bytes at sector SECTOR of IMAGE.
std::vector<uint8_t> SECTORAT(const std::string& IMAGE, const uint64_t& SECTOR);

/// Makes every live short-name entry of a FAT12 or FAT16 IMAGE as plain DOS writes it: MILLISEC,
/// the creation time and date and the last-access date (bytes 13 to 19) zero. Walks the tree through the FAT, so call it
/// before the FATs are zeroed.
void ZEROCREATIONSTAMPS(const std::string& IMAGE);
