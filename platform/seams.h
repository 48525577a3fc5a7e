#pragma once
// Seams in the host layer, for tests and the fuzzer: sectors that fail to read as an I/O error
// would, and the output file of a run that did not end the process. Nothing in the programs
// calls them.

#include <cstdint>

/// Makes SECTOR of DOS drive DRIVE (1 = A:) unreadable from now on.
void FAILSECTOR(const uint8_t& DRIVE, const uint64_t& SECTOR);

/// Makes every sector readable again and sets the count of failed sectors to 0.
void CLEARSECTORFAULTS();

/// Closes the output file if a run left it open: a run that ended by error stop inside the
/// fuzzer, which goes on in the same process.
void CLOSEOUTPUT();
