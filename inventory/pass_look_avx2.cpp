// The data pass's first looks by 32-byte registers (AVX2): four slots a step by the nibble
// classes, and the zero test.

#include "inventory/pass_look.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include "dirent/score.h"

namespace {

// The bytes of the first 16 of two slots (one in each half of V) that nothing refuses: by the
// nibble classes for the 11 name bytes, by the bounds LIMITS for all.
__attribute__((target("avx2"))) uint32_t FINEBYTES(const __m256i& V, const __m256i& LOWS,
                                                   const __m256i& HIGHS, const __m256i& LIMITS) {
  const __m256i NIBBLE = _mm256_set1_epi8(0x0F);
  const __m256i NAMELANES = _mm256_broadcastsi128_si256(_mm_set_epi64x(0x0000000000FFFFFFll, -1ll));
  const __m256i LOW =
      _mm256_and_si256(_mm256_shuffle_epi8(LOWS, _mm256_and_si256(V, NIBBLE)), NAMELANES);
  const __m256i HIGH =
      _mm256_shuffle_epi8(HIGHS, _mm256_and_si256(_mm256_srli_epi16(V, 4), NIBBLE));
  const __m256i REFUSED = _mm256_or_si256(_mm256_and_si256(LOW, HIGH), _mm256_subs_epu8(V, LIMITS));
  return static_cast<uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(REFUSED, _mm256_setzero_si256())));
}

__attribute__((target("avx2"))) __m256i TWOSLOTS(const uint8_t* BYTES) {
  const __m128i FIRST = _mm_loadu_si128(reinterpret_cast<const __m128i*>(BYTES));
  const __m128i SECOND = _mm_loadu_si128(reinterpret_cast<const __m128i*>(BYTES + 32));
  return _mm256_inserti128_si256(_mm256_castsi128_si256(FIRST), SECOND, 1);
}

__attribute__((target("avx2"))) __m256i BOTHHALVES(const uint8_t* SIXTEEN) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(SIXTEEN)));
}

}  // namespace

// The first 16 bytes of two slots in each 32-byte register, so that most bytes tested decide
// something, and the slots that pass written down without a branch: on file data a quarter of the
// groups of four hold one, which no branch predictor foresees.
__attribute__((target("avx2"))) uint32_t TYPEABLESLOTSBYNIBBLES32(const PASSLOOK& LOOK,
                                                                  const uint8_t* BYTES,
                                                                  const uint32_t& COUNT,
                                                                  std::vector<uint32_t>& PASSED) {
  const __m256i LOWS = BOTHHALVES(LOOK.LOWCLASSES), HIGHS = BOTHHALVES(LOOK.HIGHCLASSES),
                LIMITS = BOTHHALVES(REFUSEDABOVE);
  const uint64_t TESTED =
      uint64_t(LOOK.TESTEDBYTES) * 0x0001000100010001ull;  // in each slot's 16 bits
  const uint64_t LOWER = 0x7FFF7FFF7FFF7FFFull;
  if (PASSED.size() < size_t(COUNT) + 4) PASSED.resize(size_t(COUNT) + 4);
  uint32_t* NEXT = PASSED.data();
  uint32_t S = 0;
  for (; S + 4 <= COUNT; S += 4) {
    const uint8_t* AT = BYTES + 32 * uint64_t(S);
    const uint64_t FINE = FINEBYTES(TWOSLOTS(AT), LOWS, HIGHS, LIMITS) |
                          uint64_t(FINEBYTES(TWOSLOTS(AT + 64), LOWS, HIGHS, LIMITS)) << 32;
    const uint64_t REFUSED = ~FINE & TESTED;
    // Bit 15 of a slot's 16 is clear when none of its bytes tested is refused (its lower bits
    // added to 0x7FFF carry into it, or it was set).
    const uint64_t PASS = ~(((REFUSED & LOWER) + LOWER) | REFUSED);
    NEXT[0] = S;
    NEXT += PASS >> 15 & 1;
    NEXT[0] = S + 1;
    NEXT += PASS >> 31 & 1;
    NEXT[0] = S + 2;
    NEXT += PASS >> 47 & 1;
    NEXT[0] = S + 3;
    NEXT += PASS >> 63;
  }
  uint32_t FOUND = static_cast<uint32_t>(NEXT - PASSED.data());
  if (S < COUNT) {  // the last slots, fewer than four, by the rule
    std::vector<uint32_t> REST;
    const uint32_t MORE = TYPEABLESLOTSBYBYTES(LOOK, BYTES + 32 * uint64_t(S), COUNT - S, REST);
    for (uint32_t I = 0; I < MORE; ++I) PASSED[FOUND++] = S + REST[I];
  }
  return FOUND;
}

__attribute__((target("avx2"))) bool ZEROSECTORSWIDE(const uint8_t* FROM, const uint64_t& BYTES) {
  for (uint64_t I = 0; I < BYTES; I += 512) {
    __m256i ANY = _mm256_setzero_si256();
    for (uint64_t J = 0; J < 512; J += 32)
      ANY =
          _mm256_or_si256(ANY, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(FROM + I + J)));
    if (!_mm256_testz_si256(ANY, ANY)) return false;
  }
  return true;
}
#endif
