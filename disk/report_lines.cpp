#include "disk/report_lines.h"

#include "platform/console.h"

std::string LONGNUMBER(const uint32_t& VALUE) { return " " + std::to_string(VALUE) + " "; }

std::string SHORTNUMBER(const uint32_t& VALUE) {
  // Past this guard the value has 8 to 10 digits, so DIGITS[7] exists and the first seven can be
  // cut off.
  if (VALUE < 10000000u) return LONGNUMBER(VALUE);
  // Seven significant digits: an eighth of 5 or more rounds up, carrying as far as needed.
  const std::string DIGITS = std::to_string(VALUE);
  int POWER = static_cast<int>(DIGITS.size()) - 1;
  uint32_t SEVEN = static_cast<uint32_t>(std::stoul(DIGITS.substr(0, 7)));
  if (DIGITS[7] >= '5') ++SEVEN;
  // 99999995 rounds from 9999999 up to 10000000, one digit too many; cutting it to 1000000 and
  // raising POWER from 7 to 8 gives 1E+8.
  if (SEVEN == 10000000u) {
    SEVEN = 1000000u;
    ++POWER;
  }
  std::string MANTISSA = std::to_string(SEVEN);
  while (MANTISSA.size() > 1 && MANTISSA.back() == '0') MANTISSA.pop_back();
  std::string NUMBER(1, MANTISSA[0]);
  if (MANTISSA.size() > 1) NUMBER += "." + MANTISSA.substr(1);
  return " " + NUMBER + "E+" + std::to_string(POWER) + " ";
}

void PRINTREPORT(const std::string& DRIVE, const REPORTFIELDS& F) {
  PRINTLINE("Boot Sector for Drive " + DRIVE);
  PRINTLINE("========================");
  PRINTLINE("Boot Sector Volume Label = " + F.LABEL);
  PRINTLINE("Serial number            = " + SHORTNUMBER(F.SERIALNO));
  PRINTLINE("OEM Identifier           = " + F.DOS);
  PRINTLINE("File system              = " + F.DISKTYPE);
  PRINTLINE("Partion Size             = " + SHORTNUMBER(F.TOTALSECTORS));
  PRINTLINE("Media descriptor         = " + SHORTNUMBER(F.MEDIA));
  // The 8-bit and 16-bit fields read the same in either form; the serial number, total sectors and
  // hidden sectors can reach the exponent form.
  PRINTLINE("Bytes/Sector             = " + LONGNUMBER(F.BYTESPERSECTOR));
  PRINTLINE("Sectors/Cluster          = " + SHORTNUMBER(F.SECTORSPERCLUSTER));
  PRINTLINE("Reserved Sectors         = " + LONGNUMBER(F.RESERVEDSECTORS));
  PRINTLINE("Number of Fats           = " + SHORTNUMBER(F.FATS));
  PRINTLINE("Root Directory Enteries  = " + LONGNUMBER(F.ROOTDIRENTRIES));
  PRINTLINE("Sectors/Fat              = " + LONGNUMBER(F.SECTORSPERFAT));
  PRINTLINE("Sectors/Tract            = " + LONGNUMBER(F.SECTORSPERTRACK));
  PRINTLINE("Number of Heads          = " + LONGNUMBER(F.HEADS));
  PRINTLINE("Hiden sectors            = " + SHORTNUMBER(F.HIDDENSECTORS));
  PRINTLINE("");
  PRINTLINE(std::string(59, '-'));
}
