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

// The shell words that hold the source path and the output name: the first with something in it
// once its leading blanks are gone (the tail loses them), and the one after it.
static void SHELLWORDS(std::string& SOURCEWORD, std::string& OUTPUTWORD) {
  SOURCEWORD.clear();
  OUTPUTWORD.clear();
  const std::vector<std::string>& WORDS = DOSWORDS();
  for (size_t I = 0; I < WORDS.size(); ++I) {
    SOURCEWORD = WITHOUTLEADINGBLANKS(WORDS[I]);
    if (SOURCEWORD.empty()) continue;
    if (I + 1 < WORDS.size()) OUTPUTWORD = WORDS[I + 1];
    return;
  }
}

std::string TYPEDSOURCE() {
  std::vector<std::string> WORDS;
  SPLITAT(WITHOUTLEADINGBLANKS(COMMANDTAIL()), ' ', WORDS);
  return WORDS.empty() ? std::string() : WORDS[0];
}

std::string TYPEDOUTPUT() {
  std::string SOURCEWORD, OUTPUTWORD;
  SHELLWORDS(SOURCEWORD, OUTPUTWORD);
  if (OUTPUTWORD.find(' ') != std::string::npos) return OUTPUTWORD;
  std::vector<std::string> WORDS;
  SPLITAT(WITHOUTLEADINGBLANKS(COMMANDTAIL()), ' ', WORDS);
  return WORDS.size() < 2 ? std::string() : WORDS[1];
}

// The folder of PATH, as the user typed it, for the --list hint: the text up to its last backslash
// (the root of its drive when there is none, drive C: when it names none).
static std::string FOLDERHINT(const std::string& PATH) {
  const size_t LAST = PATH.rfind('\\');
  if (LAST != std::string::npos) return TYPEDSPELLING(PATH.substr(0, LAST + 1));
  return PATH.size() >= 2 && PATH[1] == ':' ? TYPEDSPELLING(PATH.substr(0, 2)) + "\\" : "C:\\";
}

void GETIO(std::string& SOURCEPATH, std::string& OUTPUTPATH) {
  std::string TEXT = WITHOUTLEADINGBLANKS(COMMANDTAIL());
  UPPERCASE(TEXT);
  if (TEXT.empty() || TEXT == "/?" || TEXT == "/H" || TEXT == "-?" || TEXT == "-H") {
    PRINTLINE("Syntax RECOVER RecoverFileName OutFileName");
    PRINTLINE("");
    PRINTLINE("Use Full Path Including Drive and driectory and Filename");
    PRINTLINE("");
    HOSTMESSAGE("this is the DOS help; --help shows the host options, such as --drive C=IMAGE");
    ENDPROGRAM(0);
  }
  std::string SOURCEWORD, OUTPUTWORD;
  SHELLWORDS(SOURCEWORD, OUTPUTWORD);
  if (SOURCEWORD.find(' ') != std::string::npos)
    USAGESTOP("the path '" + TYPEDSPELLING(SOURCEWORD) +
              "' holds a blank, and no DOS short name holds one; a file whose long name has a "
              "blank is found by its short name (My Report.txt by one such as MYREPO~1.TXT), "
              "which --list shows beside the long name: " +
              EDITION.NAME + " --drive ... --list '" + FOLDERHINT(SOURCEWORD) + "'");
  std::vector<std::string> WORDS;
  SPLITAT(TEXT, ' ', WORDS);
  WORDS.resize(3);  // the word list holds three; later words are not used
  SOURCEPATH = WORDS[0];
  OUTPUTPATH = WORDS[1];
  // Host names may hold blanks: the output the shell passed as one word is the output's name.
  if (OUTPUTWORD.find(' ') != std::string::npos) {
    OUTPUTPATH = OUTPUTWORD;
    UPPERCASE(OUTPUTPATH);
  }
}
