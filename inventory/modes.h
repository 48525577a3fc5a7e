#pragma once
// The host modes --list and --copy-all, in place of the DOS run.

/// Runs the mode the host options asked for on the DOS words: --list 'X:\PATH'... prints the
/// inventory under each PATH in turn, --copy-all 'X:\PATH'... OUTDIR copies each into OUTDIR (two
/// paths' entries that land on one name there get " (2)", as two entries of one path do). No
/// banner, no report: standard output carries the listing alone; messages go to stderr. Returns
/// the exit status, for one path: 0 when something was listed (or everything copied whole), 1
/// when PATH holds nothing, 65 when the drive holds no usable volume, 74 when sectors could not
/// be read (or files lie past the volume's end or run into another entry), 73 when files could
/// not be written; for several, the worst of theirs: a failure (65, 73; of two, the first) over
/// 74 over 1 over 0. A path with a wildcard is refused (64) before any path is read.
int RUNINVENTORYMODE();
