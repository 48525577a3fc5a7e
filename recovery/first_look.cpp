#include "recovery/first_look.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dirent/directory_entry.h"
#include "dirent/long_name.h"

uint8_t FIRSTLOOKBYSLOT(const uint8_t (&SECTOR)[512], const LOOKINGFOR& FOR) {
  uint8_t FLAGS = SECTOR[0] == '.' ? MAYBEHEAD : 0;
  for (int S = 0; S < 16; ++S) {
    const uint8_t* SLOT = SECTOR + 32 * S;
    if (SLOT[0] == FOR.WANTED[0] || SLOT[0] == FOR.WANTED[1] || SLOT[0] == FOR.WANTED[2])
      FLAGS |= MAYBENAME;
    const uint8_t ATTRIBUTE = SLOT[11];
    if ((ATTRIBUTE & DIRECTORYBIT) && ATTRIBUTE != LONGNAMEMARK && SLOT[28] == 0 && SLOT[29] == 0 &&
        SLOT[30] == 0 && SLOT[31] == 0)
      FLAGS |= MAYBEFOLDER;
    if (FOR.LONGPARTS && ATTRIBUTE == LONGNAMEMARK && SLOT[12] == 0 && SLOT[26] == 0 &&
        SLOT[27] == 0)
      FLAGS |= MAYBELONG;
  }
  return FLAGS;
}

#if defined(__SSE2__)
uint8_t FIRSTLOOK(const uint8_t (&SECTOR)[512], const LOOKINGFOR& FOR) {
  const __m128i ZERO = _mm_setzero_si128();
  // The sixteen first bytes brought together into one register by interleaving, then compared
  // at once: a quarter of the loads of a byte-by-byte test, which is most of the scan's own time.
  __m128i HEADS[16], TAILS[16];  // each slot's bytes 0 to 15 and 16 to 31
  for (int S = 0; S < 16; ++S) {
    HEADS[S] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&SECTOR[32 * S]));
    TAILS[S] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&SECTOR[32 * S + 16]));
  }
  __m128i PAIRS[8], FOURS[4], EIGHTS[2];
  for (int P = 0; P < 8; ++P) PAIRS[P] = _mm_unpacklo_epi8(HEADS[2 * P], HEADS[2 * P + 1]);
  for (int F = 0; F < 4; ++F) FOURS[F] = _mm_unpacklo_epi16(PAIRS[2 * F], PAIRS[2 * F + 1]);
  for (int E = 0; E < 2; ++E) EIGHTS[E] = _mm_unpacklo_epi32(FOURS[2 * E], FOURS[2 * E + 1]);
  const __m128i FIRSTS = _mm_unpacklo_epi64(EIGHTS[0], EIGHTS[1]);
  const __m128i HIT =
      _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(FIRSTS, _mm_set1_epi8(char(FOR.WANTED[0]))),
                                _mm_cmpeq_epi8(FIRSTS, _mm_set1_epi8(char(FOR.WANTED[1])))),
                   _mm_cmpeq_epi8(FIRSTS, _mm_set1_epi8(char(FOR.WANTED[2]))));
  // Four slots at a time, one 32-bit lane each: bytes 8 to 11 (the attribute its top byte), 12 to
  // 15 (byte 12 its lowest), 24 to 27 (26 and 27 its top half) and 28 to 31 (the size).
  __m128i FOLDER = ZERO, LONG = ZERO;
  for (int Q = 0; Q < 4; ++Q) {
    const __m128i HEAD01 = _mm_unpackhi_epi32(HEADS[4 * Q], HEADS[4 * Q + 1]);
    const __m128i HEAD23 = _mm_unpackhi_epi32(HEADS[4 * Q + 2], HEADS[4 * Q + 3]);
    const __m128i TAIL01 = _mm_unpackhi_epi32(TAILS[4 * Q], TAILS[4 * Q + 1]);
    const __m128i TAIL23 = _mm_unpackhi_epi32(TAILS[4 * Q + 2], TAILS[4 * Q + 3]);
    const __m128i ATTRIBUTE = _mm_srli_epi32(_mm_unpacklo_epi64(HEAD01, HEAD23), 24);
    const __m128i BYTE12 = _mm_and_si128(_mm_unpackhi_epi64(HEAD01, HEAD23), _mm_set1_epi32(0xFF));
    const __m128i BYTES26 = _mm_srli_epi32(_mm_unpacklo_epi64(TAIL01, TAIL23), 16);
    const __m128i SIZE = _mm_unpackhi_epi64(TAIL01, TAIL23);
    const __m128i DIRECTORY = _mm_and_si128(ATTRIBUTE, _mm_set1_epi32(DIRECTORYBIT));
    // The directory bit set means the attribute is no 0x0F.
    FOLDER = _mm_or_si128(
        FOLDER, _mm_andnot_si128(_mm_cmpeq_epi32(DIRECTORY, ZERO), _mm_cmpeq_epi32(SIZE, ZERO)));
    LONG =
        _mm_or_si128(LONG, _mm_and_si128(_mm_cmpeq_epi32(ATTRIBUTE, _mm_set1_epi32(LONGNAMEMARK)),
                                         _mm_cmpeq_epi32(_mm_or_si128(BYTE12, BYTES26), ZERO)));
  }
  return static_cast<uint8_t>((_mm_movemask_epi8(HIT) ? MAYBENAME : 0) |
                              (SECTOR[0] == '.' ? MAYBEHEAD : 0) |
                              (_mm_movemask_epi8(FOLDER) ? MAYBEFOLDER : 0) |
                              (FOR.LONGPARTS && _mm_movemask_epi8(LONG) ? MAYBELONG : 0));
}
#else
uint8_t FIRSTLOOK(const uint8_t (&SECTOR)[512], const LOOKINGFOR& FOR) {
  return FIRSTLOOKBYSLOT(SECTOR, FOR);
}
#endif

uint8_t FOLDERLOOK(const uint8_t (&SECTOR)[512]) {
  uint32_t FOLDER = 0;
  for (int S = 0; S < 16; ++S) {
    const uint8_t* SLOT = SECTOR + 32 * S;
    uint32_t SIZE;
    std::memcpy(&SIZE, SLOT + 28, sizeof SIZE);
    // The directory bit set means the attribute is no 0x0F.
    FOLDER |= uint32_t(SLOT[11] >> 4 & 1) & uint32_t(SIZE == 0);
  }
  return static_cast<uint8_t>((SECTOR[0] == '.' ? MAYBEHEAD : 0) | (FOLDER ? MAYBEFOLDER : 0));
}
