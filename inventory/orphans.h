#pragma once
// The orphans: what the pass over the data region found that no walk reached, walked as folders
// of FOUND.000, after a folder's later clusters are placed by evidence where they can be.

#include "inventory/data_pass.h"
#include "inventory/walk_state.h"

/// A folder's later clusters carry no "." entry: without the FAT, a later cluster is placed in the
/// folder whose last cluster read ended in the middle of a long name that it finishes, when it is
/// the only one of the clusters the pass found that does, and no other cut name goes on there.
/// Placed clusters are walked as the folder's; a chain of such proofs places a grown folder whole.
/// No name pattern or date is ever a proof.
void PLACELATERCLUSTERS(WALKSTATE& W, const PASSFINDINGS& FOUND);

/// Places later clusters (PLACELATERCLUSTERS) and walks what they hold, then walks the folders
/// the pass found as folders of FOUND.000: those whose parent is no orphan folder first, each
/// claiming the folders its entries name, then the fragments, then the other heads. A found
/// folder is named by an entry found elsewhere that names its cluster, when there is one.
void WALKORPHANS(WALKSTATE& W, const PASSFINDINGS& FOUND);
