#include "tests/plain_stamps.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "disk/stored_numbers.h"

namespace {

struct SMALLVOLUME {
  int DESCRIPTOR = -1;
  uint32_t SPC = 0, FATSTART = 0, ROOTSTART = 0, ROOTSECTORS = 0, DATASTART = 0;
  bool TWELVE = false;
  bool FAILED = false;

  std::vector<uint8_t> READ(const uint64_t& FIRST, const uint64_t& COUNT) {
    std::vector<uint8_t> BYTES(COUNT * 512, 0);
    if (pread(DESCRIPTOR, BYTES.data(), BYTES.size(), static_cast<off_t>(FIRST * 512)) !=
        ssize_t(BYTES.size()))
      FAILED = true;
    return BYTES;
  }
  uint32_t NEXT(const uint32_t& CLUSTER) {
    const uint64_t AT = TWELVE ? CLUSTER + CLUSTER / 2 : 2ull * CLUSTER;
    const std::vector<uint8_t> B = READ(FATSTART + AT / 512, 2);
    const uint32_t PAIR = WORDVALUE(B[AT % 512]);
    if (!TWELVE) return PAIR;
    return CLUSTER % 2 ? PAIR >> 4 : PAIR & 0xFFF;
  }
  // Fixes the slots of sectors [FIRST, FIRST + COUNT), then the subdirectories they name; false
  // at the directory's end marker.
  bool FIXRUN(const uint64_t& FIRST, const uint64_t& COUNT, const int& DEPTH) {
    std::vector<uint8_t> B = READ(FIRST, COUNT);
    bool GOESON = true;
    std::vector<uint32_t> BELOW;
    for (size_t AT = 0; AT < B.size() && GOESON; AT += 32) {
      if (B[AT] == 0) GOESON = false;
      else if (B[AT] != 0xE5 && B[AT + 11] != 0x0F) {
        for (int I = 13; I < 20; ++I) B[AT + I] = 0;
        if ((B[AT + 11] & 0x10) && B[AT] != '.') BELOW.push_back(WORDVALUE(B[AT + 26]));
      }
    }
    if (pwrite(DESCRIPTOR, B.data(), B.size(), static_cast<off_t>(FIRST * 512)) !=
        ssize_t(B.size()))
      FAILED = true;
    if (DEPTH < 20)
      for (const uint32_t CLUSTER : BELOW) FIXDIRECTORY(CLUSTER, DEPTH + 1);
    return GOESON;
  }
  void FIXDIRECTORY(uint32_t CLUSTER, const int& DEPTH) {
    for (int HOPS = 0;
         HOPS < 65536 && CLUSTER >= 2 && CLUSTER < (TWELVE ? 0xFF0u : 0xFFF0u) && !FAILED; ++HOPS) {
      if (!FIXRUN(DATASTART + uint64_t(CLUSTER - 2) * SPC, SPC, DEPTH)) return;
      CLUSTER = NEXT(CLUSTER);
    }
  }
};

}  // namespace

bool MAKEPLAINDOSSTAMPS(const std::string& IMAGE, std::string& PROBLEM) {
  SMALLVOLUME V;
  V.DESCRIPTOR = open(IMAGE.c_str(), O_RDWR);
  if (V.DESCRIPTOR < 0) {
    PROBLEM = "cannot open " + IMAGE;
    return false;
  }
  const std::vector<uint8_t> B = V.READ(0, 1);
  V.SPC = B[13];
  const uint32_t RESERVED = WORDVALUE(B[14]), FATS = B[16];
  const uint32_t ENTRIES = WORDVALUE(B[17]), SPF = WORDVALUE(B[22]);
  uint32_t TOTAL = WORDVALUE(B[19]);
  if (TOTAL == 0) TOTAL = LONGVALUE(B[32]);
  V.FATSTART = RESERVED;
  V.ROOTSTART = RESERVED + FATS * SPF;
  V.ROOTSECTORS = (ENTRIES * 32 + 511) / 512;
  V.DATASTART = V.ROOTSTART + V.ROOTSECTORS;
  // FAT32 has zero in both SPF and ENTRIES. The other two tests guard the division and the
  // unsigned subtraction below.
  if (V.SPC == 0 || SPF == 0 || ENTRIES == 0 || TOTAL <= V.DATASTART) {
    PROBLEM = IMAGE + " is no FAT12 or FAT16 volume";
    close(V.DESCRIPTOR);
    return false;
  }
  // The cluster count alone decides the kind: 2880 - 33 = 2847 clusters make FAT12. It must be
  // known before the walk, since NEXT and the end marks depend on it.
  V.TWELVE = (TOTAL - V.DATASTART) / V.SPC < 4085;
  V.FIXRUN(V.ROOTSTART, V.ROOTSECTORS, 0);
  close(V.DESCRIPTOR);
  if (V.FAILED) PROBLEM = "cannot read or write the directories of " + IMAGE;
  return !V.FAILED;
}
