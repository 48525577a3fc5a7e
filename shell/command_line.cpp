#include "shell/command_line.h"

#include <cstdint>

#include "dirent/name_rules.h"
#include "platform/host.h"
#include "recovery/path_parser.h"

std::string DRIVEFILE;
std::string OUTPATH;

std::string WITHOUTLEADINGBLANKS(const std::string& TEXT) {
  const size_t FIRST = TEXT.find_first_not_of(' ');
  return FIRST == std::string::npos ? std::string() : TEXT.substr(FIRST);
}

void GETIO(std::string& SOURCEPATH, std::string& OUTPUTPATH) {
  std::string TEXT = WITHOUTLEADINGBLANKS(COMMANDTAIL());
  UPPERCASE(TEXT);
  if (TEXT.empty() || TEXT == "/?" || TEXT == "/H" || TEXT == "-?" || TEXT == "-H") {
    PRINTLINE("Syntax RECOVER RecoverFileName OutFileName");
    PRINTLINE("");
    PRINTLINE("Use Full Path Including Drive and driectory and Filename");
    PRINTLINE("");
    ENDPROGRAM(0);
  }
  std::vector<std::string> WORDS;
  SPLITAT(TEXT, ' ', WORDS);
  WORDS.resize(3);  // the word list holds three; later words are not used
  SOURCEPATH = WORDS[0];
  OUTPUTPATH = WORDS[1];
}
