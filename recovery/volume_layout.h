#pragma once
// What the inventory walk needs of an edition's geometry: where the data region and the root
// directory lie, how large a cluster is, and how a slot's cluster field becomes a sector. Each
// edition defines these names for its own boot sector (recovery/volume_layout.cpp for FAT32,
// fat16/volume_layout.cpp for FAT16 and FAT12).

#include <cstdint>
#include <string>

#include "dirent/directory_entry.h"

/// The layout of the volume being walked, decoded once from its boot sector.
struct VOLUMELAYOUT {
  uint64_t VOLUMESECTORS = 0;  // sectors of the volume, as its boot sector records them
  uint64_t DRIVEHOLDS = 0;     // of them, those the drive holds: a pass over them all stops there
  uint32_t SECTORSPERCLUSTER = 0;
  uint32_t CLUSTERBYTES = 0;
  uint32_t LASTCLUSTER =
      1;  // the highest cluster a slot can name whose first sector is inside the volume
  bool FIXEDROOT = false;    // FAT16/12: the root is the fixed area; FAT32: the run from cluster 2
  uint64_t ROOTSTART = 0;    // FIXEDROOT: the area's first sector
  uint32_t ROOTSECTORS = 0;  // FIXEDROOT: the area's sectors
  char DRIVE = 'C';          // the drive letter, upper case
};

/// Names the volume from SOURCEPATH (which loses its drive prefix, as in GETFILE), reads its boot
/// sector, sets the edition's geometry globals and fills LAYOUT. Prints nothing. Returns false,
/// with PROBLEM holding the one line that says why, when the drive is not mapped or its volume
/// cannot be walked.
bool OPENLAYOUT(std::string& SOURCEPATH, VOLUMELAYOUT& LAYOUT, std::string& PROBLEM);

/// The first sector of cluster CLUSTER by the edition's own rule, exactly (may be negative for
/// clusters 0 and 1). For FAT16/12 only the low 16 bits of CLUSTER count, as a slot holds them.
int64_t LAYOUTCLUSTERSECTOR(const uint32_t& CLUSTER);

/// The volume's sectors and a cluster's sectors, of the volume whose boot sector was read last,
/// as the edition's geometry globals hold them (GETFILE and OPENLAYOUT set them).
uint64_t LAYOUTVOLUMESECTORS();
uint32_t LAYOUTSECTORSPERCLUSTER();

/// The first cluster the edition reads from SLOT: DIRHICLUSTER x 65536 + CLUSTER on FAT32, the
/// 16-bit CLUSTER alone on FAT16/12.
uint32_t SLOTFIRSTCLUSTER(const DIRTYPE& SLOT);

/// The cluster a directory's search reads after CLUSTER: the next one, and on FAT16/12 the one
/// after 65535 is 0.
uint32_t NEXTDIRECTORYCLUSTER(const uint32_t& CLUSTER);

/// The most clusters one directory's search reads before it gives up: 65536 on FAT16/12 (its
/// cluster numbers go round once), no bound but the volume's end on FAT32.
uint64_t MOSTDIRECTORYCLUSTERS();

/// Where the FATs of the volume whose boot sector was read last lie, and how they are kept.
struct FATPLACE {
  uint64_t FIRSTSECTOR = 0;  // the first copy's first sector
  uint64_t SECTORS = 0;      // sectors of one copy
  uint32_t COPIES = 0;       // copies the boot sector records
  uint32_t BITS = 0;         // bits of an entry: 12 (packed), 16 or 32 (of which 28 count)
  uint32_t LASTCLUSTER = 1;  // the highest cluster of the data region
  uint32_t CLUSTERBYTES = 0;
};

/// The FATs by the edition's boot sector: false when it records none this edition can read.
bool FATPLACEOF(FATPLACE& PLACE);
