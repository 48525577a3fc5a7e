#pragma once
// The layout of a volume with no boot sector left, inferred from its folders: a folder's first
// sector holds "." naming its own cluster and ".." naming its parent's, so two such heads give
// the cluster size and where cluster 2 lies.

#include <cstdint>
#include <string>
#include <vector>

/// A layout the folder heads give.
struct INFERREDLAYOUT {
  uint64_t HEADS = 0;              // folder heads found, all of which agree
  uint32_t SECTORSPERCLUSTER = 0;  // a power of two
  uint64_t CLUSTER2 = 0;           // the volume's sector of cluster 2
  uint64_t ROOTSTART = 0;          // FAT16/12: the fixed root area's first sector
  uint32_t ROOTSECTORS = 0;        // FAT16/12: its sectors, up to cluster 2
  uint64_t ROOTCHILDREN = 0;       // heads whose ".." names the root (0)
  uint32_t HIGHESTCLUSTER = 0;     // the highest cluster a head names
  // The FATs found in front of the root area (FAT16/12) or of cluster 2 (FAT32): FATCOUNT 0
  // when none was found.
  uint64_t FATSTART = 0;    // the first FAT's first sector
  uint32_t FATSECTORS = 0;  // sectors of each FAT
  uint8_t FATCOUNT = 0;     // 1 or 2
  uint8_t MEDIA = 0;        // the media byte the FATs begin with
};

/// Whether sector 0 of a volume, SECTOR0, leaves no boot sector to read it by: no FAT boot
/// sector either edition finds plausible, and no mark of another file system, a partition table
/// or a file (zeros, noise, a boot sector with a field out of range).
bool LAYOUTLOST(const uint8_t (&SECTOR0)[512]);

/// A folder head found: its sector, the cluster its "." names, the one its ".." names.
struct FOLDERHEAD {
  uint64_t SECTOR = 0;
  uint32_t CLUSTER = 0;
  uint32_t PARENT = 0;
};

/// Whether SECTOR (512 bytes) is a folder's head: "." and then "..", both folders, the "."
/// naming a cluster of the data region. HEAD then holds the clusters they name: of 32 bits, or
/// with FIXEDROOT the low 16 (FAT16 and FAT12 keep other things in the high ones).
bool FOLDERHEADAT(const uint8_t* SECTOR, const bool& FIXEDROOT, FOLDERHEAD& HEAD);

/// The layout HEADS give on a volume of SECTORS sectors: the first two of different clusters
/// give the cluster size and cluster 2's sector, and every head must agree with them. Returns
/// false, with WHY saying so, when fewer than two are given, they disagree or they put cluster 2
/// outside the volume.
bool LAYOUTOFHEADS(const std::vector<FOLDERHEAD>& HEADS, const uint64_t& SECTORS,
                   INFERREDLAYOUT& LAYOUT, std::string& WHY);

/// Reads the volume of DOS drive DRIVE (1 = A:) whole, in large reads, for folder heads, and
/// infers its layout from them: FAT32 (cluster numbers of 32 bits) unless FIXEDROOT, FAT16 and
/// FAT12 (16 bits, and a fixed root area: the run of directory sectors just before cluster 2).
/// Two heads with different clusters give the cluster size and cluster 2's sector; every head
/// must agree with them. Returns false, with WHY saying so ("only 1 folder head was found"), when
/// fewer than two heads are found, they disagree, they put cluster 2 outside the volume, or (with
/// FIXEDROOT) no root area lies before cluster 2. Heads that lie where the layout BESIDES puts
/// their clusters (a sound boot sector's, when --layout inferred reads by the folders of an
/// earlier format) are left out; a BESIDES of no cluster size leaves out none.
bool INFERLAYOUT(const uint8_t& DRIVE, const bool& FIXEDROOT, const INFERREDLAYOUT& BESIDES,
                 INFERREDLAYOUT& LAYOUT, std::string& WHY);

/// Whether a fixed root area, as FAT16 and FAT12 have it, lies just before cluster 2 of LAYOUT on
/// DOS drive DRIVE: a run of directory sectors that ends there and holds entries. Then LAYOUT's
/// ROOTSTART and ROOTSECTORS say where it is. A FAT32 volume has its FAT there, whose entries are
/// no directory slots.
bool FINDROOTAREA(const uint8_t& DRIVE, INFERREDLAYOUT& LAYOUT);

/// Whether the FATs of LAYOUT lie on DOS drive DRIVE where a volume keeps them, right in front of
/// its root area (FIXEDROOT: FAT16 and FAT12) or of cluster 2 (FAT32): one or two copies of one
/// size, each beginning with its first two entries (the media byte, then end marks), the last
/// ending there, and large enough for every cluster a head names. Then LAYOUT's FATSTART,
/// FATSECTORS, FATCOUNT and MEDIA say where they are, so that chains may be read from them.
bool FINDFATS(const uint8_t& DRIVE, const bool& FIXEDROOT, INFERREDLAYOUT& LAYOUT);

/// The words for a cluster of SECTORSPERCLUSTER sectors: "32 KiB", "512-byte".
std::string CLUSTERSIZEWORDS(const uint32_t& SECTORSPERCLUSTER);

/// The words for LAYOUT, for the line on stderr: "4 KiB clusters (8 sectors), cluster 2 at sector
/// 2080, from 12 folder heads".
std::string INFERREDWORDS(const INFERREDLAYOUT& LAYOUT, const bool& FIXEDROOT);

/// The line that says how drive LETTER's layout was looked for in its folders, asked for by
/// --layout inferred (FORCED) or because its boot sector gives none (NOBOOT says what it lacks):
/// WHY none could be inferred, or, WHY empty, that LAYOUT was and what it is (FIXEDROOT: with a
/// FAT16 or FAT12 root area).
std::string INFERENCENOTE(const std::string& LETTER, const bool& FORCED, const std::string& NOBOOT,
                          const std::string& WHY, const INFERREDLAYOUT& LAYOUT,
                          const bool& FIXEDROOT);
