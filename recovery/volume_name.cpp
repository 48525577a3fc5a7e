#include "recovery/volume_name.h"

#include "dirent/name_rules.h"
#include "disk/sector_reader.h"
#include "platform/host.h"
#include "recovery/outcome.h"

void NAMEVOLUME(std::string& SOURCEPATH) {
  const size_t COLON = SOURCEPATH.find(':');
  const char FIRST = SOURCEPATH.empty() ? ' ' : SOURCEPATH[0];
  const bool LETTER = (FIRST >= 'A' && FIRST <= 'Z') || (FIRST >= 'a' && FIRST <= 'z');
  if (!SOURCEPATH.empty() && (COLON == std::string::npos || !LETTER))
    HOSTMESSAGE("the path '" + TYPEDSPELLING(SOURCEPATH) +
                "' does not begin with its drive letter and a colon; write it as in C:" +
                (FIRST == '\\' ? "" : "\\") + TYPEDSPELLING(SOURCEPATH));
  std::string HEAD = SOURCEPATH.substr(0, COLON);
  UPPERCASE(HEAD);
  if (HEAD.empty()) {
    READDRIVE = "C";
    return;
  }
  READDRIVE = HEAD;
  if (COLON == std::string::npos) {
    SOURCEPATH.erase(0, 3);
    return;
  }
  size_t CUT = COLON + 1;
  if (CUT < SOURCEPATH.size() && SOURCEPATH[CUT] == '\\') ++CUT;
  SOURCEPATH.erase(0, CUT);
}

std::string UNMAPPEDDRIVELINE() {
  const std::string LETTER = READDRIVE.substr(0, 1);
  return "Drive " + LETTER + ": is not mapped to a volume; map it with --drive " + LETTER +
         "=IMAGE";
}

void TELLPARTITIONHOLDING(const VOLUMEKIND& KIND) {
  const std::string LETTER = READDRIVE.substr(0, 1);
  const uint8_t DRIVE = static_cast<uint8_t>(LETTER.empty() ? 0 : LETTER[0] - 64);  // A is 1
  const uint16_t NUMBER = PARTITIONHOLDING(DRIVE, KIND);
  if (NUMBER == 0) return;
  const std::string IMAGE = DRIVEIMAGE(DRIVE);
  const std::string N = std::to_string(NUMBER);
  HOSTMESSAGE("partition " + N + " of " + IMAGE + " holds a " +
              (KIND == FAT32VOLUME ? "FAT32" : "FAT16 or FAT12") + " volume: map it with --drive " +
              LETTER + "=" + IMAGE + "@" + N);
}

// Common to every edition (outcome.cpp is compiled into each FAT edition alone).
std::string GROUPED(const uint64_t& NUMBER) {
  std::string DIGITS = std::to_string(NUMBER);
  for (int AT = static_cast<int>(DIGITS.size()) - 3; AT > 0; AT -= 3)
    DIGITS.insert(static_cast<size_t>(AT), ",");
  return DIGITS;
}
