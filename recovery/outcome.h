#pragma once
// How a run ends, as its exit status tells.

constexpr int COPIED = 0;           // the file was copied, or help was shown
constexpr int NOTFOUND = 1;         // "Can't Find the File", or a silent end
constexpr int NOUSABLEVOLUME = 65;  // the drive holds no volume this edition can read
constexpr int COPIEDWITHGAPS = 74;  // copied, but some sectors could not be read

/// The exit status of the run; NOTFOUND until the procedure that ends the run says otherwise.
/// The main program ends with it.
extern int RUNSTATUS;

/// Prints "Can't Find the File" on a line of its own; the run ends NOTFOUND.
void CANTFINDTHEFILE();
