#include "shell/program.h"

#include "dirent/name_rules.h"
#include "dirent/score.h"
#include "disk/partition_table.h"
#include "inventory/modes.h"
#include "inventory/volume_list.h"
#include "platform/console.h"
#include "platform/host_options.h"
#include "platform/settings.h"
#include "recovery/driver.h"
#include "recovery/outcome.h"
#include "recovery/path_parser.h"
#include "shell/command_line.h"

// The file services open the output under the user's own spelling of its name: the output word
// as typed, which GETIO upper-cases.
static void TELLTYPEDOUTPUT() {
  const std::string TYPED = TYPEDOUTPUT();
  std::string UPPERCASED = TYPED;
  UPPERCASE(UPPERCASED);
  SETTYPEDOUTPUT(TYPED, UPPERCASED);
}

int RUNPROGRAM(const std::vector<std::string>& ARGUMENTS) {
  READHOSTOPTIONS(ARGUMENTS, FINDVOLUME);
  BUILDINVALID();
  SCORING.DELETED = SETTINGS().DELETED;
  SCORING.ANYWRITER = SETTINGS().ANYWRITER;
  if (SETTINGS().VOLUMES) return RUNVOLUMESMODE();
  if (SETTINGS().LIST || SETTINGS().COPYALL) return RUNINVENTORYMODE();
  TELLTYPEDOUTPUT();  // first: when the output is standard output, the console moves to stderr
  PRINTLINE("");
  PRINTLINE("Recover Fat 16 Files");
  PRINTLINE("Written by the fatfetch and recover developers");
  PRINTLINE("2026");
  PRINTLINE("");
  GETIO(DRIVEFILE, OUTPATH);
  REFUSEWILDCARDS(DRIVEFILE);
  TYPEDPATH = TYPEDSOURCE();
  TYPEDPATHUTF8 = TYPEDSOURCEUTF8();
  TYPEDOUTPUTNAME = TYPEDOUTPUT();
  RUNSTATUS = NOTFOUND;
  GETFILE(DRIVEFILE, OUTPATH);
  ENDAMBIGUOUSDELETED();
  return RUNSTATUS;
}
