#pragma once
// How much a raw 32-byte slot looks like a live, well-formed short-name entry.

#include <cstdint>

#include "dirent/directory_entry.h"

/// 0 when the slot fails a rejection test; otherwise how many of its 11 name bytes look like
/// those of an ordinary upper-case 8.3 name. The walk accepts a slot only above 2. Each edition
/// defines it by its own rules. Reads INVALID.
uint16_t DIRSCORE(const DIRTYPE& SUBFILE);

/// What both editions' scores learn from the 11 name bytes (FILENAME and EXT as stored), in one
/// pass over them.
struct NAMEBYTES {
  bool INVALIDFOUND;  // one of them is an INVALID character
  bool NULFOUND;      // one of them is 0
  uint16_t SCORE;     // how many have a code from 32 (blank) to 96 (grave accent)
};
NAMEBYTES READNAMEBYTES(const DIRTYPE& SUBFILE);

/// Whether one of COUNT bytes of the slot from offset FROM is an INVALID character.
bool INVALIDIN(const DIRTYPE& SUBFILE, const int& FROM, const int& COUNT);
