#pragma once
// Entries as plain DOS writes them, made from a FAT12 or FAT16 volume that a current tool wrote.

#include <string>

/// Zeroes MILLISEC, the creation time and date and the last-access date (bytes 13 to 19) of every
/// live short-name entry of the FAT12 or FAT16 volume IMAGE, as DOS leaves them: the root area and
/// every subdirectory, followed through the FAT (so the FATs must still be intact); a deleted
/// slot keeps what its writer stored. Only directory sectors are read and written. Returns
/// false, with PROBLEM saying why, when IMAGE cannot be read or written.
bool MAKEPLAINDOSSTAMPS(const std::string& IMAGE, std::string& PROBLEM);
