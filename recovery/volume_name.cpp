#include "recovery/volume_name.h"

#include "dirent/name_rules.h"
#include "disk/boot_record.h"
#include "disk/sector_reader.h"
#include "disk/volume_kind.h"
#include "disk/volume_search.h"
#include "platform/console.h"
#include "platform/drive_table.h"
#include "platform/host_options.h"
#include "platform/sector_reads.h"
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
  if (CUT < SOURCEPATH.size() && (SOURCEPATH[CUT] == '\\' || SOURCEPATH[CUT] == '/')) ++CUT;
  SOURCEPATH.erase(0, CUT);
}

std::string UNMAPPEDDRIVELINE() {
  const std::string LETTER = READDRIVE.substr(0, 1);
  const char FIRST = LETTER.empty() ? ' ' : LETTER[0];
  // A path with no letter in front ("\DCIM\X.JPG") names no drive: no "Drive \:" line.
  if (!(FIRST >= 'A' && FIRST <= 'Z'))
    return "The path names no drive: begin it with the drive letter and a colon, as in C:\\, "
           "and map the drive with --drive C=IMAGE";
  return "Drive " + LETTER + ": is not mapped to a volume; map it with --drive " + LETTER +
         "=IMAGE";
}

void TELLPARTITIONHOLDING(const VOLUMEKIND& KIND) {
  const std::string LETTER = READDRIVE.substr(0, 1);
  // C is 67 - 64 = 3; an empty READDRIVE gives 0.
  const uint8_t DRIVE = static_cast<uint8_t>(LETTER.empty() ? 0 : LETTER[0] - 64);  // A is 1
  const uint16_t NUMBER = PARTITIONHOLDING(DRIVE, KIND);
  if (NUMBER == 0) return;
  const std::string IMAGE = DRIVEIMAGE(DRIVE);
  const std::string N = std::to_string(NUMBER);
  HOSTMESSAGE("partition " + N + " of " + IMAGE + " holds a " +
              (KIND == FAT32VOLUME ? "FAT32" : "FAT16 or FAT12") + " volume: map it with --drive " +
              LETTER + "=" + IMAGE + "@" + N);
}

std::string OTHERKINDWORDS(const uint8_t (&SECTOR0)[512], const VOLUMEKIND& KIND) {
  const std::string LETTER = READDRIVE.substr(0, 1);
  const uint8_t DRIVE = static_cast<uint8_t>(LETTER.empty() ? 0 : LETTER[0] - 64);  // A is 1
  uint8_t SECTOR2[512] = {};
  // Read only where it is there, so that a volume of two sectors counts no unread one.
  if (DRIVESECTORS(DRIVE) > 2) EXTENDEDREAD(DRIVE, 2, 1, SECTOR2[0], sizeof SECTOR2);
  const SECTORZEROKIND FOUND = KINDOFSECTORZERO(SECTOR0, SECTOR2);
  const bool TABLE = FOUND == MBRTABLE || FOUND == GPTPROTECTIVE;
  const uint16_t HOLDING = TABLE ? PARTITIONHOLDING(DRIVE, KIND, true) : 0;
  return KINDWORDS(FOUND, SECTOR0, LETTER, DRIVEIMAGE(DRIVE), HOLDING,
                   KIND == FAT32VOLUME ? "a FAT32 volume" : "a FAT16 or FAT12 volume");
}

// Common to every edition (outcome.cpp is compiled into each FAT edition alone).
std::string GROUPED(const uint64_t& NUMBER) {
  std::string DIGITS = std::to_string(NUMBER);
  for (int AT = static_cast<int>(DIGITS.size()) - 3; AT > 0; AT -= 3)
    DIGITS.insert(static_cast<size_t>(AT), ",");
  return DIGITS;
}

void TELLBOOTSOURCE() {
  const std::string LETTER = READDRIVE.substr(0, 1);
  const uint8_t DRIVE = static_cast<uint8_t>(LETTER.empty() ? 0 : LETTER[0] - 64);  // A is 1
  if (DRIVE >= 1 && DRIVE <= 26 && !SEARCHNOTE[DRIVE].empty()) HOSTMESSAGE(SEARCHNOTE[DRIVE]);
  if (!INFERNOTE.empty()) HOSTMESSAGE(INFERNOTE);
  if (BOOTFROM != BACKUPBOOT) return;
  HOSTMESSAGE("the boot sector of drive " + READDRIVE.substr(0, 1) + ": is damaged (" + BOOTDAMAGE +
              "); its backup at sector 6 was used, and the report shows the backup's fields");
}
