#include "inventory/name_filter.h"

#include <cstring>

#include "dirent/directory_entry.h"
#include "dirent/score.h"

namespace {

// The last steps of a typed name's hash, after its bytes went in one by one (FNV-1a).
uint64_t MIXEDHASH(const uint64_t& BYTESHASH) {
  uint64_t HASH = BYTESHASH;
  HASH ^= HASH >> 31;
  HASH *= 0x7FB5D329728EA185ull;
  HASH ^= HASH >> 27;
  return HASH;
}

// The rest of the test of a slot the first look passed, and its name's hash.
void FILTERTYPEABLE(const PASSLOOK& LOOK, const uint8_t* BYTES, const uint64_t& POSITION,
                    std::vector<CANDIDATE>& FOUND) {
  for (const uint8_t I : LOOK.LATERLIMITED)
    if (BYTES[I] > REFUSEDABOVE[I]) return;
  DIRTYPE SLOT;
  std::memcpy(&SLOT, BYTES, sizeof SLOT);
  if (DIRSCORE(SLOT) <= 2) return;
  // The typed name's hash, from the bytes: the base and the extension without their trailing
  // blanks, a dot between when the extension is not empty.
  int BASE = 8, EXT = 3;
  while (BASE > 0 && BYTES[BASE - 1] == ' ') --BASE;
  while (EXT > 0 && BYTES[8 + EXT - 1] == ' ') --EXT;
  uint64_t HASH = 0xCBF29CE484222325ull;
  for (int I = 0; I < BASE; ++I) HASH = (HASH ^ BYTES[I]) * 0x100000001B3ull;
  if (EXT > 0) HASH = (HASH ^ uint8_t('.')) * 0x100000001B3ull;
  for (int I = 0; I < EXT; ++I) HASH = (HASH ^ BYTES[8 + I]) * 0x100000001B3ull;
  FOUND.push_back({POSITION, MIXEDHASH(HASH)});
}

}  // namespace

// A name that cannot be typed is never looked for: the first look passes few slots of file data.
void FILTERSLOTS(const PASSLOOK& LOOK, const uint8_t* BYTES, const uint32_t& COUNT,
                 const uint64_t& FIRST, std::vector<uint32_t>& PASSED,
                 std::vector<CANDIDATE>& FOUND) {
  const uint32_t MANY = TYPEABLESLOTS(LOOK, BYTES, COUNT, PASSED);
  for (uint32_t I = 0; I < MANY; ++I)
    FILTERTYPEABLE(LOOK, BYTES + 32 * uint64_t(PASSED[I]), FIRST + PASSED[I], FOUND);
}

uint64_t TYPEDNAMEHASH(const std::string& NAME) {
  uint64_t HASH = 0xCBF29CE484222325ull;
  for (const char& C : NAME) HASH = (HASH ^ static_cast<uint8_t>(C)) * 0x100000001B3ull;
  return MIXEDHASH(HASH);
}
