#pragma once
// A seam in the host layer's read path, for tests: sectors named here fail to read as an I/O
// error would. Nothing in the programs sets it.

#include <cstdint>

/// Makes SECTOR of DOS drive DRIVE (1 = A:) unreadable from now on.
void FAILSECTOR(const uint8_t& DRIVE, const uint64_t& SECTOR);

/// Makes every sector readable again and sets the count of failed sectors to 0.
void CLEARSECTORFAULTS();
