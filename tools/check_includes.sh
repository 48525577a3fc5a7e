#!/bin/sh
# Checks that every include points down the house: shell -> exfat -> inventory -> recovery | fat16
# -> dirent -> disk -> platform -> text. A room includes its own headers and those of the rooms
# below it; fat16/ (recover's edition) may include recovery/, whose shared path rules it links,
# never the reverse. Only platform/ includes the operating system's headers. Of the rooms around the
# programs, tests/ may include any program room, and fuzz/, tools/ and bench/ may include tests/
# too; tests/ includes none of them. Prints every include that breaks a rule and exits 1 when
# there is one.
# Usage: tools/check_includes.sh [SOURCEFOLDER]
set -eu
cd "${1:-$(dirname "$0")/..}"
git ls-files '*.cpp' '*.h' | xargs grep -Hn '^#include' | awk '
function rank(ROOM) {
  if (ROOM == "text") return 1
  if (ROOM == "platform") return 2
  if (ROOM == "disk") return 3
  if (ROOM == "dirent") return 4
  if (ROOM == "recovery" || ROOM == "fat16") return 5
  if (ROOM == "inventory") return 6
  if (ROOM == "exfat") return 7
  if (ROOM == "shell") return 8
  if (ROOM == "tests") return 9
  if (ROOM == "fuzz" || ROOM == "tools" || ROOM == "bench") return 10
  return 0
}
{
  split($1, WHERE, ":"); split(WHERE[1], PARTS, "/"); FROM = PARTS[1]
  LINE = $0; sub(/^[^#]*#include[ \t]*/, "", LINE)
  if (LINE ~ /^</) {
    HEADER = LINE; sub(/^</, "", HEADER); sub(/>.*/, "", HEADER)
    # The operating system headers: everything outside the C and C++ libraries.
    OS = HEADER ~ /^(sys|linux|asm)\// || HEADER ~ /^(unistd|fcntl|dirent|pty|termios|signal|poll|dlfcn|pthread)\.h$/
    if (OS && rank(FROM) >= 1 && rank(FROM) <= 8 && FROM != "platform") {
      print WHERE[1] ": " FROM "/ includes the system header <" HEADER ">"; BAD = 1
    }
    next
  }
  HEADER = LINE; sub(/^"/, "", HEADER); sub(/".*/, "", HEADER)
  split(HEADER, TARGET, "/"); TO = TARGET[1]
  if (FROM == TO || rank(FROM) == 0) next
  SIDEWAYS = FROM == "fat16" && TO == "recovery"
  if (rank(TO) == 0 || (rank(TO) >= rank(FROM) && !SIDEWAYS)) {
    print WHERE[1] ": " FROM "/ includes " HEADER ", which is not below it"; BAD = 1
  }
}
END { exit BAD }'
