#include "exfat/names.h"

#include "text/code_page.h"

void ASCIIUPCASE(UPCASETABLE& TABLE) {
  TABLE.MAP.resize(65536);
  for (uint32_t UNIT = 0; UNIT < 65536; ++UNIT)
    TABLE.MAP[UNIT] = static_cast<uint16_t>(UNIT >= 'a' && UNIT <= 'z' ? UNIT - 32 : UNIT);
  TABLE.ASCIIONLY = true;
}

bool READUPCASE(const std::vector<uint8_t>& BYTES, const uint32_t& CHECKSUM, UPCASETABLE& TABLE) {
  ASCIIUPCASE(TABLE);
  uint32_t SUM = 0;
  for (const uint8_t& BYTE : BYTES) SUM = ((SUM & 1) ? 0x80000000u : 0u) + (SUM >> 1) + BYTE;
  if (SUM != CHECKSUM || BYTES.size() < 2 || BYTES.size() % 2 != 0) return false;
  std::vector<uint16_t> MAP(65536);
  for (uint32_t UNIT = 0; UNIT < 65536; ++UNIT) MAP[UNIT] = static_cast<uint16_t>(UNIT);
  uint32_t NEXT = 0;  // the unit the next stored value maps
  for (size_t AT = 0; AT + 1 < BYTES.size() && NEXT < 65536; AT += 2) {
    const uint16_t VALUE = static_cast<uint16_t>(BYTES[AT] | BYTES[AT + 1] << 8);
    if (VALUE == 0xFFFF && AT + 3 < BYTES.size()) {  // a run of units that map to themselves
      NEXT += static_cast<uint16_t>(BYTES[AT + 2] | BYTES[AT + 3] << 8);
      AT += 2;
      continue;
    }
    MAP[NEXT++] = VALUE;
  }
  TABLE.MAP.swap(MAP);
  TABLE.ASCIIONLY = false;
  return true;
}

uint16_t NAMEHASH(const std::vector<uint16_t>& NAME, const UPCASETABLE& TABLE) {
  uint16_t HASH = 0;
  for (const uint16_t& UNIT : NAME) {
    const uint16_t UPPER = TABLE.MAP[UNIT];
    const uint8_t BYTES[2] = {static_cast<uint8_t>(UPPER & 0xFF), static_cast<uint8_t>(UPPER >> 8)};
    for (const uint8_t& BYTE : BYTES)
      HASH = static_cast<uint16_t>(((HASH & 1) ? 0x8000 : 0) + (HASH >> 1) + BYTE);
  }
  return HASH;
}

bool SAMENAME(const std::vector<uint16_t>& A, const std::vector<uint16_t>& B,
              const UPCASETABLE& TABLE) {
  if (A.size() != B.size()) return false;
  for (size_t I = 0; I < A.size(); ++I)
    if (TABLE.MAP[A[I]] != TABLE.MAP[B[I]]) return false;
  return true;
}

std::string NAMETEXT(const std::vector<uint16_t>& NAME) {
  std::string TEXT;
  for (size_t I = 0; I < NAME.size(); ++I) {
    const uint32_t UNIT = NAME[I];
    if (UNIT >= 0xD800 && UNIT <= 0xDBFF && I + 1 < NAME.size() && NAME[I + 1] >= 0xDC00 &&
        NAME[I + 1] <= 0xDFFF) {
      APPENDUTF8(0x10000 + ((UNIT - 0xD800) << 10) + (NAME[I + 1] - 0xDC00u), TEXT);
      ++I;
    } else if (UNIT >= 0xD800 && UNIT <= 0xDFFF) {
      APPENDUTF8(0xFFFD, TEXT);
    } else {
      APPENDUTF8(UNIT, TEXT);
    }
  }
  return TEXT;
}

bool NAMEUNITS(const std::string& TEXT, std::vector<uint16_t>& NAME) {
  NAME.clear();
  size_t AT = 0;
  while (AT < TEXT.size()) {
    uint32_t CODE = 0;
    if (!NEXTUTF8(TEXT, AT, CODE)) return false;
    if (CODE >= 0x10000) {
      NAME.push_back(static_cast<uint16_t>(0xD800 + ((CODE - 0x10000) >> 10)));
      NAME.push_back(static_cast<uint16_t>(0xDC00 + ((CODE - 0x10000) & 0x3FF)));
    } else {
      NAME.push_back(static_cast<uint16_t>(CODE));
    }
  }
  return true;
}
