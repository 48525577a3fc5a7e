#pragma once
// Numbers as a FAT volume stores them: little-endian bytes, decoded the same on every host.

#include <cstdint>

struct DISKWORD { uint8_t BYTES[2]; };  // a 16-bit little-endian value as stored
struct DISKLONG { uint8_t BYTES[4]; };  // a 32-bit little-endian value as stored
static_assert(sizeof(DISKWORD) == 2 && alignof(DISKWORD) == 1, "a stored word is 2 bytes");
static_assert(sizeof(DISKLONG) == 4 && alignof(DISKLONG) == 1, "a stored long is 4 bytes");

/// The value of a stored 16-bit word.
inline uint16_t WORDVALUE(const DISKWORD& W) {
  return static_cast<uint16_t>(uint16_t(W.BYTES[0]) | uint16_t(W.BYTES[1]) << 8);
}

/// The value of a stored 32-bit long; each byte is widened before it is shifted.
inline uint32_t LONGVALUE(const DISKLONG& L) {
  return uint32_t(L.BYTES[0]) | uint32_t(L.BYTES[1]) << 8 | uint32_t(L.BYTES[2]) << 16 |
         uint32_t(L.BYTES[3]) << 24;
}
