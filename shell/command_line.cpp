#include "shell/command_line.h"

#include <cstdint>

#include "platform/host.h"

std::string INVALID;
bool INVALIDCODE[256];
std::string DRIVEFILE;
std::string OUTPATH;

void BUILDINVALID() {
  INVALID = std::string("+=|\\[]:;,<>/") + '"';
  for (bool& MEMBER : INVALIDCODE) MEMBER = false;
  for (const char CHARACTER : INVALID) INVALIDCODE[static_cast<uint8_t>(CHARACTER)] = true;
}

void UPPERCASE(std::string& TEXT) {
  for (char& CHARACTER : TEXT) {
    const uint8_t CODE = static_cast<uint8_t>(CHARACTER);
    uint8_t UPPER = CODE;
    if (CODE >= 'a' && CODE <= 'z') UPPER = static_cast<uint8_t>(CODE - 32);
    else if (CODE == 0x84) UPPER = 0x8E;  // a umlaut
    else if (CODE == 0x94) UPPER = 0x99;  // o umlaut
    else if (CODE == 0x81) UPPER = 0x9A;  // u umlaut
    else if (CODE == 0x82) UPPER = 0x90;  // e acute
    else if (CODE == 0xA4) UPPER = 0xA5;  // n tilde
    else if (CODE == 0x86) UPPER = 0x8F;  // a ring
    else if (CODE == 0x87) UPPER = 0x80;  // c cedilla
    CHARACTER = static_cast<char>(UPPER);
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
