#include "dirent/score.h"
#include "dirent/name_rules.h"

SCORERULES SCORING;

NAMEBYTES READNAMEBYTES(const DIRTYPE& SUBFILE) {
  const uint8_t* DIRFILE = SUBFILE.FILENAME;  // FILENAME and EXT: the 11 bytes as stored
  NAMEBYTES FOUND = {false, false, 0};
  for (int I = 0; I < 11; ++I) {
    const uint8_t CODE = DIRFILE[I];
    FOUND.INVALIDFOUND |= INVALIDCODE[CODE];  // each byte tested as a member of the set
    FOUND.NULFOUND |= CODE == 0;
    FOUND.SCORE = static_cast<uint16_t>(FOUND.SCORE + (CODE > 31 && CODE < 97));
  }
  return FOUND;
}

bool INVALIDIN(const DIRTYPE& SUBFILE, const int& FROM, const int& COUNT) {
  const uint8_t* BYTES = reinterpret_cast<const uint8_t*>(&SUBFILE);
  bool FOUND = false;
  for (int I = FROM; I < FROM + COUNT; ++I) FOUND |= INVALIDCODE[BYTES[I]];
  return FOUND;
}
