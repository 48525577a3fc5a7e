// ENDPROGRAM for the fuzzer: the run is over, the process goes on.

#include <cstdio>

#include "fuzz/end_of_run.h"
#include "platform/end_program.h"
#include "platform/progress.h"

void ENDPROGRAM(const int& STATUS) {
  ENDPROGRESS();
  std::fflush(stdout);
  throw ENDOFRUN{STATUS};
}
