// Writes an exFAT volume whose folder \MANY holds COUNT empty files (file000000.txt on), with the
// tests' exFAT writer: the benchmark's measure of exfatfetch's memory for many entries.
// Usage: make-exfat-many IMAGE COUNT

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/exfat_writer.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make-exfat-many IMAGE COUNT\n");
    return 64;
  }
  const unsigned long COUNT = std::strtoul(argv[2], nullptr, 10);
  // A set of 3 entries a file: 96 bytes; clusters of 4 KiB.
  const uint32_t DIRCLUSTERS = static_cast<uint32_t>(COUNT * 96 / 4096 + 1);
  EXFATIMAGE V = NEWEXFAT(DIRCLUSTERS + 64);
  const uint32_t DIR = ADDEXFATDIRECTORY(V, u"MANY", DIRCLUSTERS);
  uint32_t AT = 0;
  for (unsigned long I = 0; I < COUNT; ++I) {
    char NAME[32];
    std::snprintf(NAME, sizeof NAME, "file%06lu.txt", I);
    ADDEXFATFILE(V, std::u16string(NAME, NAME + std::char_traits<char>::length(NAME)), {}, DIR, &AT);
  }
  SAVEEXFAT(V, argv[1]);
  return 0;
}
