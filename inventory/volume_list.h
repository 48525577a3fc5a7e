#pragma once
// --volumes: the volumes on the image or device of each mapped drive, one line each, with the
// --drive suffix that maps it.

/// Lists the volumes on the image or device behind each mapped drive, in letter order, on
/// stdout (UTF-8, LF): for each, the suffix that maps it (@N for a partition entry, @+SECTOR for
/// a volume the search found), its kind, size, label and how it was found; with --json one
/// object a line. Takes no DOS words. Returns the exit status: 0 when a volume was listed, 1
/// when none was found (with a line on stderr).
int RUNVOLUMESMODE();
