#pragma once
// The source volume, named from the path's drive prefix.

#include <cstdint>
#include <string>

#include "disk/partition_table.h"

/// Sets READDRIVE from SOURCEPATH and strips the drive prefix from SOURCEPATH. The head is the
/// upper-cased text in front of the first colon (the whole path when there is no colon). An
/// empty head names drive C and leaves the path as it is. Otherwise the head names the drive;
/// a path with a colon loses the head, the colon and one backslash right after it, if there is
/// one (D:FILE.TXT looks for FILE.TXT); a path without a colon loses its first three characters.
/// A path without a colon, or that does not begin with a letter, gets one host message saying
/// how a path begins.
void NAMEVOLUME(std::string& SOURCEPATH);

/// The line that says the drive named by READDRIVE has no volume behind it, and how to map one.
std::string UNMAPPEDDRIVELINE();

/// For a drive named by READDRIVE that holds the other program's kind of volume: when that
/// volume is a partition of a disk whose other partition N holds a volume of KIND, this
/// program's own, says so on stderr in one line, with the --drive option that maps it
/// ("--drive C=disk.img@2"). Prints nothing otherwise.
void TELLPARTITIONHOLDING(const VOLUMEKIND& KIND);

/// What the volume of the drive named by READDRIVE is, in words, when its sector 0 (SECTOR0)
/// bears the mark of something other than a FAT boot sector: another file system, a disk's
/// partition table, a file, nothing at all (KINDOFSECTORZERO names it; its sector 2 is read for
/// ext2/3/4). For a partition table, a partition that holds a volume of KIND, this program's,
/// is named with the --drive option that maps it. The empty text when it bears none: the
/// edition's FAT rules then say why.
std::string OTHERKINDWORDS(const uint8_t (&SECTOR0)[512], const VOLUMEKIND& KIND);

/// Says on stderr how the layout of the volume was found, when it was not as usual: the search's
/// note for a disk with no partition table (SEARCHNOTE), and, when the boot sector the run reads
/// the volume by is not its sector 0 (BOOTFROM), what was wrong with sector 0 and which sector
/// stood for it. Prints nothing otherwise.
void TELLBOOTSOURCE();
