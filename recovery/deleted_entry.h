#pragma once
// What the walk says about a deleted entry it was asked for with --deleted: the first character
// the deletion took, when the long name before the slot gives it back, and whether another file
// may hold the deleted file's clusters now. Both editions share it; each says where the slot lies.

#include <cstdint>
#include <string>
#include <vector>

#include "dirent/directory_entry.h"
#include "recovery/path_parser.h"

/// Where a slot the walk accepted lies, in 512-byte sectors counted from the boot sector.
struct SLOTPLACE {
  uint64_t SLOTBYTE;      // the slot's first byte, counted from the volume's first
  uint64_t FOLDERSECTOR;  // the first sector of the folder it lies in
  uint64_t FOLDERLIMIT;   // the first sector the folder cannot reach: its fixed area's end, or
                          // the volume's
  uint64_t VOLUMELIMIT;   // the volume's sectors
  int64_t FILESECTOR;     // the first sector of the slot's first cluster; negative in front of
                          // the data region
  bool HIGHWORD;          // whether first clusters have a high word (DIRHICLUSTER), as on FAT32
  bool FIXEDAREA;         // whether the folder is a fixed root area, read to its last slot
};

/// The byte where SLOT lies on the volume, when it is one of the slots of CLUSTER, the BYTES
/// bytes of the sectors from FIRSTSECTOR: the first slot of CLUSTER that holds SLOT's 32 bytes. The
/// search takes the first slot that decides it, and a slot's verdict depends on its bytes alone, so
/// that slot is the one it took.
uint64_t SLOTBYTEIN(const uint8_t& CLUSTER, const uint32_t& BYTES, const uint64_t& FIRSTSECTOR,
                    const DIRTYPE& SLOT);

/// When SLOT is a deleted slot (first byte 0xE5) that the walk accepted for element NUMBER of
/// ELEMENTS, says so on stderr: the name it had, when a verified long-name run right before it
/// gives the lost first character back, or that the character is lost. For a file with clusters,
/// a second line when its first cluster is the first cluster of a live entry of its folder, or
/// holds a folder's entries now: its clusters may hold another file's data. Reads only the few
/// sectors before the slot, the folder and the file's first sector; writes nothing.
void TELLDELETED(const DIRTYPE& SLOT, const SLOTPLACE& PLACE, const PATHLIST& ELEMENTS,
                 const int16_t& NUMBER);

/// Whether FIRST can have been a short name's first byte: a character a short name holds (no
/// blank, no dot, no lower case, none of INVALID, no control code), or 0x05, which stands for a
/// real 0xE5. A deleted run's checksum gives some first byte for every short slot; this keeps a
/// run that was another entry's from naming one.
bool SHORTNAMEFIRST(const uint8_t& FIRST);
