#pragma once
// Long names compare without regard to case, as today's systems compare them: each character
// through its simple capital (one character to one, so a name keeps its length in characters).

#include <cstdint>
#include <string>

/// The simple capital of CODE (U+0061 gives U+0041); CODE itself when it has none, or lies past
/// the Basic Multilingual Plane.
uint32_t SIMPLEUPPER(const uint32_t& CODE);

/// UTF-8 TEXT with every character through SIMPLEUPPER; bytes that are not UTF-8 stay as they
/// are. Two names are the same name ignoring case when their capitals are equal.
std::string CAPITALSOF(const std::string& TEXT);
