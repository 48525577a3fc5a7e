#include "disk/sector_reader.h"

#include "platform/sector_reads.h"
#include "platform/unread_sectors.h"

// fatfetch counts drives from 1: "A" is 1, "C" is 3.
static uint8_t DRIVENUMBER() {
  // Empty text counts as letter 0 and wraps to drive 192; a lower-case 'c' gives 35.
  const uint8_t LETTER = READDRIVE.empty() ? 0 : static_cast<uint8_t>(READDRIVE[0]);
  return static_cast<uint8_t>(LETTER - 64);  // kept modulo 256, as DOS takes DL
}

void READSECTOR(const uint32_t& SECTORNO, uint8_t& BUFFERADRESS, const uint32_t& CAPACITY) {
  EXTENDEDREAD(DRIVENUMBER(), SECTORNO, 1, BUFFERADRESS, CAPACITY);
}

void READSECTORS(const uint32_t& SECTORNO, uint8_t& BUFFERADRESS, const uint32_t& CAPACITY,
                 const uint16_t& COUNT) {
  EXTENDEDREAD(DRIVENUMBER(), SECTORNO, COUNT, BUFFERADRESS, CAPACITY);
}

void READSECTORSSOON(const uint64_t& SECTORNO, const uint64_t& COUNT) {
  READSOON(DRIVENUMBER(), SECTORNO, COUNT);
}

bool READDRIVEMAPPED() { return DRIVEMAPPED(DRIVENUMBER()); }

uint64_t READDRIVESECTORS() { return DRIVESECTORS(DRIVENUMBER()); }

void SKIPSECTORSPASTEND(const uint64_t& SECTORNO, const uint64_t& COUNT) {
  SKIPPASTEND(DRIVENUMBER(), SECTORNO, COUNT);
}
