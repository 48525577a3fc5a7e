#include "inventory/text_forms.h"

#include <cctype>
#include <cstdio>

#include "dirent/directory_entry.h"
#include "platform/settings.h"
#include "recovery/outcome.h"
#include "text/code_page.h"

std::string COUNTED(const uint64_t& N, const char* ONE, const char* MANY) {
  return GROUPED(N) + " " + (N == 1 ? ONE : MANY);
}

std::string COPIEDWORDS(const uint64_t& FILES, const uint64_t& BYTES, const uint64_t& DELETED,
                        const std::string& OUTDIR) {
  std::string LINE = "copied " + COUNTED(FILES, "file", "files") + " (" +
                     COUNTED(BYTES, "byte", "bytes") + ") into " + OUTDIR;
  if (DELETED) LINE += ", " + std::to_string(DELETED) + " of them deleted";
  return LINE;
}

std::string SHORTNAMETEXT(const std::string& STORED) {
  return CODEPAGETOUTF8(STORED, SETTINGS().CODEPAGE, false);
}

static bool CONTROLCODE(const uint32_t& CODE) {
  return CODE < 0x20 || (CODE >= 0x7F && CODE <= 0x9F);
}

// The characters that turn the direction of the text after them on a terminal.
static bool DIRECTIONCODE(const uint32_t& CODE) {
  return (CODE >= 0x202A && CODE <= 0x202E) || (CODE >= 0x2066 && CODE <= 0x2069) ||
         CODE == 0x200E || CODE == 0x200F || CODE == 0x061C;
}

static std::string HEX(const char* FORM, const uint32_t& VALUE) {
  char TEXT[16];
  std::snprintf(TEXT, sizeof TEXT, FORM, VALUE);
  return TEXT;
}

// Whether the text from AT, after a backslash, reads as the rest of one of TERMINALTEXT's own
// escapes ("x1B", "u{202E}"): that backslash is then doubled, so no escape can be forged, and a
// path's "\\xmas" or "\\users" stays as it is.
static bool LOOKSESCAPED(const std::string& TEXT, const size_t& AT) {
  const auto HEXDIGIT = [&](const size_t& I) {
    return I < TEXT.size() && std::isxdigit(static_cast<unsigned char>(TEXT[I])) &&
           !std::islower(static_cast<unsigned char>(TEXT[I]));
  };
  if (AT < TEXT.size() && TEXT[AT] == 'x') return HEXDIGIT(AT + 1) && HEXDIGIT(AT + 2);
  return AT + 1 < TEXT.size() && TEXT[AT] == 'u' && TEXT[AT + 1] == '{';
}

std::string TERMINALTEXT(const std::string& TEXT) {
  std::string OUT;
  size_t AT = 0;
  while (AT < TEXT.size()) {
    const size_t FROM = AT;
    uint32_t CODE = 0;
    if (!NEXTUTF8(TEXT, AT, CODE)) {
      OUT += HEX("\\x%02X", static_cast<uint8_t>(TEXT[AT]));
      ++AT;
      continue;
    }
    if (CODE < 0x100 && CONTROLCODE(CODE)) {
      OUT += HEX("\\x%02X", CODE);
    } else if (DIRECTIONCODE(CODE)) {
      OUT += HEX("\\u{%04X}", CODE);
    } else if (CODE == '\\' && LOOKSESCAPED(TEXT, AT)) {
      OUT += "\\\\";
    } else {
      OUT.append(TEXT, FROM, AT - FROM);
    }
  }
  return OUT;
}

std::string JSONSTRING(const std::string& TEXT) {
  std::string OUT = "\"";
  size_t AT = 0;
  while (AT < TEXT.size()) {
    const size_t FROM = AT;
    uint32_t CODE = 0;
    if (!NEXTUTF8(TEXT, AT, CODE)) {
      OUT += "\xEF\xBF\xBD";  // U+FFFD: JSON text is UTF-8
      ++AT;
      continue;
    }
    if (CODE == '"') OUT += "\\\"";
    else if (CODE == '\\') OUT += "\\\\";
    else if (CONTROLCODE(CODE) || DIRECTIONCODE(CODE)) OUT += HEX("\\u%04X", CODE);
    else OUT.append(TEXT, FROM, AT - FROM);
  }
  return OUT + "\"";
}

std::string HOSTNAMEOF(const std::string& TEXT, bool& SAFE) {
  std::string OUT;
  SAFE = true;
  size_t AT = 0;
  while (AT < TEXT.size()) {
    const size_t FROM = AT;
    uint32_t CODE = 0;
    if (!NEXTUTF8(TEXT, AT, CODE)) {
      OUT += '_';
      SAFE = false;
      ++AT;
      continue;
    }
    if (CONTROLCODE(CODE) || DIRECTIONCODE(CODE) || CODE == '/') {
      OUT += '_';
      SAFE = false;
      continue;
    }
    // AT - FROM is the character's length in bytes. With 254 bytes held, a two-byte character
    // would make 256, so it and all that follows are dropped rather than split.
    if (OUT.size() + (AT - FROM) > 255) {  // a Linux name holds at most 255 bytes
      SAFE = false;
      break;
    }
    OUT.append(TEXT, FROM, AT - FROM);
  }
  // Tested on the finished name, after replacement: ".." becomes "_..".
  if (OUT.empty() || OUT == "." || OUT == "..") {
    OUT = "_" + OUT;
    SAFE = false;
  }
  return OUT;
}

// The longest start of UTF-8 TEXT that holds at most BYTES bytes and ends at a character's end.
static std::string CUTUTF8(const std::string& TEXT, const size_t& BYTES) {
  if (TEXT.size() <= BYTES) return TEXT;
  size_t END = BYTES;
  while (END > 0 && (static_cast<uint8_t>(TEXT[END]) & 0xC0) == 0x80) --END;  // not inside one
  return TEXT.substr(0, END);
}

std::string UNIQUENAME(GIVENNAMES& NAMES, const std::string& NAME) {
  ++NAMES.TRIES;
  if (NAMES.TAKEN.insert(NAME).second) return NAME;
  constexpr size_t MOST = 255;   // bytes in a Linux name
  constexpr size_t WIDEST = 23;  // " (" and ")" round the 20 digits of a 64-bit number
  const size_t DOT = NAME.rfind('.');
  // An extension that would leave no room for a stem and the widest number is part of the stem.
  const bool SPLIT = DOT != std::string::npos && DOT > 0 && NAME.size() - DOT + WIDEST < MOST;
  const std::string STEM = SPLIT ? NAME.substr(0, DOT) : NAME;
  const std::string EXT = SPLIT ? NAME.substr(DOT) : "";
  // Names whose stems cut to the room of the widest number are one: every name either tries
  // begins with that cut, so one count serves them all and no number is tried twice.
  uint64_t& NEXT = NAMES.NEXT[CUTUTF8(STEM, MOST - WIDEST - EXT.size()) + '/' + EXT];
  if (NEXT < 2) NEXT = 2;
  for (;; ++NEXT) {
    ++NAMES.TRIES;
    const std::string SUFFIX = " (" + std::to_string(NEXT) + ")";
    const std::string TRY = CUTUTF8(STEM, MOST - SUFFIX.size() - EXT.size()) + SUFFIX + EXT;
    if (NAMES.TAKEN.insert(TRY).second) {
      ++NEXT;
      return TRY;
    }
  }
}

bool STAMPPARTS(const uint16_t& DATE, const uint16_t& TIME, uint16_t& YEAR, uint16_t& MONTH,
                uint16_t& DAY, uint16_t& HOURS, uint16_t& MINUTES, uint16_t& SECONDS) {
  uint16_t TWOSECONDS = 0;
  FINDDATE(DATE, YEAR, MONTH, DAY);
  FINDTIME(TIME, HOURS, MINUTES, TWOSECONDS);
  // The stored time counts seconds in twos: 29 gives 58, while 30 gives 60 and is refused below.
  SECONDS = static_cast<uint16_t>(2 * TWOSECONDS);
  static const uint8_t DAYS[13] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is checked before it indexes DAYS, whose entry 0 is only a filler. February has 29
  // here; the leap-year test follows.
  if (MONTH < 1 || MONTH > 12 || DAY < 1 || DAY > DAYS[MONTH]) return false;
  // 2000 is a leap year, 2100 is not.
  const bool LEAP = (YEAR % 4 == 0 && YEAR % 100 != 0) || YEAR % 400 == 0;
  if (MONTH == 2 && DAY == 29 && !LEAP) return false;
  return HOURS <= 23 && MINUTES <= 59 && SECONDS <= 59;
}
