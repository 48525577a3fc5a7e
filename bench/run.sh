#!/bin/bash
# The benchmark: fatfetch and recover side by side with dd, cat and mcopy on the same images,
# warm page cache, medians of RUNS runs each (hyperfine), and peak memory (/usr/bin/time -v).
# Usage: bench/run.sh [BUILD]   (environment: RUNS, default 7; BENCHDIR, default BUILD/bench)
set -euo pipefail
BUILD=${1:-build}
WORK=${BENCHDIR:-$BUILD/bench}
RUNS=${RUNS:-7}
for TOOL in hyperfine mkfs.fat mcopy mshowfat /usr/bin/time; do
  command -v "$TOOL" >/dev/null || { echo "bench: $TOOL is missing (apt-get install hyperfine dosfstools mtools time)" >&2; exit 1; }
done
for PROGRAM in fatfetch recover bench/make-bench-directory bench/plain-dos-stamps; do
  [ -x "$BUILD/$PROGRAM" ] || { echo "bench: $BUILD/$PROGRAM is missing; run make first" >&2; exit 1; }
done
mkdir -p "$WORK"
export MTOOLS_SKIP_CHECK=1 SOURCE_DATE_EPOCH=803217600 TZ=UTC

# The images, made once and kept in $WORK: a 1 GiB file in \DATA of a 2 GiB FAT32 volume and of a
# 1.5 GiB FAT16 volume (32 KiB clusters, entries made plain DOS), and 10,000 entries in \MANY.
if [ ! -f "$WORK/big.bin" ]; then
  echo "making the images in $WORK ..."
  head -c 1G /dev/urandom > "$WORK/big.bin.part" && mv "$WORK/big.bin.part" "$WORK/big.bin"
fi
if [ ! -f "$WORK/fat32.img" ]; then
  truncate -s 2G "$WORK/fat32.part"
  mkfs.fat -F 32 -i 12345678 "$WORK/fat32.part" >/dev/null
  mmd -i "$WORK/fat32.part" ::/DATA
  mcopy -i "$WORK/fat32.part" "$WORK/big.bin" ::/DATA/BIG.BIN
  mv "$WORK/fat32.part" "$WORK/fat32.img"
fi
if [ ! -f "$WORK/fat16.img" ]; then
  truncate -s 1536M "$WORK/fat16.part"
  mkfs.fat -F 16 -s 64 -i 12345678 "$WORK/fat16.part" >/dev/null
  mmd -i "$WORK/fat16.part" ::/DATA
  mcopy -i "$WORK/fat16.part" "$WORK/big.bin" ::/DATA/BIG.BIN
  "$BUILD/bench/plain-dos-stamps" "$WORK/fat16.part"
  mv "$WORK/fat16.part" "$WORK/fat16.img"
fi
[ -f "$WORK/dir10k.where" ] || "$BUILD/bench/make-bench-directory" "$WORK/dir10k.img" > "$WORK/dir10k.where"

# The byte where a file's first cluster begins, from the boot sector and mtools' view of the FAT.
word() { od -An -t u2 -j "$2" -N 2 "$1" | tr -d ' '; }
long() { od -An -t u4 -j "$2" -N 4 "$1" | tr -d ' '; }
offset_of() {
  local IMAGE=$1 FILE=$2 FIRST SPC RESERVED FATS FATSIZE ROOTSECTORS
  FIRST=$(mshowfat -i "$IMAGE" "$FILE" | sed -n 's/.*<\([0-9]*\)[->].*/\1/p')
  SPC=$(od -An -t u1 -j 13 -N 1 "$IMAGE" | tr -d ' ')
  RESERVED=$(word "$IMAGE" 14)
  FATS=$(od -An -t u1 -j 16 -N 1 "$IMAGE" | tr -d ' ')
  FATSIZE=$(word "$IMAGE" 22)
  [ "$FATSIZE" -ne 0 ] || FATSIZE=$(long "$IMAGE" 36)
  ROOTSECTORS=$(( ($(word "$IMAGE" 17) * 32 + 511) / 512 ))
  echo $(( (RESERVED + FATS * FATSIZE + ROOTSECTORS + (FIRST - 2) * SPC) * 512 ))
}
SIZE=$(stat -c %s "$WORK/big.bin")
OFF32=$(offset_of "$WORK/fat32.img" ::/DATA/BIG.BIN)
OFF16=$(offset_of "$WORK/fat16.img" ::/DATA/BIG.BIN)
read -r DIROFF DIRLEN < "$WORK/dir10k.where"

# Each program's copy must be the file itself before it is timed.
"$BUILD/fatfetch" --drive C="$WORK/fat32.img" 'C:\DATA\BIG.BIN' "$WORK/out.bin" >/dev/null
cmp "$WORK/out.bin" "$WORK/big.bin"
"$BUILD/recover" --drive C="$WORK/fat16.img" 'C:\DATA\BIG.BIN' "$WORK/out.bin" >/dev/null
cmp "$WORK/out.bin" "$WORK/big.bin"
dd if="$WORK/fat32.img" of="$WORK/out.bin" bs=1M iflag=skip_bytes,count_bytes skip="$OFF32" count="$SIZE" status=none
cmp "$WORK/out.bin" "$WORK/big.bin"

CSV="$WORK/results.csv"
: > "$CSV"
# Each copy goes to a new output file, as a first recovery does: the old one is removed, and the
# disk synced, before each run. With KEEP=1 the output of the run before stays, as when a
# recovery is done again into the same file.
timed() {  # name, baseline name, then the command for hyperfine; IGNORE=-i for a run that ends 1
  local NAME=$1 BASE=$2 PREPARE="sh -c 'rm -f $WORK/out.bin; sync'"
  shift 2
  [ -z "${KEEP:-}" ] || PREPARE="sync"
  hyperfine -N ${IGNORE:-} --prepare "$PREPARE" --warmup 2 --runs "$RUNS" --style none --export-csv "$WORK/one.csv" -n "$NAME" "$(printf '%q ' "$@")" >/dev/null 2>>"$WORK/hyperfine.log"
  tail -n 1 "$WORK/one.csv" | awk -F, -v n="$NAME" -v b="$BASE" '{ print n "|" b "|" $4 }' >> "$CSV"
}
F="$BUILD/fatfetch"
R="$BUILD/recover"
echo "timing ($RUNS runs each, after 2 warm-up runs) ..."
timed "dd bs=1M on FAT32 file" "-" dd if="$WORK/fat32.img" of="$WORK/out.bin" bs=1M iflag=skip_bytes,count_bytes skip="$OFF32" count="$SIZE" status=none
timed "fatfetch 1 GiB file" "dd bs=1M on FAT32 file" "$F" --drive "C=$WORK/fat32.img" 'C:\DATA\BIG.BIN' "$WORK/out.bin"
timed "mcopy FAT32 file" "fatfetch 1 GiB file" mcopy -n -i "$WORK/fat32.img" ::/DATA/BIG.BIN "$WORK/out.bin"
timed "dd bs=1M on FAT16 file" "-" dd if="$WORK/fat16.img" of="$WORK/out.bin" bs=1M iflag=skip_bytes,count_bytes skip="$OFF16" count="$SIZE" status=none
timed "recover 1 GiB file" "dd bs=1M on FAT16 file" "$R" --drive "C=$WORK/fat16.img" 'C:\DATA\BIG.BIN' "$WORK/out.bin"
timed "mcopy FAT16 file" "recover 1 GiB file" mcopy -n -i "$WORK/fat16.img" ::/DATA/BIG.BIN "$WORK/out.bin"
KEEP=1 timed "dd bs=1M into the old file" "-" dd if="$WORK/fat32.img" of="$WORK/out.bin" bs=1M iflag=skip_bytes,count_bytes skip="$OFF32" count="$SIZE" status=none
KEEP=1 timed "fatfetch into the old file" "dd bs=1M into the old file" "$F" --drive "C=$WORK/fat32.img" 'C:\DATA\BIG.BIN' "$WORK/out.bin"
KEEP=1 timed "mcopy into the old file" "fatfetch into the old file" mcopy -n -i "$WORK/fat32.img" ::/DATA/BIG.BIN "$WORK/out.bin"
timed "cat 2 GiB image" "-" cat "$WORK/fat32.img"
IGNORE=-i timed "fatfetch name not there" "cat 2 GiB image" "$F" --drive "C=$WORK/fat32.img" 'C:\NOT\THERE.TXT' "$WORK/out.bin"
timed "dd 10000-entry folder" "-" dd if="$WORK/dir10k.img" of=/dev/null bs=4096 iflag=skip_bytes,count_bytes skip="$DIROFF" count="$DIRLEN" status=none
timed "fatfetch last of 10000" "dd 10000-entry folder" "$F" --drive "C=$WORK/dir10k.img" 'C:\MANY\F9999.TXT' "$WORK/out.bin"

peak() {  # the largest resident set of one run, in KiB
  { /usr/bin/time -v "$@" 2>&1 >/dev/null || true; } | sed -n 's/.*Maximum resident set size (kbytes): //p'
}
RSSCOPY32=$(peak "$F" --drive "C=$WORK/fat32.img" 'C:\DATA\BIG.BIN' "$WORK/out.bin")
RSSCOPY16=$(peak "$R" --drive "C=$WORK/fat16.img" 'C:\DATA\BIG.BIN' "$WORK/out.bin")
RSSSCAN=$(peak "$F" --drive "C=$WORK/fat32.img" 'C:\NOT\THERE.TXT' "$WORK/out.bin")
RSSSMALL=$(peak "$F" --drive "C=$WORK/dir10k.img" 'C:\MANY\F9999.TXT' "$WORK/out.bin")
rm -f "$WORK/out.bin" "$WORK/one.csv"

echo
echo "Machine: $(nproc) cores, $(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo), $(uname -sr), $(df -h "$WORK" | awk 'NR == 2 { print $1 }')"
echo
printf '| %-26s | %10s | %-30s |\n' "run" "median" "ratio"
printf '|%s|%s|%s|\n' "----------------------------" "------------" "--------------------------------"
awk -F'|' '
  { name[NR] = $1; base[NR] = $2; t[$1] = $3 }
  END {
    for (i = 1; i <= NR; i++) {
      r = "baseline"
      if (base[i] != "-" && name[i] ~ /^mcopy/)
        r = sprintf("%.2fx the time of %s", t[name[i]] / t[base[i]], base[i])
      else if (base[i] != "-")
        r = sprintf("%.2fx %s", t[name[i]] / t[base[i]], base[i])
      printf "| %-26s | %8.3f s | %-30s |\n", name[i], t[name[i]], r
    }
  }' "$CSV"
echo
echo "Peak memory (max RSS): fatfetch copy $RSSCOPY32 KiB, recover copy $RSSCOPY16 KiB, fatfetch scan $RSSSCAN KiB, fatfetch small folder $RSSSMALL KiB"
