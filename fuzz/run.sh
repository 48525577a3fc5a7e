#!/bin/sh
# Runs each edition's fuzz target for SECONDS seconds (default 10) from the seeds of our image
# writer, the inputs that once found faults, and the corpus grown so far. A crash, a leak, a
# sanitizer report, or an input that takes over five seconds (a hang: one takes a tenth of a
# second, but a loaded machine can stall its file calls for a second) fails the run; the input
# is kept in BUILD/artifacts. Usage: fuzz/run.sh [BUILD] [SECONDS]
#
# Everything a target prints, the programs' own lines for every input among it (thousands a
# second), goes to BUILD/fuzz-EDITION.log. Shown here: what was run and how it ended; for a fault,
# the fuzzer's and the sanitizer's report, the input it was found with, and the log. The last line
# names the logs.
set -eu
BUILD=${1:-build-fuzz}
SECONDS_EACH=${2:-10}
mkdir -p "$BUILD/seeds" "$BUILD/artifacts"
"$BUILD/fuzz/make-fuzz-seeds" "$BUILD/seeds/fatfetch" "$BUILD/seeds/recover" "$BUILD/seeds/exfatfetch"
mkdir -p fuzz/regressions/exfatfetch
# The lines of a log that are the programs' own (each begins with the program's name), the
# fuzzer's progress and its dictionary: the rest is the fuzzer's and the sanitizers' report.
PROGRAMLINES='^(fatfetch|recover|exfatfetch): |^#[0-9]|^"|^###|^	NEW_FUNC'
for EDITION in fatfetch recover exfatfetch; do
  mkdir -p "$BUILD/corpus/$EDITION"
  LOG="$BUILD/fuzz-$EDITION.log"
  echo "== fuzzing $EDITION for $SECONDS_EACH seconds"
  STATUS=0
  "$BUILD/fuzz/fuzz-$EDITION" -max_total_time="$SECONDS_EACH" -timeout=5 -max_len=65536 \
    -rss_limit_mb=2048 -close_fd_mask=1 -print_final_stats=1 \
    -artifact_prefix="$BUILD/artifacts/$EDITION-" \
    "$BUILD/corpus/$EDITION" "$BUILD/seeds/$EDITION" "fuzz/regressions/$EDITION" \
    > "$LOG" 2>&1 || STATUS=$?
  if [ "$STATUS" -ne 0 ]; then
    # The report, without the programs' lines that came before it; the last 150 of its lines hold
    # the sanitizer's trace and the input's name.
    grep -a -v -E "$PROGRAMLINES" "$LOG" | tail -n 150 || true
    ARTIFACT=$(sed -n 's/.*Test unit written to \([^ ]*\).*/\1/p' "$LOG" | tail -n 1)
    echo "fuzz: $EDITION found a fault (status $STATUS); the input is" \
      "${ARTIFACT:-in $BUILD/artifacts/}; everything it printed is in $LOG" >&2
    exit 1
  fi
  # How it went: the number of inputs run, in how long, and the final statistics.
  grep -a -E '^Done [0-9]+ runs|^stat::' "$LOG" || true
done
echo "fuzz: no fault in any edition; what the targets printed is in" \
  "$BUILD/fuzz-fatfetch.log, $BUILD/fuzz-recover.log and $BUILD/fuzz-exfatfetch.log"
