#!/bin/bash
# exfatfetch's benchmark: the copy of a 1 GiB file against dd of the same bytes (new output, and
# over an existing one),
# --list 'C:\' of a 2 GiB volume after a quick format (every directory lost) against cat of the
# image, side by side in one hyperfine run each, and peak memory (/usr/bin/time -v) for 100,000
# entries in one folder. The 2 GiB volume is written by exfat-fuse on a loop device, which needs
# root: without it the script says so and skips those rows. Usage: bench/exfat.sh [BUILD]
# (environment: RUNS, default 7; BENCHDIR, default BUILD/bench)
set -euo pipefail
BUILD=${1:-build}
WORK=${BENCHDIR:-$BUILD/bench}
RUNS=${RUNS:-7}
for TOOL in hyperfine mkfs.exfat /usr/bin/time; do
  command -v "$TOOL" >/dev/null || { echo "bench: $TOOL is missing (apt-get install hyperfine exfatprogs time)" >&2; exit 1; }
done
for PROGRAM in exfatfetch bench/make-exfat-many; do
  [ -x "$BUILD/$PROGRAM" ] || { echo "bench: $BUILD/$PROGRAM is missing; run make first" >&2; exit 1; }
done
mkdir -p "$WORK"
X="$BUILD/exfatfetch"
[ -f "$WORK/exfat100k.img" ] || "$BUILD/bench/make-exfat-many" "$WORK/exfat100k.img" 100000

peak() {  # the largest resident set of one run, in KiB
  { /usr/bin/time -v "$@" 2>&1 >/dev/null || true; } | sed -n 's/.*Maximum resident set size (kbytes): //p'
}
rm -rf "$WORK/exfatcopy100k"
LIST100K=$(peak "$X" --drive C="$WORK/exfat100k.img" --list --json 'C:\')
COPY100K=$(peak "$X" --drive C="$WORK/exfat100k.img" --copy-all 'C:\' "$WORK/exfatcopy100k")
rm -rf "$WORK/exfatcopy100k"

echo
echo "Machine: $(nproc) cores, $(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo), $(uname -sr)"
echo "Peak memory (max RSS) of exfatfetch: --list --json of 100,000 entries $LIST100K KiB, --copy-all of them $COPY100K KiB"

if [ "$(id -u)" -ne 0 ] || ! command -v mount.exfat-fuse >/dev/null; then
  echo "bench: the 2 GiB exFAT rows need root and exfat-fuse (a loop device); skipped"
  exit 0
fi
if [ ! -f "$WORK/exfat2g.img" ]; then
  echo "making the 2 GiB exFAT volume in $WORK ..."
  truncate -s 2G "$WORK/exfat2g.part"
  mkfs.exfat "$WORK/exfat2g.part" >/dev/null
  LOOP=$(losetup -f --show "$WORK/exfat2g.part")
  mkdir -p "$WORK/exfatmount"
  mount.exfat-fuse "$LOOP" "$WORK/exfatmount"
  mkdir -p "$WORK/exfatmount/DATA" "$WORK/exfatmount/DCIM/100MEDIA"
  head -c 1G /dev/urandom > "$WORK/exfatmount/DATA/random.bin"
  for I in $(seq 1 200); do head -c 200000 /dev/urandom > "$WORK/exfatmount/DCIM/100MEDIA/IMG_$I.JPG"; done
  umount "$WORK/exfatmount"
  losetup -d "$LOOP"
  mv "$WORK/exfat2g.part" "$WORK/exfat2g.img"
fi
if [ ! -f "$WORK/exfat2g-qf.img" ]; then
  cp --sparse=always "$WORK/exfat2g.img" "$WORK/exfat2g-qf.part"
  mkfs.exfat "$WORK/exfat2g-qf.part" >/dev/null
  mv "$WORK/exfat2g-qf.part" "$WORK/exfat2g-qf.img"
fi
# dd's bytes: the file's clusters from the boot sector's heap offset and cluster size.
FIRST=$("$X" --drive C="$WORK/exfat2g.img" --list --json 'C:\DATA\random.bin' | sed -n 's/.*"cluster": \([0-9]*\).*/\1/p')
HEAP=$(od -An -t u4 -j 88 -N 4 "$WORK/exfat2g.img" | tr -d ' ')
SHIFT=$(( $(od -An -t u1 -j 108 -N 1 "$WORK/exfat2g.img" | tr -d ' ') + $(od -An -t u1 -j 109 -N 1 "$WORK/exfat2g.img" | tr -d ' ') ))
SKIP=$(( HEAP * 512 + (FIRST - 2) * (1 << SHIFT) ))  # bytes
# What is timed must be right first.
"$X" --drive C="$WORK/exfat2g.img" 'C:\DATA\random.bin' "$WORK/exfat.out" 2>/dev/null
dd if="$WORK/exfat2g.img" of="$WORK/exfat.dd" bs=1M iflag=skip_bytes,count_bytes skip="$SKIP" count=1073741824 status=none
cmp "$WORK/exfat.out" "$WORK/exfat.dd"
"$X" --drive C="$WORK/exfat2g-qf.img" --list 'C:\' | grep -q 'FOUND.000\\DIR.*\\100MEDIA\\IMG_200.JPG'
echo "timing ($RUNS runs each, after 2 warm-up runs) ..."
hyperfine --warmup 2 --runs "$RUNS" --style none --export-markdown "$WORK/exfatcopy.md" \
  --prepare "rm -f $WORK/exfat.out $WORK/exfat.dd; sync" \
  -n "dd bs=1M, 1 GiB" "dd if=$WORK/exfat2g.img of=$WORK/exfat.dd bs=1M iflag=skip_bytes,count_bytes skip=$SKIP count=1073741824 status=none" \
  -n "exfatfetch, 1 GiB" "$X --drive C=$WORK/exfat2g.img 'C:\\DATA\\random.bin' $WORK/exfat.out 2>/dev/null" >/dev/null
# The same over outputs that exist already (each is written over, from its first byte).
hyperfine --warmup 2 --runs "$RUNS" --style none --export-markdown "$WORK/exfatcopyover.md" \
  -n "dd bs=1M, 1 GiB, over an existing file" "dd if=$WORK/exfat2g.img of=$WORK/exfat.dd bs=1M iflag=skip_bytes,count_bytes skip=$SKIP count=1073741824 conv=notrunc status=none" \
  -n "exfatfetch, 1 GiB, over an existing file" "$X --drive C=$WORK/exfat2g.img 'C:\\DATA\\random.bin' $WORK/exfat.out 2>/dev/null" >/dev/null
hyperfine -N --warmup 2 --runs "$RUNS" --style none --export-markdown "$WORK/exfatlist.md" \
  -n "cat 2 GiB image" "cat $WORK/exfat2g-qf.img" \
  -n "exfatfetch --list 2 GiB, quick-formatted" "$X --drive C=$WORK/exfat2g-qf.img --list C:\\" >/dev/null
rm -f "$WORK/exfat.out" "$WORK/exfat.dd"
echo
cat "$WORK/exfatcopy.md"
echo
cat "$WORK/exfatcopyover.md"
echo
cat "$WORK/exfatlist.md"
