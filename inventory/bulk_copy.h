#pragma once
// The bulk-copy visitor: every file of an inventory into a folder of the host.

#include <string>

#include "inventory/record.h"
#include "inventory/text_forms.h"
#include "recovery/volume_layout.h"

/// The names one run of the bulk copy has given out in OUTDIR, kept from one path's copy to the
/// next.
struct COPYNAMES {
  GIVENNAMES TOP;         // given out in OUTDIR
  std::string FOUNDNAME;  // the orphans' folder in OUTDIR; "" before there is one
  GIVENNAMES FOUND;       // given out in it
};

/// Copies every file of ALL into the host folder OUTDIR (created when missing), folders as
/// folders; orphans go under OUTDIR/FOUND.000/. A file is named by its verified long name when
/// that makes a safe host name, else by its short name (a lost first character as '_'); two
/// entries that would land on one name get " (2)", " (3)" (UNIQUENAME: the stem shortened to
/// make room near the name limit). Everything is opened relative to its
/// folder, a symbolic link inside OUTDIR is never followed, and an existing file is never
/// overwritten (it is skipped and counted). Each file gets its write stamp as its modification
/// time. A deleted file whose first cluster is another's now is copied only when it is the entry
/// the path named. One summary line on stderr; returns the exit status: 73 when files could not
/// be written, else 74 when any had unreadable sectors, lay past the volume's end or ran into
/// another entry's clusters, else 0.
///
/// NAMES holds the names the run has given out in OUTDIR and its FOUND.000 so far: the copy of
/// a later path into the same OUTDIR gives out other names (" (2)") where an earlier path's
/// entries took them, and puts its orphans into the same FOUND.000.
int COPYINVENTORY(const INVENTORY& ALL, const VOLUMELAYOUT& LAYOUT, const std::string& OUTDIR,
                  COPYNAMES& NAMES);
