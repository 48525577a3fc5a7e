#pragma once
// One run of the program, from the host's command line to its exit status.

#include <string>
#include <vector>

/// Reads the host options, then runs the program as DOS starts it: builds INVALID, prints the
/// banner, reads the command tail (GETIO) and hands the two names to GETFILE. Returns the exit
/// status; help, usage errors and error stops end the program on their own.
int RUNPROGRAM(const std::vector<std::string>& ARGUMENTS);
