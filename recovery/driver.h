#pragma once
// The recovery driver: one run, from the drive prefix of the path to the copied file.

#include <string>

/// Names the volume from SOURCEPATH, reads and reports its boot sector, splits the path into
/// its elements, finds the first element in the root directory and hands the accepted slot on:
/// a directory to the subdirectory search, a file to the extraction. SOURCEPATH loses its drive
/// prefix and is upper-cased. Each edition defines it; the run's end is left in RUNSTATUS.
void GETFILE(std::string& SOURCEPATH, std::string& OUTPUTPATH);

/// Whether the volume named by READDRIVE cannot be walked (its drive unmapped, or its boot
/// sector in BOOT giving no layout this edition can walk); when it cannot, LINE holds the one
/// line that says why. Reads the geometry globals, which must be set first. Each edition
/// defines it.
bool VOLUMEUNUSABLE(std::string& LINE);
