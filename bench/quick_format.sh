#!/bin/bash
# The quick-format fetch: a 2 GiB FAT32 card whose root grew past its first cluster, with a photo
# in \DCIM\100PHOTO, formatted again in place (a quick format: new boot sector, empty FATs and
# an empty first root cluster; the old tree stays). The old path must still bring the photo
# back, and fast: the root scan must not read the whole data region for it.
# Usage: bench/quick_format.sh [BUILD [OTHERBUILD]]   (environment: RUNS, default 7; BENCHDIR,
# default BUILD/bench). With OTHERBUILD, its fatfetch is timed beside BUILD's (before and after).
set -euo pipefail
BUILD=${1:-build}
OTHER=${2:-}
WORK=${BENCHDIR:-$BUILD/bench}
RUNS=${RUNS:-7}
for TOOL in hyperfine mkfs.fat mcopy mmd; do
  command -v "$TOOL" >/dev/null || { echo "quick_format: $TOOL is missing (apt-get install hyperfine dosfstools mtools)" >&2; exit 1; }
done
[ -x "$BUILD/fatfetch" ] || { echo "quick_format: $BUILD/fatfetch is missing; run make first" >&2; exit 1; }
mkdir -p "$WORK"
export MTOOLS_SKIP_CHECK=1 SOURCE_DATE_EPOCH=803217600 TZ=UTC
IMAGE="$WORK/quick.img"
if [ ! -f "$IMAGE" ]; then
  echo "making $IMAGE ..."
  PART="$WORK/quick.part"
  rm -f "$PART"
  truncate -s 2G "$PART"
  mkfs.fat -F 32 -i 12345678 -n CARD "$PART" >/dev/null
  FILES="$WORK/quick.files"
  rm -rf "$FILES" && mkdir -p "$FILES"
  # 4 KiB clusters hold 128 slots: 140 files grow the root into a later cluster.
  for N in $(seq 1 140); do printf 'file %s\n' "$N" > "$FILES/FILE$N.TXT"; done
  mcopy -i "$PART" "$FILES"/FILE*.TXT ::/
  mmd -i "$PART" ::/DCIM ::/DCIM/100PHOTO
  head -c 100M /dev/urandom > "$WORK/quick.jpg"
  mcopy -i "$PART" "$WORK/quick.jpg" ::/DCIM/100PHOTO/IMG_0001.JPG
  mkfs.fat -F 32 -i 12345678 -n CARD "$PART" >/dev/null   # the quick format, in place
  rm -rf "$FILES"
  mv "$PART" "$IMAGE"
fi
for PROGRAM in "$BUILD/fatfetch" ${OTHER:+"$OTHER/fatfetch"}; do
  "$PROGRAM" --drive C="$IMAGE" 'C:\DCIM\100PHOTO\IMG_0001.JPG' "$WORK/quick.out" >/dev/null 2>&1 || true
  cmp -s "$WORK/quick.out" "$WORK/quick.jpg" || { echo "quick_format: $PROGRAM did not bring the photo back" >&2; exit 1; }
done
# The photo (100 MiB), a file of the old root's later cluster, and, for scale, a name that is
# nowhere: the scan of the whole 2 GiB data region.
COMMANDS=()
for WANTED in 'C:\DCIM\100PHOTO\IMG_0001.JPG' 'C:\FILE99.TXT' 'C:\NOWHERE.TXT'; do
  for PROGRAM in "$BUILD/fatfetch" ${OTHER:+"$OTHER/fatfetch"}; do
    COMMANDS+=("$PROGRAM --drive C=$IMAGE '$WANTED' $WORK/quick.out || true")
  done
done
hyperfine --warmup 1 --runs "$RUNS" --style basic "${COMMANDS[@]}" 2>&1 | grep -v '^ *$'
rm -f "$WORK/quick.out"
