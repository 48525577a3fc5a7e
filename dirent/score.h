#pragma once
// How much a raw 32-byte slot looks like a live, well-formed short-name entry.

#include <cstdint>

#include "dirent/directory_entry.h"

/// 0 when the slot fails a rejection test; otherwise how many of its 11 name bytes look like
/// those of an ordinary upper-case 8.3 name. The walk accepts a slot only above 2. Each edition
/// defines it by its own rules. Reads INVALID.
uint16_t DIRSCORE(const DIRTYPE& SUBFILE);

/// The count that both editions start from: the name bytes, positions 1 to 11, whose code lies
/// from 32 (blank) to 96 (grave accent).
uint16_t NAMECHARACTERSCORE(const DIRTYPE& SUBFILE);

/// Whether one of COUNT bytes of the slot from offset FROM is an INVALID character.
bool INVALIDIN(const DIRTYPE& SUBFILE, const int& FROM, const int& COUNT);
