#pragma once
// The walk's nodes as the shared inventory's records, for the listing.

#include <functional>
#include <string>

#include "exfat/tree.h"
#include "inventory/record.h"

/// Hands every entry of TREE from TOP (-1: the whole volume; else the node the path TYPED names)
/// to VISIT in listing order, as the shared inventory's record, with an inventory that holds the
/// entries above it (what its path and fetch path need): whole names in UTF-8, no short name, the
/// write stamp with its hundredths and offset from UTC, the chain key; every entry that no
/// namesake before it hides is fetched by its own path, the folders of FOUND.000 through it.
void VISITINVENTORY(const EXFATTREE& TREE, const int32_t& TOP, const std::string& TYPED,
                    const std::function<void(const INVENTORY&, const ENTRYRECORD&)>& VISIT);
