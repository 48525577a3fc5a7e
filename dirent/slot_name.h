#pragma once
// A slot's name as it would be typed, which the path walk compares with a path element.

#include <string>

#include "dirent/directory_entry.h"

/// Whether NAME is the slot's name as it would be typed: FILENAME without its trailing blanks,
/// then, when EXT without its trailing blanks is not empty, "." and that extension. Only blanks
/// (code 32) are trimmed; every other byte is compared as stored, exactly.
bool TYPEDNAMEIS(const DIRTYPE& SLOT, const std::string& NAME);

/// Whether NAME names the deleted SLOT (first byte 0xE5) with "?" for the first character the
/// deletion took: NAME is the slot's typed name with "?" in place of its first byte.
bool DELETEDNAMEIS(const DIRTYPE& SLOT, const std::string& NAME);

/// Whether the slot's 11 stored name bytes, FILENAME then EXT, are NAME11 ("..         ").
bool STOREDNAMEIS(const DIRTYPE& SLOT, const char (&NAME11)[12]);

/// The slot's name as it would be typed, by the rule TYPEDNAMEIS compares by.
std::string TYPEDNAME(const DIRTYPE& SLOT);

/// Whether SLOT is named as a folder's "." or ".." entry.
bool DOTENTRY(const DIRTYPE& SLOT);
