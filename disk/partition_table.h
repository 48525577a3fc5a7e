#pragma once
// The partition tables of a whole disk, as records of their bytes: the MBR in sector 0 and the
// GPT behind a protective MBR. They choose which part of a drive's image or device is its volume.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "disk/stored_numbers.h"
#include "disk/volume_search.h"

/// One of the four primary partition entries of an MBR, byte for byte as stored.
struct MBRENTRY {
  uint8_t BOOTFLAG;      //  0  0x80 for the partition the BIOS starts; not consulted
  uint8_t FIRSTCHS[3];   //  1  first sector as cylinder, head and sector; not consulted
  uint8_t TYPE;          //  4  what the partition holds; 0 for an unused entry
  uint8_t LASTCHS[3];    //  5  last sector as cylinder, head and sector; not consulted
  DISKLONG FIRSTSECTOR;  //  8  first sector, counted from the disk's sector 0
  DISKLONG SECTORS;      // 12  its number of sectors
};
static_assert(sizeof(MBRENTRY) == 16 && alignof(MBRENTRY) == 1, "an MBR entry is 16 bytes");
static_assert(offsetof(MBRENTRY, TYPE) == 4 && offsetof(MBRENTRY, FIRSTSECTOR) == 8 &&
                  offsetof(MBRENTRY, SECTORS) == 12,
              "MBR entry fields stand at their on-disk offsets");

/// Sector 0 of a disk with an MBR, byte for byte as stored.
struct MBRSECTOR {
  uint8_t BOOTCODE[446];  //   0  boot code
  MBRENTRY ENTRIES[4];    // 446  primary partitions 1 to 4
  DISKWORD SIGNATURE;     // 510  0x55 0xAA; required of a protective MBR only
};
static_assert(sizeof(MBRSECTOR) == 512 && alignof(MBRSECTOR) == 1, "an MBR is one sector");
static_assert(offsetof(MBRSECTOR, ENTRIES) == 0x1BE && offsetof(MBRSECTOR, SIGNATURE) == 510,
              "the MBR's entries stand at their on-disk offsets");

/// A GPT header, as the sector that holds it: 92 bytes of fields, then zeros to its end.
struct GPTHEADER {
  uint8_t SIGNATURE[8];   //   0  "EFI PART"
  DISKLONG REVISION;      //   8
  DISKLONG HEADERSIZE;    //  12  bytes the header's CRC covers, 92 to 512
  DISKLONG HEADERCRC;     //  16  CRC32 of those bytes, taken with this field zero
  DISKLONG RESERVED;      //  20
  DISKQUAD MYLBA;         //  24  the sector that holds this header
  DISKQUAD ALTERNATELBA;  //  32  the sector that holds the other header
  DISKQUAD FIRSTUSABLE;   //  40  first sector partitions may use; not consulted
  DISKQUAD LASTUSABLE;    //  48  last sector partitions may use; not consulted
  uint8_t DISKGUID[16];   //  56
  DISKQUAD ENTRYLBA;      //  72  first sector of the entry array
  DISKLONG ENTRIES;       //  80  number of entries
  DISKLONG ENTRYSIZE;     //  84  bytes per entry
  DISKLONG ARRAYCRC;      //  88  CRC32 of the entry array
  uint8_t REST[420];      //  92  zeros, to the sector's end
};
static_assert(sizeof(GPTHEADER) == 512 && alignof(GPTHEADER) == 1, "a GPT header is one sector");
static_assert(offsetof(GPTHEADER, HEADERSIZE) == 12 && offsetof(GPTHEADER, HEADERCRC) == 16 &&
                  offsetof(GPTHEADER, MYLBA) == 24 && offsetof(GPTHEADER, ALTERNATELBA) == 32 &&
                  offsetof(GPTHEADER, ENTRYLBA) == 72 && offsetof(GPTHEADER, ENTRIES) == 80 &&
                  offsetof(GPTHEADER, ENTRYSIZE) == 84 && offsetof(GPTHEADER, ARRAYCRC) == 88 &&
                  offsetof(GPTHEADER, REST) == 92,
              "GPT header fields stand at their on-disk offsets");

/// The first 128 bytes of a GPT entry, byte for byte as stored (an entry may be longer).
struct GPTENTRY {
  uint8_t TYPE[16];     //   0  partition type GUID; all zeros for an unused entry
  uint8_t UNIQUE[16];   //  16  the partition's own GUID
  DISKQUAD FIRSTLBA;    //  32  first sector
  DISKQUAD LASTLBA;     //  40  last sector, inclusive
  DISKQUAD ATTRIBUTES;  //  48
  uint8_t NAME[72];     //  56  UTF-16LE name
};
static_assert(sizeof(GPTENTRY) == 128 && alignof(GPTENTRY) == 1, "a GPT entry is 128 bytes");
static_assert(offsetof(GPTENTRY, FIRSTLBA) == 32 && offsetof(GPTENTRY, LASTLBA) == 40 &&
                  offsetof(GPTENTRY, NAME) == 56,
              "GPT entry fields stand at their on-disk offsets");

/// Whether MBR is a GPT disk's protective MBR: one of its four entries has type 0xEE, and the
/// sector ends with the 0x55AA signature (without it, a stray 0xEE is no GPT's mark).
bool PROTECTIVEMBR(const MBRSECTOR& MBR);

/// The CRC-32 of BYTES that GPT headers and entry arrays carry: the reflected polynomial
/// 0xEDB88320, starting from all ones and ending inverted ("123456789" gives 0xCBF43926).
uint32_t CRC32(const std::vector<uint8_t>& BYTES);

/// Finds the volume in the image or device behind DOS drive DRIVE (1 = A:), just mapped to the
/// whole of it, and sets the drive's volume to it; the finder the program hands to the host
/// options. Without @N (PARTITION 0), when sector 0 is not itself a plausible boot sector, the
/// volume is the first EFI system or Microsoft basic data partition of a GPT disk (sector 0 a
/// protective MBR; a damaged primary GPT gives way to its backup), or the first FAT partition
/// of an MBR in sector 0; otherwise it is the whole path. PARTITION asks for GPT entry N of a
/// GPT disk, else for primary partition N. A partition that starts inside the path but runs past
/// its end (an image cut short) is taken as far as the path holds it, when asked for or when no
/// partition of the kind lies whole inside. When sector 0 is neither a plausible boot sector nor
/// a partition table (zeros, noise, no table's entries) and bears no other file system's mark,
/// the disk is searched for volumes (disk/volume_search.h) and the volume is the first one
/// found; SEARCHNOTE says where and how. STARTSECTOR (@+SECTOR) makes the volume all of the path
/// from that sector on, whatever sector 0 holds. Returns false, with one line in PROBLEM, when
/// the partition or sector asked for is not there or a protective MBR has no valid GPT behind
/// it.
bool FINDVOLUME(const uint8_t& DRIVE, const uint16_t& PARTITION, const uint64_t& STARTSECTOR,
                std::string& PROBLEM);

/// FINDVOLUME for an exFAT volume: without @N, sector 0 that names itself EXFAT is the volume;
/// else the first Microsoft basic data partition of a GPT disk, or the first primary partition of
/// type 0x07 of an MBR; else the whole path (no search). @N and @+SECTOR as for FINDVOLUME.
bool FINDEXFATVOLUME(const uint8_t& DRIVE, const uint16_t& PARTITION,
                     const uint64_t& STARTSECTOR, std::string& PROBLEM);

/// The partition each drive's volume is, by the number @N gives it (GPT entry N, or primary
/// partition N of an MBR); 0 when the volume is the whole image or device. Entry 0 and the
/// drives not mapped mean nothing. Written by FINDVOLUME as each drive is mapped, then only read.
extern uint16_t VOLUMEPARTITION[27];

/// The kinds of volume the two programs read, as a boot sector's fields tell them apart.
enum VOLUMEKIND : uint8_t {
  FAT32VOLUME,  // no fixed root directory and no 16-bit FAT size: fatfetch's
  FAT16VOLUME,  // both of them: a FAT16 or FAT12 volume, recover's
};

/// When the volume of DOS drive DRIVE is a partition of a disk, the number (as @N gives it) of
/// the first other partition of that disk whose boot sector holds a volume of KIND: a boot
/// sector that is not all zero bytes, of 512-byte sectors, with sectors per cluster, FATs and
/// sectors, and the fields of KIND. 0 when there is none, or the volume is the whole image
/// (unless WHOLETABLE: the whole image, whose sector 0 is a partition table no partition was
/// taken from). Reads the partition table again and one sector of each partition; changes
/// nothing.
uint16_t PARTITIONHOLDING(const uint8_t& DRIVE, const VOLUMEKIND& KIND,
                          const bool& WHOLETABLE = false);

/// The volumes on the image or device behind DOS drive DRIVE, for --volumes: each used entry of
/// its partition table (a GPT's, or an MBR's primary ones) that starts inside it, named by the
/// boot sector in its first sector (FAT32, FAT16, FAT12, exFAT, or the entry's type), then every
/// volume the search (disk/volume_search.h, reading the whole disk) finds where no entry starts,
/// in the order of their first sectors.
std::vector<FOUNDVOLUME> VOLUMESON(const uint8_t& DRIVE);
