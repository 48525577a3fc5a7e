#include "platform/end_program.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/console.h"
#include "platform/exit_status.h"
#include "platform/progress.h"
#include "platform/run_end.h"

void ENDPROGRAM(const int& STATUS) {
  ENDPROGRESS();
  int ENDSTATUS = STATUS;
  if (FLUSHCONSOLE()) {
    // The run's own work is done and stays; only its lines on stdout are lost, which a run that
    // ends with 0 must not hide.
    const int REASON = CONSOLEFAILURE();
    HOSTMESSAGE(std::string("standard output could not be written") +
                (REASON != 0 ? std::string(": ") + std::strerror(REASON) : std::string()) +
                "; its lines are lost");
    if (STATUS == COPIED) ENDSTATUS = STDOUTLOST;
    std::clearerr(stdout);
  }
  std::fflush(stderr);
  std::exit(ENDSTATUS);
}
