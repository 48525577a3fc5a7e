#pragma once
// The program that is running, as the host layer names it in its messages, --help and --version.

/// What the host says about the program: its name in messages, the one line of what it is, and
/// the FAT kinds it reads. Each edition defines EDITION once.
struct EDITIONFACTS {
  const char* NAME;         // "fatfetch" or "recover"
  const char* WHATITIS;     // one line for --version
  const char* VOLUMEKINDS;  // "FAT32", "FAT16 and FAT12": for --help
  const char* USAGE = nullptr;  // a program's own --help text, printed as it stands (its name in
                                // place of each %s); null: the FAT editions' text
};
extern const EDITIONFACTS EDITION;
