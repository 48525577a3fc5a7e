#pragma once
// exFAT directory entries and the entry sets a directory is made of: a file entry (0x85), its
// stream extension (0xC0) and name entries (0xC1), checked by the set's own checksum.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "disk/stored_numbers.h"

constexpr uint8_t ENDMARK = 0x00;     // this entry and every later one are unused
constexpr uint8_t INUSEBIT = 0x80;    // cleared on every entry of a deleted set
constexpr uint8_t FILETYPE = 0x85;
constexpr uint8_t STREAMTYPE = 0xC0;
constexpr uint8_t NAMETYPE = 0xC1;
constexpr uint8_t BITMAPTYPE = 0x81;
constexpr uint8_t UPCASETYPE = 0x82;
constexpr uint16_t DIRECTORYATTRIBUTE = 0x10;
constexpr uint8_t NOFATCHAINFLAG = 0x02;

/// A file entry, the set's first, byte for byte as stored.
struct FILEENTRY {
  uint8_t TYPE;             //  0  0x85; 0x05 deleted
  uint8_t SECONDARYCOUNT;   //  1  entries after this one in the set, 2 to 18
  DISKWORD SETCHECKSUM;     //  2
  DISKWORD ATTRIBUTES;      //  4  0x10 directory
  uint8_t RESERVED1[2];     //  6
  DISKLONG CREATED;         //  8  stamps: seconds / 2, minute, hour, day, month, year - 1980
  DISKLONG MODIFIED;        // 12
  DISKLONG ACCESSED;        // 16
  uint8_t CREATED10MS;      // 20  0 to 199 hundredths to add
  uint8_t MODIFIED10MS;     // 21
  uint8_t CREATEDUTC;       // 22  bit 7: valid; bits 0 to 6 signed 15-minute steps
  uint8_t MODIFIEDUTC;      // 23
  uint8_t ACCESSEDUTC;      // 24
  uint8_t RESERVED2[7];     // 25
};
static_assert(sizeof(FILEENTRY) == 32 && alignof(FILEENTRY) == 1, "an entry is 32 bytes");
static_assert(offsetof(FILEENTRY, ATTRIBUTES) == 4 && offsetof(FILEENTRY, MODIFIED) == 12 &&
                  offsetof(FILEENTRY, MODIFIED10MS) == 21 && offsetof(FILEENTRY, MODIFIEDUTC) == 23,
              "the file entry's fields stand at their on-disk offsets");

/// A stream extension entry, byte for byte as stored.
struct STREAMENTRY {
  uint8_t TYPE;            //  0  0xC0; 0x40 deleted
  uint8_t FLAGS;           //  1  bit 0 allocation possible, bit 1 NoFatChain
  uint8_t RESERVED1;       //  2
  uint8_t NAMELENGTH;      //  3  UTF-16 units, 1 to 255
  DISKWORD NAMEHASH;       //  4
  uint8_t RESERVED2[2];    //  6
  DISKQUAD VALIDLENGTH;    //  8  bytes written; later bytes read as zeros
  uint8_t RESERVED3[4];    // 16
  DISKLONG FIRSTCLUSTER;   // 20
  DISKQUAD DATALENGTH;     // 24
};
static_assert(sizeof(STREAMENTRY) == 32 && alignof(STREAMENTRY) == 1, "an entry is 32 bytes");
static_assert(offsetof(STREAMENTRY, NAMELENGTH) == 3 && offsetof(STREAMENTRY, VALIDLENGTH) == 8 &&
                  offsetof(STREAMENTRY, FIRSTCLUSTER) == 20 && offsetof(STREAMENTRY, DATALENGTH) == 24,
              "the stream entry's fields stand at their on-disk offsets");

/// A file name entry: fifteen UTF-16 units of the name.
struct NAMEENTRY {
  uint8_t TYPE;        //  0  0xC1; 0x41 deleted
  uint8_t FLAGS;       //  1
  DISKWORD UNITS[15];  //  2
};
static_assert(sizeof(NAMEENTRY) == 32 && alignof(NAMEENTRY) == 1, "an entry is 32 bytes");

/// The allocation bitmap's and the up-case table's entries in the root.
struct TABLEENTRY {
  uint8_t TYPE;            //  0  0x81 or 0x82
  uint8_t FLAGS;           //  1
  uint8_t RESERVED1[2];    //  2
  DISKLONG TABLECHECKSUM;  //  4  the up-case table's
  uint8_t RESERVED2[12];   //  8
  DISKLONG FIRSTCLUSTER;   // 20
  DISKQUAD DATALENGTH;     // 24
};
static_assert(sizeof(TABLEENTRY) == 32 && offsetof(TABLEENTRY, FIRSTCLUSTER) == 20,
              "the table entry's fields stand at their on-disk offsets");

/// One entry set, decoded: ours, not the entries as stored.
struct ENTRYSET {
  std::vector<uint16_t> NAME;  // NameLength units
  uint16_t NAMEHASH = 0;
  uint16_t ATTRIBUTES = 0;
  uint32_t MODIFIED = 0;
  uint8_t MODIFIED10MS = 0;
  uint8_t MODIFIEDUTC = 0;
  uint8_t FLAGS = 0;
  uint64_t VALIDLENGTH = 0;
  uint64_t DATALENGTH = 0;
  uint32_t FIRSTCLUSTER = 0;
  bool DELETED = false;
  uint64_t AT = 0;  // byte of its file entry in its directory's bytes
};

/// How the entry at an index of a directory's bytes was judged.
enum SETVERDICT : uint8_t {
  SETTAKEN,    // a whole set, SET holds it, USED its entries
  SETBROKEN,   // a file entry whose set fails a rule: passed over, WHY says which
  NOTASET,     // no file entry here
  ENDOFSETS,   // the end mark
};

/// The 16-bit checksum of the set of COUNT entries from BYTES, skipping bytes 2 and 3 of the
/// first, every type byte taken with INUSEBIT set when AS LIVE (a deleted set's sum).
uint16_t SETCHECKSUM(const uint8_t& BYTES, const size_t& COUNT, const bool& ASLIVE);

/// Judges the entry at index AT of the ENTRIES entries from BYTES: a live set (and with
/// WITHDELETED a deleted one, whose entries all have INUSEBIT cleared) when its checksum holds,
/// its stream entry follows, its name fits its name entries and every entry lies in the bytes.
SETVERDICT READSET(const uint8_t& BYTES, const size_t& ENTRIES, const size_t& AT,
                   const bool& WITHDELETED, ENTRYSET& SET, size_t& USED, std::string& WHY);
