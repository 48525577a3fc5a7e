#!/bin/sh
# Runs each edition's fuzz target for SECONDS seconds (default 10) from the seeds of our image
# writer, the inputs that once found faults, and the corpus grown so far. A crash, a leak, a
# sanitizer report, or an input that takes over five seconds (a hang: one takes a tenth of a
# second, but a loaded machine can stall its file calls for a second) fails the run; the input
# is kept in BUILD/artifacts. Usage: fuzz/run.sh [BUILD] [SECONDS]
set -eu
BUILD=${1:-build-fuzz}
SECONDS_EACH=${2:-10}
mkdir -p "$BUILD/seeds" "$BUILD/artifacts"
"$BUILD/fuzz/make-fuzz-seeds" "$BUILD/seeds/fatfetch" "$BUILD/seeds/recover" "$BUILD/seeds/exfatfetch"
mkdir -p fuzz/regressions/exfatfetch
for EDITION in fatfetch recover exfatfetch; do
  mkdir -p "$BUILD/corpus/$EDITION"
  echo "== fuzzing $EDITION for $SECONDS_EACH seconds"
  STATUS=0
  "$BUILD/fuzz/fuzz-$EDITION" -max_total_time="$SECONDS_EACH" -timeout=5 -max_len=65536 \
    -rss_limit_mb=2048 -close_fd_mask=1 -print_final_stats=1 \
    -artifact_prefix="$BUILD/artifacts/$EDITION-" \
    "$BUILD/corpus/$EDITION" "$BUILD/seeds/$EDITION" "fuzz/regressions/$EDITION" \
    > "$BUILD/fuzz-$EDITION.log" 2>&1 || STATUS=$?
  # The log without its progress lines and dictionary: the findings and the final statistics.
  grep -v -e '^#[0-9]' -e '^"' -e '^###' "$BUILD/fuzz-$EDITION.log" || true
  if [ "$STATUS" -ne 0 ]; then
    echo "fuzz: $EDITION found a fault (status $STATUS); the input is in $BUILD/artifacts/" >&2
    exit 1
  fi
done
