#pragma once
// The 19-line boot sector report, shared by both editions: each fills REPORTFIELDS from its own
// boot sector layout through REPORTFIELDSOF and prints them with PRINTREPORT.

#include <cstdint>
#include <string>

#include "disk/stored_numbers.h"

/// The boot sector fields that the report shows, decoded.
struct REPORTFIELDS {
  std::string LABEL;     // 11 bytes as stored
  std::string DOS;       // 8 bytes as stored
  std::string DISKTYPE;  // 8 bytes as stored
  uint32_t SERIALNO;
  uint32_t TOTALSECTORS;
  uint32_t HIDDENSECTORS;
  uint8_t MEDIA;
  uint8_t SECTORSPERCLUSTER;
  uint8_t FATS;
  uint16_t BYTESPERSECTOR;
  uint16_t RESERVEDSECTORS;
  uint16_t ROOTDIRENTRIES;
  uint16_t SECTORSPERFAT;
  uint16_t SECTORSPERTRACK;
  uint16_t HEADS;
};

/// The report's fields of a boot sector record of either layout (both name them alike).
template <typename BOOTRECORD>
REPORTFIELDS REPORTFIELDSOF(const BOOTRECORD& B) {
  REPORTFIELDS F;
  F.LABEL.assign(reinterpret_cast<const char*>(B.LABEL), sizeof B.LABEL);
  F.DOS.assign(reinterpret_cast<const char*>(B.DOS), sizeof B.DOS);
  F.DISKTYPE.assign(reinterpret_cast<const char*>(B.DISKTYPE), sizeof B.DISKTYPE);
  F.SERIALNO = LONGVALUE(B.SERIALNO);
  F.TOTALSECTORS = LONGVALUE(B.TOTALSECTORS);
  F.HIDDENSECTORS = LONGVALUE(B.HIDDENSECTORS);
  F.MEDIA = B.MEDIA;
  F.SECTORSPERCLUSTER = B.SECTORSPERCLUSTER;
  F.FATS = B.FATS;
  F.BYTESPERSECTOR = WORDVALUE(B.BYTESPERSECTOR);
  F.RESERVEDSECTORS = WORDVALUE(B.RESERVEDSECTORS);
  F.ROOTDIRENTRIES = WORDVALUE(B.ROOTDIRENTRIES);
  F.SECTORSPERFAT = WORDVALUE(B.SECTORSPERFAT);
  F.SECTORSPERTRACK = WORDVALUE(B.SECTORSPERTRACK);
  F.HEADS = WORDVALUE(B.HEADS);
  return F;
}

/// The short number form: a sign space, up to 7 significant digits (10,000,000 and more in
/// exponent form, rounded: 1.234568E+7), a trailing space.
std::string SHORTNUMBER(const uint32_t& VALUE);

/// The long number form: a sign space, the value's digits in full, a trailing space.
std::string LONGNUMBER(const uint32_t& VALUE);

/// Prints the 19 lines of the report for the drive named DRIVE.
void PRINTREPORT(const std::string& DRIVE, const REPORTFIELDS& FIELDS);
