#pragma once
// recover's decoders of a slot's write stamps, which take the whole record. Its DIRSCORE is
// declared with fatfetch's, in dirent/score.h.

#include <cstdint>

#include "dirent/directory_entry.h"

/// Splits the slot's time of last write (DIRTIME) into hours, minutes and the two-second count.
void FINDTIME(const DIRTYPE& SLOT, uint16_t& DIRHOURS, uint16_t& DIRMINUTES, uint16_t& DIRSECONDS);

/// Splits the slot's date of last write (DIRDATE) into 1980 + years, month and day.
void FINDDATE(const DIRTYPE& SLOT, uint16_t& DIRYEARS, uint16_t& DIRMONTHS, uint16_t& DIRDAYS);
