#pragma once
// What both boot sector layouts have in common (offsets 0 to 35 are the same in both): reading
// sector 0 into the record, its sector count, and whether it holds anything at all.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "disk/sector_reader.h"
#include "disk/stored_numbers.h"

/// Where the boot sector the run reads the volume by came from.
enum BOOTSOURCE : uint8_t {
  SECTORZEROBOOT,  // the volume's own sector 0
  BACKUPBOOT,      // FAT32's copy in sector 6: sector 0 is no boot sector the walk can use
  INFERREDBOOT,    // made from the layout the folder heads give: no boot sector is left
  NOLAYOUT,        // --layout inferred, and the folder heads give no layout
};

/// Where BOOT came from, and, when not from sector 0, why sector 0 was passed over ("its boot
/// sector is all zero bytes"). Written by READBOOT, then only read.
extern BOOTSOURCE BOOTFROM;
extern std::string BOOTDAMAGE;

/// The line that says how the layout was inferred from the folders, or why it could not be
/// ("" when no inference was tried). Written by the edition's INFERBOOTIFLOST, then only read.
extern std::string INFERNOTE;

/// Clears RECORD, then reads sector SECTORNO (0, the boot sector) of the drive named by READDRIVE
/// into it; a failed read leaves it all zero bytes.
template <typename BOOTRECORD>
void READBOOTINTO(BOOTRECORD& RECORD, const uint32_t& SECTORNO = 0) {
  static_assert(sizeof(BOOTRECORD) == 512, "a boot sector record is one sector");
  std::memset(&RECORD, 0, sizeof RECORD);
  uint8_t SECTOR[512] = {};
  READSECTOR(SECTORNO, *SECTOR, sizeof SECTOR);
  std::memcpy(&RECORD, SECTOR, sizeof RECORD);
}

/// The sectors of the volume: TOTALSECTORS, or SMALLTOTALSECTORS when TOTALSECTORS is 0, as the
/// boot sector records them, whether or not the drive holds them all. An image cut short (a
/// partial copy of a failing card) is still the volume its boot sector describes: the sectors
/// past the drive's end cannot be read, and the reads count them as such. A volume that records
/// 0 in both is bounded by the drive's own size (at most 2^32 - 1 sectors), since the walk needs
/// no other use of the count.
template <typename BOOTRECORD>
uint32_t VOLUMESECTORSOF(const BOOTRECORD& RECORD) {
  const uint32_t RECORDED = LONGVALUE(RECORD.TOTALSECTORS) != 0
                                ? LONGVALUE(RECORD.TOTALSECTORS)
                                : WORDVALUE(RECORD.SMALLTOTALSECTORS);
  return RECORDED != 0 ? RECORDED
                       : static_cast<uint32_t>(std::min<uint64_t>(READDRIVESECTORS(), UINT32_MAX));
}

/// The sectors of a volume of SECTORS sectors that the drive holds: the passes over the
/// whole data region stop there, and count the rest as unreadable (SKIPSECTORSPASTEND), since
/// reading them would give only zeros.
inline uint64_t READABLESECTORS(const uint64_t& SECTORS) {
  return std::min<uint64_t>(SECTORS, READDRIVESECTORS());
}

/// Whether every byte of RECORD is zero (a failed read, or a wiped boot sector).
template <typename BOOTRECORD>
bool ALLZERO(const BOOTRECORD& RECORD) {
  const uint8_t* BYTES = reinterpret_cast<const uint8_t*>(&RECORD);
  return std::all_of(BYTES, BYTES + sizeof RECORD, [](const uint8_t& B) { return B == 0; });
}

/// The rules both editions apply first before they walk a volume, each keeping the walk from
/// dividing by zero or reading a layout it does not know: a boot sector with nothing in it,
/// sectors of another size than 512 bytes, no sectors per cluster, no FATs. Returns why the
/// volume cannot be walked, or the empty text when none of these holds.
template <typename BOOTRECORD>
std::string COMMONBOOTPROBLEM(const BOOTRECORD& RECORD) {
  if (ALLZERO(RECORD)) return "its boot sector is all zero bytes";
  if (WORDVALUE(RECORD.BYTESPERSECTOR) != 512)
    return "its sectors are " + std::to_string(WORDVALUE(RECORD.BYTESPERSECTOR)) +
           " bytes, not 512";
  if (RECORD.SECTORSPERCLUSTER == 0) return "its boot sector gives 0 sectors per cluster";
  if (RECORD.FATS == 0) return "its boot sector gives no FATs";
  return "";
}
