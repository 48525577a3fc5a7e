// exfatfetch starts here: the exFAT edition's run, from the host's words to the exit status.

#include <string>
#include <vector>

#include "exfat/program.h"
#include "platform/end_program.h"

int main(int argc, char** argv) {
  const std::vector<std::string> ARGUMENTS(argv + 1, argv + argc);
  ENDPROGRAM(RUNEXFATFETCH(ARGUMENTS));
}
