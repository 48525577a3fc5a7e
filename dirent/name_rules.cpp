/*
 * Builds the set of characters barred from short names, as text and as a lookup table, and
 * upper-cases typed text. The table is all false until BUILDINVALID has run, so a score taken
 * earlier would bar no character.
 */
#include "dirent/name_rules.h"

#include <cstdint>

std::string INVALID;
bool INVALIDCODE[256];

void BUILDINVALID() {
  INVALID = std::string("+=|\\[]:;,<>/") + '"';
  for (bool& MEMBER : INVALIDCODE) MEMBER = false;
  for (const char CHARACTER : INVALID) INVALIDCODE[static_cast<uint8_t>(CHARACTER)] = true;
}

void UPPERCASE(std::string& TEXT) {
  for (char& CHARACTER : TEXT) {
    // Where char is signed, 0x84 would be negative and match none of the codes below.
    const uint8_t CODE = static_cast<uint8_t>(CHARACTER);
    uint8_t UPPER = CODE;
    if (CODE >= 'a' && CODE <= 'z') UPPER = static_cast<uint8_t>(CODE - 32);
    else if (CODE == 0x84) UPPER = 0x8E;  // a umlaut
    else if (CODE == 0x94) UPPER = 0x99;  // o umlaut
    else if (CODE == 0x81) UPPER = 0x9A;  // u umlaut
    else if (CODE == 0x82) UPPER = 0x90;  // e acute
    else if (CODE == 0xA4) UPPER = 0xA5;  // n tilde
    else if (CODE == 0x86) UPPER = 0x8F;  // a ring
    else if (CODE == 0x87) UPPER = 0x80;  // c cedilla
    CHARACTER = static_cast<char>(UPPER);
  }
}
