#pragma once
// The data pass's first looks at the bytes it reads, before any slot is examined: whether a
// cluster holds nothing but zeros, and which of its slots have first bytes a typed name's slot
// may have (inventory/name_filter.cpp gathers those). Each look has a plain form that is its rule
// (pass_look_by_bytes.cpp) and vector forms for the processors that have them, one file each
// (pass_look_ssse3.cpp, pass_look_avx2.cpp), which find exactly what the rule finds
// (tests/editions/pass_look_test.cpp). PASSLOOK says which form a pass uses.

#include <cstdint>
#include <vector>

/// How the slots' first bytes are looked at.
enum LOOKFORM : uint8_t {
  BYBYTES,      // one byte after another: the rule
  BYNIBBLES16,  // 16 bytes at once by their nibbles' classes (SSSE3)
  BYNIBBLES32,  // two slots' first 16 bytes in each 32-byte register, four slots a step (AVX2)
};

/// What the looks judge by, made once before a pass (PREPAREPASSLOOK) and only read while it runs,
/// by every processor of its crew.
struct PASSLOOK {
  uint8_t NAMEBYTEOK[256];  // 1 for a byte a typed name may hold: not 0, no INVALID character,
                            // its own capital
  // The same test for 16 bytes at once: a byte is refused when LOWCLASSES[its low nibble] and
  // HIGHCLASSES[its high nibble] share a bit. Each bit stands for a group of high nibbles that
  // refuse the same low nibbles; with more than 8 such groups there are no classes (NIBBLES).
  alignas(16) uint8_t LOWCLASSES[16];
  alignas(16) uint8_t HIGHCLASSES[16];
  bool NIBBLES = false;  // the classes hold the test
  // The bytes the score refuses by a high value alone (REFUSEDABOVE): those of the first 16 are
  // looked at with the name bytes, the others (LATERLIMITED) by the name filter before the score.
  uint16_t TESTEDBYTES = 0x7FF;  // of the first 16: the 11 name bytes and the limited ones
  std::vector<uint8_t> LATERLIMITED;
  LOOKFORM FORM = BYBYTES;  // the form of TYPEABLESLOTS this processor runs
  bool WIDEZEROS = false;   // ZEROSECTORS by 32-byte registers (AVX2)
};

/// Fills LOOK from the code page's name rules (INVALIDCODE, UPPERCASE) and this edition's
/// REFUSEDABOVE, and chooses the fastest forms this processor has.
void PREPAREPASSLOOK(PASSLOOK& LOOK);

/// Which of COUNT consecutive slots from BYTES may be a typed name's: each of its 11 name bytes
/// one a typed name may hold, and none of its first 16 bytes above its bound in REFUSEDABOVE.
/// Their numbers (0 to COUNT - 1) go into PASSED, in order, from its start (PASSED grows to hold
/// COUNT + 4); returns how many. By LOOK.FORM.
uint32_t TYPEABLESLOTS(const PASSLOOK& LOOK, const uint8_t* BYTES, const uint32_t& COUNT,
                       std::vector<uint32_t>& PASSED);

/// Whether the BYTES bytes from FROM (a multiple of 512) are all zero. By LOOK.WIDEZEROS.
bool ZEROSECTORS(const PASSLOOK& LOOK, const uint8_t* FROM, const uint64_t& BYTES);

// ---- The forms, each with the contract of the look it does -----------------------------------

/// TYPEABLESLOTS one byte after another: the rule, on any processor.
uint32_t TYPEABLESLOTSBYBYTES(const PASSLOOK& LOOK, const uint8_t* BYTES, const uint32_t& COUNT,
                              std::vector<uint32_t>& PASSED);

/// ZEROSECTORS by 64-bit words: the rule, on any processor.
bool ZEROSECTORSBYWORDS(const uint8_t* FROM, const uint64_t& BYTES);

#if defined(__x86_64__)
/// TYPEABLESLOTS by the nibble classes, 16 bytes at once; needs SSSE3 and LOOK.NIBBLES.
uint32_t TYPEABLESLOTSBYNIBBLES16(const PASSLOOK& LOOK, const uint8_t* BYTES,
                                  const uint32_t& COUNT, std::vector<uint32_t>& PASSED);

/// TYPEABLESLOTS by the nibble classes, four slots a step; needs AVX2 and LOOK.NIBBLES.
uint32_t TYPEABLESLOTSBYNIBBLES32(const PASSLOOK& LOOK, const uint8_t* BYTES,
                                  const uint32_t& COUNT, std::vector<uint32_t>& PASSED);

/// ZEROSECTORS by 32-byte registers; needs AVX2.
bool ZEROSECTORSWIDE(const uint8_t* FROM, const uint64_t& BYTES);
#endif
