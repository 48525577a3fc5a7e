#pragma once
// The recovery driver: one run, from the drive prefix of the path to the copied file.

#include <string>

#include "dirent/directory_entry.h"

/// Names the volume from SOURCEPATH, reads and reports its boot sector, splits the path into
/// its elements, finds the first element in the root directory and hands the accepted slot on:
/// a directory to the subdirectory search, a file to the extraction. SOURCEPATH loses its drive
/// prefix and is upper-cased. Each edition defines it; the run's end is left in RUNSTATUS.
void GETFILE(std::string& SOURCEPATH, std::string& OUTPUTPATH);

/// The slot of the root directory that GETFILE takes for the path element ELEMENT (upper-cased),
/// by the same rules, and BYTE, where it lies on the volume; false when it takes none. Nothing is
/// copied or said. The volume's globals must be set, as OPENLAYOUT sets them. Each edition
/// defines it.
bool ROOTSCANTAKES(const std::string& ELEMENT, DIRTYPE& SLOT, uint64_t& BYTE);

/// Whether the volume named by READDRIVE cannot be walked (its drive unmapped, or its boot
/// sector in BOOT giving no layout this edition can walk); when it cannot, LINE holds the one
/// line that says why. Reads the geometry globals, which must be set first. Each edition
/// defines it.
bool VOLUMEUNUSABLE(std::string& LINE);

/// Whether the root directory's first entries say the volume was written by a system after DOS:
/// a live entry of them carries creation or access stamps (STAMPEDAFTERDOS). fatfetch reads the
/// root's first cluster (cluster 2), recover its fixed root area, each up to the root's end slot;
/// nothing else is read. The volume's globals must be set. Each edition defines it.
bool ROOTSTAMPEDAFTERDOS();

/// After READBOOT: when BOOT is no boot sector the edition can walk and sector 0 leaves none to
/// read the volume by (LAYOUTLOST), infers the layout from the folder heads (INFERLAYOUT) and
/// makes BOOT of it: 512-byte sectors, the cluster size, the sectors in front of the data
/// region (FAT32) or of the root area (FAT16/12) as reserved sectors, the root area's entries,
/// the drive's sectors, and 0 in every field no head gives (FATs, FAT size, media, label);
/// BOOTFROM says so and INFERNOTE says how, or why no layout could be inferred. Each edition
/// defines it.
void INFERBOOTIFLOST();
