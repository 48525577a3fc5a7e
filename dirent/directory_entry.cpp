/*
 * Unpacks a slot's 16-bit time and date words by mask and shift, passing impossible values through
 * for the caller to judge.
 */
#include "dirent/directory_entry.h"

void FINDTIME(const uint16_t& DRIVETIME, uint16_t& DIRHOURS, uint16_t& DIRMINUTES,
              uint16_t& DIRSECONDS) {
  DIRHOURS = static_cast<uint16_t>((DRIVETIME & 0xF800u) >> 11);
  DIRMINUTES = static_cast<uint16_t>((DRIVETIME & 0x07E0u) >> 5);
  // 0xBF7D splits into 23, 59 and 29, which is 23:59:58.
  DIRSECONDS = static_cast<uint16_t>(DRIVETIME & 0x001Fu);
}

void FINDDATE(const uint16_t& DRIVEDATE, uint16_t& DIRYEARS, uint16_t& DIRMONTHS,
              uint16_t& DIRDAYS) {
  DIRYEARS = static_cast<uint16_t>(1980 + ((DRIVEDATE & 0xFE00u) >> 9));
  DIRMONTHS = static_cast<uint16_t>((DRIVEDATE & 0x01E0u) >> 5);
  DIRDAYS = static_cast<uint16_t>(DRIVEDATE & 0x001Fu);
}
