#include "recovery/slot_rules.h"

#include <cstring>

#include "dirent/score.h"
#include "dirent/slot_name.h"
#include "recovery/outcome.h"

// Whether ELEMENT names SLOT: its typed name, or, with --deleted, a deleted slot's name with "?"
// for its lost first character.
static bool NAMEMATCHES(const DIRTYPE& SLOT, const std::string& ELEMENT) {
  if (SLOT.FILENAME[0] == DELETEDMARK) return SCORING.DELETED && DELETEDNAMEIS(SLOT, ELEMENT);
  return TYPEDNAMEIS(SLOT, ELEMENT);
}

// Whether slot S of SECTOR, copied into SLOT, is the one the root scan accepts for ELEMENT.
static bool ROOTSLOTACCEPTED(const uint8_t (&SECTOR)[512], const int16_t& S,
                             const std::string& ELEMENT, DIRTYPE& SLOT) {
  std::memcpy(&SLOT, SECTOR + 32 * S, sizeof SLOT);
  // The name comes first: a slot of another name is not scored at all.
  // A refused slot is noted by the root directory's own reading (NOTESLOT), not here: a slot
  // the scan meets may lie in any folder.
  return NAMEMATCHES(SLOT, ELEMENT) && DIRSCORE(SLOT) > 2;
}

int16_t ACCEPTEDROOTSLOT(const uint8_t (&SECTOR)[512], const std::string& ELEMENT, DIRTYPE& SLOT,
                         const int16_t& FROM) {
  // A typed name begins with the slot's first byte unless that byte is a blank; most slots of a
  // data region fail on that, before their name is built.
  const int WANTEDFIRST = ELEMENT.empty() ? -1 : static_cast<uint8_t>(ELEMENT[0]);
  // With --deleted, "?" names the first byte that a deletion overwrote with 0xE5: a loop of its
  // own, so that every other scan tests no more than it did.
  if (SCORING.DELETED && WANTEDFIRST == '?') {
    for (int16_t S = FROM; S < 16; ++S) {
      const uint8_t FIRST = SECTOR[32 * S];
      if ((FIRST == ' ' || FIRST == '?' || FIRST == DELETEDMARK) &&
          ROOTSLOTACCEPTED(SECTOR, S, ELEMENT, SLOT))
        return S;
    }
    return -1;
  }
#pragma GCC unroll 16
  for (int16_t S = FROM; S < 16; ++S) {
    const uint8_t FIRST = SECTOR[32 * S];
    if ((FIRST == ' ' || FIRST == WANTEDFIRST) && ROOTSLOTACCEPTED(SECTOR, S, ELEMENT, SLOT))
      return S;
  }
  return -1;
}

// What the search does with a slot that ELEMENT names and that scored above 2.
static SLOTVERDICT MATCHVERDICT(const DIRTYPE& SLOT) {
  if (SLOT.ATTRIBUTE & DIRECTORYBIT) return ENTERDIRECTORY;
  // Backup programs clear the archive bit, so a plain file may carry no attribute at all.
  if ((SLOT.ATTRIBUTE & 0x27) != 0 || SLOT.ATTRIBUTE == 0) return COPYTHISFILE;
  return NEXTSLOT;
}

SLOTVERDICT SUBDIRECTORYVERDICT(const DIRTYPE& SLOT, const std::string& ELEMENT) {
  // Deleted and long-name slots stand between live entries of a directory that is still going.
  if (SLOT.ATTRIBUTE == LONGNAMEMARK) return NEXTSLOT;
  if (SLOT.FILENAME[0] == DELETEDMARK) {
    // With --deleted, a deleted slot that the element names is a candidate; it still never ends
    // the directory.
    if (!NAMEMATCHES(SLOT, ELEMENT) || DIRSCORE(SLOT) <= 2) return NEXTSLOT;
    return MATCHVERDICT(SLOT);
  }
  // The score comes first: any other implausible slot ends the directory, whatever its name.
  if (DIRSCORE(SLOT) <= 2) return DIRECTORYENDS;
  if (!TYPEDNAMEIS(SLOT, ELEMENT)) return NEXTSLOT;
  return MATCHVERDICT(SLOT);
}

SLOTVERDICT CLUSTERVERDICT(const uint8_t& CLUSTER, const uint32_t& BYTES, const uint32_t& SLOTS,
                           const std::string& ELEMENT, DIRTYPE& SLOT) {
  for (uint32_t S = 0; S < SLOTS && 32ull * S + 32 <= BYTES; ++S) {
    std::memcpy(&SLOT, &CLUSTER + 32 * S, sizeof SLOT);
    NOTESLOT(SLOT, ELEMENT);
    const SLOTVERDICT VERDICT = SUBDIRECTORYVERDICT(SLOT, ELEMENT);
    if (VERDICT != NEXTSLOT) return VERDICT;
    if (SLOT.FILENAME[0] != DELETEDMARK && SLOT.ATTRIBUTE != LONGNAMEMARK &&
        TYPEDNAMEIS(SLOT, ELEMENT))
      NOTEREFUSAL(REFUSEDATTRIBUTE, 0);
  }
  return NEXTSLOT;
}

// Whether SLOT is a "." entry (the directory bit set) whose first cluster is NUMBER.
static bool NAMESITSELF(const DIRTYPE& SLOT, const uint32_t& NUMBER) {
  const uint32_t NAMED = uint32_t(WORDVALUE(SLOT.DIRHICLUSTER)) << 16 | WORDVALUE(SLOT.CLUSTER);
  return STOREDNAMEIS(SLOT, ".          ") && (SLOT.ATTRIBUTE & DIRECTORYBIT) != 0 &&
         NAMED == NUMBER;
}

bool DIRECTORYHEAD(const uint8_t& CLUSTER, const uint32_t& BYTES, const uint32_t& NUMBER) {
  if (BYTES < 32) return false;
  DIRTYPE SLOT;
  std::memcpy(&SLOT, &CLUSTER, sizeof SLOT);
  return NAMESITSELF(SLOT, NUMBER);
}

bool DIRECTORYHEAD(const uint8_t (&SECTOR)[512], const uint32_t& NUMBER) {
  return DIRECTORYHEAD(SECTOR[0], 512, NUMBER);
}
