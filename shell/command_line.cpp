#include "shell/command_line.h"

#include <cstdint>

#include "dirent/name_rules.h"
#include "platform/console.h"
#include "platform/end_program.h"
#include "platform/host_options.h"
#include "recovery/path_parser.h"

std::string DRIVEFILE;
std::string OUTPATH;

std::string WITHOUTLEADINGBLANKS(const std::string& TEXT) {
  const size_t FIRST = TEXT.find_first_not_of(' ');
  return FIRST == std::string::npos ? std::string() : TEXT.substr(FIRST);
}

// The shell words that hold the source path and the output name: the first with something in it
// once its leading blanks are gone (the tail loses them), and the one after it.
static void SHELLWORDS(std::string& SOURCEWORD, std::string& OUTPUTWORD, size_t& AT) {
  SOURCEWORD.clear();
  OUTPUTWORD.clear();
  const std::vector<std::string>& WORDS = DOSWORDS();
  for (AT = 0; AT < WORDS.size(); ++AT) {
    SOURCEWORD = WITHOUTLEADINGBLANKS(WORDS[AT]);
    if (SOURCEWORD.empty()) continue;
    if (AT + 1 < WORDS.size()) OUTPUTWORD = WORDS[AT + 1];
    return;
  }
}

static void SHELLWORDS(std::string& SOURCEWORD, std::string& OUTPUTWORD) {
  size_t AT = 0;
  SHELLWORDS(SOURCEWORD, OUTPUTWORD, AT);
}

std::string TYPEDSOURCE() {
  std::string SOURCEWORD, OUTPUTWORD;
  SHELLWORDS(SOURCEWORD, OUTPUTWORD);
  // A long name may hold blanks: the path the shell passed as one word is the path, whole.
  if (SOURCEWORD.find(' ') != std::string::npos) return SOURCEWORD;
  std::vector<std::string> WORDS;
  SPLITAT(WITHOUTLEADINGBLANKS(COMMANDTAIL()), ' ', WORDS);
  return WORDS.empty() ? std::string() : WORDS[0];
}

std::string TYPEDSOURCEUTF8() {
  std::string SOURCEWORD, OUTPUTWORD;
  size_t AT = 0;
  SHELLWORDS(SOURCEWORD, OUTPUTWORD, AT);
  const std::vector<std::string>& TYPED = TYPEDWORDS();
  return AT < TYPED.size() ? WITHOUTLEADINGBLANKS(TYPED[AT]) : std::string();
}

std::string TYPEDOUTPUT() {
  std::string SOURCEWORD, OUTPUTWORD;
  SHELLWORDS(SOURCEWORD, OUTPUTWORD);
  if (SOURCEWORD.find(' ') != std::string::npos || OUTPUTWORD.find(' ') != std::string::npos)
    return OUTPUTWORD;
  std::vector<std::string> WORDS;
  SPLITAT(WITHOUTLEADINGBLANKS(COMMANDTAIL()), ' ', WORDS);
  return WORDS.size() < 2 ? std::string() : WORDS[1];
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
  std::vector<std::string> WORDS;
  SPLITAT(TEXT, ' ', WORDS);
  WORDS.resize(3);  // the word list holds three; later words are not used
  SOURCEPATH = WORDS[0];
  OUTPUTPATH = WORDS[1];
  // Long names may hold blanks: the path the shell passed as one word is the path, and the word
  // after it the output.
  if (SOURCEWORD.find(' ') != std::string::npos) {
    SOURCEPATH = SOURCEWORD;
    UPPERCASE(SOURCEPATH);
    OUTPUTPATH = OUTPUTWORD;
    UPPERCASE(OUTPUTPATH);
  }
  // Host names may hold blanks: the output the shell passed as one word is the output's name.
  if (OUTPUTWORD.find(' ') != std::string::npos) {
    OUTPUTPATH = OUTPUTWORD;
    UPPERCASE(OUTPUTPATH);
  }
}
