#!/bin/bash
# The inventory's benchmark: --list of a 2 GiB FAT32 volume with both FATs wiped against cat of the
# image, --copy-all of 1,000 files against mcopy -s of the intact image, side by side in one
# hyperfine run each, and peak memory (/usr/bin/time -v) for 100,000 entries and for the 2 GiB
# volume. Usage: bench/inventory.sh [BUILD]   (environment: RUNS, default 7; BENCHDIR, default
# BUILD/bench)
set -euo pipefail
BUILD=${1:-build}
WORK=${BENCHDIR:-$BUILD/bench}
RUNS=${RUNS:-7}
for TOOL in hyperfine mkfs.fat mcopy /usr/bin/time; do
  command -v "$TOOL" >/dev/null || { echo "bench: $TOOL is missing (apt-get install hyperfine dosfstools mtools time)" >&2; exit 1; }
done
for PROGRAM in fatfetch bench/make-many-entries; do
  [ -x "$BUILD/$PROGRAM" ] || { echo "bench: $BUILD/$PROGRAM is missing; run make first" >&2; exit 1; }
done
mkdir -p "$WORK"
export MTOOLS_SKIP_CHECK=1 SOURCE_DATE_EPOCH=803217600 TZ=UTC
F="$BUILD/fatfetch"

# The images, made once and kept: a 1 GiB file of random bytes in \DATA of a 2 GiB FAT32 volume,
# FATs zeroed; 1,000 files of 64 KiB in 10 folders (FATs intact, for mcopy); 100,000 entries.
if [ ! -f "$WORK/big.bin" ]; then
  echo "making the images in $WORK ..."
  head -c 1G /dev/urandom > "$WORK/big.bin.part" && mv "$WORK/big.bin.part" "$WORK/big.bin"
fi
if [ ! -f "$WORK/wiped2g.img" ]; then
  truncate -s 2G "$WORK/wiped2g.part"
  mkfs.fat -F 32 -i 12345678 "$WORK/wiped2g.part" >/dev/null
  mmd -i "$WORK/wiped2g.part" ::/DATA
  mcopy -i "$WORK/wiped2g.part" "$WORK/big.bin" ::/DATA/BIG.BIN
  RESERVED=$(od -An -t u2 -j 14 -N 2 "$WORK/wiped2g.part" | tr -d ' ')
  FATS=$(od -An -t u1 -j 16 -N 1 "$WORK/wiped2g.part" | tr -d ' ')
  FATSIZE=$(od -An -t u4 -j 36 -N 4 "$WORK/wiped2g.part" | tr -d ' ')
  dd if=/dev/zero of="$WORK/wiped2g.part" bs=512 seek="$RESERVED" count=$((FATS * FATSIZE)) conv=notrunc status=none
  mv "$WORK/wiped2g.part" "$WORK/wiped2g.img"
fi
[ -f "$WORK/files1k.img" ] || "$BUILD/bench/make-many-entries" "$WORK/files1k.img" 1000 65536 100
[ -f "$WORK/entries100k.img" ] || "$BUILD/bench/make-many-entries" "$WORK/entries100k.img" 100000 512 1000

# What is timed must be right first: the listing finds the big file, the copy brings every file.
"$F" --drive C="$WORK/wiped2g.img" --list 'C:\' | grep -q 'C:\\DATA\\BIG.BIN'
rm -rf "$WORK/copyall" "$WORK/mcopy"
"$F" --drive C="$WORK/files1k.img" --copy-all 'C:\' "$WORK/copyall" 2>/dev/null
mcopy -s -i "$WORK/files1k.img" ::/ "$WORK/mcopy"
diff -r "$WORK/copyall" "$WORK/mcopy"

echo "timing ($RUNS runs each, after 2 warm-up runs) ..."
hyperfine -N --warmup 2 --runs "$RUNS" --style none --export-markdown "$WORK/list.md" \
  -n "cat 2 GiB image" "cat $WORK/wiped2g.img" \
  -n "fatfetch --list 2 GiB, FATs wiped" "$F --drive C=$WORK/wiped2g.img --list C:\\" >/dev/null
hyperfine --warmup 2 --runs "$RUNS" --style none --export-markdown "$WORK/copy.md" \
  --prepare "rm -rf $WORK/copyall $WORK/mcopy; sync" \
  -n "mcopy -s, 1,000 files" "mcopy -s -i $WORK/files1k.img ::/ $WORK/mcopy" \
  -n "fatfetch --copy-all, 1,000 files" "$F --drive C=$WORK/files1k.img --copy-all 'C:\\' $WORK/copyall 2>/dev/null" >/dev/null

peak() {  # the largest resident set of one run, in KiB
  { /usr/bin/time -v "$@" 2>&1 >/dev/null || true; } | sed -n 's/.*Maximum resident set size (kbytes): //p'
}
rm -rf "$WORK/copy100k"
LIST100K=$(peak "$F" --drive C="$WORK/entries100k.img" --list --json 'C:\')
COPY100K=$(peak "$F" --drive C="$WORK/entries100k.img" --copy-all 'C:\' "$WORK/copy100k")
LIST2G=$(peak "$F" --drive C="$WORK/wiped2g.img" --list 'C:\')
COPY2G=$(peak "$F" --drive C="$WORK/wiped2g.img" --copy-all 'C:\' "$WORK/copy2g")
rm -rf "$WORK/copy100k" "$WORK/copy2g" "$WORK/copyall" "$WORK/mcopy"

echo
echo "Machine: $(nproc) cores, $(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo), $(uname -sr)"
echo
cat "$WORK/list.md"
echo
cat "$WORK/copy.md"
echo
echo "Peak memory (max RSS): --list of 100,000 entries $LIST100K KiB, --copy-all of them $COPY100K KiB;"
echo "--list of the 2 GiB volume (a 1 GiB file) $LIST2G KiB, --copy-all of it $COPY2G KiB"
