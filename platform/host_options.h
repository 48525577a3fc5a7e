#pragma once
// The command line: the host options in front of the DOS words, read once at the start of a
// run (which prepares the run too: its descriptors, its signals, its memory), and the command tail
// built from the words after them. What the options asked for is platform/settings.h.

#include <string>
#include <vector>

#include "platform/drive_table.h"

/// Reads the host options in front of the DOS words (--drive X=PATH[@N], --help, --version, --)
/// and builds the command tail from the words after them. Each --drive is mapped as it comes, its
/// volume found by FINDVOLUME. --help and --version print and end the program with status 0; a
/// bad option prints one line on stderr and ends it with status 64. ARGUMENTS holds the words
/// after the program name. First, once per process, it prepares the run: descriptors 0 to 2
/// closed by the shell are opened on /dev/null before anything else is opened; SIGPIPE and
/// SIGXFSZ are ignored (the write fails instead); INT, TERM, HUP, QUIT and every other signal
/// whose default ends the process and that can be caught (USR1, USR2, ALRM, ...; not those a
/// fault of the program raises) end the run with 128 + the signal's number (a copy under way
/// cuts its output first); and running out of memory ends it as OUTOFMEMORY does.
void READHOSTOPTIONS(const std::vector<std::string>& ARGUMENTS,
                     VOLUMEFINDER& FINDVOLUME = WHOLEPATHVOLUME);

/// The command tail as DOS hands it over: the DOS words joined by single blanks, in the code
/// page of --codepage (437 by default; UTF-8 text whose every character exists in that code page
/// is converted; any other text passes unchanged). Empty until READHOSTOPTIONS has run.
const std::string& COMMANDTAIL();

/// The DOS words one by one, as the shell passed them after the host options, each in code page
/// 437 as COMMANDTAIL converts it: the command tail is these joined by single blanks. Lets the
/// command line see a blank the user put inside one word. Empty until READHOSTOPTIONS has run.
const std::vector<std::string>& DOSWORDS();

/// TEXT (in the run's code page, from the command tail) spelled as the user typed it, for a host
/// message: in UTF-8 when the tail came in UTF-8, with control bytes shown as \xNN.
std::string TYPEDSPELLING(const std::string& TEXT);

/// The DOS words as the user typed them (after the host options), one per argument, unchanged:
/// for the modes that take a host folder's name among them. Empty until READHOSTOPTIONS has run.
const std::vector<std::string>& TYPEDWORDS();

/// Tells the file services how the user typed the output file's name (code page 437) and what
/// it became upper-cased: a DOS name equal to UPPERCASED is opened under the user's own spelling
/// TYPED, since DOS names are case-insensitive and the host's are not. When the name means
/// standard output ("-", /dev/stdout, or the same file or pipe as standard output), the console's
/// lines go to stderr from now on, so that standard output holds the file's bytes alone.
void SETTYPEDOUTPUT(const std::string& TYPED, const std::string& UPPERCASED);
