#pragma once
// The command line as DOS hands it over: GETIO splits the command tail into the two names of
// a run.

#include <string>

/// The source path from the command line (word 1, upper-cased). Written by GETIO; shortened and
/// upper-cased in place by GETFILE.
extern std::string DRIVEFILE;

/// The output file name from the command line (word 2, upper-cased; empty when there is none).
/// Written by GETIO.
extern std::string OUTPATH;

/// TEXT without its leading blanks (code 32 only; a tab stays and starts the text).
std::string WITHOUTLEADINGBLANKS(const std::string& TEXT);

/// Reads the command tail: prints the help text (and one host message pointing to --help) and
/// ends the program when the line is empty or exactly /? /H -? or -H (after upper-casing);
/// otherwise sets DRIVEFILE to word 1 and OUTPATH to word 2, both upper-cased. Words after the
/// third are ignored. A source path that the shell passed as one word holding a blank (a long
/// name's) is taken whole, and the word after it is the output. An output name the shell passed
/// as one word holding a blank is taken whole.
void GETIO(std::string& SOURCEPATH, std::string& OUTPUTPATH);

/// The source path and the output name as the user typed them, before upper-casing (code page
/// 437): word 1 of the command tail (the whole shell word when it holds a blank), and word 2, or
/// the whole shell word after the path when that holds a blank. Empty when there is none.
std::string TYPEDSOURCE();
std::string TYPEDOUTPUT();

/// The source path as typed, in UTF-8: the shell word that holds it.
std::string TYPEDSOURCEUTF8();
