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
  // Each byte is tested against the set, as a member: a mask of the set's 13 codes.
  uint64_t MASK[4] = {0, 0, 0, 0};
  for (const char MEMBER : INVALID) {
    const uint8_t CODE = static_cast<uint8_t>(MEMBER);
    MASK[CODE >> 6] |= uint64_t(1) << (CODE & 63);
  }
  const uint8_t* BYTES = reinterpret_cast<const uint8_t*>(&SUBFILE);
  for (int I = FROM; I < FROM + COUNT; ++I)
    if (MASK[BYTES[I] >> 6] >> (BYTES[I] & 63) & 1) return true;
  return false;
}
