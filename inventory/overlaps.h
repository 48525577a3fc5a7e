#pragma once
// After the walk: how each file's clusters lie.

#include "inventory/walk_state.h"

/// For each entry of W.ALL: how its clusters are read (CHAINWAY, CHAIN: by a proved chain, or
/// consecutively), whether each file lies inside the volume (INSIDE), which other entry or walked
/// run its clusters run into (OVERLAPS), and whether a deleted file's clusters are another's now
/// (OVERWRITTEN).
void FINDOVERLAPS(const WALKSTATE& W);
