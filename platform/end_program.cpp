#include <cstdio>
#include <cstdlib>

#include "platform/host.h"

void ENDPROGRAM(const int& STATUS) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::exit(STATUS);
}
