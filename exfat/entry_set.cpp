#include "exfat/entry_set.h"

#include <cstring>

uint16_t SETCHECKSUM(const uint8_t& BYTES, const size_t& COUNT, const bool& ASLIVE) {
  const uint8_t* B = &BYTES;
  uint16_t SUM = 0;
  for (size_t I = 0; I < COUNT * 32; ++I) {
    if (I == 2 || I == 3) continue;  // the checksum itself
    const uint8_t BYTE = ASLIVE && I % 32 == 0 ? static_cast<uint8_t>(B[I] | INUSEBIT) : B[I];
    SUM = static_cast<uint16_t>(((SUM & 1) ? 0x8000 : 0) + (SUM >> 1) + BYTE);
  }
  return SUM;
}

SETVERDICT READSET(const uint8_t& BYTES, const size_t& ENTRIES, const size_t& AT,
                   const bool& WITHDELETED, ENTRYSET& SET, size_t& USED, std::string& WHY) {
  const uint8_t* ENTRY = &BYTES + AT * 32;
  USED = 1;
  const uint8_t TYPE = ENTRY[0];
  if (TYPE == ENDMARK) return ENDOFSETS;
  const bool DELETED = TYPE == (FILETYPE & ~INUSEBIT);
  if (TYPE != FILETYPE && !(DELETED && WITHDELETED)) return NOTASET;
  FILEENTRY PRIMARY;
  std::memcpy(&PRIMARY, ENTRY, 32);
  const size_t SECONDARIES = PRIMARY.SECONDARYCOUNT;
  if (SECONDARIES < 2 || SECONDARIES > 18) {
    WHY = "its SecondaryCount " + std::to_string(SECONDARIES) + " is not 2 to 18";
    return SETBROKEN;
  }
  if (AT + SECONDARIES >= ENTRIES) {
    WHY = "its SecondaryCount runs past the directory's end";
    return SETBROKEN;
  }
  const uint8_t INUSE = DELETED ? 0 : INUSEBIT;
  // A deleted set's entries all lost the bit; a set written over part of it is not this set.
  for (size_t I = 1; I <= SECONDARIES; ++I)
    if ((ENTRY[I * 32] & INUSEBIT) != INUSE || (ENTRY[I * 32] & 0x40) == 0) {
      WHY = "its entries are not all secondaries of one state";
      return SETBROKEN;
    }
  if (SETCHECKSUM(*ENTRY, SECONDARIES + 1, DELETED) != WORDVALUE(PRIMARY.SETCHECKSUM)) {
    WHY = "its SetChecksum fails";
    return SETBROKEN;
  }
  STREAMENTRY STREAM;
  std::memcpy(&STREAM, ENTRY + 32, 32);
  if ((STREAM.TYPE | INUSEBIT) != STREAMTYPE) {
    WHY = "its second entry is no stream extension";
    return SETBROKEN;
  }
  const size_t NAMELENGTH = STREAM.NAMELENGTH;
  const size_t NAMEENTRIES = (NAMELENGTH + 14) / 15;
  if (NAMELENGTH == 0 || NAMEENTRIES > SECONDARIES - 1) {
    WHY = "its NameLength " + std::to_string(NAMELENGTH) + " does not fit its name entries";
    return SETBROKEN;
  }
  for (size_t I = 0; I < NAMEENTRIES; ++I)
    if ((ENTRY[(I + 2) * 32] | INUSEBIT) != NAMETYPE) {
      WHY = "a name entry is missing";
      return SETBROKEN;
    }
  SET = ENTRYSET();
  for (size_t UNIT = 0; UNIT < NAMELENGTH; ++UNIT) {
    const uint8_t* NAMEAT = ENTRY + (2 + UNIT / 15) * 32 + 2 + (UNIT % 15) * 2;
    SET.NAME.push_back(WORDVALUE(*NAMEAT));
  }
  SET.NAMEHASH = WORDVALUE(STREAM.NAMEHASH);
  SET.ATTRIBUTES = WORDVALUE(PRIMARY.ATTRIBUTES);
  SET.MODIFIED = LONGVALUE(PRIMARY.MODIFIED);
  SET.MODIFIED10MS = PRIMARY.MODIFIED10MS;
  SET.MODIFIEDUTC = PRIMARY.MODIFIEDUTC;
  SET.FLAGS = STREAM.FLAGS;
  SET.VALIDLENGTH = QUADVALUE(STREAM.VALIDLENGTH);
  SET.DATALENGTH = QUADVALUE(STREAM.DATALENGTH);
  SET.FIRSTCLUSTER = LONGVALUE(STREAM.FIRSTCLUSTER);
  SET.DELETED = DELETED;
  SET.AT = uint64_t(AT) * 32;
  USED = SECONDARIES + 1;
  return SETTAKEN;
}
