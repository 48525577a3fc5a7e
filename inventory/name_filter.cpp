#include "inventory/name_filter.h"

#include <cstdlib>
#include <cstring>

#include "dirent/directory_entry.h"
#include "dirent/score.h"
#include "platform/end_program.h"

namespace {

constexpr uint64_t FILTERWORDS = uint64_t(1) << 20;  // 8 MiB of 64-bit words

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

void FILTERFREE::operator()(uint64_t* WORDS) const { std::free(WORDS); }

void PREPAREFILTER(NAMEFILTER& FILTER) {
  // Zero pages from the system, not cleared here: the filter costs only the words it touches.
  FILTER.WORDS.reset(static_cast<uint64_t*>(std::calloc(FILTERWORDS, sizeof(uint64_t))));
  if (!FILTER.WORDS) OUTOFMEMORY();
}

void DROPFILTER(NAMEFILTER& FILTER) { FILTER.WORDS.reset(); }

// A name that cannot be typed is never looked for: the first look passes few slots of file data.
void FILTERSLOTS(const PASSLOOK& LOOK, const uint8_t* BYTES, const uint32_t& COUNT,
                 const uint64_t& FIRST, std::vector<uint32_t>& PASSED,
                 std::vector<CANDIDATE>& FOUND) {
  const uint32_t MANY = TYPEABLESLOTS(LOOK, BYTES, COUNT, PASSED);
  for (uint32_t I = 0; I < MANY; ++I)
    FILTERTYPEABLE(LOOK, BYTES + 32 * uint64_t(PASSED[I]), FIRST + PASSED[I], FOUND);
}

// The filter's words are far apart in memory: each is fetched ahead of its turn, so that the
// misses overlap.
// Three bits of one word a name: one cache line a slot.
static uint64_t NAMEMASK(const uint64_t& HASH) {
  return uint64_t(1) << (HASH >> 20 & 63) | uint64_t(1) << (HASH >> 26 & 63) |
         uint64_t(1) << (HASH >> 32 & 63);
}

void FILTERCANDIDATES(NAMEFILTER& FILTER, std::vector<CANDIDATE>& FOUND) {
  const size_t AHEAD = 16;
  for (size_t I = 0; I < FOUND.size(); ++I) {
    if (I + AHEAD < FOUND.size())
      __builtin_prefetch(&FILTER.WORDS[FOUND[I + AHEAD].HASH & (FILTERWORDS - 1)], 1);
    FILTER.WORDS[FOUND[I].HASH & (FILTERWORDS - 1)] |= NAMEMASK(FOUND[I].HASH);
  }
  FOUND.clear();
}

bool FILTERMAYHOLD(const NAMEFILTER& FILTER, const uint64_t& HASH) {
  if (!FILTER.WORDS) return true;
  const uint64_t MASK = NAMEMASK(HASH);
  return (FILTER.WORDS[HASH & (FILTERWORDS - 1)] & MASK) == MASK;
}

uint64_t TYPEDNAMEHASH(const std::string& NAME) {
  uint64_t HASH = 0xCBF29CE484222325ull;
  for (const char& C : NAME) HASH = (HASH ^ static_cast<uint8_t>(C)) * 0x100000001B3ull;
  return MIXEDHASH(HASH);
}

uint64_t DELETEDNAMEHASH(const std::string& NAME) {
  return TYPEDNAMEHASH("?" + (NAME.empty() ? NAME : NAME.substr(1)));
}
