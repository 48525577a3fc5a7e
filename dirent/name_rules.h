#pragma once
// The rules of a DOS short name that the whole walk shares: the characters a short name may not
// hold, and the upper-casing DOS applies to what is typed.

#include <string>

/// The 13 characters that may not occur in a short name: +=|\[]:;,<>/ and the double quote.
/// Written once by BUILDINVALID at start-up; read by the plausibility scores.
extern std::string INVALID;

/// The same set as a table by character code, for the scores' test of each byte: true for the
/// codes of INVALID. Written with INVALID by BUILDINVALID.
extern bool INVALIDCODE[256];

/// Sets INVALID and INVALIDCODE.
void BUILDINVALID();

/// Upper-cases TEXT in place: a to z, and the code page 437 letters 0x84 0x94 0x81 0x82 0xA4
/// 0x86 0x87 to 0x8E 0x99 0x9A 0x90 0xA5 0x8F 0x80. Every other byte is unchanged.
void UPPERCASE(std::string& TEXT);
