#pragma once
// The command line as DOS hands it over: the characters a short name may not hold, the
// upper-casing rule, and GETIO, which splits the command tail into the two names of a run.

#include <string>
#include <vector>

/// The 13 characters that may not occur in a short name: +=|\[]:;,<>/ and the double quote.
/// Written once by BUILDINVALID at start-up; read by the plausibility scores.
extern std::string INVALID;

/// The same set as a table by character code, for the scores' test of each byte: true for the
/// codes of INVALID. Written with INVALID by BUILDINVALID.
extern bool INVALIDCODE[256];

/// The source path from the command line (word 1, upper-cased). Written by GETIO; shortened and
/// upper-cased in place by GETFILE.
extern std::string DRIVEFILE;

/// The output file name from the command line (word 2, upper-cased; empty when there is none).
/// Written by GETIO.
extern std::string OUTPATH;

/// Sets INVALID and INVALIDCODE.
void BUILDINVALID();

/// Upper-cases TEXT in place: a to z, and the code page 437 letters 0x84 0x94 0x81 0x82 0xA4
/// 0x86 0x87 to 0x8E 0x99 0x9A 0x90 0xA5 0x8F 0x80. Every other byte is unchanged.
void UPPERCASE(std::string& TEXT);

/// Splits TEXT at every SEPARATOR into PARTS, in order: two separators in a row leave an empty
/// part between them, and a separator that is the last character starts no further part. An
/// empty TEXT gives no parts.
void SPLITAT(const std::string& TEXT, const char& SEPARATOR, std::vector<std::string>& PARTS);

/// TEXT without its leading blanks (code 32 only; a tab stays and starts the text).
std::string WITHOUTLEADINGBLANKS(const std::string& TEXT);

/// Reads the command tail: prints the help text and ends the program when the line is empty or
/// exactly /? /H -? or -H (after upper-casing); otherwise sets DRIVEFILE to word 1 and OUTPATH to
/// word 2, both upper-cased. Words after the third are ignored.
void GETIO(std::string& SOURCEPATH, std::string& OUTPUTPATH);
