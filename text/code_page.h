#pragma once
// The DOS code pages of short names and texts against the host's UTF-8: 437, the system's own,
// and 850, which Windows in Western Europe and mtools store short names in.

#include <cstddef>
#include <cstdint>
#include <string>

/// Converts UTF-8 TEXT to code page CODEPAGE (850, or 437 for any other value) in CODEPAGETEXT
/// and returns true when TEXT is valid UTF-8 and every character of it exists in that code page
/// (ASCII, or one of its 128 upper characters). Otherwise returns false and leaves CODEPAGETEXT
/// as TEXT, byte for byte.
bool UTF8TOCODEPAGE(const std::string& TEXT, const uint16_t& CODEPAGE, std::string& CODEPAGETEXT);

/// Converts TEXT in code page CODEPAGE (850, or 437 for any other value) to UTF-8: bytes from
/// 0x80 become their characters. With CONTROLGLYPHS the control codes 1 to 31 and 127 become
/// their DOS glyphs, which both code pages share, and NUL a blank, as the DOS screen shows them
/// (for the console); without, every byte below
/// 0x80 stays as it is (for file names).
std::string CODEPAGETOUTF8(const std::string& TEXT, const uint16_t& CODEPAGE,
                           const bool& CONTROLGLYPHS);

/// Appends the UTF-8 form of the character CODE (up to U+10FFFF) to OUT.
void APPENDUTF8(const uint32_t& CODE, std::string& OUT);

/// Decodes the UTF-8 character at POSITION of TEXT into CODE and moves POSITION past it; false,
/// with POSITION where it was, when the bytes there are not a well-formed character (overlong
/// forms and surrogates included).
bool NEXTUTF8(const std::string& TEXT, size_t& POSITION, uint32_t& CODE);
