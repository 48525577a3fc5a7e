/*
 * Holds the run's scoring rules and the tests that scoring and refusal messages share. A slot's
 * name bytes are looked up in INVALIDCODE, so BUILDINVALID must have run first; a refusal reason
 * is then turned into words here.
 */
#include "dirent/name_rules.h"
#include "dirent/score.h"

SCORERULES SCORING;

NAMEBYTES READNAMEBYTES(const DIRTYPE& SUBFILE) {
  // The index runs past FILENAME into EXT, which relies on the two fields being adjacent without
  // padding.
  const uint8_t* DIRFILE = SUBFILE.FILENAME;  // FILENAME and EXT: the 11 bytes as stored
  NAMEBYTES FOUND = {false, false, 0};
  for (int I = 0; I < 11; ++I) {
    const uint8_t CODE = DIRFILE[I];
    FOUND.INVALIDFOUND |= INVALIDCODE[CODE];  // each byte tested as a member of the set
    FOUND.NULFOUND |= CODE == 0;
    // "README  TXT" as stored scores 11; "readme  txt" scores 2, for its two blanks alone, and so
    // misses the walk's threshold of above 2.
    FOUND.SCORE = static_cast<uint16_t>(FOUND.SCORE + (CODE > 31 && CODE < 97));
  }
  return FOUND;
}

bool INVALIDIN(const DIRTYPE& SUBFILE, const int& FROM, const int& COUNT) {
  const uint8_t* BYTES = reinterpret_cast<const uint8_t*>(&SUBFILE);
  bool FOUND = false;
  // FROM + COUNT must not exceed 32, the size of the slot; a COUNT of 0 finds nothing.
  for (int I = FROM; I < FROM + COUNT; ++I) FOUND |= INVALIDCODE[BYTES[I]];
  return FOUND;
}

bool ANYWRITERRELAXES(const REFUSAL& RULE) {
  return RULE == REFUSEDSTAMPS || RULE == REFUSEDEARLYDATE;
}

const char* REFUSALWORDS(const REFUSAL& RULE) {
  switch (RULE) {
    case NOREFUSAL: return "it was not refused";
    case REFUSEDDELETED: return "it was deleted";
    case REFUSEDCHARACTER: return "its name holds a character a short name may not hold";
    case REFUSEDSTANDIN:
      return "its first byte is 0x05, which stands for a name beginning with 0xE5";
    case REFUSEDFINETIME: return "its creation time's 10 ms count is over 200";
    case REFUSEDEARLYDATE: return "it was written before 1984, or its date is 0";
    case REFUSEDCLOCK: return "its time of day cannot be";
    case REFUSEDSTAMPS:
      return "it carries creation or access stamps, which DOS does not write and recover does not "
             "take (today's systems write them)";
    case REFUSEDHIGHCLUSTER: return "it has a high cluster word, which FAT16 entries do not";
    case REFUSEDLOWSCORE: return "its name bytes do not look like a short name's";
    case REFUSEDATTRIBUTE: return "it is a volume label, not a file or a folder";
    case REFUSEDOUTSIDE: return "it is a folder whose first cluster lies outside the volume";
    case REFUSEDAFOLDER: return "it is a folder, and a file was asked for";
  }
  // Reached only by a value that is none of the enumerators, so the caller still gets a valid
  // string.
  return "";
}
