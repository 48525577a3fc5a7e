#include "shell/program.h"

#include "inventory/modes.h"
#include "platform/host.h"
#include "recovery/driver.h"
#include "recovery/outcome.h"
#include "dirent/name_rules.h"
#include "recovery/path_parser.h"
#include "shell/command_line.h"

// The file services open the output under the user's own spelling of its name: the second word
// of the command tail as typed, which GETIO upper-cases.
static void TELLTYPEDOUTPUT() {
  std::vector<std::string> WORDS;
  SPLITAT(WITHOUTLEADINGBLANKS(COMMANDTAIL()), ' ', WORDS);
  if (WORDS.size() < 2) return;
  std::string UPPERCASED = WORDS[1];
  UPPERCASE(UPPERCASED);
  SETTYPEDOUTPUT(WORDS[1], UPPERCASED);
}

int RUNPROGRAM(const std::vector<std::string>& ARGUMENTS) {
  READHOSTOPTIONS(ARGUMENTS);
  BUILDINVALID();
  if (SETTINGS().LIST || SETTINGS().COPYALL) return RUNINVENTORYMODE();
  PRINTLINE("");
  PRINTLINE("Recover Fat 16 Files");
  PRINTLINE("Written by the fatfetch and recover developers");
  PRINTLINE("2026");
  PRINTLINE("");
  TELLTYPEDOUTPUT();
  GETIO(DRIVEFILE, OUTPATH);
  RUNSTATUS = NOTFOUND;
  GETFILE(DRIVEFILE, OUTPATH);
  return RUNSTATUS;
}
