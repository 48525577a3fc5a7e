#include "recovery/slot_rules.h"

#include <cstring>

#include "dirent/case_map.h"
#include "dirent/long_name.h"
#include "dirent/score.h"
#include "dirent/slot_name.h"
#include "disk/sector_reader.h"
#include "platform/console.h"
#include "platform/settings.h"
#include "recovery/deleted_entry.h"
#include "recovery/driver.h"
#include "recovery/outcome.h"
#include "recovery/path_parser.h"

// Whether the verified long name that RUN gives SLOT is ELEMENT's long form, ignoring case.
static bool LONGNAMEMATCHES(const DIRTYPE& SLOT, const std::string& ELEMENT,
                            const LONGNAMERUN& RUN) {
  if (RUN.PARTS == 0) return false;
  const std::string& WANTED = LONGFORMOF(ELEMENT);
  if (WANTED.empty()) return false;
  std::string NAME;
  uint8_t FIRST = 0;
  return LONGNAMEOF(RUN, SLOT, NAME, FIRST) && CAPITALSOF(NAME) == WANTED;
}

// Whether ELEMENT names the deleted SLOT by its other ten name bytes: "?" for the lost first
// character, or the character itself when the long name gives it back as that one or cannot
// give it back at all.
static bool DELETEDMATCHES(const DIRTYPE& SLOT, const std::string& ELEMENT,
                           const LONGNAMERUN& RUN) {
  if (DELETEDNAMEIS(SLOT, ELEMENT)) return true;
  if (ELEMENT.empty() || ELEMENT[0] == '?' || !SHORTNAMEFIRST(uint8_t(ELEMENT[0]))) return false;
  DIRTYPE ASTYPED = SLOT;
  ASTYPED.FILENAME[0] = static_cast<uint8_t>(ELEMENT[0]);
  if (!TYPEDNAMEIS(ASTYPED, ELEMENT)) return false;
  std::string NAME;
  uint8_t FIRST = 0;
  if (!LONGNAMEOF(RUN, SLOT, NAME, FIRST)) return true;  // the first character cannot be known
  return (FIRST == E5STANDIN ? DELETEDMARK : FIRST) == uint8_t(ELEMENT[0]);
}

// Whether ELEMENT names SLOT: its typed name, or its verified long name (RUN: the long-name
// slots right before it); with --deleted, a deleted slot by DELETEDMATCHES or its long name.
static bool NAMEMATCHES(const DIRTYPE& SLOT, const std::string& ELEMENT, const LONGNAMERUN& RUN) {
  if (SLOT.FILENAME[0] == DELETEDMARK)
    return SCORING.DELETED &&
           (DELETEDMATCHES(SLOT, ELEMENT, RUN) || LONGNAMEMATCHES(SLOT, ELEMENT, RUN));
  return TYPEDNAMEIS(SLOT, ELEMENT) || LONGNAMEMATCHES(SLOT, ELEMENT, RUN);
}

// Whether slot S of SECTOR, copied into SLOT, is the one the root scan accepts for ELEMENT.
static bool ROOTSLOTACCEPTED(const uint8_t (&SECTOR)[512], const int16_t& S,
                             const std::string& ELEMENT, DIRTYPE& SLOT) {
  std::memcpy(&SLOT, SECTOR + 32 * S, sizeof SLOT);
  // The name comes first: a slot of another name is not scored at all.
  // A refused slot is noted by the root directory's own reading (NOTESLOT), not here: a slot
  // the scan meets may lie in any folder.
  static const LONGNAMERUN NORUN{};
  return NAMEMATCHES(SLOT, ELEMENT, NORUN) && DIRSCORE(SLOT) > 2;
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
  // With --deleted, a deleted slot may be named by its first character too.
  const int ALSOFIRST = SCORING.DELETED ? DELETEDMARK : WANTEDFIRST;
#pragma GCC unroll 16
  for (int16_t S = FROM; S < 16; ++S) {
    const uint8_t FIRST = SECTOR[32 * S];
    if ((FIRST == ' ' || FIRST == WANTEDFIRST || FIRST == ALSOFIRST) &&
        ROOTSLOTACCEPTED(SECTOR, S, ELEMENT, SLOT))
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

SLOTVERDICT SUBDIRECTORYVERDICT(const DIRTYPE& SLOT, const std::string& ELEMENT,
                                const LONGNAMERUN& RUN) {
  // Deleted and long-name slots stand between live entries of a directory that is still going.
  if (SLOT.ATTRIBUTE == LONGNAMEMARK) return NEXTSLOT;
  if (SLOT.FILENAME[0] == DELETEDMARK) {
    // With --deleted, a deleted slot that the element names is a candidate; it still never ends
    // the directory.
    if (!NAMEMATCHES(SLOT, ELEMENT, RUN) || DIRSCORE(SLOT) <= 2) return NEXTSLOT;
    return MATCHVERDICT(SLOT);
  }
  // The score comes first: any other implausible slot ends the directory, whatever its name.
  if (DIRSCORE(SLOT) <= 2) return DIRECTORYENDS;
  if (!NAMEMATCHES(SLOT, ELEMENT, RUN)) return NEXTSLOT;
  return MATCHVERDICT(SLOT);
}

// Whether slot S of CLUSTER, after RUN, is a match of ELEMENT by its long name alone.
static bool BYLONGNAMEONLY(const DIRTYPE& SLOT, const std::string& ELEMENT,
                           const LONGNAMERUN& RUN) {
  return SLOT.FILENAME[0] != DELETEDMARK && !TYPEDNAMEIS(SLOT, ELEMENT) &&
         LONGNAMEMATCHES(SLOT, ELEMENT, RUN);
}

SLOTVERDICT CLUSTERVERDICT(const uint8_t& CLUSTER, const uint32_t& BYTES, const uint32_t& SLOTS,
                           const std::string& ELEMENT, DIRTYPE& SLOT, LONGNAMERUN& RUN) {
  for (uint32_t S = 0; S < SLOTS && 32ull * S + 32 <= BYTES; ++S) {
    std::memcpy(&SLOT, &CLUSTER + 32 * S, sizeof SLOT);
    NOTESLOT(SLOT, ELEMENT);
    const SLOTVERDICT VERDICT = SUBDIRECTORYVERDICT(SLOT, ELEMENT, RUN);
    if (VERDICT == ENTERDIRECTORY || VERDICT == COPYTHISFILE) {
      // A long name equal to another entry's short name: the short name wins, as on DOS, and
      // the run says so, whichever of the two comes first in the cluster.
      const bool LONGONLY = BYLONGNAMEONLY(SLOT, ELEMENT, RUN);
      // Two deleted entries that the element names cannot be told apart: the first is taken,
      // and the run ends ambiguous.
      const bool DELETEDSLOT = SLOT.FILENAME[0] == DELETEDMARK;
      LONGNAMERUN AHEAD;
      for (uint32_t T = S + 1; T < SLOTS && 32ull * T + 32 <= BYTES; ++T) {
        DIRTYPE LATER;
        std::memcpy(&LATER, &CLUSTER + 32 * T, sizeof LATER);
        const bool PASSEDOVER = LATER.ATTRIBUTE == LONGNAMEMARK || LATER.FILENAME[0] == DELETEDMARK;
        if (!PASSEDOVER && DIRSCORE(LATER) <= 2) break;
        if (DELETEDSLOT && LATER.FILENAME[0] == DELETEDMARK && LATER.ATTRIBUTE != LONGNAMEMARK &&
            NAMEMATCHES(LATER, ELEMENT, AHEAD) && DIRSCORE(LATER) > 2 &&
            MATCHVERDICT(LATER) != NEXTSLOT)
          TELLDELETEDTWIN();
        const bool OTHER =
            !PASSEDOVER && MATCHVERDICT(LATER) != NEXTSLOT &&
            (LONGONLY ? TYPEDNAMEIS(LATER, ELEMENT) : BYLONGNAMEONLY(LATER, ELEMENT, AHEAD));
        FEEDLONGNAME(AHEAD, LATER);
        if (!OTHER) continue;
        TELLSHORTNAMEWINS();
        if (LONGONLY) {
          SLOT = LATER;
          return MATCHVERDICT(LATER);
        }
        break;
      }
      return VERDICT;
    }
    if (VERDICT != NEXTSLOT) return VERDICT;
    if (SLOT.FILENAME[0] != DELETEDMARK && SLOT.ATTRIBUTE != LONGNAMEMARK &&
        TYPEDNAMEIS(SLOT, ELEMENT))
      NOTEREFUSAL(REFUSEDATTRIBUTE, 0);
    FEEDLONGNAME(RUN, SLOT);
  }
  return NEXTSLOT;
}

uint16_t LONGNAMEDSLOTS(const uint8_t (&SECTOR)[512], const std::string& ELEMENT,
                        LONGNAMERUN& RUN) {
  uint16_t MASK = 0;
  for (int16_t S = 0; S < 16; ++S) {
    DIRTYPE SLOT;
    std::memcpy(&SLOT, SECTOR + 32 * S, sizeof SLOT);
    if (SLOT.ATTRIBUTE != LONGNAMEMARK && RUN.PARTS > 0 &&
        (SLOT.FILENAME[0] != DELETEDMARK || SCORING.DELETED) && !TYPEDNAMEIS(SLOT, ELEMENT) &&
        LONGNAMEMATCHES(SLOT, ELEMENT, RUN) && DIRSCORE(SLOT) > 2)
      MASK = static_cast<uint16_t>(MASK | 1u << S);
    FEEDLONGNAME(RUN, SLOT);
  }
  return MASK;
}

void NOTELONGNAMES(const uint8_t (&SECTOR)[512], LONGNAMERUN& RUN,
                   std::unordered_set<std::string>& NAMES) {
  for (int16_t S = 0; S < 16; ++S) {
    DIRTYPE SLOT;
    std::memcpy(&SLOT, SECTOR + 32 * S, sizeof SLOT);
    std::string NAME;
    uint8_t FIRST = 0;
    if (SLOT.ATTRIBUTE != LONGNAMEMARK && RUN.PARTS > 0 &&
        (SLOT.FILENAME[0] != DELETEDMARK || SCORING.DELETED) && DIRSCORE(SLOT) > 2 &&
        LONGNAMEOF(RUN, SLOT, NAME, FIRST))
      NAMES.insert(CAPITALSOF(NAME));
    FEEDLONGNAME(RUN, SLOT);
  }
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

void FOLLOWVOLUMEWRITER() {
  static std::string TOLD;  // the drives whose line has been given in this run
  const HOSTSETTINGS& CHOSEN = SETTINGS();
  SCORING.ANYWRITER = CHOSEN.ANYWRITER;
  if (CHOSEN.ANYWRITER || CHOSEN.DOSRULES) return;
  // Today's rules only relax DOS's: an entry DOS's take, they take too. So a volume where a live
  // root entry carries stamps loses nothing by them, and one DOS wrote throughout keeps its score.
  if (!ROOTSTAMPEDAFTERDOS()) return;
  SCORING.ANYWRITER = true;
  const std::string DRIVE = READDRIVE.substr(0, 1);
  if (TOLD.find(DRIVE) != std::string::npos) return;
  TOLD += DRIVE;
  HOSTMESSAGE("drive " + DRIVE +
              ": was written by a system after DOS (its root entries carry creation or access "
              "stamps): its entries are judged as --any-writer judges them; --dos-rules keeps "
              "DOS's rules");
}
