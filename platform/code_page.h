#pragma once
// Code page 437, the character set of the DOS names and texts, against the host's UTF-8.

#include <string>

/// Converts UTF-8 TEXT to code page 437 in CP437TEXT and returns true when TEXT is valid UTF-8
/// and every character of it exists in code page 437 (ASCII, or one of the 128 upper glyphs).
/// Otherwise returns false and leaves CP437TEXT as TEXT, byte for byte.
bool UTF8TOCP437(const std::string& TEXT, std::string& CP437TEXT);

/// Converts code page 437 TEXT to UTF-8: bytes from 0x80 become their characters. With
/// CONTROLGLYPHS the control codes 1 to 31 and 127 become their DOS glyphs and NUL a blank, as
/// the DOS screen shows them (for the console);
/// without, every byte below 0x80 stays as it is (for file names).
std::string CP437TOUTF8(const std::string& TEXT, const bool& CONTROLGLYPHS);
