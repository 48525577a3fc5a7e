#pragma once
// The console: the system's own lines, and the host's messages on stderr.

#include <string>

/// Prints TEXT (in the code page of --codepage, 437 by default) on the console as one line ended
/// by CR LF: on stdout, or on stderr when the output file is standard output. Bytes from 0x80 are
/// written as UTF-8; the control codes 1 to 31 and 127, which can only come from the volume's own
/// bytes, are shown as their DOS glyphs so that they cannot drive the terminal, and NUL as a
/// blank, as the DOS screen shows it.
void PRINTLINE(const std::string& TEXT);

/// Prints one host message on stderr, after the program's name ("fatfetch: TEXT"). Control
/// bytes in TEXT (typed text it echoes) are shown escaped ("\x1B"), never sent to the terminal.
void HOSTMESSAGE(const std::string& TEXT);
