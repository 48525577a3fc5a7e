#pragma once
// Names we did not write, on their way out: one escape per form (the terminal, JSON, a host file
// name), and the one conversion of a short name's code page into UTF-8.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

/// A short name's bytes (in the code page of --codepage, 437 by default) as UTF-8. Every short name
/// the inventory shows or writes goes through here, and nowhere else.
std::string SHORTNAMETEXT(const std::string& STORED);

/// UTF-8 TEXT made safe for a terminal: control characters (C0, DEL, C1), the bidirectional
/// overrides and isolates, and bytes that are not UTF-8 become \xNN or \u{NNNN}; a backslash
/// that would read as one of those (x and two capital hex digits, or u and a brace) is written
/// \\ so that the escapes cannot be forged. Everything else stays.
std::string TERMINALTEXT(const std::string& TEXT);

/// UTF-8 TEXT as a JSON string, quotes included: " and \ escaped, control characters (below
/// 0x20, DEL and C1) as \u00XX, bytes that are not UTF-8 as U+FFFD. The result is UTF-8.
std::string JSONSTRING(const std::string& TEXT);

/// N with ONE or MANY after it, N in groups of three: "1 file", "1,204 files".
std::string COUNTED(const uint64_t& N, const char* ONE, const char* MANY);

/// The opening words of a bulk copy's summary line: "copied 12 files (3,400 bytes) into OUTDIR",
/// and ", 2 of them deleted" when DELETED is not 0.
std::string COPIEDWORDS(const uint64_t& FILES, const uint64_t& BYTES, const uint64_t& DELETED,
                        const std::string& OUTDIR);

/// A safe host file name from UTF-8 TEXT: a control character, '/' or NUL becomes '_', a name
/// of "." or ".." or an empty one gets a '_' in front, a name over 255 bytes is cut at a
/// character's end. Whether TEXT was safe as it stands is SAFE.
std::string HOSTNAMEOF(const std::string& TEXT, bool& SAFE);

/// The names a bulk copy has given out in one host folder, and for each stem and extension the
/// next number its " (N)" tries, so that namesakes are named in one try each, not by counting
/// up from " (2)" every time.
struct GIVENNAMES {
  std::unordered_set<std::string> TAKEN;
  std::unordered_map<std::string, uint64_t> NEXT;  // by the stem's shortest cut and extension
  uint64_t TRIES = 0;                              // names tried, for the tests: linear
};

/// NAME, a host name HOSTNAMEOF made, or when NAMES has given it out already NAME with " (2)",
/// " (3)", ... before its extension, the first such that NAMES has not given out; it is then
/// given out. A name that would go past 255 bytes loses the end of its stem, at a character's
/// end, and keeps the extension (an extension too long to leave a stem is cut with the rest).
/// Each call tries at most once more than the names given out that it meets.
std::string UNIQUENAME(GIVENNAMES& NAMES, const std::string& NAME);

/// The write stamp DATE, TIME split into its parts; false when it is no valid date and time
/// (month 1 to 12, a day the month has, hours to 23, minutes and seconds to 59).
bool STAMPPARTS(const uint16_t& DATE, const uint16_t& TIME, uint16_t& YEAR, uint16_t& MONTH,
                uint16_t& DAY, uint16_t& HOURS, uint16_t& MINUTES, uint16_t& SECONDS);
