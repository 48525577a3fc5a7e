#pragma once
// exFAT names: UTF-16 units as stored, their UTF-8 form, and the volume's up-case table, through
// which names compare without regard to case.

#include <cstdint>
#include <string>
#include <vector>

/// The up-case table in use: each UTF-16 unit's upper case.
struct UPCASETABLE {
  std::vector<uint16_t> MAP;  // 65536 units
  bool ASCIIONLY = true;      // the fallback: a to z alone map, every other unit to itself
};

/// The fallback table: a to z to A to Z, every other unit to itself.
void ASCIIUPCASE(UPCASETABLE& TABLE);

/// Builds TABLE from the stored, compressed table BYTES (0xFFFF N: the next N units map to
/// themselves) when the sum over BYTES is CHECKSUM; false, with TABLE the fallback, otherwise.
bool READUPCASE(const std::vector<uint8_t>& BYTES, const uint32_t& CHECKSUM, UPCASETABLE& TABLE);

/// The 16-bit sum NameHash holds over the up-cased units of NAME.
uint16_t NAMEHASH(const std::vector<uint16_t>& NAME, const UPCASETABLE& TABLE);

/// Whether A and B are the same name under TABLE.
bool SAMENAME(const std::vector<uint16_t>& A, const std::vector<uint16_t>& B,
              const UPCASETABLE& TABLE);

/// NAME as UTF-8: surrogate pairs as their character, an unpaired surrogate as U+FFFD.
std::string NAMETEXT(const std::vector<uint16_t>& NAME);

/// The UTF-16 units of UTF-8 TEXT; false when TEXT is not UTF-8.
bool NAMEUNITS(const std::string& TEXT, std::vector<uint16_t>& NAME);
