#pragma once
// How much a raw 32-byte slot looks like a live, well-formed short-name entry.

#include <cstdint>

#include "dirent/directory_entry.h"

/// The rules a score judges by, beside the system's own. Each relaxes one group of rules, asked
/// for by its host option, and leaves every other rule as it is.
struct SCORERULES {
  bool DELETED = false;    // --deleted: a deleted slot (0xE5) is judged as if that byte were a letter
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
