#pragma once
// The walk's nodes as the shared inventory's records, for the listing.

#include <string>

#include "exfat/tree.h"
#include "inventory/record.h"

/// The inventory of TREE from TOP (-1: the whole volume; else the node the path TYPED names) in
/// the shared record, in listing order: whole names in UTF-8, no short name, the write stamp
/// with its hundredths and offset from UTC, the chain key; every entry that no namesake before
/// it hides is fetched by its own path, the folders of FOUND.000 through it.
void INVENTORYOF(const EXFATTREE& TREE, const int32_t& TOP, const std::string& TYPED, INVENTORY& ALL);
