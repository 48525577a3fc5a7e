// The libFuzzer target of exfatfetch: the walk of a volume whose first bytes are the fuzz input
// (deleted sets too), the pass over its cluster heap, the listing lines of every entry, the
// lookup of a few fixed paths, and the copy of every file into a temporary file under a size
// limit, so that no input can make a run write for long.

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "disk/partition_table.h"
#include "exfat/copy.h"
#include "exfat/records.h"
#include "exfat/tree.h"
#include "fuzz/end_of_run.h"
#include "inventory/listing.h"
#include "platform/drive_table.h"
#include "platform/output_file.h"
#include "platform/page_buffer.h"
#include "platform/seams.h"
#include "tests/fuzz_paths.h"

namespace {

const rlim_t OUTPUTLIMIT = 2 << 20;
int VOLUME = -1;
std::string FOLDER;
const char* const NAMES[] = {"README.TXT", "DCIM", "Été", "FOUND.000"};

void RUNALL() {
  std::signal(SIGXFSZ, SIG_IGN);
  FORGETDRIVES();
  CLEARSECTORFAULTS();
  std::string PROBLEM;
  if (!MAPDRIVE("C=/proc/self/fd/" + std::to_string(VOLUME), PROBLEM, FINDEXFATVOLUME)) return;
  EXFATTREE TREE;
  std::vector<std::string> NOTES;
  try {
    if (!WALKVOLUME(3, false, true, TREE, NOTES, PROBLEM)) return;
    for (const char* NAME : NAMES) {
      std::vector<uint16_t> UNITS;
      NAMEUNITS(NAME, UNITS);
      for (const EXFATNODE& NODE : TREE.NODES) (void)NAMEMATCHES(TREE, NODE, UNITS);
    }
    PASSOVERHEAP(TREE, true);
    size_t ENTRIES = 0, BYTES = 0;
    VISITINVENTORY(TREE, -1, "C:\\", [&](const INVENTORY& ALL, const ENTRYRECORD& E) {
      ++ENTRIES;
      BYTES += JSONLINE(ALL, E).size() + HUMANLINE(ALL, E).size();
    });
    if (ENTRIES != 0 && BYTES == 0) std::abort();  // every entry has a line
    const PAGEBUFFER AREA = NEWPAGEBUFFER(1 << 16);
    const std::string OUTPUT = FOLDER + "/OUT.BIN";
    for (const EXFATNODE& NODE : TREE.NODES) {
      if (NODE.ISDIR()) continue;
      uint16_t HANDLE = 0;
      unlink(OUTPUT.c_str());
      if (FILECREATE(OUTPUT, HANDLE) != 0) std::abort();
      COPYFACTS FACTS;
      COPYNODE(TREE, NODE, HANDLE, AREA[0], 1 << 16, FACTS);
      FILECLOSE(HANDLE);
    }
    unlink(OUTPUT.c_str());
  } catch (const ENDOFRUN&) {
  }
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
  RUNALL();
  return 0;
}
