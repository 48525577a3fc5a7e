// The data pass's look at the slots' first bytes, 16 bytes at once by the nibble classes (SSSE3).

#include "inventory/pass_look.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include "dirent/score.h"

__attribute__((target("ssse3"))) uint32_t TYPEABLESLOTSBYNIBBLES16(const PASSLOOK& LOOK,
                                                                   const uint8_t* BYTES,
                                                                   const uint32_t& COUNT,
                                                                   std::vector<uint32_t>& PASSED) {
  if (PASSED.size() < size_t(COUNT) + 4) PASSED.resize(size_t(COUNT) + 4);
  const __m128i NIBBLE = _mm_set1_epi8(0x0F);
  const __m128i NAMELANES = _mm_set_epi64x(0x0000000000FFFFFFll, -1ll);  // bytes 0 to 10
  const __m128i LOWS = _mm_load_si128(reinterpret_cast<const __m128i*>(LOOK.LOWCLASSES));
  const __m128i HIGHS = _mm_load_si128(reinterpret_cast<const __m128i*>(LOOK.HIGHCLASSES));
  const __m128i LIMITS = _mm_loadu_si128(reinterpret_cast<const __m128i*>(REFUSEDABOVE));
  const int TESTED = LOOK.TESTEDBYTES;
  uint32_t FOUND = 0;
  for (uint32_t S = 0; S < COUNT; ++S) {
    const __m128i V = _mm_loadu_si128(reinterpret_cast<const __m128i*>(BYTES + 32 * uint64_t(S)));
    const __m128i LOW = _mm_and_si128(_mm_shuffle_epi8(LOWS, _mm_and_si128(V, NIBBLE)), NAMELANES);
    const __m128i HIGH = _mm_shuffle_epi8(HIGHS, _mm_and_si128(_mm_srli_epi16(V, 4), NIBBLE));
    const __m128i REFUSED = _mm_or_si128(_mm_and_si128(LOW, HIGH), _mm_subs_epu8(V, LIMITS));
    const int FINE = _mm_movemask_epi8(_mm_cmpeq_epi8(REFUSED, _mm_setzero_si128()));
    if (__builtin_expect((FINE & TESTED) == TESTED, 0)) PASSED[FOUND++] = S;
  }
  return FOUND;
}
#endif
