#!/usr/bin/env python3
"""Writes dirent/case_map.cpp: the simple upper-case mapping of the Basic Multilingual Plane, as
long names are compared without regard to case. Run from the project's root after a change of
the Unicode version wanted; the output is committed."""
import unicodedata

PAIRS = []
for CODE in range(0x10000):
    if 0xD800 <= CODE < 0xE000:
        continue
    UPPER = chr(CODE).upper()
    # A character whose capital is more than one character (German sharp s) has no simple
    # mapping: it stays as it is.
    if len(UPPER) == 1 and ord(UPPER) != CODE and ord(UPPER) < 0x10000:
        PAIRS.append((CODE, ord(UPPER)))

LINES = []
for I in range(0, len(PAIRS), 6):
    LINES.append("    " + " ".join("{0x%04X, 0x%04X}," % P for P in PAIRS[I:I + 6]))

with open("dirent/case_map.cpp", "w") as OUT:
    OUT.write("// Made by tools/make_case_map.py from Unicode %s: do not edit by hand.\n"
              % unicodedata.unidata_version)
    OUT.write('#include "dirent/case_map.h"\n\n#include <algorithm>\n#include <cstdint>\n\n')
    OUT.write("namespace {\n\n// Each character that has a simple capital, and that capital, by character.\n")
    OUT.write("const uint16_t CAPITALS[][2] = {\n%s\n};\n\n}  // namespace\n\n" % "\n".join(LINES))
    OUT.write("""uint32_t SIMPLEUPPER(const uint32_t& CODE) {
  if (CODE >= 0x10000) return CODE;
  const auto* END = CAPITALS + sizeof CAPITALS / sizeof CAPITALS[0];
  const auto* AT = std::lower_bound(CAPITALS, END, CODE, [](const uint16_t (&PAIR)[2],
                                                           const uint32_t& WANTED) {
    return PAIR[0] < WANTED;
  });
  return AT != END && (*AT)[0] == CODE ? (*AT)[1] : CODE;
}
""")
