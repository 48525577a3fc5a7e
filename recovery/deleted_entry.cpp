#include "recovery/deleted_entry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "dirent/long_name.h"
#include "dirent/name_rules.h"
#include "dirent/score.h"
#include "dirent/slot_name.h"
#include "disk/sector_reader.h"
#include "platform/console.h"
#include "platform/settings.h"
#include "text/code_page.h"

uint64_t SLOTBYTEIN(const uint8_t& CLUSTER, const uint32_t& BYTES, const uint64_t& FIRSTSECTOR,
                    const DIRTYPE& SLOT) {
  for (size_t AT = 0; AT + 32 <= BYTES; AT += 32)
    if (std::memcmp(&CLUSTER + AT, &SLOT, 32) == 0) return FIRSTSECTOR * 512 + AT;
  return FIRSTSECTOR * 512;
}

// Text from the volume or the command line (in the run's code page), as the terminal may show
// it: control codes as their DOS glyphs.
static std::string SHOWN(const std::string& TEXT) {
  return CODEPAGETOUTF8(TEXT, SETTINGS().CODEPAGE, true);
}

// A long name (UTF-8) as the terminal may show it: control characters, C0 and C1, as \xNN.
static std::string SHOWNLONGNAME(const std::string& NAME) {
  std::string OUT;
  for (size_t I = 0; I < NAME.size(); ++I) {
    const uint8_t CODE = static_cast<uint8_t>(NAME[I]);
    const uint8_t NEXT = I + 1 < NAME.size() ? static_cast<uint8_t>(NAME[I + 1]) : 0;
    char ESCAPE[8];
    if (CODE < 0x20 || CODE == 0x7F) {
      std::snprintf(ESCAPE, sizeof ESCAPE, "\\x%02X", CODE);
      OUT += ESCAPE;
    } else if (CODE == 0xC2 && NEXT >= 0x80 && NEXT <= 0x9F) {  // U+0080 to U+009F
      std::snprintf(ESCAPE, sizeof ESCAPE, "\\x%02X", NEXT);
      OUT += ESCAPE;
      ++I;
    } else {
      OUT += static_cast<char>(CODE);
    }
  }
  return OUT;
}

bool SHORTNAMEFIRST(const uint8_t& FIRST) {
  if (FIRST == E5STANDIN) return true;
  if (FIRST <= ' ' || FIRST == '.' || FIRST == 0x7F || FIRST == DELETEDMARK) return false;
  if (FIRST >= 'a' && FIRST <= 'z') return false;
  return !INVALIDCODE[FIRST];
}

// The verified long name of the deleted SLOT from the long-name slots right before it (at most
// 20, none before the folder's first sector), and the first byte it gives back.
static bool LONGNAMEBEFORE(const DIRTYPE& SLOT, const SLOTPLACE& PLACE, std::string& NAME,
                           uint8_t& FIRST) {
  const uint64_t FOLDERBYTE = PLACE.FOLDERSECTOR * 512;
  const uint64_t RUNBYTES = 32ull * MOSTLONGPARTS;
  const uint64_t FROM =
      std::max(FOLDERBYTE, PLACE.SLOTBYTE >= RUNBYTES ? PLACE.SLOTBYTE - RUNBYTES : 0);
  if (FROM >= PLACE.SLOTBYTE) return false;
  const uint64_t FIRSTSECTOR = FROM / 512;
  const uint16_t COUNT = static_cast<uint16_t>(PLACE.SLOTBYTE / 512 - FIRSTSECTOR + 1);  // 1 to 3
  std::vector<uint8_t> SECTORS(512u * COUNT, 0);
  READSECTORS(static_cast<uint32_t>(FIRSTSECTOR), SECTORS[0], static_cast<uint32_t>(SECTORS.size()),
              COUNT);
  LONGNAMERUN RUN;
  for (uint64_t AT = FROM; AT < PLACE.SLOTBYTE; AT += 32) {
    DIRTYPE BEFORE;
    std::memcpy(&BEFORE, SECTORS.data() + (AT - FIRSTSECTOR * 512), sizeof BEFORE);
    FEEDLONGNAME(RUN, BEFORE);
  }
  return LONGNAMEOF(RUN, SLOT, NAME, FIRST) && SHORTNAMEFIRST(FIRST);
}

static uint32_t FIRSTCLUSTEROF(const DIRTYPE& SLOT, const bool& HIGHWORD) {
  return (HIGHWORD ? uint32_t(WORDVALUE(SLOT.DIRHICLUSTER)) << 16 : 0u) | WORDVALUE(SLOT.CLUSTER);
}

// The live entry of the folder whose first cluster is CLUSTER, copied into LIVE. The folder is
// read from its first sector to its end: a fixed root area to its last slot, any other folder
// to its first implausible slot that is neither deleted nor a long-name slot. The folder's own
// "." and ".." are not counted.
static bool LIVEENTRYAT(const SLOTPLACE& PLACE, const uint32_t& CLUSTER, DIRTYPE& LIVE) {
  const uint64_t LIMIT = std::min(PLACE.FOLDERLIMIT, PLACE.VOLUMELIMIT);
  const uint16_t RUN = 64;
  std::vector<uint8_t> SECTORS(512u * RUN, 0);
  for (uint64_t SECTOR = PLACE.FOLDERSECTOR; SECTOR < LIMIT; SECTOR += RUN) {
    const uint16_t COUNT = static_cast<uint16_t>(std::min<uint64_t>(RUN, LIMIT - SECTOR));
    READSECTORS(static_cast<uint32_t>(SECTOR), SECTORS[0], static_cast<uint32_t>(SECTORS.size()),
                COUNT);
    for (uint32_t AT = 0; AT < 512u * COUNT; AT += 32) {
      std::memcpy(&LIVE, SECTORS.data() + AT, sizeof LIVE);
      if (LIVE.ATTRIBUTE == LONGNAMEMARK || LIVE.FILENAME[0] == DELETEDMARK) continue;
      if (DIRSCORE(LIVE) <= 2) {
        if (PLACE.FIXEDAREA) continue;
        return false;  // the folder ends
      }
      if (!DOTENTRY(LIVE) && FIRSTCLUSTEROF(LIVE, PLACE.HIGHWORD) == CLUSTER) return true;
    }
  }
  return false;
}

// Whether the sector at FILESECTOR begins a folder: its slot 0 a "." entry naming CLUSTER.
static bool FOLDERBEGINSAT(const SLOTPLACE& PLACE, const uint32_t& CLUSTER) {
  if (PLACE.FILESECTOR < 0 || uint64_t(PLACE.FILESECTOR) >= PLACE.VOLUMELIMIT) return false;
  uint8_t SECTOR[512] = {};
  READSECTOR(static_cast<uint32_t>(PLACE.FILESECTOR), SECTOR[0], sizeof SECTOR);
  DIRTYPE DOT;
  std::memcpy(&DOT, SECTOR, sizeof DOT);
  return std::memcmp(DOT.FILENAME, ".          ", 11) == 0 && (DOT.ATTRIBUTE & DIRECTORYBIT) &&
         FIRSTCLUSTEROF(DOT, PLACE.HIGHWORD) == CLUSTER && DIRSCORE(DOT) > 2;
}

void TELLDELETED(const DIRTYPE& SLOT, const SLOTPLACE& PLACE, const PATHLIST& ELEMENTS,
                 const int16_t& NUMBER) {
  if (SLOT.FILENAME[0] != DELETEDMARK) return;
  std::string TYPED = READDRIVE.substr(0, 1) + ":";
  for (int16_t K = 1; K <= NUMBER && K <= MAXPATHELEMENTS; ++K)
    TYPED += "\\" + PATHELEMENT(ELEMENTS, K);
  const bool FOLDER = (SLOT.ATTRIBUTE & DIRECTORYBIT) != 0;
  const std::string KIND = FOLDER ? "folder" : "file";
  std::string LONGNAME;
  uint8_t FIRST = 0;
  if (LONGNAMEBEFORE(SLOT, PLACE, LONGNAME, FIRST)) {
    DIRTYPE RESTORED = SLOT;
    RESTORED.FILENAME[0] = FIRST == E5STANDIN ? DELETEDMARK : FIRST;
    HOSTMESSAGE(SHOWN(TYPED) + " is the deleted " + KIND + " " + SHOWN(TYPEDNAME(RESTORED)) +
                "; its first character " + SHOWN(std::string(1, char(RESTORED.FILENAME[0]))) +
                " comes from its long name \"" + SHOWNLONGNAME(LONGNAME) + "\"");
  } else {
    HOSTMESSAGE(SHOWN(TYPED) + " is a deleted " + KIND +
                "; no long name before it gives back its lost first character");
  }
  const uint32_t CLUSTER = FIRSTCLUSTEROF(SLOT, PLACE.HIGHWORD);
  if (FOLDER || LONGVALUE(SLOT.FILESIZE) == 0 || CLUSTER < 2) return;  // no clusters to lose
  const std::string FIRSTOF = "the deleted file's first cluster " + std::to_string(CLUSTER);
  DIRTYPE LIVE;
  if (LIVEENTRYAT(PLACE, CLUSTER, LIVE))
    HOSTMESSAGE(FIRSTOF + " is the first cluster of " + SHOWN(TYPEDNAME(LIVE)) +
                " in its folder too: its clusters may now hold that entry's data, not its own");
  else if (FOLDERBEGINSAT(PLACE, CLUSTER))
    HOSTMESSAGE(FIRSTOF +
                " holds a folder's entries now: its clusters may hold another file's "
                "data, not its own");
}
