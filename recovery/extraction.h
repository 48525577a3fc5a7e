#pragma once
// The extraction: the file a slot describes, copied into the output file.

#include <string>

#include "dirent/directory_entry.h"

/// Copies the file of SLOT into OUTPUTPATH: FILESIZE bytes from the consecutive sectors that
/// begin at the slot's first cluster. The FAT is never read. Each edition defines it with its own
/// geometry; both copy through COPYRUN.
void COPYFILE(const DIRTYPE& SLOT, const std::string& OUTPUTPATH);
