// Writes a FAT32 image of many files for the inventory's benchmark: FILES files of FILEBYTES bytes
// each, PERFOLDER to a folder (\D0, \D1, ...), FATs intact so that mtools reads it too.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/exit_status.h"
#include "tests/image_writer.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: make-many-entries IMAGE FILES FILEBYTES PERFOLDER\n");
    return USAGEERROR;
  }
  const uint32_t FILES = uint32_t(std::strtoul(argv[2], nullptr, 10));
  const uint32_t BYTES = uint32_t(std::strtoul(argv[3], nullptr, 10));
  const uint32_t PERFOLDER = uint32_t(std::strtoul(argv[4], nullptr, 10));
  const uint32_t FOLDERS = (FILES + PERFOLDER - 1) / PERFOLDER;
  VOLUMESHAPE SHAPE;
  SHAPE.SECTORSPERCLUSTER = 8;
  const uint64_t FILECLUSTERS = uint64_t(FILES) * ((BYTES + 4095) / 4096);
  const uint64_t DIRCLUSTERS = uint64_t(FOLDERS) * ((uint64_t(PERFOLDER) + 2) * 32 / 4096 + 1) + 64;
  SHAPE.TOTALSECTORS =
      uint32_t(std::max<uint64_t>(8 * (FILECLUSTERS + DIRCLUSTERS) * 9 / 8 + 4096, 600000));
  VOLUME V = NEWVOLUME(SHAPE);
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  uint32_t MADE = 0;
  for (uint32_t F = 0; F < FOLDERS; ++F) {
    DIRECTORY D = ADDDIRECTORY(V, ROOT, "D" + std::to_string(F),
                               uint32_t((uint64_t(PERFOLDER) + 2) * 32 / 4096 + 1));
    for (uint32_t N = 0; N < PERFOLDER && MADE < FILES; ++N, ++MADE)
      ADDFILE(V, D, "F" + std::to_string(N) + ".BIN", PATTERN(BYTES, MADE));
  }
  WRITEFATS(V);
  SAVEVOLUME(V, argv[1]);
  return 0;
}
