#!/bin/sh
# The demo: two volumes whose FATs are wiped, and a file recovered from a subdirectory of each.
set -eu
BUILD=${1:-build}
ORIGINALS="$BUILD/demo"
rm -rf "$ORIGINALS"
"$BUILD/make-demo-image" . "$ORIGINALS"

# Shows a command as a person would type it, each word quoted where the shell needs it, so it
# can be pasted; then runs it (a leading NAME=VALUE sets the environment, as the shell does).
quoted() {
  case $1 in
    *[!A-Za-z0-9_./=:@%+,-]* | '') printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")" ;;
    *) printf '%s' "$1" ;;
  esac
}
show() {
  printf '$'
  for WORD in "$@"; do printf ' %s' "$(quoted "$WORD")"; done
  printf '\n'
  env "$@"
}

printf '== demo.img: a FAT32 volume whose two FATs are all zeros\n'
if command -v mcopy >/dev/null 2>&1; then
  printf 'A tool that follows the FAT finds nothing:\n'
  show MTOOLS_SKIP_CHECK=1 mcopy -n -i demo.img '::/DCIM/100PHOTO/IMG_0001.JPG' "$ORIGINALS/mcopy.jpg" || true
  printf '\n'
fi
show "$BUILD/fatfetch" --drive C=demo.img 'C:\DCIM\100PHOTO\IMG_0001.JPG' "$ORIGINALS/photo.jpg"
cmp "$ORIGINALS/photo.jpg" "$ORIGINALS/IMG_0001.JPG"
printf 'recovered %s bytes, equal to the original byte for byte\n\n' "$(wc -c < "$ORIGINALS/photo.jpg")"

printf '== demo16.img: a FAT16 volume whose two FATs are all zeros\n'
show "$BUILD/recover" --drive C=demo16.img 'C:\DOCS\README.TXT' "$ORIGINALS/readme.txt"
cmp "$ORIGINALS/readme.txt" "$ORIGINALS/README.TXT"
printf 'recovered %s bytes, equal to the original byte for byte:\n' "$(wc -c < "$ORIGINALS/readme.txt")"
cat "$ORIGINALS/readme.txt"
printf '\n== everything on demo.img: listed, then copied into %s/rescued\n' "$ORIGINALS"
show "$BUILD/fatfetch" --drive C=demo.img --list 'C:\'
show "$BUILD/fatfetch" --drive C=demo.img --copy-all 'C:\' "$ORIGINALS/rescued"
cmp "$ORIGINALS/rescued/DCIM/100PHOTO/IMG_0001.JPG" "$ORIGINALS/IMG_0001.JPG"
printf 'every file back, IMG_0001.JPG equal to the original byte for byte\n'
printf '\nTry it yourself: %s/fatfetch --drive C=demo.img '"'"'C:\\DOCS\\README.TXT'"'"' out.txt\n' "$BUILD"
