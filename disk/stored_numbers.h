#pragma once
// Numbers as a FAT volume and its disk store them: little-endian bytes, decoded the same on every
// host. One name per width: WORDVALUE (16 bits), LONGVALUE (32), QUADVALUE (64), each for a
// stored record field or for the bytes from FIRST on; SETWORD, SETLONG and SETQUAD store them.

#include <cstdint>

struct DISKWORD {
  uint8_t BYTES[2];
};  // a 16-bit little-endian value as stored
struct DISKLONG {
  uint8_t BYTES[4];
};  // a 32-bit little-endian value as stored
struct DISKQUAD {
  uint8_t BYTES[8];
};  // a 64-bit little-endian value as stored
static_assert(sizeof(DISKWORD) == 2 && alignof(DISKWORD) == 1, "a stored word is 2 bytes");
static_assert(sizeof(DISKLONG) == 4 && alignof(DISKLONG) == 1, "a stored long is 4 bytes");
static_assert(sizeof(DISKQUAD) == 8 && alignof(DISKQUAD) == 1, "a stored quad is 8 bytes");

/// The 16-bit value stored in the two bytes from FIRST on.
inline uint16_t WORDVALUE(const uint8_t& FIRST) {
  const uint8_t* B = &FIRST;
  return static_cast<uint16_t>(uint16_t(B[0]) | uint16_t(B[1]) << 8);
}

/// The 32-bit value stored in the four bytes from FIRST on; each byte is widened before it is
/// shifted.
inline uint32_t LONGVALUE(const uint8_t& FIRST) {
  const uint8_t* B = &FIRST;
  return uint32_t(B[0]) | uint32_t(B[1]) << 8 | uint32_t(B[2]) << 16 | uint32_t(B[3]) << 24;
}

/// The 64-bit value stored in the eight bytes from FIRST on.
inline uint64_t QUADVALUE(const uint8_t& FIRST) {
  return uint64_t(LONGVALUE(FIRST)) | uint64_t(LONGVALUE((&FIRST)[4])) << 32;
}

inline uint16_t WORDVALUE(const DISKWORD& W) { return WORDVALUE(W.BYTES[0]); }
inline uint32_t LONGVALUE(const DISKLONG& L) { return LONGVALUE(L.BYTES[0]); }
inline uint64_t QUADVALUE(const DISKQUAD& Q) { return QUADVALUE(Q.BYTES[0]); }

/// Stores the low 16, 32 or 64 bits of VALUE in the bytes from FIRST on, least significant first.
inline void SETWORD(uint8_t& FIRST, const uint64_t& VALUE) {
  for (int I = 0; I < 2; ++I) (&FIRST)[I] = static_cast<uint8_t>(VALUE >> (8 * I));
}
inline void SETLONG(uint8_t& FIRST, const uint64_t& VALUE) {
  for (int I = 0; I < 4; ++I) (&FIRST)[I] = static_cast<uint8_t>(VALUE >> (8 * I));
}
inline void SETQUAD(uint8_t& FIRST, const uint64_t& VALUE) {
  for (int I = 0; I < 8; ++I) (&FIRST)[I] = static_cast<uint8_t>(VALUE >> (8 * I));
}
inline void SETWORD(DISKWORD& W, const uint64_t& VALUE) { SETWORD(W.BYTES[0], VALUE); }
inline void SETLONG(DISKLONG& L, const uint64_t& VALUE) { SETLONG(L.BYTES[0], VALUE); }
inline void SETQUAD(DISKQUAD& Q, const uint64_t& VALUE) { SETQUAD(Q.BYTES[0], VALUE); }
