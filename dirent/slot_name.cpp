#include "dirent/slot_name.h"

#include <cstring>

bool TYPEDNAMEIS(const DIRTYPE& SLOT, const std::string& NAME) {
  size_t BASE = 8;
  while (BASE > 0 && SLOT.FILENAME[BASE - 1] == ' ') --BASE;
  size_t EXT = 3;
  while (EXT > 0 && SLOT.EXT[EXT - 1] == ' ') --EXT;
  if (NAME.size() != BASE + (EXT > 0 ? 1 + EXT : 0)) return false;
  if (std::memcmp(NAME.data(), SLOT.FILENAME, BASE) != 0) return false;
  return EXT == 0 || (NAME[BASE] == '.' && std::memcmp(NAME.data() + BASE + 1, SLOT.EXT, EXT) == 0);
}

bool DELETEDNAMEIS(const DIRTYPE& SLOT, const std::string& NAME) {
  if (SLOT.FILENAME[0] != DELETEDMARK || NAME.empty() || NAME[0] != '?') return false;
  DIRTYPE ASTYPED = SLOT;
  ASTYPED.FILENAME[0] = '?';
  return TYPEDNAMEIS(ASTYPED, NAME);
}

bool STOREDNAMEIS(const DIRTYPE& SLOT, const char (&NAME11)[12]) {
  return std::memcmp(SLOT.FILENAME, NAME11, 8) == 0 && std::memcmp(SLOT.EXT, NAME11 + 8, 3) == 0;
}
