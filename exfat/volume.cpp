#include "exfat/volume.h"

#include <algorithm>
#include <cstring>

#include "platform/drive_table.h"
#include "platform/sector_reads.h"
#include "recovery/outcome.h"

// One host request reads at most this many units.
static const uint64_t MOSTUNITS = 65535;
// The host reads units numbered in 32 bits: a volume reaches at most 2 TiB.
static const uint64_t LASTREADABLEUNIT = 0xFFFFFFFFull;

void READUNITSINTO(const EXFATVOLUME& V, const uint64_t& FIRST, const uint64_t& COUNT,
                   uint8_t& AREA, const size_t& CAPACITY) {
  uint64_t DONE = 0;
  while (DONE < COUNT && (DONE + 1) * 512 <= CAPACITY) {
    const uint64_t AT = FIRST + DONE;
    const uint64_t STEP = std::min<uint64_t>({COUNT - DONE, MOSTUNITS, CAPACITY / 512 - DONE});
    uint8_t& INTO = (&AREA)[DONE * 512];
    if (AT + STEP - 1 > LASTREADABLEUNIT) {
      std::memset(&INTO, 0, STEP * 512);  // opening refuses such volumes; never wrap round
    } else {
      EXTENDEDREAD(V.DRIVE, static_cast<uint32_t>(AT), static_cast<uint16_t>(STEP), INTO,
                   static_cast<uint32_t>(STEP * 512));
    }
    DONE += STEP;
  }
}

void READUNITS(const EXFATVOLUME& V, const uint64_t& FIRST, const uint64_t& COUNT,
               std::vector<uint8_t>& OUT) {
  OUT.assign(COUNT * 512, 0);
  if (COUNT > 0) READUNITSINTO(V, FIRST, COUNT, OUT[0], OUT.size());
}

uint32_t BOOTCHECKSUM(const std::vector<uint8_t>& BYTES, const uint32_t& SECTORBYTES,
                      const uint32_t& SECTORS) {
  uint32_t SUM = 0;
  const size_t END = std::min<size_t>(BYTES.size(), size_t(SECTORBYTES) * SECTORS);
  for (size_t I = 0; I < END; ++I) {
    if (I == 106 || I == 107 || I == 112) continue;  // the flags and the use, which change
    SUM = ((SUM & 1) ? 0x80000000u : 0u) + (SUM >> 1) + BYTES[I];
  }
  return SUM;
}

std::string BOOTFIELDPROBLEM(const EXFATBOOT& BOOT, const uint64_t& DRIVEUNITS) {
  if (std::memcmp(BOOT.NAME, "EXFAT   ", 8) != 0) return "it does not name itself EXFAT";
  for (const uint8_t& BYTE : BOOT.MUSTBEZERO)
    if (BYTE != 0) return "bytes 11 to 63, zeros in exFAT, are not";
  const unsigned SHIFT = BOOT.SECTORSHIFT;
  if (SHIFT < 9 || SHIFT > 12) return "its sector size field (" + std::to_string(SHIFT) + ") is not 9 to 12";
  if (BOOT.CLUSTERSHIFT > 25 - SHIFT)
    return "its cluster size field (" + std::to_string(BOOT.CLUSTERSHIFT) +
           ") gives clusters over 32 MiB";
  if (BOOT.FATS != 1 && BOOT.FATS != 2) return "it gives " + std::to_string(BOOT.FATS) + " FATs";
  const uint64_t LENGTH = QUADVALUE(BOOT.VOLUMELENGTH);
  const uint64_t FATOFFSET = LONGVALUE(BOOT.FATOFFSET);
  const uint64_t FATLENGTH = LONGVALUE(BOOT.FATLENGTH);
  const uint64_t HEAP = LONGVALUE(BOOT.HEAPOFFSET);
  const uint64_t CLUSTERS = LONGVALUE(BOOT.CLUSTERCOUNT);
  const uint64_t ROOT = LONGVALUE(BOOT.ROOTCLUSTER);
  if (FATOFFSET < 24) return "its FAT begins inside the boot regions";
  if (FATLENGTH == 0 || FATOFFSET + FATLENGTH * BOOT.FATS > HEAP)
    return "its FATs do not end before the cluster heap";
  if (CLUSTERS == 0 || CLUSTERS > 0xFFFFFFF5ull) return "it gives " + std::to_string(CLUSTERS) + " clusters";
  if ((FATLENGTH << SHIFT) < (CLUSTERS + 2) * 4) return "its FAT is too short for its clusters";
  if (LENGTH > (uint64_t(1) << 56) || HEAP + (CLUSTERS << BOOT.CLUSTERSHIFT) > LENGTH)
    return "its cluster heap runs past the volume's length";
  if (ROOT < 2 || ROOT > CLUSTERS + 1) return "its root cluster " + std::to_string(ROOT) + " is not in the heap";
  const uint64_t UNITSHIFT = SHIFT - 9;
  if ((LENGTH << UNITSHIFT) > LASTREADABLEUNIT + 1)
    return "it is larger than 2 TiB, which this program does not read";
  if ((HEAP << UNITSHIFT) >= DRIVEUNITS)
    return "its cluster heap begins at sector " + GROUPED(HEAP << UNITSHIFT) +
           ", past the drive's end (" + GROUPED(DRIVEUNITS) + " sectors)";
  return "";
}

namespace {

// A boot region as read: its 12 sectors, and what they say.
struct REGION {
  std::vector<uint8_t> BYTES;
  EXFATBOOT BOOT{};
  bool CHECKSUMHOLDS = false;
  std::string FIELDS;  // BOOTFIELDPROBLEM of its boot sector
};

// The region whose sectors are 2^SHIFT bytes, from unit FIRST (0 for the main region).
REGION READREGION(const EXFATVOLUME& V, const uint64_t& FIRST, const unsigned& SHIFT) {
  REGION R;
  const uint32_t SECTORBYTES = 1u << SHIFT;
  READUNITS(V, FIRST, 12 * (SECTORBYTES / 512), R.BYTES);
  std::memcpy(&R.BOOT, R.BYTES.data(), sizeof R.BOOT);
  R.FIELDS = BOOTFIELDPROBLEM(R.BOOT, V.DRIVEUNITS);
  if (R.BOOT.SECTORSHIFT != SHIFT && R.FIELDS.empty()) R.FIELDS = "its sector size is another";
  const uint32_t SUM = BOOTCHECKSUM(R.BYTES, SECTORBYTES, 11);
  R.CHECKSUMHOLDS = true;
  for (uint32_t AT = 11 * SECTORBYTES; AT < 12 * SECTORBYTES; AT += 4)
    if (LONGVALUE(R.BYTES[AT]) != SUM) R.CHECKSUMHOLDS = false;
  return R;
}

// A FAT boot sector, by the fields either FAT edition reads: the one that reads it, or "".
std::string FATKIND(const std::vector<uint8_t>& SECTOR) {
  const uint16_t BYTESPERSECTOR = WORDVALUE(SECTOR[11]);
  const uint8_t PERCLUSTER = SECTOR[13];
  const bool PLAUSIBLE = (BYTESPERSECTOR == 512 || BYTESPERSECTOR == 1024 ||
                          BYTESPERSECTOR == 2048 || BYTESPERSECTOR == 4096) &&
                         PERCLUSTER != 0 && (PERCLUSTER & (PERCLUSTER - 1)) == 0 &&
                         SECTOR[16] != 0 && WORDVALUE(SECTOR[14]) != 0;
  if (!PLAUSIBLE) return "";
  const bool SMALLFAT = WORDVALUE(SECTOR[22]) != 0 || WORDVALUE(SECTOR[17]) != 0;
  return SMALLFAT ? "a FAT16 or FAT12 volume: recover reads it" : "a FAT32 volume: fatfetch reads it";
}

void TAKE(const EXFATBOOT& BOOT, EXFATVOLUME& V) {
  const unsigned UNITSHIFT = BOOT.SECTORSHIFT - 9u;
  V.SECTORBYTES = 1u << BOOT.SECTORSHIFT;
  V.CLUSTERBYTES = 1u << (BOOT.SECTORSHIFT + BOOT.CLUSTERSHIFT);
  V.UNITSPERCLUSTER = V.CLUSTERBYTES / 512;
  V.VOLUMEUNITS = QUADVALUE(BOOT.VOLUMELENGTH) << UNITSHIFT;
  V.FATUNITS = uint64_t(LONGVALUE(BOOT.FATLENGTH)) << UNITSHIFT;
  // With two FATs, bit 0 of the flags names the one in use.
  const bool SECOND = BOOT.FATS == 2 && (WORDVALUE(BOOT.VOLUMEFLAGS) & 1) != 0;
  V.FATSTART = (uint64_t(LONGVALUE(BOOT.FATOFFSET)) << UNITSHIFT) + (SECOND ? V.FATUNITS : 0);
  V.HEAPSTART = uint64_t(LONGVALUE(BOOT.HEAPOFFSET)) << UNITSHIFT;
  V.CLUSTERCOUNT = LONGVALUE(BOOT.CLUSTERCOUNT);
  V.ROOTCLUSTER = LONGVALUE(BOOT.ROOTCLUSTER);
}

}  // namespace

bool OPENEXFAT(const uint8_t& DRIVE, EXFATVOLUME& V, std::vector<std::string>& NOTES,
               std::string& PROBLEM) {
  V = EXFATVOLUME();
  V.DRIVE = DRIVE;
  V.LETTER = static_cast<char>('A' + DRIVE - 1);
  V.DRIVEUNITS = DRIVESECTORS(DRIVE);
  const std::string DRIVENAME = std::string(1, V.LETTER) + ":";
  if (!DRIVEMAPPED(DRIVE)) {
    PROBLEM = "drive " + DRIVENAME + " is not mapped: give --drive " + std::string(1, V.LETTER) +
              "=IMAGE";
    return false;
  }
  std::vector<uint8_t> FIRST;
  READUNITS(V, 0, 1, FIRST);
  EXFATBOOT SEEN;
  std::memcpy(&SEEN, FIRST.data(), sizeof SEEN);
  const unsigned MAINSHIFT = SEEN.SECTORSHIFT >= 9 && SEEN.SECTORSHIFT <= 12 ? SEEN.SECTORSHIFT : 9;
  const REGION MAIN = READREGION(V, 0, MAINSHIFT);
  if (MAIN.CHECKSUMHOLDS && MAIN.FIELDS.empty()) {
    TAKE(MAIN.BOOT, V);
  } else {
    // The backup's sectors may be of any size the main one no longer tells: its own first.
    bool TAKEN = false;
    const unsigned SHIFTS[5] = {MAINSHIFT, 9, 10, 11, 12};
    for (const unsigned& SHIFT : SHIFTS) {
      const REGION BACKUP = READREGION(V, 12u << (SHIFT - 9), SHIFT);
      if (!BACKUP.CHECKSUMHOLDS || !BACKUP.FIELDS.empty()) continue;
      TAKE(BACKUP.BOOT, V);
      NOTES.push_back("the main boot region is damaged (" +
                      (MAIN.FIELDS.empty() ? std::string("its checksum in sector 11 fails")
                                           : "its boot sector: " + MAIN.FIELDS) +
                      "): the backup boot region at sector 12 was used");
      TAKEN = true;
      break;
    }
    if (!TAKEN && MAIN.FIELDS.empty()) {
      TAKE(MAIN.BOOT, V);
      NOTES.push_back("the boot region's checksum in sector 11 fails and its backup at sector 12 "
                      "is damaged too: the main boot sector's fields, which are sound, were used");
      TAKEN = true;
    }
    if (!TAKEN) {
      const std::string FAT = FATKIND(FIRST);
      bool ZEROS = true;
      for (const uint8_t& BYTE : FIRST) ZEROS = ZEROS && BYTE == 0;
      PROBLEM = "drive " + DRIVENAME + " (" + DRIVEIMAGE(DRIVE) + ") holds no usable exFAT volume: " +
                (!FAT.empty() ? "it holds " + FAT
                 : (ZEROS ? std::string("its boot sector is all zero bytes")
                          : "its boot sector: " + MAIN.FIELDS) +
                       ", and its backup boot region at sector 12 is damaged too");
      return false;
    }
  }
  if (V.VOLUMEUNITS > V.DRIVEUNITS)
    NOTES.push_back("the image ends at sector " + GROUPED(V.DRIVEUNITS) + " while the volume has " +
                    GROUPED(V.VOLUMEUNITS) +
                    " sectors: it is likely cut short, and what lies past its end reads as zeros");
  return true;
}
