#pragma once
// A small writer of FAT volumes, byte by byte: boot sectors with chosen fields, directories and
// files laid out in consecutive clusters, raw slots of any shape. Tests and the demo build their
// fixtures with it, so each rule has a volume that shows its fault.

#include <cstdint>
#include <string>
#include <vector>

#include "dirent/directory_entry.h"

enum FATKIND : uint8_t { FAT12, FAT16, FAT32 };

/// The shape of a volume to build. Zero fields take the kind's usual value.
struct VOLUMESHAPE {
  FATKIND KIND = FAT32;
  uint32_t TOTALSECTORS = 0;  // default: 8192 (FAT32), 4096 (FAT16), 2880 (FAT12)
  uint8_t SECTORSPERCLUSTER = 1;
  uint16_t RESERVEDSECTORS = 0;  // default: 32 (FAT32), 1 otherwise
  uint8_t FATS = 2;
  uint32_t SECTORSPERFAT = 0;   // default: enough for every cluster
  uint16_t ROOTDIRENTRIES = 0;  // FAT12/16 only; default 512 (FAT16), 224 (FAT12)
  uint32_t ROOTCLUSTERS = 1;    // FAT32 only: clusters given to the root directory at cluster 2
  uint32_t HIDDENSECTORS = 0;
  uint32_t SERIALNO = 0x1234ABCD;
  std::string LABEL = "TESTVOLUME ";
};

/// A volume under construction. Sector numbers count from its boot sector.
struct VOLUME {
  VOLUMESHAPE SHAPE;
  std::vector<uint8_t> BYTES;  // the volume up to its last written byte; the rest is zeros
  uint32_t FATSTART = 0;       // first sector of the first FAT
  uint32_t ROOTSTART = 0;      // FAT12/16: first sector of the fixed root directory
  uint32_t DATASTART = 0;      // first sector of cluster 2
  uint32_t NEXTCLUSTER = 2;    // where the next allocation goes
  std::vector<std::pair<uint32_t, uint32_t>> CHAINS;  // allocated runs: first cluster, clusters
  std::vector<std::vector<uint32_t>> PIECED;  // chains whose clusters need not follow each other
};

/// Where the next slot of a directory goes.
struct DIRECTORY {
  uint32_t CLUSTER = 0;    // first cluster; 0 for a FAT12/16 root directory
  uint32_t CLUSTERS = 1;   // consecutive clusters it owns
  uint32_t PARENT = 0;     // the parent's first cluster (0 for the root), for ".."
  uint32_t NEXTSLOT = 0;   // slot number of the next free slot
  bool FIXEDROOT = false;  // the FAT12/16 root area
};

/// A slot as plain DOS writes it: NAME11 is the 11 stored name bytes (space padded, "README  TXT"),
/// written 1995-06-15 12:30:20, creation and access stamps zero.
DIRTYPE PLAINSLOT(const std::string& NAME11, const uint8_t& ATTRIBUTE, const uint32_t& CLUSTER,
                  const uint32_t& SIZE);

/// The long-name slots that stand before a short slot whose 11 stored name bytes are NAME11, for
/// the long name NAME (UTF-16 units), as a writer stores them: the last part first, flagged 0x40,
/// each carrying the checksum of NAME11 (computed here from the format, not by the programs'
/// code, so that the two check each other). With DELETED every part carries 0xE5 in place of
/// its number, as a deletion leaves them.
std::vector<DIRTYPE> LONGNAMESLOTS(const std::u16string& NAME, const std::string& NAME11,
                                   const bool& DELETED = false);

/// The same for a long name in ASCII.
std::vector<DIRTYPE> LONGNAMESLOTS(const std::string& NAME, const std::string& NAME11,
                                   const bool& DELETED = false);

/// The 11 stored name bytes of a typed 8.3 name ("README.TXT" gives "README  TXT").
std::string STOREDNAME(const std::string& TYPED);

/// A new volume: boot sector (and, on FAT32, FSInfo and backup boot sector), empty FATs with their
/// two reserved entries, an empty root directory.
VOLUME NEWVOLUME(const VOLUMESHAPE& SHAPE);

/// The root directory of VOLUME.
DIRECTORY ROOTDIRECTORY(const VOLUME& V);

/// The byte offset of cluster CLUSTER, and of slot SLOT of DIRECTORY D.
uint64_t CLUSTEROFFSET(const VOLUME& V, const uint32_t& CLUSTER);
uint64_t SLOTOFFSET(const VOLUME& V, const DIRECTORY& D, const uint32_t& SLOT);

/// Writes BYTES at OFFSET, growing the volume as needed.
void PUTBYTES(VOLUME& V, const uint64_t& OFFSET, const std::vector<uint8_t>& BYTES);
void PUTSLOTAT(VOLUME& V, const uint64_t& OFFSET, const DIRTYPE& SLOT);

/// Stores the low 16 or 32 bits of VALUE at OFFSET, little-endian as the volume keeps its
/// numbers: a boot sector field set to what a test needs (PUTWORD(V, 11, 1024)).
void PUTWORD(VOLUME& V, const uint64_t& OFFSET, const uint32_t& VALUE);
void PUTLONG(VOLUME& V, const uint64_t& OFFSET, const uint32_t& VALUE);

/// Allocates COUNT consecutive clusters at the next free cluster, recorded as one FAT chain.
uint32_t ALLOCATE(VOLUME& V, const uint32_t& COUNT);

/// Appends SLOT to directory D.
void ADDSLOT(VOLUME& V, DIRECTORY& D, const DIRTYPE& SLOT);

/// Appends plain file slots of no data to directory D until slot UNTIL is its next free one, each
/// named N and its slot number (N7 is slot 7): slots that fill a directory and match no path.
void FILLSLOTS(VOLUME& V, DIRECTORY& D, const uint32_t& UNTIL);

/// A subdirectory named TYPED (8.3) in PARENT, of CLUSTERS consecutive clusters, with its "."
/// and ".." slots.
DIRECTORY ADDDIRECTORY(VOLUME& V, DIRECTORY& PARENT, const std::string& TYPED,
                       const uint32_t& CLUSTERS = 1);

/// A file named TYPED (8.3) in PARENT holding DATA in consecutive clusters; returns its slot.
DIRTYPE ADDFILE(VOLUME& V, DIRECTORY& PARENT, const std::string& TYPED,
                const std::vector<uint8_t>& DATA, const uint8_t& ATTRIBUTE = 0x20);

/// A file named TYPED (8.3) in PARENT holding DATA in CLUSTERS, in that order: clusters the test
/// chose (past the next free one, or in holes it left), which need not follow each other, and
/// which WRITEFATS chains in that order. Returns its slot.
DIRTYPE ADDPIECEDFILE(VOLUME& V, DIRECTORY& PARENT, const std::string& TYPED,
                      const std::vector<uint8_t>& DATA, const std::vector<uint32_t>& CLUSTERS);

/// Fills the FATs with the chains of every allocation, as a formatter would leave them.
void WRITEFATS(VOLUME& V);

/// Zeroes every FAT copy: what the programs must recover from.
void WIPEFATS(VOLUME& V);

/// Writes the volume to PATH, TOTALSECTORS sectors long (unwritten sectors as holes).
void SAVEVOLUME(const VOLUME& V, const std::string& PATH);

/// Bytes that differ from position to position, so a shifted or stale sector shows: byte i of
/// the data of SEED.
std::vector<uint8_t> PATTERN(const size_t& SIZE, const uint32_t& SEED);

/// One primary partition of a disk image: its MBR type, where it starts, its size, and the volume
/// written into it (none when null).
struct PARTITION {
  uint8_t TYPE = 0x0C;
  uint32_t FIRSTSECTOR = 2048;
  uint32_t SECTORS = 0;
  const VOLUME* CONTENT = nullptr;
};

/// Writes a whole-disk image of DISKSECTORS sectors to PATH: an MBR with PARTS in entries 1 on
/// (and the 0x55AA signature), each volume at its partition's first sector.
void SAVEDISK(const std::string& PATH, const uint32_t& DISKSECTORS,
              const std::vector<PARTITION>& PARTS);
