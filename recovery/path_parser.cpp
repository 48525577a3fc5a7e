/*
 * Upper-cases a source path and cuts it at its backslashes with SPLITAT, so that PARSE can store
 * the parts as numbered elements and PATHELEMENT can read them back within the list's bounds.
 */
#include "recovery/path_parser.h"

#include <vector>

#include "dirent/name_rules.h"
#include "platform/host.h"

PATHLIST DRIVEPATH;
int16_t DRIVEPATHNO = 0;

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
  SPLITAT(PATH, '\\', ELEMENTS);
  if (ELEMENTS.size() > static_cast<size_t>(MAXPATHELEMENTS)) {
    // Cutting the path would look for another file than the one asked for.
    USAGESTOP("the path has " + std::to_string(ELEMENTS.size()) +
              " elements; at most 20 folders and file name are allowed");
  }
  // Element 0 holds the whole path, so part K goes to K + 1. The text is appended, so these
  // elements must be empty beforehand.
  for (size_t K = 0; K < ELEMENTS.size(); ++K) LIST[K + 1] += ELEMENTS[K];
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
