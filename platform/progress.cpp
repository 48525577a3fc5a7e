#include "platform/progress.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>

#include "platform/edition.h"

namespace {

struct PROGRESSLINE {
  bool ACTIVE = false;
  bool TERMINAL = false;
  bool SHOWN = false;
  bool INBYTES = false;
  std::string WHAT;
  uint64_t TOTAL = 0;
  double STARTED = 0;
  double DRAWN = 0;
};
PROGRESSLINE LINE;

// Monotonic time, so setting the system clock during a run does not upset the rate or the redraw
// interval.
double NOW() {
  timespec T{};
  clock_gettime(CLOCK_MONOTONIC, &T);
  return double(T.tv_sec) + double(T.tv_nsec) / 1e9;
}

void PUT(const std::string& TEXT) {
  size_t DONE = 0;
  while (DONE < TEXT.size()) {
    const ssize_t N = write(2, TEXT.data() + DONE, TEXT.size() - DONE);
    if (N <= 0) return;  // a progress line is worth no error of its own
    DONE += size_t(N);
  }
}

}  // namespace

void STARTPROGRESS(const std::string& WHAT, const uint64_t& TOTAL, const bool& INBYTES) {
  // Erases a line still on screen from an earlier task before its state is replaced.
  ENDPROGRESS();
  LINE.ACTIVE = true;
  LINE.TERMINAL = isatty(2) == 1;
  LINE.INBYTES = INBYTES;
  LINE.WHAT = WHAT;
  LINE.TOTAL = TOTAL;
  LINE.STARTED = LINE.TERMINAL ? NOW() : 0;
  LINE.DRAWN = 0;
}

void SHOWPROGRESS(const uint64_t& DONE) {
  if (!LINE.ACTIVE || !LINE.TERMINAL) return;
  const double HERE = NOW();
  const double RUNNING = HERE - LINE.STARTED;
  // The one-second wait also keeps RUNNING well away from zero for the division below.
  if (RUNNING < 1.0 || HERE - LINE.DRAWN < 0.25) return;  // the first after a second, 4 a second
  LINE.DRAWN = HERE;
  const uint64_t BYTESDONE = LINE.INBYTES ? DONE : DONE * 512;
  // A TOTAL of zero counts as finished and avoids dividing by zero.
  const unsigned PERCENT = LINE.TOTAL ? unsigned(DONE * 100 / LINE.TOTAL) : 100;
  const double RATE = double(BYTESDONE) / RUNNING / 1048576.0;
  char TEXT[160];
  if (LINE.INBYTES)
    std::snprintf(TEXT, sizeof TEXT, "\r%s: %s: %llu of %llu MiB (%u%%), %.0f MiB/s\033[K",
                  EDITION.NAME, LINE.WHAT.c_str(), static_cast<unsigned long long>(DONE >> 20),
                  static_cast<unsigned long long>(LINE.TOTAL >> 20), PERCENT, RATE);
  else
    std::snprintf(TEXT, sizeof TEXT, "\r%s: %s: %llu of %llu sectors (%u%%), %.0f MiB/s\033[K",
                  EDITION.NAME, LINE.WHAT.c_str(), static_cast<unsigned long long>(DONE),
                  static_cast<unsigned long long>(LINE.TOTAL), PERCENT, RATE);
  PUT(TEXT);
  LINE.SHOWN = true;
}

void ENDPROGRESS() {
  // Without SHOWN, these control characters would reach a redirected stderr.
  if (LINE.SHOWN) PUT("\r\033[K");
  LINE = PROGRESSLINE();
}
