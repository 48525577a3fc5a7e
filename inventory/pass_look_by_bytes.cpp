// The data pass's first looks one byte (or word) after another: the rules the vector forms
// must agree with.

#include <cstring>

#include "dirent/score.h"
#include "inventory/pass_look.h"

// All eleven name bytes and the limited ones are tested without a branch between them, since on
// file data each test alone goes either way, and a mispredicted branch a byte costs more than the
// whole pass's reading; a slot's number is written down whether it passes or not, and kept when
// it does.
uint32_t TYPEABLESLOTSBYBYTES(const PASSLOOK& LOOK, const uint8_t* BYTES, const uint32_t& COUNT,
                              std::vector<uint32_t>& PASSED) {
  if (PASSED.size() < size_t(COUNT) + 4) PASSED.resize(size_t(COUNT) + 4);
  uint32_t FOUND = 0;
  for (uint32_t S = 0; S < COUNT; ++S) {
    const uint8_t* SLOT = BYTES + 32 * uint64_t(S);
    uint8_t FINE = 1;
    for (int I = 0; I < 11; ++I) FINE &= LOOK.NAMEBYTEOK[SLOT[I]];
    for (int I = 0; I < 16; ++I) FINE &= uint8_t(SLOT[I] <= REFUSEDABOVE[I]);
    PASSED[FOUND] = S;
    FOUND += FINE;
  }
  return FOUND;
}

bool ZEROSECTORSBYWORDS(const uint8_t* FROM, const uint64_t& BYTES) {
  for (uint64_t I = 0; I < BYTES; I += 512) {
    uint64_t ANY = 0;  // a sector's words or-ed in a loop the compiler does in vector registers
    for (uint64_t J = 0; J < 512; J += 8) {
      uint64_t WORD;
      std::memcpy(&WORD, FROM + I + J, sizeof WORD);
      ANY |= WORD;
    }
    if (ANY) return false;
  }
  return true;
}
