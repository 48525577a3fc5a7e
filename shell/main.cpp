// fatfetch and recover: both programs start here; the build links each with its own edition.

#include <new>
#include <string>
#include <vector>

#include "platform/end_program.h"
#include "platform/run_end.h"
#include "shell/program.h"

int main(int argc, char** argv) {
  // Before the first allocation: under a tight memory limit the words' own copy may already find
  // no memory, and then the run ends with the one line and 71, not an abort of the runtime's.
  PREPARERUN();
  const std::vector<std::string> ARGUMENTS(argv + 1, argv + argc);
  ENDPROGRAM(RUNPROGRAM(ARGUMENTS));
}
