#pragma once
// An exFAT volume as its boot region gives it, checked against the drive that holds it, and the
// reads of its 512-byte units (the drive's sectors) that everything above goes through.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "disk/stored_numbers.h"

/// The main (or backup) boot sector, the first 512 bytes of its sector, byte for byte as stored.
struct EXFATBOOT {
  uint8_t JUMP[3];           //   0  EB 76 90
  uint8_t NAME[8];           //   3  "EXFAT   "
  uint8_t MUSTBEZERO[53];    //  11  where a FAT boot sector keeps its parameter block
  DISKQUAD PARTITIONOFFSET;  //  64  sectors; not consulted
  DISKQUAD VOLUMELENGTH;     //  72  sectors
  DISKLONG FATOFFSET;        //  80  sectors
  DISKLONG FATLENGTH;        //  84  sectors
  DISKLONG HEAPOFFSET;       //  88  sectors
  DISKLONG CLUSTERCOUNT;     //  92
  DISKLONG ROOTCLUSTER;      //  96
  DISKLONG SERIAL;           // 100
  DISKWORD REVISION;         // 104
  DISKWORD VOLUMEFLAGS;      // 106  bit 0 the active FAT; not summed by the boot checksum
  uint8_t SECTORSHIFT;       // 108  bytes per sector, as a power of two: 9 to 12
  uint8_t CLUSTERSHIFT;      // 109  sectors per cluster, as a power of two
  uint8_t FATS;              // 110  1 or 2
  uint8_t DRIVESELECT;       // 111
  uint8_t PERCENTINUSE;      // 112  not summed by the boot checksum
  uint8_t RESERVED[7];       // 113
  uint8_t BOOTCODE[390];     // 120
  DISKWORD SIGNATURE;        // 510  0x55 0xAA; not required
};
static_assert(sizeof(EXFATBOOT) == 512 && alignof(EXFATBOOT) == 1, "a boot sector is 512 bytes");
static_assert(offsetof(EXFATBOOT, VOLUMELENGTH) == 72 && offsetof(EXFATBOOT, HEAPOFFSET) == 88 &&
                  offsetof(EXFATBOOT, ROOTCLUSTER) == 96 && offsetof(EXFATBOOT, VOLUMEFLAGS) == 106 &&
                  offsetof(EXFATBOOT, SECTORSHIFT) == 108 && offsetof(EXFATBOOT, PERCENTINUSE) == 112 &&
                  offsetof(EXFATBOOT, SIGNATURE) == 510,
              "the boot sector's fields stand at their on-disk offsets");

/// The geometry of the volume, in the drive's 512-byte units, decoded once.
struct EXFATVOLUME {
  uint8_t DRIVE = 0;           // 1 = A:
  char LETTER = 'C';
  uint64_t VOLUMEUNITS = 0;    // the volume's length as its boot sector gives it
  uint64_t DRIVEUNITS = 0;     // what the drive holds (an image cut short holds fewer)
  uint32_t SECTORBYTES = 512;  // the volume's own sector
  uint32_t CLUSTERBYTES = 0;
  uint32_t UNITSPERCLUSTER = 0;
  uint64_t FATSTART = 0;       // the FAT in use (the active one of two)
  uint64_t FATUNITS = 0;
  uint64_t HEAPSTART = 0;      // cluster 2
  uint32_t CLUSTERCOUNT = 0;   // clusters 2 to CLUSTERCOUNT + 1
  uint32_t ROOTCLUSTER = 0;
};

/// Whether CLUSTER is a cluster of the heap.
inline bool INHEAP(const EXFATVOLUME& V, const uint64_t& CLUSTER) {
  return CLUSTER >= 2 && CLUSTER <= uint64_t(V.CLUSTERCOUNT) + 1;
}

/// The first unit of CLUSTER (a cluster of the heap).
inline uint64_t CLUSTERUNIT(const EXFATVOLUME& V, const uint64_t& CLUSTER) {
  return V.HEAPSTART + (CLUSTER - 2) * V.UNITSPERCLUSTER;
}

/// The boot checksum of the first SECTORS sectors of BYTES, each of SECTORBYTES: every byte but
/// 106, 107 and 112 of the first, each step a rotation right and an add.
uint32_t BOOTCHECKSUM(const std::vector<uint8_t>& BYTES, const uint32_t& SECTORBYTES,
                      const uint32_t& SECTORS);

/// What is wrong with BOOT as the boot sector of a volume on a drive of DRIVEUNITS units: the
/// first rule it breaks, in words, or "" when every field is sound.
std::string BOOTFIELDPROBLEM(const EXFATBOOT& BOOT, const uint64_t& DRIVEUNITS);

/// Opens the exFAT volume of DRIVE: the main boot region when its checksum holds and its fields
/// are sound; else the backup region (sector 12), with a line in NOTES; else the main boot
/// sector alone when its fields are sound, with a line that its checksum failed. False, with one
/// line in PROBLEM, when none is usable (a FAT volume is named, with the program that reads it).
/// A volume longer than the drive is opened with a line that the image ends first.
bool OPENEXFAT(const uint8_t& DRIVE, EXFATVOLUME& V, std::vector<std::string>& NOTES,
               std::string& PROBLEM);

/// Reads COUNT units of V's drive from unit FIRST into OUT (COUNT x 512 bytes). Units that cannot
/// be read, or lie past the drive's end, arrive as zeros and are counted by the host.
void READUNITS(const EXFATVOLUME& V, const uint64_t& FIRST, const uint64_t& COUNT,
               std::vector<uint8_t>& OUT);

/// The same into AREA, which holds CAPACITY bytes (at least COUNT x 512).
void READUNITSINTO(const EXFATVOLUME& V, const uint64_t& FIRST, const uint64_t& COUNT,
                   uint8_t& AREA, const size_t& CAPACITY);
