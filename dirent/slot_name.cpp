/*
 * Compares and builds names from a slot's blank-padded fields. TYPEDNAMEIS and TYPEDNAME share
 * TYPEDLENGTHS, so a name built here matches its own slot.
 */
#include "dirent/slot_name.h"

#include <cstring>

// The lengths of the slot's name and extension without their trailing blanks.
static void TYPEDLENGTHS(const DIRTYPE& SLOT, size_t& BASE, size_t& EXT) {
  BASE = 8;
  while (BASE > 0 && SLOT.FILENAME[BASE - 1] == ' ') --BASE;
  EXT = 3;
  while (EXT > 0 && SLOT.EXT[EXT - 1] == ' ') --EXT;
}

bool TYPEDNAMEIS(const DIRTYPE& SLOT, const std::string& NAME) {
  size_t BASE = 0, EXT = 0;
  TYPEDLENGTHS(SLOT, BASE, EXT);
  // README.TXT needs 6 + 1 + 3 = 10 characters. Checking the length first keeps the comparisons
  // below inside NAME.
  if (NAME.size() != BASE + (EXT > 0 ? 1 + EXT : 0)) return false;
  if (std::memcmp(NAME.data(), SLOT.FILENAME, BASE) != 0) return false;
  return EXT == 0 || (NAME[BASE] == '.' && std::memcmp(NAME.data() + BASE + 1, SLOT.EXT, EXT) == 0);
}

bool DELETEDNAMEIS(const DIRTYPE& SLOT, const std::string& NAME) {
  if (SLOT.FILENAME[0] != DELETEDMARK || NAME.empty() || NAME[0] != '?') return false;
  DIRTYPE ASTYPED = SLOT;
  // With the lost byte replaced in a copy, the ordinary comparison serves: ?EADME.TXT matches a
  // deleted README.TXT.
  ASTYPED.FILENAME[0] = '?';
  return TYPEDNAMEIS(ASTYPED, NAME);
}

// The array's twelfth char is the literal's closing NUL, which is not compared.
bool STOREDNAMEIS(const DIRTYPE& SLOT, const char (&NAME11)[12]) {
  return std::memcmp(SLOT.FILENAME, NAME11, 8) == 0 && std::memcmp(SLOT.EXT, NAME11 + 8, 3) == 0;
}

std::string TYPEDNAME(const DIRTYPE& SLOT) {
  size_t BASE = 0, EXT = 0;
  TYPEDLENGTHS(SLOT, BASE, EXT);
  std::string NAME(reinterpret_cast<const char*>(SLOT.FILENAME), BASE);
  if (EXT > 0) NAME += "." + std::string(reinterpret_cast<const char*>(SLOT.EXT), EXT);
  return NAME;
}

bool DOTENTRY(const DIRTYPE& SLOT) {
  return STOREDNAMEIS(SLOT, ".          ") || STOREDNAMEIS(SLOT, "..         ");
}
