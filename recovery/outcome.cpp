#include "recovery/outcome.h"

#include <cstring>
#include <vector>

#include "dirent/name_rules.h"
#include "dirent/slot_name.h"
#include "disk/sector_reader.h"
#include "platform/console.h"
#include "platform/host_options.h"
#include "platform/unread_sectors.h"
#include "recovery/path_parser.h"

int RUNSTATUS = NOTFOUND;
static uint64_t NOTEDSECTORS = 0;  // written by NOTEVOLUMESECTORS
static bool TOLDCUT = false;       // whether TELLCUTSHORT has spoken since
std::string TYPEDPATH;
std::string TYPEDOUTPUTNAME;
std::string TYPEDPATHUTF8;
LOOKOUT LOOKED;

void LOOKFOR(const int16_t& NUMBER) {
  // Sectors that failed while an earlier element was looked for do not matter: it was found.
  LOOKED = LOOKOUT();
  LOOKED.FAILEDAT = FAILEDSECTORS();
  LOOKED.PASTENDAT = PASTENDSECTORS();
  LOOKED.ELEMENT = NUMBER;
  LOOKED.SPELLED = SHOWNELEMENT(NUMBER);
}

void NOTEVOLUMESECTORS(const uint64_t& SECTORS) {
  NOTEDSECTORS = SECTORS;
  TOLDCUT = false;
}

void TELLCUTSHORT(const std::string& WHAT) {
  const uint64_t END = READDRIVESECTORS();
  if (TOLDCUT || END >= NOTEDSECTORS) return;
  TOLDCUT = true;
  HOSTMESSAGE("the image of drive " + READDRIVE.substr(0, 1) + ": ends at sector " + GROUPED(END) +
              " while its volume has " + GROUPED(NOTEDSECTORS) + " sectors, so " + WHAT +
              " is likely cut short: the volume's sectors from " + GROUPED(END) +
              " on could not be read, and an image of the whole card (or the card itself) may "
              "give them");
}

void NOTEREFUSAL(const REFUSAL& RULE, const uint32_t& CLUSTER) {
  // Rule and cluster are written together and once, so they describe the same slot.
  if (LOOKED.RULE != NOREFUSAL) return;
  LOOKED.RULE = RULE;
  LOOKED.RULECLUSTER = CLUSTER;
}

void NOTEREFUSEDSLOT(const DIRTYPE& SLOT) {
  NOTEREFUSAL(FIRSTREFUSAL(SLOT), 0);
  // Unlike the rule, this flag gathers over every refused slot: a later one that the option would
  // take is enough to suggest it.
  LOOKED.ANYWRITERTAKES |= ACCEPTEDONLYWITHANYWRITER(SLOT, SCORING);
}

void NOTEFOLDEREND(const DIRTYPE& SLOT, const uint32_t& FULLCLUSTER) {
  // A first byte of 0 is the FAT end mark: the folder really ends there, and the option would
  // change nothing.
  LOOKED.ENDEDFORWRITER = SLOT.FILENAME[0] != 0 && ACCEPTEDONLYWITHANYWRITER(SLOT, SCORING);
  LOOKED.FULLCLUSTER = FULLCLUSTER;
}

// The typed path without its drive prefix, split at its backslashes: the elements as typed. The
// walk's path is the same text upper-cased, byte for byte, so its length finds the prefix.
static std::vector<std::string> TYPEDELEMENTS() {
  const std::string& WALKED = DRIVEPATH[0];
  std::vector<std::string> ELEMENTS;
  if (TYPEDPATH.size() >= WALKED.size())
    SPLITPATH(TYPEDPATH.substr(TYPEDPATH.size() - WALKED.size()), ELEMENTS);
  return ELEMENTS;
}

std::string SHOWNELEMENT(const int16_t& NUMBER) {
  const std::vector<std::string> ELEMENTS = TYPEDELEMENTS();
  // Elements count from 1, the vector from 0. The walk can stand one level past the path's end, so
  // a number out of range gives the empty text.
  if (NUMBER < 1 || static_cast<size_t>(NUMBER) > ELEMENTS.size()) return "";
  return TYPEDSPELLING(ELEMENTS[static_cast<size_t>(NUMBER) - 1]);
}

std::string SHOWNFOLDER(const int16_t& NUMBER) {
  if (NUMBER <= 1) return "the root directory";
  const std::vector<std::string> ELEMENTS = TYPEDELEMENTS();
  std::string FOLDER = READDRIVE.substr(0, 1) + ":";
  // Joins the elements before NUMBER: element 3 of C:\DOCS\OLD\A.TXT gives C:\DOCS\OLD. With
  // NUMBER one past the end, the whole path is the folder.
  for (size_t K = 0; K + 1 < static_cast<size_t>(NUMBER) && K < ELEMENTS.size(); ++K)
    FOLDER += "\\" + ELEMENTS[K];
  return TYPEDSPELLING(FOLDER);
}

// Whether A and B are the same text when ASCII letters are compared without their case.
static bool SAMEIGNORINGCASE(const std::string& A, const std::string& B) {
  if (A.size() != B.size()) return false;
  for (size_t I = 0; I < A.size(); ++I) {
    const char X = A[I] >= 'a' && A[I] <= 'z' ? char(A[I] - 32) : A[I];
    const char Y = B[I] >= 'a' && B[I] <= 'z' ? char(B[I] - 32) : B[I];
    if (X != Y) return false;
  }
  return true;
}

void NOTESLOT(const DIRTYPE& SLOT, const std::string& ELEMENT) {
  if (SLOT.ATTRIBUTE == LONGNAMEMARK) {
    FEEDLONGNAME(LOOKED.RUN, SLOT);
    return;
  }
  std::string LONG;
  uint8_t FIRST = 0;
  const bool DELETED = SLOT.FILENAME[0] == DELETEDMARK;
  // This must run before SLOT itself is fed to RUN, which has to hold only the slots in front of
  // it. Once SHORTNAME is filled, later matches are passed over.
  if (LOOKED.SHORTNAME.empty() && !DELETED && LONGNAMEOF(LOOKED.RUN, SLOT, LONG, FIRST)) {
    if (!LOOKED.SPELLED.empty() && SAMEIGNORINGCASE(LONG, LOOKED.SPELLED) &&
        !TYPEDNAMEIS(SLOT, ELEMENT)) {
      LOOKED.SHORTNAME = TYPEDNAME(SLOT);
      LOOKED.LONGNAME = LONG;
    }
  }
  FEEDLONGNAME(LOOKED.RUN, SLOT);
  if (DELETED) {
    // The first byte is lost: the other ten say whether it was an entry of that name.
    DIRTYPE NAMED = SLOT;
    // The copy borrows the element's first character, so a deleted ?EST.TXT is noted for TEST.TXT
    // and would be for BEST.TXT too.
    NAMED.FILENAME[0] = ELEMENT.empty() ? ' ' : static_cast<uint8_t>(ELEMENT[0]);
    if (!ELEMENT.empty() && TYPEDNAMEIS(NAMED, ELEMENT)) NOTEREFUSAL(REFUSEDDELETED, 0);
    return;
  }
  // Counted and judged by the run's rules, as the search judges it.
  if (DIRSCORE(SLOT) > 2) {
    if (!DOTENTRY(SLOT)) ++LOOKED.ENTRIES;
  } else if (TYPEDNAMEIS(SLOT, ELEMENT)) {
    // A low-scoring slot of another name says nothing about the element and is left out.
    NOTEREFUSEDSLOT(SLOT);
  }
}

std::string NEVERASHORTNAME(const std::string& ELEMENT) {
  // Every way of storing ELEMENT: the whole as the name with no extension, or split at one of
  // its dots into name and extension. A slot with plain DOS stamps has nothing else to fail on.
  std::vector<std::pair<std::string, std::string>> STORED;
  if (ELEMENT.size() <= 8) STORED.push_back({ELEMENT, ""});
  // The text alone does not tell which dot was the separator: A.B.C may be stored as A with B.C,
  // or as A.B with C. The limits also keep the copies below inside the 8 and 3 bytes of the slot's
  // fields.
  for (size_t DOT = ELEMENT.find('.'); DOT != std::string::npos; DOT = ELEMENT.find('.', DOT + 1))
    if (DOT <= 8 && ELEMENT.size() - DOT - 1 >= 1 && ELEMENT.size() - DOT - 1 <= 3)
      STORED.push_back({ELEMENT.substr(0, DOT), ELEMENT.substr(DOT + 1)});
  for (const auto& S : STORED) {
    DIRTYPE SLOT;
    std::memset(&SLOT, 0, sizeof SLOT);
    std::memset(SLOT.FILENAME, ' ', 8);
    std::memset(SLOT.EXT, ' ', 3);
    std::memcpy(SLOT.FILENAME, S.first.data(), S.first.size());
    std::memcpy(SLOT.EXT, S.second.data(), S.second.size());
    SLOT.ATTRIBUTE = 0x20;
    // The hour sits in the top five bits of a FAT time, so this is 12:00:00. The date's year
    // counts from 1980.
    SETWORD(SLOT.DIRTIME, uint16_t(12 << 11));
    SETWORD(SLOT.DIRDATE, uint16_t((15 << 9) | (6 << 5) | 15));  // 1995-06-15
    // One stored form that both reads back as ELEMENT and passes the score is enough to clear it.
    if (TYPEDNAMEIS(SLOT, ELEMENT) && DIRSCORE(SLOT) > 2) return "";
  }
  // In words, the first thing that keeps it from being one.
  for (const char& C : ELEMENT) {
    // A plain char may be negative and would index in front of INVALIDCODE.
    const uint8_t CODE = static_cast<uint8_t>(C);
    if (CODE == 0 || C == ' ' || INVALIDCODE[CODE])
      return "it holds " + (CODE == 0 ? std::string("a NUL") : "'" + std::string(1, C) + "'") +
             ", which no short name holds";
  }
  const size_t DOT = ELEMENT.find('.');
  if (DOT == std::string::npos) return "it is longer than the 8 characters of a short name";
  // When the first dot lies too far right, every later one does too, so no split can fit.
  if (DOT > 8) return "its name before the dot is longer than 8 characters";
  if (ELEMENT.find('.', DOT + 1) != std::string::npos)
    return "its dots leave no name of up to 8 characters with an extension of up to 3";
  if (ELEMENT.size() - DOT - 1 > 3) return "its extension is longer than 3 characters";
  return "no short name is spelled so";
}

// The line that says why the element was not found, from LOOKED.
static std::string WHYNOTFOUND() {
  const int16_t NUMBER = LOOKED.ELEMENT;
  const std::string ELEMENT = SHOWNELEMENT(NUMBER);
  const std::string FOLDER = SHOWNFOLDER(NUMBER);
  const size_t COUNT = TYPEDELEMENTS().size();
  std::string LINE;
  if (NUMBER > 1 && static_cast<size_t>(NUMBER) > COUNT) {
    LINE = SHOWNFOLDER(NUMBER) + " is a folder, and a file was asked for";
  } else if (ELEMENT.empty()) {
    LINE = "the path holds two backslashes in a row: its element " + std::to_string(NUMBER) +
           " is empty, and no file is named so";
  } else if (!LOOKED.NEVERSHORT.empty() && LONGFORMOF(PATHELEMENT(DRIVEPATH, NUMBER)).empty()) {
    LINE = "'" + ELEMENT + "' can never be a DOS short name (" + LOOKED.NEVERSHORT +
           "), so no entry of " + FOLDER + " was looked at for it";
    if (TYPEDPATH.find('\\') == std::string::npos)
      LINE +=
          "; the path holds no backslash: the shell may have taken them, so quote the path, "
          "as in '" +
          READDRIVE.substr(0, 1) + ":\\DIR\\FILE.EXT'";
  } else if (LOOKED.RULE != NOREFUSAL) {
    LINE = FOLDER + " holds an entry " + ELEMENT +
           ", but it was refused: " + REFUSALWORDS(LOOKED.RULE);
    if (LOOKED.RULE == REFUSEDOUTSIDE) LINE += " (cluster " + GROUPED(LOOKED.RULECLUSTER) + ")";
  } else if (LOOKED.NEXTHEAD != 0) {
    LINE = FOLDER + " was read up to cluster " + GROUPED(LOOKED.NEXTHEAD) +
           ", where another folder begins, without an entry " + ELEMENT +
           "; the folder may go on in a cluster that only the FAT knows: " +
           LATERCLUSTERSHINT(READDRIVE[0]);
  } else if (LOOKED.VOLUMEENDED) {
    LINE = FOLDER + " was read on to the volume's end without an entry " + ELEMENT;
  } else if (LOOKED.REGIONSECTORS > 0) {
    const std::string SIZE =
        (LOOKED.SCANNEDSECTORS >= 2048 ? GROUPED(LOOKED.SCANNEDSECTORS >> 11) + " MiB, "
                                       : GROUPED(LOOKED.SCANNEDSECTORS >> 1) + " KiB, ") +
        GROUPED(LOOKED.SCANNEDSECTORS) + " sectors";
    LINE = "no entry " + ELEMENT + " in the root directory: " +
           (LOOKED.SCANNEDSECTORS < LOOKED.REGIONSECTORS
                ? "the data region was read as far as the drive holds it (" + SIZE + " of " +
                      GROUPED(LOOKED.REGIONSECTORS) + ") without a match"
                : "the whole data region (" + SIZE + ") was read without a match");
  } else {
    // A folder whose search met the drive's end was not read to its own end.
    const bool CUT = PASTENDSECTORS() != LOOKED.PASTENDAT;
    LINE = FOLDER +
           (CUT ? " was read as far as the image holds it and holds no entry " + ELEMENT +
                      " there (it held "
                : " was read to its end and holds no entry " + ELEMENT + " (it held ") +
           GROUPED(LOOKED.ENTRIES) + (LOOKED.ENTRIES == 1 ? " entry)" : " entries)");
    if (LOOKED.FULLCLUSTER != 0)
      LINE += "; its last cluster read (" + GROUPED(LOOKED.FULLCLUSTER) +
              ") was full, with no end mark, so the folder may go on in a cluster that only the "
              "FAT knows: " +
              LATERCLUSTERSHINT(READDRIVE[0]);
  }
  if (LOOKED.ANYWRITERTAKES || LOOKED.ENDEDFORWRITER)
    LINE += std::string(LOOKED.ANYWRITERTAKES ? "; an entry of that name was refused"
                                              : "; the folder's search stopped at an entry "
                                                "refused") +
            " only because its stamps are as today's systems and devices without a clock write "
            "them: --any-writer takes it (and may take a stale entry)";
  if (!LOOKED.SHORTNAME.empty()) {
    std::string PATH = READDRIVE.substr(0, 1) + ":";
    const std::vector<std::string> ELEMENTS = TYPEDELEMENTS();
    for (size_t K = 0; K + 1 < static_cast<size_t>(NUMBER) && K < ELEMENTS.size(); ++K)
      PATH += "\\" + ELEMENTS[K];
    LINE += "; the long name " + LOOKED.LONGNAME + " there is the entry " +
            TYPEDSPELLING(LOOKED.SHORTNAME) + ": type its short name, as in " +
            TYPEDSPELLING(PATH) + "\\" + TYPEDSPELLING(LOOKED.SHORTNAME);
  }
  return LINE;
}

static std::string DELETEDTWINLINE;  // the line for a deleted twin, once one is noted

void TELLDELETEDTWIN() {
  if (!DELETEDTWINLINE.empty()) return;
  DELETEDTWINLINE = "the path was ambiguous: two deleted entries of " +
                    SHOWNFOLDER(LOOKED.ELEMENT) + " match " + SHOWNELEMENT(LOOKED.ELEMENT) +
                    ", and nothing tells which is meant; the walk took the first (--list "
                    "--deleted shows both)";
}

void ENDAMBIGUOUSDELETED() {
  if (DELETEDTWINLINE.empty() || (RUNSTATUS != COPIED && RUNSTATUS != COPIEDWITHGAPS)) return;
  HOSTMESSAGE(DELETEDTWINLINE);
  RUNSTATUS = AMBIGUOUS;
}

void TELLSHORTNAMEWINS() {
  HOSTMESSAGE(SHOWNELEMENT(LOOKED.ELEMENT) + " in " + SHOWNFOLDER(LOOKED.ELEMENT) +
              " is the short name of one entry and the long name of another: the short name's "
              "entry was taken, as DOS takes it");
}

std::string LATERCLUSTERSHINT(const char& DRIVE) {
  return "--list '" + std::string(1, DRIVE) +
         ":\\' reads the whole data region for its later clusters";
}

// The not-found end on stderr: why, and whether sectors the search needed could not be read.
static void TELLNOTFOUND() {
  RUNSTATUS = NOTFOUND;
  HOSTMESSAGE(WHYNOTFOUND());
  const uint64_t FAILED = FAILEDSECTORS() - LOOKED.FAILEDAT;
  if (FAILED == 0) return;
  HOSTMESSAGE(GROUPED(FAILED) + (FAILED == 1 ? " sector" : " sectors") +
              " could not be read while looking: the file may lie in them");
  RUNSTATUS = MISSEDSECTORS;
  if (PASTENDSECTORS() != LOOKED.PASTENDAT) TELLCUTSHORT("the search");
}

void CANTFINDTHEFILE() {
  PRINTLINE("Can't Find the File");
  TELLNOTFOUND();
}

void NOTINROOT() { TELLNOTFOUND(); }
