#!/bin/bash
# The benchmark: fatfetch and recover side by side with dd, cat and mcopy on the same images,
# warm page cache, medians of RUNS rounds in which every command of a comparison runs once, in
# turn (hyperfine), and peak memory (/usr/bin/time -v). Then every other bench/*.sh, if any.
# Usage: bench/run.sh [BUILD]   (environment: RUNS, default 9; BENCHDIR, default BUILD/bench)
set -euo pipefail
BUILD=${1:-build}
WORK=${BENCHDIR:-$BUILD/bench}
RUNS=${RUNS:-9}
HERE=$(cd "$(dirname "$0")" && pwd)
for TOOL in hyperfine mkfs.fat mcopy mshowfat findmnt sfdisk /usr/bin/time; do
  command -v "$TOOL" >/dev/null || { echo "bench: $TOOL is missing (apt-get install hyperfine dosfstools mtools util-linux fdisk time)" >&2; exit 1; }
done
for PROGRAM in fatfetch recover bench/make-bench-directory bench/plain-dos-stamps; do
  [ -x "$BUILD/$PROGRAM" ] || { echo "bench: $BUILD/$PROGRAM is missing; run make first" >&2; exit 1; }
done
mkdir -p "$WORK"
export MTOOLS_SKIP_CHECK=1 SOURCE_DATE_EPOCH=803217600 TZ=UTC

# The images, made once and kept in $WORK: a 100 MiB and a 1 GiB file of random bytes in \DATA of
# a 2 GiB FAT32 volume and of a 1.5 GiB FAT16 volume (32 KiB clusters, entries made plain DOS),
# and 10,000 entries in \MANY.
if [ ! -f "$WORK/big.bin" ]; then
  echo "making the images in $WORK ..."
  head -c 1G /dev/urandom > "$WORK/big.bin.part" && mv "$WORK/big.bin.part" "$WORK/big.bin"
fi
[ -f "$WORK/mid.bin" ] || { head -c 100M "$WORK/big.bin" > "$WORK/mid.bin.part" && mv "$WORK/mid.bin.part" "$WORK/mid.bin"; }
fill() {  # image: both files into \DATA
  mmd -i "$1" ::/DATA
  mcopy -i "$1" "$WORK/mid.bin" ::/DATA/MID.BIN
  mcopy -i "$1" "$WORK/big.bin" ::/DATA/BIG.BIN
}
# An image of an older run of this script holds only BIG.BIN: it is made anew.
for IMAGE in fat32 fat16; do
  [ ! -f "$WORK/$IMAGE.img" ] || mshowfat -i "$WORK/$IMAGE.img" ::/DATA/MID.BIN >/dev/null 2>&1 || rm -f "$WORK/$IMAGE.img"
done
if [ ! -f "$WORK/fat32.img" ]; then
  rm -f "$WORK/fat32.part"
  truncate -s 2G "$WORK/fat32.part"
  mkfs.fat -F 32 -i 12345678 "$WORK/fat32.part" >/dev/null
  fill "$WORK/fat32.part"
  mv "$WORK/fat32.part" "$WORK/fat32.img"
fi
if [ ! -f "$WORK/fat16.img" ]; then
  rm -f "$WORK/fat16.part"
  truncate -s 1536M "$WORK/fat16.part"
  mkfs.fat -F 16 -s 64 -i 12345678 "$WORK/fat16.part" >/dev/null
  fill "$WORK/fat16.part"
  "$BUILD/bench/plain-dos-stamps" "$WORK/fat16.part"
  mv "$WORK/fat16.part" "$WORK/fat16.img"
fi
[ -f "$WORK/dir10k.where" ] || "$BUILD/bench/make-bench-directory" "$WORK/dir10k.img" > "$WORK/dir10k.where"
# A 4 GiB disk whose partition table is zeroed, with one FAT32 volume of 512 MiB near its end
# (sfdisk, then mkfs.fat and mcopy at its offset; a sparse file, 4 MiB of it written) and 1 MiB
# of bytes in \DCIM\PHOTO.JPG. The volume starts at a cylinder of the old 255-head, 63-sector
# geometry, 3.5 GiB in: not on a 1 MiB boundary, so only the search's pass over every sector
# finds it.
SEARCHSTART=$((16065 * 457))
if [ ! -f "$WORK/search.img" ]; then
  rm -f "$WORK/search.part"
  truncate -s 4G "$WORK/search.part"
  printf 'label: dos\nunit: sectors\n%d %d c\n' "$SEARCHSTART" $((8388608 - SEARCHSTART - 2048)) |
    sfdisk -q "$WORK/search.part"
  mkfs.fat -F 32 --offset "$SEARCHSTART" -i 12345678 -n CARD "$WORK/search.part" \
    $(((8388608 - SEARCHSTART - 2048) / 2)) >/dev/null 2>&1
  head -c 1M "$WORK/mid.bin" > "$WORK/photo.bin"
  mmd -i "$WORK/search.part@@$((SEARCHSTART * 512))" ::/DCIM
  mcopy -i "$WORK/search.part@@$((SEARCHSTART * 512))" "$WORK/photo.bin" ::/DCIM/PHOTO.JPG
  dd if=/dev/zero of="$WORK/search.part" bs=512 count=1 conv=notrunc status=none  # the table gone
  mv "$WORK/search.part" "$WORK/search.img"
fi
[ -f "$WORK/photo.bin" ] || head -c 1M "$WORK/mid.bin" > "$WORK/photo.bin"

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
read -r DIROFF DIRLEN < "$WORK/dir10k.where"
OUT="$WORK/out.bin"
F="$BUILD/fatfetch"
R="$BUILD/recover"
program_of() { [ "$1" = fat32 ] && echo "$F" || echo "$R"; }

# Each program's copy, and dd's of the same byte range, must be the file itself before anything
# is timed.
for IMAGE in fat32 fat16; do
  for FILE in MID:mid BIG:big; do
    "$(program_of $IMAGE)" --drive C="$WORK/$IMAGE.img" "C:\\DATA\\${FILE%:*}.BIN" "$OUT" >/dev/null
    cmp "$OUT" "$WORK/${FILE#*:}.bin"
    dd if="$WORK/$IMAGE.img" of="$OUT" bs=1M iflag=skip_bytes,count_bytes status=none \
       skip="$(offset_of "$WORK/$IMAGE.img" "::/DATA/${FILE%:*}.BIN")" count="$(stat -c %s "$WORK/${FILE#*:}.bin")"
    cmp "$OUT" "$WORK/${FILE#*:}.bin"
  done
done
# The search must find the volume where it is, and the file in it.
"$F" --drive C="$WORK/search.img" 'C:\DCIM\PHOTO.JPG' "$OUT" >/dev/null 2>&1
cmp "$OUT" "$WORK/photo.bin"
LISTED=$("$F" --drive C="$WORK/search.img" --volumes)
grep -q "@+$SEARCHSTART .*FAT32" <<< "$LISTED"

TIMES="$WORK/times.csv"
: > "$TIMES"
: > "$WORK/hyperfine.log"
# One comparison: GROUP names it; then pairs of a name and a command line (already quoted). All
# its commands run once per round, the first of them turning round by round, so that a drift of
# the machine's speed falls on all of them alike; a first round warms the cache and is not
# counted. PREPARE runs before every run of every command, untimed; IGNORE=-i for a run that
# ends 1.
compare() {
  local GROUP=$1 PREPARE=$2 ROUND I J
  shift 2
  local -a ITEMS=("$@") ARGS
  local N=$(( ${#ITEMS[@]} / 2 ))
  for (( ROUND = 0; ROUND <= RUNS; ROUND++ )); do
    ARGS=()
    for (( I = 0; I < N; I++ )); do
      J=$(( (I + ROUND) % N ))
      ARGS+=(-n "${ITEMS[2 * J]}" "${ITEMS[2 * J + 1]}")
    done
    hyperfine -N ${IGNORE:-} --runs 1 --prepare "$PREPARE" --style none \
      --export-csv "$WORK/one.csv" "${ARGS[@]}" >/dev/null 2>>"$WORK/hyperfine.log"
    [ "$ROUND" -eq 0 ] || tail -n +2 "$WORK/one.csv" | awk -F, -v g="$GROUP" '{ print g "|" $1 "|" $4 }' >> "$TIMES"
  done
}
q() { printf '%q ' "$@"; }
NEW="sh -c 'rm -f $OUT; sync'"   # a new output file: the old one removed and the disk synced
OLD="sync"                        # the output of the run before stays, written back

echo "timing: $RUNS rounds of each comparison, after one warm-up round ..."
for IMAGE in fat32 fat16; do
  PROGRAM=$(program_of "$IMAGE")
  for FILE in MID:mid BIG:big; do
    NAME=${FILE%:*}
    SKIP=$(offset_of "$WORK/$IMAGE.img" "::/DATA/$NAME.BIN")
    COUNT=$(stat -c %s "$WORK/${FILE#*:}.bin")
    for CASE in new old; do
      PREPARE=$NEW
      [ "$CASE" = new ] || PREPARE=$OLD
      compare "$(basename "$PROGRAM")|$NAME|$CASE" "$PREPARE" \
        dd "$(q dd if="$WORK/$IMAGE.img" of="$OUT" bs=1M iflag=skip_bytes,count_bytes skip="$SKIP" count="$COUNT" status=none)" \
        program "$(q "$PROGRAM" --drive "C=$WORK/$IMAGE.img" "C:\\DATA\\$NAME.BIN" "$OUT")" \
        mcopy "$(q mcopy -n -i "$WORK/$IMAGE.img" "::/DATA/$NAME.BIN" "$OUT")"
    done
  done
done
IGNORE=-i compare "scan" "$NEW" \
  cat "$(q cat "$WORK/fat32.img")" \
  program "$(q "$F" --drive "C=$WORK/fat32.img" 'C:\NOT\THERE.TXT' "$OUT")"
compare "search" "$NEW" \
  cat "$(q cat "$WORK/search.img")" \
  program "$(q "$F" --drive "C=$WORK/search.img" 'C:\DCIM\PHOTO.JPG' "$OUT")" \
  volumes "$(q "$F" --drive "C=$WORK/search.img" --volumes)"
compare "folder" "$NEW" \
  dd "$(q dd if="$WORK/dir10k.img" of=/dev/null bs=4096 iflag=skip_bytes,count_bytes skip="$DIROFF" count="$DIRLEN" status=none)" \
  program "$(q "$F" --drive "C=$WORK/dir10k.img" 'C:\MANY\F9999.TXT' "$OUT")"

peak() {  # the largest resident set of one run, in KiB
  { /usr/bin/time -v "$@" 2>&1 >/dev/null || true; } | sed -n 's/.*Maximum resident set size (kbytes): //p'
}
RSSCOPY32=$(peak "$F" --drive "C=$WORK/fat32.img" 'C:\DATA\BIG.BIN' "$OUT")
RSSCOPY16=$(peak "$R" --drive "C=$WORK/fat16.img" 'C:\DATA\BIG.BIN' "$OUT")
RSSSCAN=$(peak "$F" --drive "C=$WORK/fat32.img" 'C:\NOT\THERE.TXT' "$OUT")
RSSSMALL=$(peak "$F" --drive "C=$WORK/dir10k.img" 'C:\MANY\F9999.TXT' "$OUT")
RSSSEARCH=$(peak "$F" --drive "C=$WORK/search.img" --volumes)
rm -f "$OUT" "$WORK/one.csv"

echo
echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $RUNS rounds"
echo "Processor: $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1), $(nproc) cores, $(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo), $(uname -sr)"
echo "Output file system: $(findmnt -n -o FSTYPE,OPTIONS -T "$WORK" | awk '{ print $1 " (" $2 ")" }') on $(findmnt -n -o SOURCE -T "$WORK")"
echo
# Each command's median over the rounds, and its fastest run in brackets; then one row per
# comparison with the ratios of the medians and of the fastest runs. A ratio of the medians above
# the target (1.10 for a copy against dd, 1.20 for the scan against cat) is flagged with "!".
awk -F'|' '
  function sorted(KEY, V,   N, I, J, T) {
    N = split(ALL[KEY], V, " ")
    for (I = 2; I <= N; I++) for (J = I; J > 1 && V[J - 1] + 0 > V[J] + 0; J--) { T = V[J]; V[J] = V[J - 1]; V[J - 1] = T }
    return N
  }
  function median(KEY,   N, V) { N = sorted(KEY, V); return N % 2 ? V[(N + 1) / 2] : (V[N / 2] + V[N / 2 + 1]) / 2 }
  function fastest(KEY,   V) { sorted(KEY, V); return V[1] }
  function shown(KEY, DIGITS) { return sprintf("%." DIGITS "f (%." DIGITS "f)", median(KEY), fastest(KEY)) }
  {
    if ($1 == "scan" || $1 == "folder" || $1 == "search") { G = $1; ORDER[G] = 1 }
    else { G = $1 "|" $2 "|" $3; if (!(G in SEEN)) { SEEN[G] = 1; ROWS[++NROWS] = G } }
    ALL[G "|" $(NF - 1)] = ALL[G "|" $(NF - 1)] " " $NF
  }
  END {
    FLAGS = 0
    print "Seconds: median of the rounds (fastest run). Ratios: of the medians (of the fastest runs)."
    print ""
    printf "| %-31s | %-13s | %-13s | %-13s | %-15s | %-11s |\n", "copy", "dd bs=1M", "program", "mcopy", "program / dd", "/ mcopy"
    printf "|%s|%s|%s|%s|%s|%s|\n", "---------------------------------", "---------------", "---------------", "---------------", "-----------------", "-------------"
    for (I = 1; I <= NROWS; I++) {
      split(ROWS[I], P, "|")
      D = ROWS[I] "|dd"; C = ROWS[I] "|program"; M = ROWS[I] "|mcopy"
      WHAT = sprintf("%s %s, %s", P[1], P[2] == "MID" ? "100 MiB" : "1 GiB", P[3] == "new" ? "new file" : "existing file")
      RATIO = median(C) / median(D)
      if (RATIO > 1.10) FLAGS++
      printf "| %-31s | %-13s | %-13s | %-13s | %5.2fx (%4.2fx)%s | %5.2fx      |\n", WHAT, shown(D, 3), shown(C, 3), shown(M, 3), RATIO, fastest(C) / fastest(D), (RATIO > 1.10 ? "!" : " "), median(C) / median(M)
    }
    print ""
    if ("scan" in ORDER) {
      RATIO = median("scan|program") / median("scan|cat")
      if (RATIO > 1.20) FLAGS++
      printf "Missing-name scan of the 2 GiB FAT32 volume: fatfetch %s s, cat of the image %s s: %.2fx (%.2fx) cat%s\n", shown("scan|program", 3), shown("scan|cat", 3), RATIO, fastest("scan|program") / fastest("scan|cat"), (RATIO > 1.20 ? " !" : "")
    }
    if ("search" in ORDER) {
      RATIO = median("search|program") / median("search|cat")
      if (RATIO > 1.20) FLAGS++
      VRATIO = median("search|volumes") / median("search|cat")
      if (VRATIO > 1.20) FLAGS++
      printf "Disk search of the 4 GiB disk with no partition table: the one-file command %s s (%.2fx cat%s), --volumes %s s (%.2fx cat%s), cat of the image %s s\n", shown("search|program", 3), RATIO, (RATIO > 1.20 ? " !" : ""), shown("search|volumes", 3), VRATIO, (VRATIO > 1.20 ? " !" : ""), shown("search|cat", 3)
    }
    if ("folder" in ORDER)
      printf "Last of 10,000 entries in a folder: fatfetch %s s, dd of the folder'"'"'s clusters %s s: %.2fx dd\n", shown("folder|program", 4), shown("folder|dd", 4), median("folder|program") / median("folder|dd")
    if (FLAGS) printf "%d ratio(s) of the medians above target, marked !\n", FLAGS
    else print "Every copy at or below 1.10x dd, the scan and the disk search at or below 1.20x cat (ratios of the medians)."
  }' "$TIMES"
echo "Peak memory (max RSS): fatfetch copy $RSSCOPY32 KiB, recover copy $RSSCOPY16 KiB, fatfetch scan $RSSSCAN KiB, fatfetch small folder $RSSSMALL KiB, fatfetch --volumes of the 4 GiB disk $RSSSEARCH KiB"

# The other benchmarks in this folder, each given the build folder, with RUNS and BENCHDIR set.
export RUNS BENCHDIR="$WORK"
for SCRIPT in "$HERE"/*.sh; do
  [ "$(basename "$SCRIPT")" != run.sh ] || continue
  echo
  echo "== $(basename "$SCRIPT")"
  bash "$SCRIPT" "$BUILD"
done
