#include "fat16/score.h"

#include <algorithm>

#include "dirent/score.h"

void FINDTIME(const DIRTYPE& SLOT, uint16_t& DIRHOURS, uint16_t& DIRMINUTES, uint16_t& DIRSECONDS) {
  FINDTIME(WORDVALUE(SLOT.DIRTIME), DIRHOURS, DIRMINUTES, DIRSECONDS);
}

void FINDDATE(const DIRTYPE& SLOT, uint16_t& DIRYEARS, uint16_t& DIRMONTHS, uint16_t& DIRDAYS) {
  FINDDATE(WORDVALUE(SLOT.DIRDATE), DIRYEARS, DIRMONTHS, DIRDAYS);
}

uint16_t DIRSCORE(const DIRTYPE& SUBFILE) { return DIRSCOREBY(SUBFILE, SCORING); }

// No byte is refused by a high value alone under every rule: --any-writer takes any stamp, and
// an empty file's high cluster word as makebootfat writes it.
const uint8_t REFUSEDABOVE[32] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                  255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                  255, 255, 255, 255, 255, 255, 255, 255, 255, 255};

// Whether the slot is an empty file whose cluster field holds 0xFFFFFFFF, as makebootfat writes
// it: a file without clusters has no first cluster to give.
static bool EMPTYFILEWITHNOCLUSTER(const DIRTYPE& SUBFILE) {
  return (SUBFILE.ATTRIBUTE & DIRECTORYBIT) == 0 && LONGVALUE(SUBFILE.FILESIZE) == 0 &&
         WORDVALUE(SUBFILE.DIRHICLUSTER) == 0xFFFF && WORDVALUE(SUBFILE.CLUSTER) == 0xFFFF;
}

// A slot as plain DOS writes it: no creation stamps, no high cluster word. DIRFILE here is 19
// bytes: the name and extension, then the record's bytes 12 to 19 (the attribute is not in it).
// --any-writer takes the slot as today's systems write it: their creation stamps (bytes 13 to
// 17) and last-access date (18 and 19) locate nothing, and a date from August 2025 on puts a
// bracket or a backslash in byte 19.
uint16_t DIRSCOREBY(const DIRTYPE& SUBFILE, const SCORERULES& RULES) {
  if (RULES.DELETED && SUBFILE.FILENAME[0] == DELETEDMARK) {
    DIRTYPE ASLETTER = SUBFILE;  // judged as the entry was before its first byte was lost
    ASLETTER.FILENAME[0] = 'A';
    return DIRSCOREBY(ASLETTER, RULES);
  }
  const uint8_t* BYTES = SUBFILE.FILENAME;
  const NAMEBYTES NAME = READNAMEBYTES(SUBFILE);
  if (NAME.INVALIDFOUND || INVALIDIN(SUBFILE, 12, RULES.ANYWRITER ? 1 : 8)) return 0;
  if (BYTES[0] == DELETEDMARK) return 0;  // the slot was deleted
  if (BYTES[0] == E5STANDIN) return 0;
  if (NAME.NULFOUND) return 0;
  // MILLISEC, DIRCREATETIME and DIRCREATEDATE (bytes 13 to 17) are zero as DOS writes them.
  if (!RULES.ANYWRITER &&
      std::any_of(BYTES + 13, BYTES + 18, [](const uint8_t& B) { return B != 0; }))
    return 0;
  uint16_t HOURS = 0, MINUTES = 0, SECONDS = 0, YEARS = 0, MONTHS = 0, DAYS = 0;
  FINDTIME(SUBFILE, HOURS, MINUTES, SECONDS);
  FINDDATE(SUBFILE, YEARS, MONTHS, DAYS);
  if (YEARS < 1984 && !RULES.ANYWRITER) return 0;  // 1980-01-01 or 0 from a device without a clock
  if (SECONDS * 2 > 59) return 0;                  // minutes and hours are not judged here
  if (WORDVALUE(SUBFILE.DIRHICLUSTER) != 0 && !(RULES.ANYWRITER && EMPTYFILEWITHNOCLUSTER(SUBFILE)))
    return 0;
  return static_cast<uint16_t>(NAME.SCORE + 5);  // a point per zero stamp byte, or per stamp byte
                                                 // that --any-writer does not hold against it
}

REFUSAL FIRSTREFUSAL(const DIRTYPE& SUBFILE) {
  // The rules of the run: what --any-writer relaxes refuses nothing with it.
  const bool ANYWRITER = SCORING.ANYWRITER;
  const uint8_t* BYTES = SUBFILE.FILENAME;
  const NAMEBYTES NAME = READNAMEBYTES(SUBFILE);
  if (NAME.INVALIDFOUND) return REFUSEDCHARACTER;
  if (INVALIDIN(SUBFILE, 12, ANYWRITER ? 1 : 8)) return REFUSEDSTAMPS;
  if (BYTES[0] == DELETEDMARK) return REFUSEDDELETED;
  if (BYTES[0] == E5STANDIN) return REFUSEDSTANDIN;
  if (NAME.NULFOUND) return REFUSEDCHARACTER;
  if (!ANYWRITER && std::any_of(BYTES + 13, BYTES + 18, [](const uint8_t& B) { return B != 0; }))
    return REFUSEDSTAMPS;
  uint16_t HOURS = 0, MINUTES = 0, SECONDS = 0, YEARS = 0, MONTHS = 0, DAYS = 0;
  FINDTIME(SUBFILE, HOURS, MINUTES, SECONDS);
  FINDDATE(SUBFILE, YEARS, MONTHS, DAYS);
  if (YEARS < 1984 && !ANYWRITER) return REFUSEDEARLYDATE;
  if (SECONDS * 2 > 59) return REFUSEDCLOCK;
  if (WORDVALUE(SUBFILE.DIRHICLUSTER) != 0 && !(ANYWRITER && EMPTYFILEWITHNOCLUSTER(SUBFILE)))
    return REFUSEDHIGHCLUSTER;
  return NAME.SCORE + 5 > 2 ? NOREFUSAL : REFUSEDLOWSCORE;
}
