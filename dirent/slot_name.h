#pragma once
// A slot's name as it would be typed, which the path walk compares with a path element.

#include <string>

#include "dirent/directory_entry.h"

/// Writes into NAME the slot's typed name: FILENAME without its trailing blanks, then, when EXT
/// without its trailing blanks is not empty, "." and that extension. Only blanks (code 32) are
/// removed; every other byte stays as stored.
void SLOTNAME(const DIRTYPE& SLOT, std::string& NAME);
