#pragma once
// Long names as today's systems store them beside a short-name slot: a run of 32-byte long-name
// slots (attribute 0x0F) right before it, each holding 13 UTF-16 characters and the checksum of
// the short name they belong to. Read only to show and match names; the walk itself goes by
// short names.

#include <cstddef>
#include <cstdint>
#include <string>

#include "dirent/directory_entry.h"

/// One 32-byte long-name slot, byte for byte as stored.
struct LONGNAMESLOT {
  uint8_t ORDER;      //  0  part number 1 to 20, 0x40 added on the last part (stored first);
                      //     0xE5 once the entry was deleted
  uint8_t NAME1[10];  //  1  characters 1 to 5 of the part, UTF-16 little-endian
  uint8_t ATTRIBUTE;  // 11  0x0F
  uint8_t TYPE;       // 12  0
  uint8_t CHECKSUM;   // 13  SHORTNAMECHECKSUM of the short name the run belongs to
  uint8_t NAME2[12];  // 14  characters 6 to 11
  DISKWORD CLUSTER;   // 26  0
  uint8_t NAME3[4];   // 28  characters 12 and 13
};
static_assert(sizeof(LONGNAMESLOT) == 32 && alignof(LONGNAMESLOT) == 1,
              "a long-name slot is 32 bytes, no padding");
static_assert(offsetof(LONGNAMESLOT, CHECKSUM) == 13 && offsetof(LONGNAMESLOT, NAME2) == 14 &&
                  offsetof(LONGNAMESLOT, NAME3) == 28,
              "long-name slot fields stand at their on-disk offsets");

constexpr uint8_t LASTLONGPART = 0x40;  // ORDER flag of the part stored first
constexpr int LONGPARTCHARACTERS = 13;
constexpr int MOSTLONGPARTS = 20;  // 255 characters

/// The checksum a long-name run carries of the 11 name bytes NAME11 (FILENAME then EXT as
/// stored): each step rotates the sum right by one bit and adds the next byte.
uint8_t SHORTNAMECHECKSUM(const uint8_t (&NAME11)[11]);

/// The same over a slot's FILENAME and EXT.
uint8_t SHORTNAMECHECKSUM(const DIRTYPE& SLOT);

/// The long-name slots read so far right before the current slot of a directory, fed one slot
/// at a time in stored order.
struct LONGNAMERUN {
  uint16_t CHARACTERS[MOSTLONGPARTS * LONGPARTCHARACTERS];  // part 1 first, as collected
  int PARTS = 0;         // long-name slots collected, 0 when none stand before the slot
  uint8_t CHECKSUM = 0;  // the checksum every part carries
  int NEXTORDER = 0;     // the part number the next live slot must carry; 0 for a deleted run
  bool DELETED = false;  // the run's slots carry 0xE5 in place of their part numbers
  bool BROKEN = false;   // the parts seen do not make one run
};

/// Feeds SLOT, the next slot of a directory, to RUN. A long-name slot extends the run (or starts
/// a new one: a live slot with the 0x40 flag, or a deleted one after no run); any other slot
/// should be looked up with LONGNAMEOF first and then fed, which empties the run.
void FEEDLONGNAME(LONGNAMERUN& RUN, const DIRTYPE& SLOT);

/// The long name that RUN gives the short-name slot SHORT, in UTF-8, when it is verified: a run
/// of every part from the last down to part 1, each carrying the checksum of SHORT's 11 name
/// bytes. For a deleted slot (first byte 0xE5) the run must be a deleted one too, and FIRST then
/// receives the one first byte that makes the checksum match: the short name's lost first
/// character. Returns false, and leaves NAME empty, when RUN gives SHORT no verified long name.
/// Characters are converted as stored: NAME may hold any character, control characters
/// included, and must be escaped before it is shown or used as a file name.
bool LONGNAMEOF(const LONGNAMERUN& RUN, const DIRTYPE& SHORT, std::string& NAME, uint8_t& FIRST);
