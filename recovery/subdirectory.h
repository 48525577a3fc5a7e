#pragma once
// The search through subdirectories, one level per path element.

#include <cstdint>
#include <string>

#include "recovery/path_parser.h"

/// Advances PATHDIRNO and looks for that element of ELEMENTS (DRIVEPATH) in the directory whose
/// first cluster is ROOTDIRCLUSTER, reading its clusters one after another, each whole. A matching
/// subdirectory is searched in turn, a matching file copied. The directory ends at its first
/// implausible slot, and the search at the volume's last sector: then it prints "Can't Find the
/// File". A search one level deeper than the 20th element ends so too, before any read.
void GETGUESSSUBDIRECTORY(const uint32_t& ROOTDIRCLUSTER, const PATHLIST& ELEMENTS,
                          int16_t& PATHDIRNO, const std::string& OUTPUTPATH);
