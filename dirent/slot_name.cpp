#include "dirent/slot_name.h"

void SLOTNAME(const DIRTYPE& SLOT, std::string& NAME) {
  int BASELENGTH = 8;
  while (BASELENGTH > 0 && SLOT.FILENAME[BASELENGTH - 1] == ' ') --BASELENGTH;
  int EXTLENGTH = 3;
  while (EXTLENGTH > 0 && SLOT.EXT[EXTLENGTH - 1] == ' ') --EXTLENGTH;
  NAME.assign(reinterpret_cast<const char*>(SLOT.FILENAME), static_cast<size_t>(BASELENGTH));
  if (EXTLENGTH > 0) {
    NAME += '.';
    NAME.append(reinterpret_cast<const char*>(SLOT.EXT), static_cast<size_t>(EXTLENGTH));
  }
}
