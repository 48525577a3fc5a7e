#pragma once
// After the walk: the listing's order, and the path that fetches each entry with the one-file
// command.

#include "inventory/data_pass.h"
#include "inventory/record.h"
#include "inventory/walk_state.h"

/// Puts ALL.ORDER in listing order: the live entries at the top first, then the found folders,
/// each group as found, every folder followed by its contents, each folder's entries as stored.
void PUTINORDER(INVENTORY& ALL);

/// Which path fetches each entry of W.ALL (FETCH, FETCHDEPTH), parents before children (in
/// ALL.ORDER): through its folder when its folder's search reaches it first, by the root scan when
/// the scan surely takes it, none when neither is sure. FOUND: what the whole volume's pass over
/// the data region gathered of the typed names.
void FINDFETCHPATHS(const WALKSTATE& W, const PASSFINDINGS& FOUND);
