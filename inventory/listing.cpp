#include "inventory/listing.h"

#include <cstdio>

#include "inventory/text_forms.h"

static const char* STATENAME(const ENTRYSTATE& STATE) {
  return STATE == LIVEENTRY ? "live" : STATE == ORPHANENTRY ? "orphan" : "deleted";
}

// The write stamp as text; with hundredths ".CC" after the seconds, and with an offset from UTC
// "+HH:MM" (or "-HH:MM") after that.
static std::string STAMPTEXT(const ENTRYRECORD& E, const char& BETWEEN, bool& VALID) {
  uint16_t YEAR = 0, MONTH = 0, DAY = 0, HOURS = 0, MINUTES = 0, SECONDS = 0;
  VALID = STAMPPARTS(E.DATE, E.TIME, YEAR, MONTH, DAY, HOURS, MINUTES, SECONDS);
  char TEXT[64];
  std::snprintf(TEXT, sizeof TEXT, "%04u-%02u-%02u%c%02u:%02u:%02u", unsigned(YEAR % 10000),
                unsigned(MONTH % 100), unsigned(DAY % 100), BETWEEN, unsigned(HOURS % 100),
                unsigned(MINUTES % 100), unsigned((SECONDS + E.HUNDREDTHS / 100) % 100));
  std::string STAMP = TEXT;
  if (E.HASHUNDREDTHS) {
    std::snprintf(TEXT, sizeof TEXT, ".%02u", unsigned(E.HUNDREDTHS % 100));
    STAMP += TEXT;
  }
  if (E.HASUTC) {
    const int OFFSET = E.UTCMINUTES < 0 ? -E.UTCMINUTES : E.UTCMINUTES;
    std::snprintf(TEXT, sizeof TEXT, "%c%02d:%02d", E.UTCMINUTES < 0 ? '-' : '+',
                  (OFFSET / 60) % 100, OFFSET % 60);
    STAMP += TEXT;
  }
  return STAMP;
}

// A name or path of the inventory as UTF-8: short names from their code page, whole names as
// they are.
static std::string NAMETEXT(const INVENTORY& ALL, const std::string& NAME) {
  return ALL.UTF8NAMES ? NAME : SHORTNAMETEXT(NAME);
}

std::string HUMANLINE(const INVENTORY& ALL, const ENTRYRECORD& E) {
  bool VALID = false;
  std::string LINE = STAMPTEXT(E, ' ', VALID);
  if (!VALID) LINE = "\?\?\?\?-\?\?-\?\? \?\?:\?\?:\?\?";
  static const struct {
    uint8_t BIT;
    char LETTER;
  } BITS[] = {{0x01, 'R'}, {0x02, 'H'}, {0x04, 'S'}, {0x10, 'D'}, {0x20, 'A'}};
  LINE += "  ";
  for (const auto& B : BITS) LINE += (E.ATTRIBUTE & B.BIT) ? B.LETTER : '-';
  char SIZE[24];
  if (E.ISDIR) std::snprintf(SIZE, sizeof SIZE, "%10s", "<DIR>");
  else std::snprintf(SIZE, sizeof SIZE, "%10llu", static_cast<unsigned long long>(E.SIZE));
  const std::string PATH = ENTRYPATH(ALL, E);
  LINE += std::string("  ") + SIZE + "  " + TERMINALTEXT(NAMETEXT(ALL, ENTRYPATHCASED(ALL, E)));
  if (!E.LONGNAME.empty() && !ALL.UTF8NAMES) LINE += "  \"" + TERMINALTEXT(E.LONGNAME) + "\"";
  std::string NOTES;
  const auto NOTE = [&NOTES](const std::string& TEXT) {
    NOTES += (NOTES.empty() ? "" : "; ") + TEXT;
  };
  if (E.STATE == ORPHANENTRY) NOTE("orphan");
  if (E.STATE == DELETEDENTRY)
    NOTE(!E.OVERWRITTEN   ? "deleted"
         : ALL.UTF8NAMES ? "deleted, a live entry holds some of its clusters now"
                         : "deleted, its clusters are another's now");
  if (E.STATE == DELETEDENTRY && E.SHOWN != E.NAME && !ALL.UTF8NAMES)
    NOTE("restored " + TERMINALTEXT(SHORTNAMETEXT(E.SHOWN)));
  std::string FETCH;
  if (!ENTRYFETCH(ALL, E, FETCH)) NOTE("no path fetches it");
  else if (FETCH != PATH) NOTE("fetch " + TERMINALTEXT(NAMETEXT(ALL, FETCH)));
  if (!E.INSIDE) NOTE("past the volume's end");
  if (E.OVERLAPS != 0) NOTE("runs into cluster " + std::to_string(E.OVERLAPS));
  if (E.CHAINWAY == BROKENCHAIN) NOTE("FAT chain broken");
  if (!NOTES.empty()) LINE += "  [" + NOTES + "]";
  return LINE;
}

std::string JSONLINE(const INVENTORY& ALL, const ENTRYRECORD& E) {
  std::string FETCH;
  const bool FETCHES = ENTRYFETCH(ALL, E, FETCH);
  bool VALID = false;
  const std::string STAMP = STAMPTEXT(E, 'T', VALID);
  const bool NAMED = (E.HASSLOT || !E.SHOWN.empty()) && !ALL.UTF8NAMES;
  std::string LINE = "{\"path\": " + JSONSTRING(NAMETEXT(ALL, ENTRYPATH(ALL, E)));
  LINE += ", \"fetch\": " + (FETCHES ? JSONSTRING(NAMETEXT(ALL, FETCH)) : std::string("null"));
  LINE += ", \"short\": " + (NAMED ? JSONSTRING(SHORTNAMETEXT(E.SHOWN)) : std::string("null"));
  LINE += ", \"long\": " + (E.LONGNAME.empty() ? std::string("null") : JSONSTRING(E.LONGNAME));
  LINE += ", \"name\": " + JSONSTRING(PERSONNAME(E));
  LINE += std::string(", \"kind\": ") + (E.ISDIR ? "\"dir\"" : "\"file\"");
  LINE += std::string(", \"state\": \"") + STATENAME(E.STATE) + "\"";
  LINE += ", \"size\": " + std::to_string(E.SIZE);
  LINE += ", \"cluster\": " + std::to_string(E.CLUSTER);
  LINE += ", \"attributes\": " + std::to_string(E.ATTRIBUTE);
  LINE += ", \"modified\": " + (VALID ? "\"" + STAMP + "\"" : std::string("null"));
  LINE += std::string(", \"inside\": ") + (E.INSIDE ? "true" : "false");
  LINE += ", \"overlaps\": " + (E.OVERLAPS ? std::to_string(E.OVERLAPS) : std::string("null"));
  if (E.STATE == DELETEDENTRY)
    LINE += std::string(", \"overwritten\": ") + (E.OVERWRITTEN ? "true" : "false");
  if (E.CHAIN) LINE += std::string(", \"chain\": \"") + E.CHAIN + "\"";
  return LINE + "}";
}

void LISTENTRY(const INVENTORY& ALL, const ENTRYRECORD& ENTRY, const bool& JSON) {
  const std::string LINE = (JSON ? JSONLINE(ALL, ENTRY) : HUMANLINE(ALL, ENTRY)) + "\n";
  std::fwrite(LINE.data(), 1, LINE.size(), stdout);
}
