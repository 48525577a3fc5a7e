#!/bin/sh
# Checks that docs/layout.md says of every source file of the programs what CMakeLists.txt does
# with it: each .cpp outside tests/, fuzz/, tools/ and bench/ has one row in the table there, and
# its kind is the kind of the group CMakeLists.txt builds it in:
#   shared         the object libraries platform, endprogram and common: one object, in every
#                  program (and in the tests of the common parts)
#   both FAT editions  EDITIONBOUNDSOURCES and the main of fatfetch and recover (shell/main.cpp):
#                  compiled again into each FAT edition's parts, bound to its definitions
#   FAT32 only     fat32parts, linked into fatfetch
#   FAT16 only     fat16parts, linked into recover
#   exFAT only     exfatparts and exfatfetch's main (shell/exfat_main.cpp), linked into exfatfetch
# A group of another name fails the check until it is given a kind here and in the table.
# Prints every disagreement and exits 1 when there is one.
# Usage: tools/check_layout.sh [SOURCEFOLDER]
set -eu
cd "${1:-$(dirname "$0")/..}"
TABLE=docs/layout.md
[ -f "$TABLE" ] || { echo "$TABLE is missing"; exit 1; }
# What CMakeLists.txt builds: "FILE KIND" lines, from each add_library, add_executable and set
# of sources, its comments left out.
BUILT=$(sed 's/#.*//' CMakeLists.txt | tr '\n' ' ' |
  grep -oE '(add_library|add_executable|set)\([^)]*\)' | awk '
{
  CALL = $0; sub(/\(.*/, "", CALL)
  sub(/^[a-z_]*\(/, ""); sub(/\)$/, ""); GROUP = $1
  KIND = ""
  if (CALL == "add_executable" && (GROUP == "fatfetch" || GROUP == "recover")) KIND = "both FAT editions"
  if (CALL == "add_executable" && GROUP == "exfatfetch") KIND = "exFAT only"
  if (GROUP == "platform" || GROUP == "endprogram" || GROUP == "common") KIND = "shared"
  else if (GROUP == "EDITIONBOUNDSOURCES") KIND = "both FAT editions"
  else if (GROUP == "fat32parts") KIND = "FAT32 only"
  else if (GROUP == "fat16parts") KIND = "FAT16 only"
  else if (GROUP == "exfatparts") KIND = "exFAT only"
  for (I = 2; I <= NF; ++I) {
    if ($I !~ /\.cpp$/) continue
    if (KIND == "") { print "?" GROUP " " $I; continue }
    print $I " " KIND
  }
}' | sort -u)
# What the table says: "FILE KIND" from its rows | `FILE` | KIND |.
SAID=$(grep -E '^\| `[^`]+\.cpp` \|' "$TABLE" |
  sed -E 's/^\| `([^`]+)` \| *([^|]*[^ |]) *\|.*/\1 \2/' | sort)
# Every source file of the programs, as git knows them.
SOURCES=$(git ls-files '*.cpp' | grep -vE '^(tests|fuzz|tools|bench)/' | sort)
STATUS=0
PROBLEMS=$(awk -v BUILT="$BUILT" -v SAID="$SAID" \
    -v SOURCES="$SOURCES" -v TABLE="$TABLE" '
function KEEP(TEXT, INTO, COUNT,   LINES, N, I, FILE, KIND) {
  N = split(TEXT, LINES, "\n")
  for (I = 1; I <= N; ++I) {
    if (LINES[I] == "") continue
    FILE = LINES[I]; sub(/ .*/, "", FILE)
    KIND = LINES[I]; if (!sub(/^[^ ]+ /, "", KIND)) KIND = ""
    if (FILE in INTO && INTO[FILE] != KIND) INTO[FILE] = INTO[FILE] " and " KIND
    else INTO[FILE] = KIND
    COUNT[FILE]++
  }
}
BEGIN {
  KEEP(BUILT, BUILTAS, BUILTCOUNT); KEEP(SAID, SAIDAS, SAIDCOUNT); KEEP(SOURCES, ISSOURCE, NONE)
  for (FILE in BUILTAS) if (FILE ~ /^\?/) {
    GROUP = FILE; sub(/^\?/, "", GROUP)
    print "CMakeLists.txt builds " BUILTAS[FILE] " in " GROUP ", a group with no kind in tools/check_layout.sh"
    BAD = 1
  }
  for (FILE in SAIDCOUNT) if (SAIDCOUNT[FILE] > 1) { print TABLE ": " FILE " has more than one row"; BAD = 1 }
  for (FILE in ISSOURCE) {
    if (!(FILE in BUILTAS)) { print FILE ": CMakeLists.txt does not build it"; BAD = 1 }
    if (!(FILE in SAIDAS)) { print FILE ": no row in " TABLE; BAD = 1 }
  }
  for (FILE in SAIDAS) {
    if (!(FILE in ISSOURCE)) { print TABLE ": " FILE " is no source file of the programs"; BAD = 1 }
    else if (FILE in BUILTAS && BUILTAS[FILE] != SAIDAS[FILE]) {
      print TABLE ": " FILE " is " SAIDAS[FILE] "; CMakeLists.txt builds it as " BUILTAS[FILE]
      BAD = 1
    }
  }
  exit BAD
}' </dev/null) || STATUS=1
[ -z "$PROBLEMS" ] || printf '%s\n' "$PROBLEMS" | sort
exit $STATUS
