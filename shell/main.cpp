// fatfetch and recover: both programs start here; the build links each with its own edition.

#include <new>
#include <string>
#include <vector>

#include "platform/host.h"
#include "shell/program.h"

int main(int argc, char** argv) {
  // Memory that runs out before the host has prepared the run (the words' own copies, under a
  // tight ulimit -v) ends it as any shortage does, with status 71, not with an abort.
  std::set_new_handler(OUTOFMEMORY);
  const std::vector<std::string> ARGUMENTS(argv + 1, argv + argc);
  ENDPROGRAM(RUNPROGRAM(ARGUMENTS));
}
