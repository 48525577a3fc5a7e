#include "dirent/score.h"

uint16_t DIRSCORE(const DIRTYPE& SUBFILE) { return DIRSCOREBY(SUBFILE, SCORING); }

// MILLISEC (13) over 200; an hour over 24 in the creation time (15) or the write time (23): the
// hour is the byte's top five bits, so 200 (hour 25) and up.
const uint8_t REFUSEDABOVE[32] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                  255, 255, 200, 255, 199, 255, 255, 255, 255, 255, 255,
                                  255, 199, 255, 255, 255, 255, 255, 255, 255, 255};

uint16_t DIRSCOREBY(const DIRTYPE& SUBFILE, const SCORERULES& RULES) {
  if (RULES.DELETED && SUBFILE.FILENAME[0] == DELETEDMARK) {
    DIRTYPE ASLETTER = SUBFILE;  // judged as the entry was before its first byte was lost
    ASLETTER.FILENAME[0] = 'A';
    return DIRSCOREBY(ASLETTER, RULES);
  }
  // Every rule refuses with 0, so their order changes no score: the stamps, a few shifts, come
  // before the name's eleven bytes, which most slots of file data never reach then.
  if (SUBFILE.FILENAME[0] == DELETEDMARK) return 0;  // the slot was deleted
  if (SUBFILE.FILENAME[0] == E5STANDIN) return 0;
  if (SUBFILE.MILLISEC > 200) return 0;  // 200 itself is accepted; 201 and up reject
  uint16_t HOURS = 0, MINUTES = 0, SECONDS = 0, YEARS = 0, MONTHS = 0, DAYS = 0;
  FINDTIME(WORDVALUE(SUBFILE.DIRTIME), HOURS, MINUTES, SECONDS);
  FINDDATE(WORDVALUE(SUBFILE.DIRDATE), YEARS, MONTHS, DAYS);
  // Devices without a clock write 1980-01-01, and DOSBox a date and time of 0: with
  // --any-writer the year tells nothing against the entry.
  if (YEARS < 1984 && !RULES.ANYWRITER) return 0;  // months and days are not judged
  if (SECONDS * 2 > 59 || MINUTES > 59) return 0;
  if (HOURS > 24) return 0;  // an hour of 24 is accepted; 25..31 reject
  FINDTIME(WORDVALUE(SUBFILE.DIRCREATETIME), HOURS, MINUTES, SECONDS);
  if (SECONDS * 2 > 59 || MINUTES > 59 || HOURS > 24) return 0;  // the creation date is not judged
  const NAMEBYTES NAME = READNAMEBYTES(SUBFILE);  // FILENAME and EXT, positions 1 to 11
  if (NAME.INVALIDFOUND || NAME.NULFOUND) return 0;
  return NAME.SCORE;
}

REFUSAL FIRSTREFUSAL(const DIRTYPE& SUBFILE) {
  const NAMEBYTES NAME = READNAMEBYTES(SUBFILE);
  if (NAME.INVALIDFOUND) return REFUSEDCHARACTER;
  if (SUBFILE.FILENAME[0] == DELETEDMARK) return REFUSEDDELETED;
  if (SUBFILE.FILENAME[0] == E5STANDIN) return REFUSEDSTANDIN;
  if (SUBFILE.MILLISEC > 200) return REFUSEDFINETIME;
  if (NAME.NULFOUND) return REFUSEDCHARACTER;
  uint16_t HOURS = 0, MINUTES = 0, SECONDS = 0, YEARS = 0, MONTHS = 0, DAYS = 0;
  FINDTIME(WORDVALUE(SUBFILE.DIRTIME), HOURS, MINUTES, SECONDS);
  FINDDATE(WORDVALUE(SUBFILE.DIRDATE), YEARS, MONTHS, DAYS);
  if (YEARS < 1984 && !SCORING.ANYWRITER) return REFUSEDEARLYDATE;  // the run's rules
  if (SECONDS * 2 > 59 || MINUTES > 59 || HOURS > 24) return REFUSEDCLOCK;
  FINDTIME(WORDVALUE(SUBFILE.DIRCREATETIME), HOURS, MINUTES, SECONDS);
  if (SECONDS * 2 > 59 || MINUTES > 59 || HOURS > 24) return REFUSEDCLOCK;
  return NAME.SCORE > 2 ? NOREFUSAL : REFUSEDLOWSCORE;
}
