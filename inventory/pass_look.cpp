#include "inventory/pass_look.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "dirent/case_map.h"
#include "dirent/name_rules.h"
#include "dirent/score.h"

void PREPAREPASSLOOK(PASSLOOK& LOOK) {
  for (int B = 0; B < 256; ++B) {
    std::string ONE(1, static_cast<char>(B));
    UPPERCASE(ONE);
    LOOK.NAMEBYTEOK[B] = B != 0 && !INVALIDCODE[B] && ONE[0] == static_cast<char>(B);
  }
  LOOK.TESTEDBYTES = 0x7FF;
  LOOK.LATERLIMITED.clear();
  for (uint8_t I = 0; I < 32; ++I) {
    if (REFUSEDABOVE[I] == 255) continue;
    if (I < 16) LOOK.TESTEDBYTES = uint16_t(LOOK.TESTEDBYTES | 1 << I);
    else LOOK.LATERLIMITED.push_back(I);
  }
  std::memset(LOOK.LOWCLASSES, 0, sizeof LOOK.LOWCLASSES);
  std::memset(LOOK.HIGHCLASSES, 0, sizeof LOOK.HIGHCLASSES);
  std::vector<uint16_t> GROUPS;  // the refused low nibbles of each group
  LOOK.NIBBLES = true;
  for (int HIGH = 0; HIGH < 16 && LOOK.NIBBLES; ++HIGH) {
    uint16_t REFUSED = 0;
    for (int LOW = 0; LOW < 16; ++LOW)
      REFUSED = uint16_t(REFUSED | (!LOOK.NAMEBYTEOK[HIGH * 16 + LOW]) << LOW);
    if (REFUSED == 0) continue;
    size_t GROUP = std::find(GROUPS.begin(), GROUPS.end(), REFUSED) - GROUPS.begin();
    if (GROUP == GROUPS.size()) GROUPS.push_back(REFUSED);
    if (GROUP >= 8) {
      LOOK.NIBBLES = false;
      break;
    }
    LOOK.HIGHCLASSES[HIGH] = uint8_t(LOOK.HIGHCLASSES[HIGH] | 1 << GROUP);
    for (int LOW = 0; LOW < 16; ++LOW)
      if (REFUSED >> LOW & 1) LOOK.LOWCLASSES[LOW] = uint8_t(LOOK.LOWCLASSES[LOW] | 1 << GROUP);
  }
  LOOK.FORM = BYBYTES;
  LOOK.WIDEZEROS = false;
#if defined(__x86_64__)
  const bool WIDE = __builtin_cpu_supports("avx2");
  if (LOOK.NIBBLES && __builtin_cpu_supports("ssse3")) LOOK.FORM = WIDE ? BYNIBBLES32 : BYNIBBLES16;
  LOOK.WIDEZEROS = WIDE;
#endif
}

uint32_t TYPEABLESLOTS(const PASSLOOK& LOOK, const uint8_t* BYTES, const uint32_t& COUNT,
                       std::vector<uint32_t>& PASSED) {
#if defined(__x86_64__)
  if (LOOK.FORM == BYNIBBLES32) return TYPEABLESLOTSBYNIBBLES32(LOOK, BYTES, COUNT, PASSED);
  if (LOOK.FORM == BYNIBBLES16) return TYPEABLESLOTSBYNIBBLES16(LOOK, BYTES, COUNT, PASSED);
#endif
  return TYPEABLESLOTSBYBYTES(LOOK, BYTES, COUNT, PASSED);
}

bool ZEROSECTORS(const PASSLOOK& LOOK, const uint8_t* FROM, const uint64_t& BYTES) {
#if defined(__x86_64__)
  if (LOOK.WIDEZEROS) return ZEROSECTORSWIDE(FROM, BYTES);
#endif
  return ZEROSECTORSBYWORDS(FROM, BYTES);
}
