#pragma once
// A small writer of exFAT volumes, byte by byte: a boot region with its checksum (and the backup),
// the FAT, an allocation bitmap, an up-case table, and entry sets placed at any entry of any
// directory. Its checksums are computed here from the format, not by the program's code, so that
// the two check each other. For what real writers cannot make: a bad checksum, ValidDataLength
// below DataLength, a set across a cluster's end, 255-unit names, a missing up-case table.

#include <cstdint>
#include <string>
#include <vector>

/// A volume under construction: 512-byte sectors, clusters of 8 sectors, 1,024 clusters.
struct EXFATIMAGE {
  std::vector<uint8_t> BYTES;
  uint32_t SECTORSHIFT = 9;
  uint32_t CLUSTERSHIFT = 3;  // sectors per cluster, as a power of two
  uint32_t CLUSTERCOUNT = 1024;
  uint32_t FATOFFSET = 24;     // sectors
  uint32_t FATLENGTH = 0;      // sectors
  uint32_t HEAPOFFSET = 0;     // sectors
  uint32_t ROOTCLUSTER = 4;    // the bitmap at 2, the up-case table at 3
  uint32_t UPCASECLUSTER = 3;
  uint32_t NEXTCLUSTER = 5;
  uint32_t ROOTNEXT = 2;       // the root's next free entry (the bitmap's and table's first)
  uint32_t CLUSTERBYTES() const { return 1u << (SECTORSHIFT + CLUSTERSHIFT); }
  uint64_t CLUSTERBYTE(const uint32_t& CLUSTER) const {
    return (uint64_t(HEAPOFFSET) << SECTORSHIFT) + uint64_t(CLUSTER - 2) * CLUSTERBYTES();
  }
};

/// What one entry set says.
struct EXFATSET {
  std::u16string NAME;
  bool DIRECTORY = false;
  bool NOFATCHAIN = true;
  bool DELETED = false;
  uint32_t FIRSTCLUSTER = 0;
  uint64_t DATALENGTH = 0;
  uint64_t VALIDLENGTH = UINT64_MAX;  // default: DATALENGTH
  uint32_t MODIFIED = 0x5A4F6C2Au;    // 2025-02-15 13:33:20
  uint8_t MODIFIED10MS = 57;
  uint8_t MODIFIEDUTC = 0x80 | 4;     // UTC+01:00
};

/// A new, empty volume of CLUSTERCOUNT clusters of 2^CLUSTERSHIFT sectors, with one FAT, a bitmap, an up-case table (a to z and the Latin-1 letters
/// mapped to their capitals) and an empty root of one cluster.
EXFATIMAGE NEWEXFAT(const uint32_t& CLUSTERCOUNT = 1024, const uint32_t& CLUSTERSHIFT = 3);

/// Takes COUNT clusters for an object: consecutive from the next free one, or the clusters
/// given in ORDER when it is not empty; with CHAINED their FAT chain is written. Returns the
/// first.
uint32_t TAKECLUSTERS(EXFATIMAGE& V, const uint32_t& COUNT, const bool& CHAINED,
                      const std::vector<uint32_t>& ORDER = {});

/// The entries of SET as stored (file entry, stream, names), checksum and hash included.
std::vector<uint8_t> SETBYTES(const EXFATSET& SET);

/// Writes BYTES at entry INDEX of the directory whose clusters start at CLUSTER and follow it
/// (an entry past its first cluster's end lands in the next cluster).
void PUTENTRIES(EXFATIMAGE& V, const uint32_t& CLUSTER, const uint32_t& INDEX,
                const std::vector<uint8_t>& BYTES);

/// Writes DATA into the clusters of a chain or run from FIRST: consecutive, or by the FAT.
void PUTDATA(EXFATIMAGE& V, const uint32_t& FIRST, const std::vector<uint8_t>& DATA);

/// A file of DATA in the root (or the directory at DIRCLUSTER, its next entry ENTRY): its
/// clusters taken, its bytes written, its set stored. Returns its first cluster.
uint32_t ADDEXFATFILE(EXFATIMAGE& V, const std::u16string& NAME, const std::vector<uint8_t>& DATA,
                      const uint32_t& DIRCLUSTER = 0, uint32_t* ENTRY = nullptr,
                      const bool& NOFATCHAIN = true);

/// A directory of CLUSTERS clusters in the root (or at DIRCLUSTER, entry ENTRY). Returns its
/// first cluster.
uint32_t ADDEXFATDIRECTORY(EXFATIMAGE& V, const std::u16string& NAME, const uint32_t& CLUSTERS = 1,
                           const uint32_t& DIRCLUSTER = 0, uint32_t* ENTRY = nullptr);

/// Writes the FAT entry of CLUSTER.
void SETFATENTRY(EXFATIMAGE& V, const uint32_t& CLUSTER, const uint32_t& VALUE);

/// Writes the main and backup boot regions, their checksums computed over what they hold.
void SEALEXFAT(EXFATIMAGE& V);

/// The 16-bit checksum of a set's entries (bytes 2 and 3 skipped), as the format gives it.
uint16_t EXFATSETSUM(const std::vector<uint8_t>& ENTRIES);

/// Saves V to PATH, sealed first unless SEAL is false (a boot region damaged on purpose); the
/// volume's length past its last written byte is a hole of the file.
void SAVEEXFAT(EXFATIMAGE& V, const std::string& PATH, const bool& SEAL = true);
