#pragma once
// The paths every fuzz input is walked for, and that the seeds are built around: a root file,
// nested folders, a loop twenty elements deep, a drive prefix without a backslash, an unmapped
// drive, and a folder as the last element.

#include <cstddef>

/// The volume a fuzz input is made into: the input's bytes, then zeros to this size. Inputs are
/// at most 64 KiB; the rest is room for the walk to run on and for clusters to point into.
inline const size_t FUZZVOLUMEBYTES = 1 << 20;

inline const char* const FUZZPATHS[] = {
    "C:\\README.TXT",
    "C:\\DOCS\\A.TXT",
    "C:\\A\\B\\C\\D\\F.TXT",
    ("C:\\LOOP\\LOOP\\LOOP\\LOOP\\LOOP\\LOOP\\LOOP\\LOOP\\LOOP\\LOOP\\LOOP\\LOOP\\LOOP\\LOOP\\LOOP"
     "\\LOOP\\LOOP\\LOOP\\LOOP\\F.TXT"),
    "C:DOCS\\A.TXT",
    "C:\\DOCS",
    "C:\\DOCS\\A long name.txt",  // a long name, by its run's checksum
    "C:\\My Documents/Report of the year.txt",
    "D:\\A.TXT",
};
