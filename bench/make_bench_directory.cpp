// Writes the benchmark's directory volume: a FAT32 image whose \MANY folder holds 10,000 entries,
// the wanted file F9999.TXT last. Prints where the folder's clusters lie (byte offset and length),
// so that the benchmark can time reading exactly those bytes.

#include <cstdio>
#include <string>

#include "platform/exit_status.h"
#include "tests/image_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-bench-directory IMAGE\n");
    return USAGEERROR;
  }
  VOLUMESHAPE SHAPE;
  SHAPE.TOTALSECTORS = 131072;  // 64 MiB
  SHAPE.SECTORSPERCLUSTER = 8;
  VOLUME V = NEWVOLUME(SHAPE);
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  const uint32_t CLUSTERS = (10002 * 32 + 4095) / 4096;
  DIRECTORY MANY = ADDDIRECTORY(V, ROOT, "MANY", CLUSTERS);
  for (int N = 0; N < 9999; ++N) ADDFILE(V, MANY, "F" + std::to_string(N) + ".TXT", {});
  ADDFILE(V, MANY, "F9999.TXT", PATTERN(3000, 9999));
  WRITEFATS(V);
  SAVEVOLUME(V, argv[1]);
  std::printf("%llu %llu\n", static_cast<unsigned long long>(CLUSTEROFFSET(V, MANY.CLUSTER)),
              static_cast<unsigned long long>(CLUSTERS) * 4096ull);
  return 0;
}
