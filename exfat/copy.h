#pragma once
// exFAT's copies: a file's bytes from its clusters (zeros past ValidDataLength, past the heap and
// for sectors that cannot be read), into the one output file or into a folder of the host.

#include <cstdint>
#include <string>
#include <vector>

#include "exfat/tree.h"

/// What one file's copy met.
struct COPYFACTS {
  uint64_t BYTES = 0;        // written
  uint64_t UNREAD = 0;       // sectors that could not be read, written as zeros
  uint64_t PASTHEAP = 0;     // bytes past the heap's end (or of a first cluster outside it), zeros
  uint64_t PASTVALID = 0;    // bytes past ValidDataLength, zeros as the format says
  bool WRITTEN = true;       // false: the output could not be written
  bool PASTDRIVE = false;    // the image ended before the file: the copy stops there
};

/// The bytes a copy of NODE writes: its DataLength, or what the whole cluster heap holds when that
/// is less (a size no file on the volume can have).
uint64_t COPYSIZE(const EXFATTREE& TREE, const EXFATNODE& NODE);

/// Writes the COPYSIZE bytes of NODE into the open file HANDLE, from its clusters in order,
/// through AREA (CAPACITY bytes, a multiple of 512). Never reads past ValidDataLength.
void COPYNODE(const EXFATTREE& TREE, const EXFATNODE& NODE, const uint16_t& HANDLE, uint8_t& AREA,
              const size_t& CAPACITY, COPYFACTS& FACTS);

/// Copies every file of ORDER (nodes of TREE in listing order; TOP the node the path named, or
/// -1 for the whole volume) into the host folder OUTDIR as the FAT editions' bulk copy does:
/// names as stored, made safe, namesakes " (2)"; orphans under OUTDIR/FOUND.000; nothing over an
/// existing file, nothing outside OUTDIR; each file's modification time to the 10 ms. A deleted
/// file some of whose clusters a live entry holds now is left out unless it is TOP. TAKEN holds
/// the names given out in OUTDIR so far (several paths into one OUTDIR). Adds to the counts in
/// TALLYLINE's terms; returns the status: 73 when files could not be written, else 74 when any
/// came from doubtful clusters, unreadable sectors or past the heap, else 0.
int COPYTREE(const EXFATTREE& TREE, const std::vector<int32_t>& ORDER, const int32_t& TOP,
             const std::string& OUTDIR);
