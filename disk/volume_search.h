#pragma once
// The search for FAT volumes on a disk whose partition table is gone: boot sectors that pass the
// plausibility rules of either edition and that a second fact on the disk confirms, looked for
// first at 1 MiB boundaries, then at multiples of 63 and 2048 sectors, then at every sector.

#include <cstdint>
#include <string>
#include <vector>

/// How a volume on a disk was found.
enum FOUNDHOW : uint8_t {
  BYPARTITIONENTRY,  // an entry of the disk's partition table
  BYBOOTSECTOR,      // the search: its boot sector, confirmed
  BYBACKUPBOOT,      // the search: FAT32's copy of its boot sector, 6 sectors on, confirmed
  BYFOLDERHEADS,     // no boot sector left: the layout its folders' heads give (HEADS of them)
};

/// Where a volume was found on the search's way: the order of its passes.
enum SEARCHSTEP : uint8_t {
  ATMEBIBYTE,   // at a 1 MiB boundary (a multiple of 2048 sectors)
  ATTRACK,      // at a multiple of 63 sectors (an old disk's track) or of 2048
  ATANYSECTOR,  // at a sector of no such multiple
};

/// One volume on a disk, as the search or a partition entry gives it.
struct FOUNDVOLUME {
  uint64_t FIRSTSECTOR = 0;  // of the disk
  uint64_t SECTORS = 0;      // as its boot sector records them
  uint8_t FATBITS = 0;       // 12, 16 or 32; 0 for a volume of no FAT kind (exFAT named)
  std::string KIND;          // "FAT32", "FAT16", "FAT12", "exFAT", or what the entry's type says
  std::string LABEL;         // the boot sector's label, blanks cut; "" when none
  FOUNDHOW HOW = BYBOOTSECTOR;
  SEARCHSTEP STEP = ATANYSECTOR;
  std::string CONFIRMED;   // how the search confirmed it ("its copy 6 sectors on agrees")
  uint16_t PARTITION = 0;  // BYPARTITIONENTRY: the N of @N
  bool FITS = true;        // it ends inside the disk
  uint64_t HEADS = 0;      // BYFOLDERHEADS: the folder heads that gave the layout
};

/// The FAT kind of the boot sector BYTES (512 of them) when it passes the plausibility rules of
/// either edition: 512-byte sectors, a power of two sectors per cluster, reserved sectors, one to
/// four FATs, a media byte (0xF0, or 0xF8 to 0xFF), sectors recorded, and FATs (and the fixed
/// root) that end before the last of them; FAT32 with a 32-bit FAT size and no fixed root,
/// FAT16 and FAT12 told apart by their number of clusters. 0 when it passes none.
uint8_t PLAUSIBLEFATBITS(const uint8_t (&BYTES)[512]);

/// Searches the image or device behind DOS drive DRIVE (whose sector 0 is neither a boot sector
/// nor a partition table) for FAT volumes whose boot sector, or its FAT32 copy, a second fact
/// confirms: FAT32 the copy 6 sectors on agrees, or the FAT's first entry holds the media byte;
/// FAT16 and FAT12 the first FAT's first bytes hold the media byte and the end marks. A boot
/// sector that gives 1024-, 2048- or 4096-byte sectors is judged by the same rules in its own
/// units, and its CONFIRMED words end with its sector size; SECTORS counts 512-byte ones. Without
/// ALL it stops at the first volume of the passes' order that fits in the disk (or, when none
/// fits, keeps the first one found) and FOUND holds that one alone. With ALL it reads the whole
/// disk, skipping over each volume found, and FOUND holds every one, in the order of their
/// first sectors. Reads the disk in large sequential reads (the passes at the boundaries read a
/// few sectors each; a read that fails is read again sector by sector, a sector that cannot be
/// read passed over); shows a progress line on a terminal. Returns whether any was found.
bool SEARCHVOLUMES(const uint8_t& DRIVE, const bool& ALL, std::vector<FOUNDVOLUME>& FOUND);

/// The FAT volume whose boot sector, or FAT32 copy of it, a second fact confirms nearest to
/// sector START of DRIVE's image, within SPAN sectors before or after it (the earlier of two as
/// near): for a partition entry whose first sector holds no boot sector, when the volume it
/// names stands a few sectors off. Reads the 2 * SPAN sectors around START; true with VOLUME
/// filled when one was found.
bool NEARESTVOLUME(const uint8_t& DRIVE, const uint64_t& START, const uint64_t& SPAN,
                   FOUNDVOLUME& VOLUME);

/// The words for how VOLUME was found and confirmed, for a host message: "its boot sector at
/// sector 2048 (a 1 MiB boundary), confirmed by its copy 6 sectors on".
std::string HOWFOUNDWORDS(const FOUNDVOLUME& VOLUME);

/// What the search said of each drive it mapped, for the program to tell once it reads the
/// drive: one line, or "" when the drive was mapped without a search. Written by FINDVOLUME.
extern std::string SEARCHNOTE[27];
