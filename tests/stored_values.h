#pragma once
// Packed time and date words, for tests that build slots field by field; the stored numbers
// themselves are set with SETWORD and SETLONG of disk/stored_numbers.h.

#include <cstdint>

#include "disk/stored_numbers.h"

/// A packed time word and a packed date word.
inline uint16_t TIMEWORD(const int& H, const int& M, const int& TWOSECONDS) {
  return static_cast<uint16_t>(H << 11 | M << 5 | TWOSECONDS);
}
inline uint16_t DATEWORD(const int& YEAR, const int& MONTH, const int& DAY) {
  return static_cast<uint16_t>((YEAR - 1980) << 9 | MONTH << 5 | DAY);
}
