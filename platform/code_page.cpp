/*
 * Translates text between UTF-8 and code page 437, byte for character, keeping no state between
 * calls. Both directions rest on the same table of upper characters: decoding a code page byte
 * indexes it by the byte less 0x80, while encoding searches it for the character and takes the
 * place found. The way into the code page is all or nothing, since one malformed or unknown
 * character hands the input back untouched. The way out cannot fail, because each of the 256 byte
 * values has a result.
 */
#include "platform/code_page.h"

#include <cstdint>

// The characters of code page 437 from 0x80 to 0xFF.
static const uint16_t UPPERHALF[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The glyphs DOS shows for the control codes 1 to 31; 127 is the house.
static const uint16_t CONTROLGLYPH[32] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
static const uint16_t HOUSEGLYPH = 0x2302;

// The size of CODE picks one, two or three bytes, the lead byte taking the top bits and each later
// byte six more. U+00E9 becomes C3 A9, and U+2502 becomes E2 94 82. The tables here hold 16-bit
// values, so three bytes cover all their entries.
static void APPENDUTF8(const uint32_t& CODE, std::string& OUT) {
  if (CODE < 0x80) {
    OUT += static_cast<char>(CODE);
  } else if (CODE < 0x800) {
    OUT += static_cast<char>(0xC0 | (CODE >> 6));
    OUT += static_cast<char>(0x80 | (CODE & 0x3F));
  } else {
    OUT += static_cast<char>(0xE0 | (CODE >> 12));
    OUT += static_cast<char>(0x80 | ((CODE >> 6) & 0x3F));
    OUT += static_cast<char>(0x80 | (CODE & 0x3F));
  }
}

// Decodes one UTF-8 character at POSITION into CODE and moves POSITION past it; false when the
// bytes there are not a well-formed character (overlong forms and surrogates included).
static bool NEXTUTF8(const std::string& TEXT, size_t& POSITION, uint32_t& CODE) {
  // The caller keeps POSITION inside TEXT. The cast matters where char is signed: a byte such as
  // 0xE2 would otherwise be negative and pass for ASCII in the test below.
  const uint8_t FIRST = static_cast<uint8_t>(TEXT[POSITION]);
  size_t LENGTH = 0;
  uint32_t LEAST = 0;
  if (FIRST < 0x80) { CODE = FIRST; POSITION += 1; return true; }
  if ((FIRST & 0xE0) == 0xC0) { LENGTH = 2; CODE = FIRST & 0x1Fu; LEAST = 0x80; }
  else if ((FIRST & 0xF0) == 0xE0) { LENGTH = 3; CODE = FIRST & 0x0Fu; LEAST = 0x800; }
  else if ((FIRST & 0xF8) == 0xF0) { LENGTH = 4; CODE = FIRST & 0x07u; LEAST = 0x10000; }
  else return false;
  // A character cut off by the end of TEXT is refused before its missing bytes are read.
  if (POSITION + LENGTH > TEXT.size()) return false;
  for (size_t I = 1; I < LENGTH; ++I) {
    const uint8_t NEXT = static_cast<uint8_t>(TEXT[POSITION + I]);
    if ((NEXT & 0xC0) != 0x80) return false;
    CODE = (CODE << 6) | (NEXT & 0x3Fu);
  }
  // LEAST is the smallest code that needs this many bytes, which exposes overlong forms: C0 AF
  // decodes to 0x2F, below 0x80, and is refused.
  if (CODE < LEAST || CODE > 0x10FFFF || (CODE >= 0xD800 && CODE <= 0xDFFF)) return false;
  POSITION += LENGTH;
  return true;
}

bool UTF8TOCP437(const std::string& TEXT, std::string& CP437TEXT) {
  // The result grows in its own string and reaches CP437TEXT only at the end, so a failure halfway
  // leaves no partly converted text there.
  std::string CONVERTED;
  CONVERTED.reserve(TEXT.size());
  size_t POSITION = 0;
  while (POSITION < TEXT.size()) {
    uint32_t CODE = 0;
    if (!NEXTUTF8(TEXT, POSITION, CODE)) { CP437TEXT = TEXT; return false; }
    // Control codes pass through here as they are. Their glyphs, such as U+263A, are not looked
    // up, so text holding one is refused.
    if (CODE < 0x80) { CONVERTED += static_cast<char>(CODE); continue; }
    int FOUND = -1;
    // The search stops at the first match. U+00E9 is found at index 2 and so becomes byte 0x82.
    for (int I = 0; I < 128 && FOUND < 0; ++I)
      if (UPPERHALF[I] == CODE) FOUND = I;
    if (FOUND < 0) { CP437TEXT = TEXT; return false; }
    CONVERTED += static_cast<char>(0x80 + FOUND);
  }
  CP437TEXT = CONVERTED;
  return true;
}

std::string CP437TOUTF8(const std::string& TEXT, const bool& CONTROLGLYPHS) {
  std::string OUT;
  // Only an estimate: a line of box-drawing characters takes three bytes for each one, and the
  // string then grows by itself.
  OUT.reserve(TEXT.size() + TEXT.size() / 2);
  for (const char CHARACTER : TEXT) {
    const uint8_t CODE = static_cast<uint8_t>(CHARACTER);
    if (CODE >= 0x80) APPENDUTF8(UPPERHALF[CODE - 0x80], OUT);
    else if (CONTROLGLYPHS && CODE == 0) OUT += ' ';  // the DOS screen shows NUL as a blank
    else if (CONTROLGLYPHS && CODE < 32) APPENDUTF8(CONTROLGLYPH[CODE], OUT);
    else if (CONTROLGLYPHS && CODE == 127) APPENDUTF8(HOUSEGLYPH, OUT);
    else OUT += CHARACTER;
  }
  return OUT;
}
