#include "recovery/path_parser.h"

#include <vector>

#include "dirent/case_map.h"
#include "dirent/name_rules.h"
#include "platform/end_program.h"

PATHLIST DRIVEPATH;
int16_t DRIVEPATHNO = 0;

static std::vector<std::string> PARSED;     // the elements of the last path parsed
static std::vector<std::string> LONGFORMS;  // their long forms, in the same order

const std::string& PATHELEMENT(const PATHLIST& LIST, const int16_t& NUMBER) {
  static const std::string NONE;
  return NUMBER >= 0 && NUMBER <= MAXPATHELEMENTS ? LIST[static_cast<size_t>(NUMBER)] : NONE;
}

void PARSE(std::string& PATH, PATHLIST& LIST, int16_t& SIGNAL) {
  UPPERCASE(PATH);
  LIST[0] = PATH;
  if (PATH.empty()) {
    SIGNAL = -1;
    return;
  }
  std::vector<std::string> ELEMENTS;
  SPLITPATH(PATH, ELEMENTS);
  PARSED = ELEMENTS;
  LONGFORMS.assign(ELEMENTS.size(), std::string());
  if (ELEMENTS.size() > static_cast<size_t>(MAXPATHELEMENTS)) {
    // Cutting the path would look for another file than the one asked for.
    USAGESTOP("the path has " + std::to_string(ELEMENTS.size()) +
              " elements; at most 20 folders and file name are allowed");
  }
  for (size_t K = 0; K < ELEMENTS.size(); ++K) LIST[K + 1] += ELEMENTS[K];
}

void REFUSEWILDCARDS(const std::string& PATH) {
  for (size_t I = 0; I < PATH.size(); ++I) {
    const char BEFORE = I == 0 ? ':' : PATH[I - 1];
    const bool ELEMENTSTART = BEFORE == '\\' || BEFORE == '/' || BEFORE == ':';
    // "?" first in an element is --deleted's lost character; without the option it is a
    // character that no live name holds, and the walk says the entry was not found.
    const bool DELETEDFIRST = PATH[I] == '?' && ELEMENTSTART;
    if ((PATH[I] == '*' || PATH[I] == '?') && !DELETEDFIRST)
      USAGESTOP("no wildcards: --list shows the names, --copy-all copies a folder");
  }
}

void SPLITAT(const std::string& TEXT, const char& SEPARATOR, std::vector<std::string>& PARTS) {
  PARTS.clear();
  size_t POSITION = 0;
  while (POSITION < TEXT.size()) {
    const size_t END = TEXT.find(SEPARATOR, POSITION);
    const size_t STOP = END == std::string::npos ? TEXT.size() : END;
    PARTS.push_back(TEXT.substr(POSITION, STOP - POSITION));
    POSITION = STOP + 1;
  }
}

void SPLITPATH(const std::string& TEXT, std::vector<std::string>& PARTS) {
  std::string UNIFORM = TEXT;
  for (char& C : UNIFORM)
    if (C == '/') C = '\\';
  SPLITAT(UNIFORM, '\\', PARTS);
}

// Whether TEXT, an element typed in UTF-8, can be a long name: not empty, at most 255 characters,
// and none that long names may not hold.
static bool LONGNAMEABLE(const std::string& TEXT) {
  if (TEXT.empty() || TEXT == "." || TEXT == "..") return false;
  size_t CHARACTERS = 0;
  for (const char& C : TEXT) {
    const uint8_t CODE = static_cast<uint8_t>(C);
    if (CODE < 0x20 || CODE == 0x7F || std::string("\"*:<>?|").find(C) != std::string::npos)
      return false;
    CHARACTERS += (CODE & 0xC0) != 0x80;
  }
  return CHARACTERS <= 255;
}

void NOTETYPEDPATH(const std::string& TYPEDUTF8) {
  std::vector<std::string> TYPED;
  SPLITPATH(TYPEDUTF8, TYPED);
  LONGFORMS.assign(PARSED.size(), std::string());
  if (TYPED.size() < PARSED.size()) return;
  const size_t FIRST = TYPED.size() - PARSED.size();
  for (size_t K = 0; K < PARSED.size(); ++K)
    if (LONGNAMEABLE(TYPED[FIRST + K])) LONGFORMS[K] = CAPITALSOF(TYPED[FIRST + K]);
}

const std::string& LONGFORMOF(const std::string& ELEMENT) {
  static const std::string NONE;
  for (size_t K = 0; K < PARSED.size(); ++K)
    if (PARSED[K] == ELEMENT) return LONGFORMS[K];
  return NONE;
}
