#include "dirent/long_name.h"

#include <cstring>

#include "text/code_page.h"

uint8_t SHORTNAMECHECKSUM(const uint8_t (&NAME11)[11]) {
  uint8_t SUM = 0;
  for (const uint8_t BYTE : NAME11) SUM = static_cast<uint8_t>(((SUM & 1) << 7 | SUM >> 1) + BYTE);
  return SUM;
}

uint8_t SHORTNAMECHECKSUM(const DIRTYPE& SLOT) {
  uint8_t NAME11[11];
  std::memcpy(NAME11, SLOT.FILENAME, 8);
  std::memcpy(NAME11 + 8, SLOT.EXT, 3);
  return SHORTNAMECHECKSUM(NAME11);
}

// The 13 characters of one long-name slot, in order.
static void PARTCHARACTERS(const LONGNAMESLOT& PART, uint16_t (&OUT)[LONGPARTCHARACTERS]) {
  for (int I = 0; I < 5; ++I) OUT[I] = WORDVALUE(PART.NAME1[2 * I]);
  for (int I = 0; I < 6; ++I) OUT[5 + I] = WORDVALUE(PART.NAME2[2 * I]);
  for (int I = 0; I < 2; ++I) OUT[11 + I] = WORDVALUE(PART.NAME3[2 * I]);
}

void FEEDLONGNAME(LONGNAMERUN& RUN, const DIRTYPE& SLOT) {
  if (SLOT.ATTRIBUTE != LONGNAMEMARK) {
    RUN = LONGNAMERUN();
    return;
  }
  LONGNAMESLOT PART;
  std::memcpy(&PART, &SLOT, sizeof PART);
  const bool DELETEDPART = PART.ORDER == DELETEDMARK;
  const int NUMBER = PART.ORDER & 0x1F;
  if (!DELETEDPART && (PART.ORDER & LASTLONGPART)) {
    // The part stored first carries the flag and the number of parts: a new run begins.
    RUN = LONGNAMERUN();
    if (NUMBER < 1 || NUMBER > MOSTLONGPARTS || (PART.ORDER & 0xA0) != 0) {
      RUN.BROKEN = true;
      return;
    }
    RUN.NEXTORDER = NUMBER;
    RUN.CHECKSUM = PART.CHECKSUM;
  } else if (DELETEDPART && RUN.PARTS == 0) {
    RUN = LONGNAMERUN();
    RUN.DELETED = true;
    RUN.CHECKSUM = PART.CHECKSUM;
  } else if (RUN.PARTS == 0 || RUN.BROKEN || RUN.DELETED != DELETEDPART ||
             PART.CHECKSUM != RUN.CHECKSUM || RUN.PARTS >= MOSTLONGPARTS ||
             (!DELETEDPART && NUMBER != RUN.NEXTORDER)) {
    RUN.BROKEN = true;
    return;
  }
  // Parts are stored from the last down to part 1: each new one goes in front.
  uint16_t CHARACTERS[LONGPARTCHARACTERS];
  PARTCHARACTERS(PART, CHARACTERS);
  std::memmove(RUN.CHARACTERS + LONGPARTCHARACTERS, RUN.CHARACTERS,
               sizeof(uint16_t) * LONGPARTCHARACTERS * size_t(RUN.PARTS));
  std::memcpy(RUN.CHARACTERS, CHARACTERS, sizeof CHARACTERS);
  ++RUN.PARTS;
  if (!DELETEDPART) --RUN.NEXTORDER;
}

bool LONGNAMEOF(const LONGNAMERUN& RUN, const DIRTYPE& SHORT, std::string& NAME, uint8_t& FIRST) {
  NAME.clear();
  FIRST = SHORT.FILENAME[0];
  if (RUN.PARTS == 0 || RUN.BROKEN) return false;
  const bool DELETEDSHORT = SHORT.FILENAME[0] == DELETEDMARK;
  if (DELETEDSHORT != RUN.DELETED) return false;
  if (!RUN.DELETED && RUN.NEXTORDER != 0) return false;  // a part is missing
  uint8_t NAME11[11];
  std::memcpy(NAME11, SHORT.FILENAME, 8);
  std::memcpy(NAME11 + 8, SHORT.EXT, 3);
  if (DELETEDSHORT) {
    // After the first byte the sum goes through steps that each take one value to one value,
    // so exactly one first byte gives the run's checksum.
    bool FOUND = false;
    for (int CANDIDATE = 0; CANDIDATE < 256 && !FOUND; ++CANDIDATE) {
      NAME11[0] = static_cast<uint8_t>(CANDIDATE);
      FOUND = SHORTNAMECHECKSUM(NAME11) == RUN.CHECKSUM;
    }
    if (!FOUND) return false;
    FIRST = NAME11[0];
  } else if (SHORTNAMECHECKSUM(NAME11) != RUN.CHECKSUM) {
    return false;
  }
  // The name ends at a 0 character (0xFFFF pads the rest of its last part) or with its last part.
  const int TOTAL = RUN.PARTS * LONGPARTCHARACTERS;
  for (int I = 0; I < TOTAL; ++I) {
    uint32_t CODE = RUN.CHARACTERS[I];
    if (CODE == 0) break;
    if (CODE >= 0xD800 && CODE <= 0xDBFF && I + 1 < TOTAL && RUN.CHARACTERS[I + 1] >= 0xDC00 &&
        RUN.CHARACTERS[I + 1] <= 0xDFFF) {
      CODE = 0x10000 + ((CODE - 0xD800) << 10) + (RUN.CHARACTERS[I + 1] - 0xDC00u);
      ++I;
    } else if (CODE >= 0xD800 && CODE <= 0xDFFF) {
      CODE = 0xFFFD;  // half a pair: no character of its own
    }
    APPENDUTF8(CODE, NAME);
  }
  if (NAME.empty()) return false;
  return true;
}
