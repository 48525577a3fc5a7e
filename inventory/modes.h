#pragma once
// The host modes --list and --copy-all, in place of the DOS run.

/// Runs the mode the host options asked for on the DOS words: --list 'X:\PATH' prints the
/// inventory under PATH, --copy-all 'X:\PATH' OUTDIR copies it. No banner, no report: standard
/// output carries the listing alone; messages go to stderr. Returns the exit status: 0 when
/// something was listed (or everything copied whole), 1 when PATH holds nothing, 65 when the
/// drive holds no usable volume, 74 when sectors could not be read (or files lie past the
/// volume's end or run into another entry), 73 when files could not be written.
int RUNINVENTORYMODE();
