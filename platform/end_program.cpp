#include <cstdio>
#include <cstdlib>

#include "platform/host.h"

void ENDPROGRAM(const int& STATUS) {
  ENDPROGRESS();
  std::fflush(stdout);
  std::fflush(stderr);
  std::exit(STATUS);
}
