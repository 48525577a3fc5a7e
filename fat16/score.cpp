#include "fat16/score.h"

#include <algorithm>

#include "dirent/score.h"

void FINDTIME(const DIRTYPE& SLOT, uint16_t& DIRHOURS, uint16_t& DIRMINUTES, uint16_t& DIRSECONDS) {
  FINDTIME(WORDVALUE(SLOT.DIRTIME), DIRHOURS, DIRMINUTES, DIRSECONDS);
}

void FINDDATE(const DIRTYPE& SLOT, uint16_t& DIRYEARS, uint16_t& DIRMONTHS, uint16_t& DIRDAYS) {
  FINDDATE(WORDVALUE(SLOT.DIRDATE), DIRYEARS, DIRMONTHS, DIRDAYS);
}

// A slot as plain DOS writes it: no creation stamps, no high cluster word. DIRFILE here is 19
// bytes: the name and extension, then the record's bytes 12 to 19 (the attribute is not in it).
uint16_t DIRSCORE(const DIRTYPE& SUBFILE) {
  const uint8_t* BYTES = SUBFILE.FILENAME;
  const NAMEBYTES NAME = READNAMEBYTES(SUBFILE);
  if (NAME.INVALIDFOUND || INVALIDIN(SUBFILE, 12, 8)) return 0;
  if (BYTES[0] == DELETEDMARK) return 0;          // the slot was deleted
  if (BYTES[0] == E5STANDIN) return 0;
  if (NAME.NULFOUND) return 0;
  // MILLISEC, DIRCREATETIME and DIRCREATEDATE (bytes 13 to 17) are zero as DOS writes them.
  if (std::any_of(BYTES + 13, BYTES + 18, [](const uint8_t& B) { return B != 0; })) return 0;
  uint16_t HOURS = 0, MINUTES = 0, SECONDS = 0, YEARS = 0, MONTHS = 0, DAYS = 0;
  FINDTIME(SUBFILE, HOURS, MINUTES, SECONDS);
  FINDDATE(SUBFILE, YEARS, MONTHS, DAYS);
  if (YEARS < 1984 || SECONDS * 2 > 59) return 0;  // minutes and hours are not judged here
  if (WORDVALUE(SUBFILE.DIRHICLUSTER) != 0) return 0;
  return static_cast<uint16_t>(NAME.SCORE + 5);  // a point per zero stamp byte
}

REFUSAL FIRSTREFUSAL(const DIRTYPE& SUBFILE) {
  const uint8_t* BYTES = SUBFILE.FILENAME;
  const NAMEBYTES NAME = READNAMEBYTES(SUBFILE);
  if (NAME.INVALIDFOUND) return REFUSEDCHARACTER;
  if (INVALIDIN(SUBFILE, 12, 8)) return REFUSEDSTAMPS;
  if (BYTES[0] == DELETEDMARK) return REFUSEDDELETED;
  if (BYTES[0] == E5STANDIN) return REFUSEDSTANDIN;
  if (NAME.NULFOUND) return REFUSEDCHARACTER;
  if (std::any_of(BYTES + 13, BYTES + 18, [](const uint8_t& B) { return B != 0; })) return REFUSEDSTAMPS;
  uint16_t HOURS = 0, MINUTES = 0, SECONDS = 0, YEARS = 0, MONTHS = 0, DAYS = 0;
  FINDTIME(SUBFILE, HOURS, MINUTES, SECONDS);
  FINDDATE(SUBFILE, YEARS, MONTHS, DAYS);
  if (YEARS < 1984) return REFUSEDEARLYDATE;
  if (SECONDS * 2 > 59) return REFUSEDCLOCK;
  if (WORDVALUE(SUBFILE.DIRHICLUSTER) != 0) return REFUSEDHIGHCLUSTER;
  return NAME.SCORE + 5 > 2 ? NOREFUSAL : REFUSEDLOWSCORE;
}
