// Writes the fuzzer's seed inputs with the tests' image writer: small volumes of each kind
// holding what the fixed paths look for, cut to the first 64 KiB that the fuzzer varies.

#include <sys/stat.h>

#include <cstdio>
#include <vector>
#include <string>

#include "platform/exit_status.h"
#include "tests/exfat_writer.h"
#include "tests/seed_volumes.h"

static void SAVESEED(const VOLUME& V, const std::string& PATH) {
  FILE* OUT = std::fopen(PATH.c_str(), "wb");
  const size_t SIZE = std::min<size_t>(V.BYTES.size(), 64 << 10);
  if (!OUT || std::fwrite(V.BYTES.data(), 1, SIZE, OUT) != SIZE) {
    std::fprintf(stderr, "make-fuzz-seeds: cannot write %s\n", PATH.c_str());
    std::exit(1);
  }
  std::fclose(OUT);
}

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: make-fuzz-seeds FAT32FOLDER FAT16FOLDER [EXFATFOLDER]\n");
    return USAGEERROR;
  }
  const std::string FAT32SEEDS = argv[1], FAT16SEEDS = argv[2];
  mkdir(FAT32SEEDS.c_str(), 0755);
  mkdir(FAT16SEEDS.c_str(), 0755);
  SAVESEED(SEEDVOLUME(FAT32, 1, true), FAT32SEEDS + "/tree-512");
  SAVESEED(SEEDVOLUME(FAT32, 4, false), FAT32SEEDS + "/tree-2048");
  SAVESEED(SEEDVOLUME(FAT16, 1, true), FAT16SEEDS + "/tree16-512");
  SAVESEED(SEEDVOLUME(FAT16, 4, false), FAT16SEEDS + "/tree16-2048");
  SAVESEED(SEEDVOLUME(FAT12, 1, true), FAT16SEEDS + "/tree12-512");
  if (argc == 4) {
    // An exFAT tree on 64 clusters of 512 bytes: within the 64 KiB the fuzzer varies.
    const std::string EXFATSEEDS = argv[3];
    mkdir(EXFATSEEDS.c_str(), 0755);
    EXFATIMAGE E = NEWEXFAT(64, 0);
    ADDEXFATFILE(E, u"README.TXT", std::vector<uint8_t>(700, 'r'));
    const uint32_t DCIM = ADDEXFATDIRECTORY(E, u"DCIM", 2);
    uint32_t AT = 0;
    ADDEXFATFILE(E, u"Été photo.jpg", std::vector<uint8_t>(1500, 'p'), DCIM, &AT, false);
    EXFATSET GONE;
    GONE.NAME = u"gone.txt";
    GONE.DELETED = true;
    GONE.DATALENGTH = 100;
    GONE.FIRSTCLUSTER = TAKECLUSTERS(E, 1, false);
    PUTENTRIES(E, DCIM, AT, SETBYTES(GONE));
    SEALEXFAT(E);
    FILE* OUT = std::fopen((EXFATSEEDS + "/tree-exfat").c_str(), "wb");
    if (!OUT || std::fwrite(E.BYTES.data(), 1, E.BYTES.size(), OUT) != E.BYTES.size()) return 1;
    std::fclose(OUT);
  }
  return 0;
}
