#include "disk/sector_reader.h"

#include "platform/sector_reads.h"
#include "platform/unread_sectors.h"

// recover counts drives from 0: "A" is 0, "C" is 2.
static uint8_t DRIVENUMBER() {
  const uint8_t LETTER = READDRIVE.empty() ? 0 : static_cast<uint8_t>(READDRIVE[0]);
  return static_cast<uint8_t>(LETTER - 65);  // kept modulo 256, as DOS takes AL
}

void READSECTOR(const uint32_t& SECTORNO, uint8_t& BUFFERADRESS, const uint32_t& CAPACITY) {
  ABSOLUTEREAD(DRIVENUMBER(), SECTORNO, 1, BUFFERADRESS, CAPACITY);
}

void READSECTORS(const uint32_t& SECTORNO, uint8_t& BUFFERADRESS, const uint32_t& CAPACITY,
                 const uint16_t& COUNT) {
  ABSOLUTEREAD(DRIVENUMBER(), SECTORNO, COUNT, BUFFERADRESS, CAPACITY);
}

void READSECTORSSOON(const uint64_t& SECTORNO, const uint64_t& COUNT) {
  READSOON(static_cast<uint8_t>(DRIVENUMBER() + 1), SECTORNO, COUNT);
}

// The host's drive table counts from 1.
bool READDRIVEMAPPED() { return DRIVEMAPPED(static_cast<uint8_t>(DRIVENUMBER() + 1)); }

uint64_t READDRIVESECTORS() { return DRIVESECTORS(static_cast<uint8_t>(DRIVENUMBER() + 1)); }

void SKIPSECTORSPASTEND(const uint64_t& SECTORNO, const uint64_t& COUNT) {
  SKIPPASTEND(static_cast<uint8_t>(DRIVENUMBER() + 1), SECTORNO, COUNT);
}
