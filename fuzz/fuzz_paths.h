#pragma once
// The paths every fuzz input is walked for, and that the seeds are built around: a root file,
// nested folders, a loop twenty elements deep, a drive prefix without a backslash, an unmapped
// drive, and a folder as the last element.

inline const char* const FUZZPATHS[] = {
    "C:\\README.TXT",
    "C:\\DOCS\\A.TXT",
    "C:\\A\\B\\C\\D\\F.TXT",
    ("C:\\LOOP\\LOOP\\LOOP\\LOOP\\LOOP\\LOOP\\LOOP\\LOOP\\LOOP\\LOOP\\LOOP\\LOOP\\LOOP\\LOOP\\LOOP"
     "\\LOOP\\LOOP\\LOOP\\LOOP\\F.TXT"),
    "C:DOCS\\A.TXT",
    "C:\\DOCS",
    "D:\\A.TXT",
};
