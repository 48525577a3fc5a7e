// fatfetch and recover: both programs start here; the build links each with its own edition.

#include <string>
#include <vector>

#include "platform/host.h"
#include "shell/program.h"

int main(int argc, char** argv) {
  const std::vector<std::string> ARGUMENTS(argv + 1, argv + argc);
  ENDPROGRAM(RUNPROGRAM(ARGUMENTS));
}
