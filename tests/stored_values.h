#pragma once
// Setting stored little-endian numbers in records, for tests that build them field by field.

#include <cstdint>

#include "disk/stored_numbers.h"

inline void SETWORD(DISKWORD& W, const uint32_t& VALUE) {
  W.BYTES[0] = static_cast<uint8_t>(VALUE);
  W.BYTES[1] = static_cast<uint8_t>(VALUE >> 8);
}

inline void SETLONG(DISKLONG& L, const uint32_t& VALUE) {
  for (int I = 0; I < 4; ++I) L.BYTES[I] = static_cast<uint8_t>(VALUE >> (8 * I));
}

/// A packed time word and a packed date word.
inline uint16_t TIMEWORD(const int& H, const int& M, const int& TWOSECONDS) {
  return static_cast<uint16_t>(H << 11 | M << 5 | TWOSECONDS);
}
inline uint16_t DATEWORD(const int& YEAR, const int& MONTH, const int& DAY) {
  return static_cast<uint16_t>((YEAR - 1980) << 9 | MONTH << 5 | DAY);
}
