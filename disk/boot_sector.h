#pragma once
// fatfetch's view of the volume: the FAT32 boot sector, and the geometry derived from it.

#include <cstddef>
#include <cstdint>
#include <string>

#include "disk/stored_numbers.h"

/// The 512-byte boot sector of a FAT32 volume, byte for byte as stored.
struct DISKBOOT {
  uint8_t JUMP[3];             //   0  jump instruction
  uint8_t DOS[8];              //   3  OEM identifier
  DISKWORD BYTESPERSECTOR;     //  11
  uint8_t SECTORSPERCLUSTER;   //  13
  DISKWORD RESERVEDSECTORS;    //  14  in front of the first FAT, boot sector included
  uint8_t FATS;                //  16  copies of the FAT
  DISKWORD ROOTDIRENTRIES;     //  17  FAT12/FAT16 root entries; 0 on FAT32
  DISKWORD SMALLTOTALSECTORS;  //  19  total sectors when they fit in 16 bits, else 0
  uint8_t MEDIA;               //  21  media descriptor
  DISKWORD SECTORSPERFAT;      //  22  FAT12/FAT16 FAT size; 0 on FAT32
  DISKWORD SECTORSPERTRACK;    //  24
  DISKWORD HEADS;              //  26
  DISKLONG HIDDENSECTORS;      //  28  sectors on the disk in front of the volume
  DISKLONG TOTALSECTORS;       //  32
  DISKLONG FATSIZE32;          //  36  sectors per FAT on FAT32
  DISKWORD EXTFLAGS32;         //  40  FAT mirroring flags
  DISKWORD FAT32VER;           //  42
  DISKLONG ROOTCLUSTER;        //  44  not consulted: the root is read from cluster 2 on
  DISKWORD FSINFO;             //  48
  DISKWORD BKBOOTSEC;          //  50
  uint8_t RESERVED[12];        //  52
  DISKWORD DRIVENO;            //  64  BIOS drive number and the byte after it
  uint8_t SIGNATURE;           //  66  extended boot signature
  DISKLONG SERIALNO;           //  67
  uint8_t LABEL[11];           //  71
  uint8_t DISKTYPE[8];         //  82  file system type text
  uint8_t BUFFER[422];         //  90  boot code and the closing signature
};
static_assert(sizeof(DISKBOOT) == 512 && alignof(DISKBOOT) == 1, "a boot sector is 512 bytes");
static_assert(offsetof(DISKBOOT, TOTALSECTORS) == 32 && offsetof(DISKBOOT, FATSIZE32) == 36 &&
                  offsetof(DISKBOOT, SERIALNO) == 67 && offsetof(DISKBOOT, LABEL) == 71 &&
                  offsetof(DISKBOOT, DISKTYPE) == 82 && offsetof(DISKBOOT, BUFFER) == 90,
              "FAT32 boot sector fields stand at their on-disk offsets");

/// Sector 0 of the source volume. Written once by READBOOT, then only read.
extern DISKBOOT BOOT;

/// The first sector of the data region: cluster 2, and the root directory's first sector.
/// Written once by GETFILE right after the report, then only read.
extern uint32_t DIRAREA;

/// The sectors of the volume: TOTALSECTORS, or SMALLTOTALSECTORS when that is 0, as recorded
/// (VOLUMESECTORSOF), even where the drive ends first. Written once by GETFILE with DIRAREA, then
/// only read.
extern uint32_t VOLUMESECTORS;

/// Whether RECORD is a boot sector fatfetch can walk by: the rules both editions apply first, a
/// FAT32 block (a 32-bit FAT size, version 0), sectors recorded, and FATs that end before the
/// last of them.
bool USABLEFAT32(const DISKBOOT& RECORD);

/// Clears BOOT, then reads sector 0 of the drive named by READDRIVE into it. When sector 0 is
/// not a boot sector the walk can use (zeros, garbage, a bad field) and bears no other file
/// system's or partition table's mark, and sector 6 is a usable FAT32 boot sector that names
/// itself the backup (its BKBOOTSEC is 6), BOOT is sector 6's, BOOTFROM says so, and
/// BOOTDAMAGE says what was wrong with sector 0.
void READBOOT();

/// RESERVEDSECTORS + FATS x FATSIZE32, computed exactly.
uint64_t EXACTDIRAREA();

/// The first sector of cluster CLUSTER: DIRAREA + (CLUSTER - 2) x SECTORSPERCLUSTER, computed
/// exactly. Clusters 0 and 1 lie in front of the data region; the result may be negative.
int64_t CLUSTERSECTOR(const uint32_t& CLUSTER);

/// The first cluster of a slot in this edition: DIRHICLUSTER x 65536 + CLUSTER.
uint32_t FIRSTCLUSTER(const DISKWORD& HIGH, const DISKWORD& LOW);
