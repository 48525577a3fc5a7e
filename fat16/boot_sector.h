#pragma once
// recover's view of the volume: the FAT16 boot sector (FAT12 has the same layout), its fixed
// root directory area, and where each cluster lies.

#include <cstddef>
#include <cstdint>

#include "disk/stored_numbers.h"

/// The 512-byte boot sector of a FAT16 or FAT12 volume, byte for byte as stored. Offsets 0 to
/// 35 are those of the FAT32 layout; the FAT32 block is not there.
struct DISKBOOT {
  uint8_t JUMP[3];             //   0  jump instruction
  uint8_t DOS[8];              //   3  OEM identifier
  DISKWORD BYTESPERSECTOR;     //  11
  uint8_t SECTORSPERCLUSTER;   //  13
  DISKWORD RESERVEDSECTORS;    //  14  in front of the first FAT, boot sector included
  uint8_t FATS;                //  16  copies of the FAT
  DISKWORD ROOTDIRENTRIES;     //  17  slots of the fixed root directory
  DISKWORD SMALLTOTALSECTORS;  //  19  total sectors when they fit in 16 bits, else 0
  uint8_t MEDIA;               //  21  media descriptor
  DISKWORD SECTORSPERFAT;      //  22  sectors per FAT
  DISKWORD SECTORSPERTRACK;    //  24
  DISKWORD HEADS;              //  26
  DISKLONG HIDDENSECTORS;      //  28  sectors on the disk in front of the volume
  DISKLONG TOTALSECTORS;       //  32
  DISKWORD DRIVENO;            //  36  BIOS drive number and the byte after it
  uint8_t SIGNATURE;           //  38  extended boot signature
  DISKLONG SERIALNO;           //  39
  uint8_t LABEL[11];           //  43
  uint8_t DISKTYPE[8];         //  54  file system type text
  uint8_t BUFFER[450];         //  62  boot code and the closing signature
};
static_assert(sizeof(DISKBOOT) == 512 && alignof(DISKBOOT) == 1, "a boot sector is 512 bytes");
static_assert(offsetof(DISKBOOT, TOTALSECTORS) == 32 && offsetof(DISKBOOT, SERIALNO) == 39 &&
                  offsetof(DISKBOOT, LABEL) == 43 && offsetof(DISKBOOT, DISKTYPE) == 54 &&
                  offsetof(DISKBOOT, BUFFER) == 62,
              "FAT16 boot sector fields stand at their on-disk offsets");

/// Sector 0 of the source volume. Written once by READBOOT, then only read.
extern DISKBOOT BOOT;

/// The sectors of the volume: TOTALSECTORS, or SMALLTOTALSECTORS when that is 0, as recorded
/// (VOLUMESECTORSOF), even where the drive ends first. Written once by GETFILE after the report,
/// then only read.
extern uint32_t VOLUMESECTORS;

/// Clears BOOT, then reads sector 0 of the drive named by READDRIVE into it.
void READBOOT();

/// The first sector of the root directory: RESERVEDSECTORS (1 when it records 0) + FATS x
/// SECTORSPERFAT, exactly.
uint64_t ROOTFIRSTSECTOR();

/// The sectors of the root directory: (32 x ROOTDIRENTRIES + 511) \ 512, rounded up as the
/// format lays it out, so a partly filled last sector still counts.
uint16_t ROOTSECTORS();

/// The first sector of cluster CLUSTER: the data region (right after the root directory) +
/// (CLUSTER - 2) x SECTORSPERCLUSTER, computed exactly; clusters 0 and 1 lie in front of it and
/// the result may be negative.
int64_t CLUSTERSECTOR(const uint16_t& CLUSTER);
