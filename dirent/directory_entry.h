#pragma once
// The 32-byte short-name directory slot through which every directory is read, and the
// decoders of its packed time and date words.

#include <cstddef>
#include <cstdint>

#include "disk/stored_numbers.h"

/// One 32-byte short-name directory slot, byte for byte as stored. Filled by copying 32 bytes of
/// a directory sector or cluster; never written back.
struct DIRTYPE {
  uint8_t FILENAME[8];  //  0  base name, space padded; FILENAME[0] is the slot state
  uint8_t EXT[3];       //  8  extension, space padded
  uint8_t ATTRIBUTE;  // 11  0x01 read-only 0x02 hidden 0x04 system 0x08 label 0x10 dir 0x20 archive
  uint8_t NT;         // 12  reserved
  uint8_t MILLISEC;   // 13  fine creation time, 10 ms units
  DISKWORD DIRCREATETIME;   // 14  packed time
  DISKWORD DIRCREATEDATE;   // 16  packed date
  DISKWORD LASTACCESSDATE;  // 18  packed date
  DISKWORD DIRHICLUSTER;    // 20  high 16 bits of the first cluster (FAT32)
  DISKWORD DIRTIME;         // 22  time of last write
  DISKWORD DIRDATE;         // 24  date of last write
  DISKWORD CLUSTER;         // 26  low 16 bits of the first cluster
  DISKLONG FILESIZE;        // 28  bytes
};
static_assert(sizeof(DIRTYPE) == 32 && alignof(DIRTYPE) == 1, "a slot is 32 bytes, no padding");
static_assert(offsetof(DIRTYPE, ATTRIBUTE) == 11 && offsetof(DIRTYPE, DIRCREATETIME) == 14 &&
                  offsetof(DIRTYPE, DIRHICLUSTER) == 20 && offsetof(DIRTYPE, CLUSTER) == 26 &&
                  offsetof(DIRTYPE, FILESIZE) == 28,
              "slot fields stand at their on-disk offsets");

constexpr uint8_t DELETEDMARK = 0xE5;   // first name byte of a deleted slot
constexpr uint8_t E5STANDIN = 0x05;     // first name byte standing for a real 0xE5
constexpr uint8_t DIRECTORYBIT = 0x10;  // attribute bit of a subdirectory
constexpr uint8_t LONGNAMEMARK = 0x0F;  // attribute of a long-name slot

/// Splits the packed time word DRIVETIME: hours (bits 15-11), minutes (10-5) and the two-second
/// count (4-0, not doubled). No range is checked.
void FINDTIME(const uint16_t& DRIVETIME, uint16_t& DIRHOURS, uint16_t& DIRMINUTES,
              uint16_t& DIRSECONDS);

/// Splits the packed date word DRIVEDATE: 1980 + years (bits 15-9), month (8-5), day (4-0).
/// No range is checked.
void FINDDATE(const uint16_t& DRIVEDATE, uint16_t& DIRYEARS, uint16_t& DIRMONTHS,
              uint16_t& DIRDAYS);
