#pragma once
// How much a raw 32-byte slot looks like a live, well-formed short-name entry.

#include <cstdint>

#include "dirent/directory_entry.h"

/// The rules a score judges by, beside the system's own. Each relaxes one group of rules, asked
/// for by its host option, and leaves every other rule as it is.
struct SCORERULES {
  bool DELETED = false;  // --deleted: a deleted slot (0xE5) is judged as if that byte were a letter
  bool ANYWRITER = false;  // --any-writer: what today's writers and clockless devices put in the
                           // fields that do not locate the file is not held against a slot
};

/// The rules of this run: the system's own until the shell writes them, once, from the host
/// options, before the walk; only read afterwards.
extern SCORERULES SCORING;

/// 0 when the slot fails a rejection test; otherwise how many of its 11 name bytes look like
/// those of an ordinary upper-case 8.3 name. The walk accepts a slot only above 2. Each edition
/// defines it by its own rules, as SCORING relaxes them. Reads INVALID.
uint16_t DIRSCORE(const DIRTYPE& SUBFILE);

/// DIRSCORE by RULES in place of SCORING. Each edition defines it.
uint16_t DIRSCOREBY(const DIRTYPE& SUBFILE, const SCORERULES& RULES);

/// For passes that judge every slot of a region: a slot whose byte I (0 to 31) is above
/// REFUSEDABOVE[I] scores 0 in this edition's DIRSCORE and DIRSCOREBY, whatever its other bytes
/// and whatever the rules; 255 where no value of that byte is refused by itself. Each edition
/// defines it beside its DIRSCORE, from the same rules.
extern const uint8_t REFUSEDABOVE[32];

/// Whether SUBFILE is a live slot (a file, a folder or the volume label, no long-name part) that
/// the rules --any-writer names take, and that carries a creation stamp or a last-access date
/// (bytes 13 to 19): what every writer since DOS stores and DOS never does. The root's slots say
/// by it which rules a volume is judged by.
inline bool STAMPEDAFTERDOS(const DIRTYPE& SUBFILE, const SCORERULES& RULES) {
  if (SUBFILE.FILENAME[0] == 0 || SUBFILE.FILENAME[0] == DELETEDMARK) return false;
  if (SUBFILE.ATTRIBUTE == LONGNAMEMARK) return false;
  SCORERULES TODAYS = RULES;
  TODAYS.DELETED = false;
  TODAYS.ANYWRITER = true;
  if (DIRSCOREBY(SUBFILE, TODAYS) <= 2) return false;  // no entry at all: file data, or garbage
  const uint8_t* BYTES = reinterpret_cast<const uint8_t*>(&SUBFILE);
  bool STAMPED = false;
  for (int I = 13; I < 20; ++I) STAMPED |= BYTES[I] != 0;
  return STAMPED;
}

/// Whether SUBFILE is refused by RULES without --any-writer and accepted with it: an entry that
/// only the rules --any-writer relaxes keep out, so that a run without it can say so.
inline bool ACCEPTEDONLYWITHANYWRITER(const DIRTYPE& SUBFILE, const SCORERULES& RULES) {
  SCORERULES STRICT = RULES, LENIENT = RULES;
  STRICT.ANYWRITER = false;
  LENIENT.ANYWRITER = true;
  return DIRSCOREBY(SUBFILE, STRICT) <= 2 && DIRSCOREBY(SUBFILE, LENIENT) > 2;
}

/// What both editions' scores learn from the 11 name bytes (FILENAME and EXT as stored), in one
/// pass over them.
struct NAMEBYTES {
  bool INVALIDFOUND;  // one of them is an INVALID character
  bool NULFOUND;      // one of them is 0
  uint16_t SCORE;     // how many have a code from 32 (blank) to 96 (grave accent)
};
NAMEBYTES READNAMEBYTES(const DIRTYPE& SUBFILE);

/// Whether one of COUNT bytes of the slot from offset FROM is an INVALID character.
bool INVALIDIN(const DIRTYPE& SUBFILE, const int& FROM, const int& COUNT);

/// The first rule that refused a slot whose name matched the path element, for the line that
/// tells a person why the file was not found. The score's own rules come first, in the order the
/// editions' DIRSCORE applies them; then the walk's. One more reason, "refused only by rules that
/// --any-writer relaxes", belongs after the score's rules: see ANYWRITERRELAXES.
enum REFUSAL : uint8_t {
  NOREFUSAL,           // not refused
  REFUSEDDELETED,      // the slot was deleted (0xE5)
  REFUSEDCHARACTER,    // a character a short name may not hold, or a NUL
  REFUSEDSTANDIN,      // first byte 0x05, which stands for 0xE5
  REFUSEDFINETIME,     // fatfetch: the creation time's 10 ms count is over 200
  REFUSEDEARLYDATE,    // a write date before 1984
  REFUSEDCLOCK,        // a write or creation time of day that cannot be
  REFUSEDSTAMPS,       // recover: creation or access stamps set, which DOS does not write
  REFUSEDHIGHCLUSTER,  // recover: a high cluster word, which FAT16 has not
  REFUSEDLOWSCORE,     // scores 1 or 2: the name bytes do not look like a short name's
  REFUSEDATTRIBUTE,    // the walk: a volume label, or neither file nor folder bits
  REFUSEDOUTSIDE,      // the walk: a folder whose first cluster lies outside the volume
  REFUSEDAFOLDER,      // the walk: a folder where a file was asked for
};

/// The first rule of this edition's DIRSCORE that refuses SUBFILE under the run's rules
/// (SCORING: what --any-writer relaxes refuses nothing with it): REFUSEDLOWSCORE when it scores
/// 1 or 2, NOREFUSAL when it scores above 2. Each edition defines it beside its DIRSCORE, with the
/// same rules in the same order.
REFUSAL FIRSTREFUSAL(const DIRTYPE& SUBFILE);

/// Whether RULE is one that entries written by today's systems and by devices without a clock
/// fail although they are live (creation and access stamps in recover, a write date of 0 or
/// before 1984): the rules --any-writer relaxes. The line about a refused entry is the place to
/// suggest that option once it takes effect.
bool ANYWRITERRELAXES(const REFUSAL& RULE);

/// The words for RULE in the line about a refused entry ("it was deleted").
const char* REFUSALWORDS(const REFUSAL& RULE);
