#pragma once
// recover's search through subdirectories, with 16-bit cluster numbers.

#include <cstdint>
#include <string>

#include "recovery/path_parser.h"

/// As fatfetch's search, for the FAT16 geometry: ROOTDIRCLUSTER is a slot's 16-bit CLUSTER, and
/// the cluster after 65535 is 0. The search ends at the volume's last sector, or once it has
/// gone round all 65536 clusters.
void GETGUESSSUBDIRECTORY(const uint16_t& ROOTDIRCLUSTER, const PATHLIST& ELEMENTS,
                          int16_t& PATHDIRNO, const std::string& OUTPUTPATH);
