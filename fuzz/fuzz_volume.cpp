// The libFuzzer target of each edition: GETFILE end to end, for a few fixed paths, and the
// inventory of the whole volume, on a volume whose first bytes are the fuzz input and whose other
// sectors read as zeros. The output goes to a temporary folder under a file size limit, so that no
// input can make a run write for long.

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dirent/name_rules.h"
#include "dirent/score.h"
#include "disk/partition_table.h"
#include "fuzz/end_of_run.h"
#include "inventory/listing.h"
#include "inventory/walk.h"
#include "platform/drive_table.h"
#include "platform/seams.h"
#include "recovery/driver.h"
#include "recovery/outcome.h"
#include "recovery/path_parser.h"
#include "tests/fuzz_paths.h"

namespace {

// Paths walked again with --deleted and --any-writer: "?" for a deleted entry's lost first
// character, which reads the long-name slots before it and the folder around it.
const char* const DELETEDPATHS[] = {"C:\\?EADME.TXT", "C:\\DOCS\\?LD.TXT", "C:\\?OCS\\?.TXT"};

const rlim_t OUTPUTLIMIT = 2 << 20;  // the most a run may write, and more than the volume
int VOLUME = -1;
std::string FOLDER;

void RUNONE(const std::string& PATH) {
  // A write past the limit fails as a write, as in the programs; set for each run, since the
  // fuzzer puts its own handler in place after its start.
  std::signal(SIGXFSZ, SIG_IGN);
  FORGETDRIVES();
  CLEARSECTORFAULTS();
  // A sector 0 the drive table refuses (a protective MBR with no valid GPT) ends the run
  // there, as the program's usage error (USAGEERROR) does.
  std::string PROBLEM;
  if (!MAPDRIVE("C=/proc/self/fd/" + std::to_string(VOLUME), PROBLEM, FINDVOLUME)) return;
  BUILDINVALID();
  DRIVEPATH = PATHLIST();
  DRIVEPATHNO = 0;
  RUNSTATUS = NOTFOUND;
  TYPEDPATH = PATH;      // the reasons a run gives quote the path as typed
  TYPEDPATHUTF8 = PATH;  // and its elements' long forms come from it
  std::string SOURCE = PATH;
  std::string OUTPUT = FOLDER + "/OUT.BIN";
  try {
    GETFILE(SOURCE, OUTPUT);
  } catch (const ENDOFRUN&) {
    CLOSEOUTPUT();  // an error stop in the middle of the copy left it open
  }
  unlink(OUTPUT.c_str());
}

// The inventory under PATH, deleted entries too, and every entry's two listing lines.
void LISTALL(const std::string& PATH) {
  FORGETDRIVES();
  CLEARSECTORFAULTS();
  std::string PROBLEM;
  if (!MAPDRIVE("C=/proc/self/fd/" + std::to_string(VOLUME), PROBLEM)) return;
  BUILDINVALID();
  TYPEDPATHUTF8 = PATH;
  std::string SOURCE = PATH;
  INVENTORY ALL;
  VOLUMELAYOUT LAYOUT;
  try {
    if (TAKEINVENTORY(SOURCE, true, true, ALL, LAYOUT, PROBLEM) != WALKED) return;
    size_t BYTES = 0;
    VISITENTRIES(ALL, [&](const ENTRYRECORD& E) {
      BYTES += JSONLINE(ALL, E).size() + HUMANLINE(ALL, E).size();
    });
    if (BYTES == 0) std::abort();  // every entry has a line
  } catch (const ENDOFRUN&) {}
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  VOLUME = memfd_create("volume", MFD_CLOEXEC);
  char TEMPLATE[] = "/tmp/fuzz-output-XXXXXX";
  if (VOLUME < 0 || !mkdtemp(TEMPLATE)) std::abort();
  FOLDER = TEMPLATE;
  const rlimit LIMIT = {OUTPUTLIMIT, OUTPUTLIMIT};
  setrlimit(RLIMIT_FSIZE, &LIMIT);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* DATA, size_t SIZE) {
  if (SIZE > FUZZVOLUMEBYTES) return 0;
  if (ftruncate(VOLUME, 0) != 0 || pwrite(VOLUME, DATA, SIZE, 0) != ssize_t(SIZE) ||
      ftruncate(VOLUME, off_t(FUZZVOLUMEBYTES)) != 0)
    std::abort();
  for (const char* PATH : FUZZPATHS) RUNONE(PATH);
  SCORING = SCORERULES{true, true};
  for (const char* PATH : DELETEDPATHS) RUNONE(PATH);
  SCORING = SCORERULES();
  LISTALL("C:\\");
  LISTALL("C:\\DOCS");  // a typed path: its folders' later clusters placed by evidence
  return 0;
}
