#include <cstring>

#include "dirent/score.h"
#include "shell/command_line.h"

uint16_t NAMECHARACTERSCORE(const DIRTYPE& SUBFILE) {
  const uint8_t* DIRFILE = SUBFILE.FILENAME;  // FILENAME and EXT: the 11 bytes as stored
  uint16_t SCORE = 0;
  for (int I = 0; I < 11; ++I)
    if (DIRFILE[I] > 31 && DIRFILE[I] < 97) ++SCORE;
  return SCORE;
}

bool INVALIDIN(const DIRTYPE& SUBFILE, const int& FROM, const int& COUNT) {
  const uint8_t* BYTES = reinterpret_cast<const uint8_t*>(&SUBFILE);
  for (int I = FROM; I < FROM + COUNT; ++I)
    if (std::memchr(INVALID.data(), BYTES[I], INVALID.size()) != nullptr)
      return true;
  return false;
}
