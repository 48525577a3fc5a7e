#pragma once
// The source volume, named from the path's drive prefix.

#include <string>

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
