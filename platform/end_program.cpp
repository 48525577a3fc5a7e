#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host.h"

void ENDPROGRAM(const int& STATUS) {
  ENDPROGRESS();
  int ENDSTATUS = STATUS;
  errno = 0;
  const bool FAILED = std::fflush(stdout) != 0 || std::ferror(stdout);
  if (FAILED) {
    // The run's own work is done and stays; only its lines on stdout are lost, which a run that
    // ends with 0 must not hide.
    const int REASON = errno;
    HOSTMESSAGE(std::string("standard output could not be written") +
                (REASON != 0 ? std::string(": ") + std::strerror(REASON) : std::string()) +
                "; its lines are lost");
    if (STATUS == 0) ENDSTATUS = 72;
    std::clearerr(stdout);
  }
  std::fflush(stderr);
  std::exit(ENDSTATUS);
}
