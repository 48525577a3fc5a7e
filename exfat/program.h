#pragma once
// exfatfetch's run: from the host's words to the exit status.

#include <string>
#include <vector>

/// Runs exfatfetch on ARGUMENTS (the words after the program's name): the host options, then
/// one of its modes: X:\PATH OUTFILE (one file; OUTFILE - is standard output), --list PATH...,
/// --copy-all PATH... OUTDIR. Standard output carries data alone; each outcome is one line on
/// stderr. Returns the exit status, as the FAT editions' table gives it.
int RUNEXFATFETCH(const std::vector<std::string>& ARGUMENTS);
