#pragma once
// The listing visitor: one line per entry on standard output, in UTF-8 ended by LF.

#include "inventory/record.h"

/// Prints ENTRY of ALL as one line: with JSON one JSON object (keys path, fetch, short, long,
/// kind, state, size, cluster, attributes, modified, inside, overlaps, and overwritten for a
/// deleted entry), else the human form: write stamp, attributes, size, the path, the verified
/// long name in quotes, and notes in brackets. Names are escaped for the form, never raw.
void LISTENTRY(const INVENTORY& ALL, const ENTRYRECORD& ENTRY, const bool& JSON);

/// The human form's line for ENTRY, without its LF.
std::string HUMANLINE(const INVENTORY& ALL, const ENTRYRECORD& ENTRY);

/// The JSON form's line for ENTRY, without its LF.
std::string JSONLINE(const INVENTORY& ALL, const ENTRYRECORD& ENTRY);
