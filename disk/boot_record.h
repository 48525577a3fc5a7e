#pragma once
// What both boot sector layouts have in common (offsets 0 to 35 are the same in both): reading
// sector 0 into the record, its sector count, and whether it holds anything at all.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "disk/sector_reader.h"
#include "disk/stored_numbers.h"

/// Clears RECORD, then reads sector 0 of the drive named by READDRIVE into it; a failed read
/// leaves it all zero bytes.
template <typename BOOTRECORD>
void READBOOTINTO(BOOTRECORD& RECORD) {
  static_assert(sizeof(BOOTRECORD) == 512, "a boot sector record is one sector");
  std::memset(&RECORD, 0, sizeof RECORD);
  uint8_t SECTOR[512] = {};
  READSECTOR(0, *SECTOR, sizeof SECTOR);
  std::memcpy(&RECORD, SECTOR, sizeof RECORD);
}

/// TOTALSECTORS, or SMALLTOTALSECTORS when TOTALSECTORS is 0, but never more than the drive
/// holds: the sectors the walk may read.
template <typename BOOTRECORD>
uint32_t BOUNDEDSECTORS(const BOOTRECORD& RECORD) {
  const uint32_t RECORDED = LONGVALUE(RECORD.TOTALSECTORS) != 0
                                ? LONGVALUE(RECORD.TOTALSECTORS)
                                : WORDVALUE(RECORD.SMALLTOTALSECTORS);
  return static_cast<uint32_t>(std::min<uint64_t>(RECORDED, READDRIVESECTORS()));
}

/// Whether every byte of RECORD is zero (a failed read, or a wiped boot sector).
template <typename BOOTRECORD>
bool ALLZERO(const BOOTRECORD& RECORD) {
  const uint8_t* BYTES = reinterpret_cast<const uint8_t*>(&RECORD);
  return std::all_of(BYTES, BYTES + sizeof RECORD, [](const uint8_t& B) { return B == 0; });
}
