#include "recovery/layout_inference.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "disk/volume_kind.h"
#include "disk/volume_search.h"
#include "platform/end_program.h"
#include "platform/page_buffer.h"
#include "platform/progress.h"
#include "platform/sector_reads.h"

bool LAYOUTLOST(const uint8_t (&SECTOR0)[512]) {
  const uint8_t NOSECTOR2[512] = {};
  const SECTORZEROKIND KIND = KINDOFSECTORZERO(SECTOR0, NOSECTOR2);
  return PLAUSIBLEFATBITS(SECTOR0) == 0 &&
         (KIND == FATORUNKNOWN || KIND == ALLZEROS || KIND == NOBOOTMARK);
}

static const uint8_t DIRECTORYBIT = 0x10;

// The cluster slot S of SECTOR names: 32 bits, or with FIXEDROOT the low 16.
static uint32_t SLOTCLUSTER(const uint8_t* SECTOR, const int& S, const bool& FIXEDROOT) {
  const uint8_t* SLOT = SECTOR + 32 * S;
  const uint32_t LOW = uint32_t(SLOT[26]) | uint32_t(SLOT[27]) << 8;
  const uint32_t HIGH = uint32_t(SLOT[20]) | uint32_t(SLOT[21]) << 8;
  return FIXEDROOT ? LOW : HIGH << 16 | LOW;
}

bool FOLDERHEADAT(const uint8_t* SECTOR, const bool& FIXEDROOT, FOLDERHEAD& HEAD) {
  if (SECTOR[0] != '.' || std::memcmp(SECTOR + 1, "          ", 10) != 0 ||
      (SECTOR[11] & DIRECTORYBIT) == 0 || SECTOR[32] != '.' || SECTOR[33] != '.' ||
      std::memcmp(SECTOR + 34, "         ", 9) != 0 || (SECTOR[43] & DIRECTORYBIT) == 0)
    return false;
  HEAD.CLUSTER = SLOTCLUSTER(SECTOR, 0, FIXEDROOT);
  HEAD.PARENT = SLOTCLUSTER(SECTOR, 1, FIXEDROOT);
  return HEAD.CLUSTER >= 2;
}

// Whether SECTOR may be one of a directory's: each slot free (first byte 0), or an entry whose
// attribute byte is one a slot holds and whose name bytes are no control codes; a long-name part
// (attribute 0x0F, with the fields such a part keeps 0) holds other bytes. EMPTY says whether
// every slot is free.
static bool DIRECTORYLIKE(const uint8_t* SECTOR, bool& EMPTY) {
  EMPTY = true;
  for (int S = 0; S < 16; ++S) {
    const uint8_t* SLOT = SECTOR + 32 * S;
    if (SLOT[0] == 0) {
      if (std::any_of(SLOT, SLOT + 32, [](const uint8_t& B) { return B != 0; })) return false;
      continue;
    }
    EMPTY = false;
    // A long-name part: its order (1 to 20, the last one's flagged; or deleted), its type byte 0
    // and its cluster field 0. A FAT32 FAT's end marks put 0x0F at byte 11 too, and fail these.
    const uint8_t ORDER = SLOT[0] & 0xBF;
    if (SLOT[11] == 0x0F && SLOT[12] == 0 && SLOT[26] == 0 && SLOT[27] == 0 &&
        (SLOT[0] == 0xE5 || (ORDER >= 1 && ORDER <= 20)))
      continue;
    if ((SLOT[11] & 0xC0) != 0) return false;
    for (int I = 1; I < 11; ++I)
      if (SLOT[I] < 0x20) return false;
  }
  return true;
}

// The heads read at once: 256 KiB, into a buffer on a page boundary (into a vector's bytes the
// kernel's copy ran at a quarter of cat's speed).
static const uint16_t HEADREAD = 512;

bool INFERLAYOUT(const uint8_t& DRIVE, const bool& FIXEDROOT, const INFERREDLAYOUT& BESIDES,
                 INFERREDLAYOUT& LAYOUT, std::string& WHY) {
  LAYOUT = INFERREDLAYOUT();
  const uint64_t SECTORS = std::min<uint64_t>(DRIVESECTORS(DRIVE), UINT32_MAX);
  const PAGEBUFFER BYTES = NEWPAGEBUFFER(size_t(HEADREAD) * 512, false);
  if (!BYTES) OUTOFMEMORY();
  std::vector<FOLDERHEAD> HEADS;
  STARTPROGRESS("looking for folder heads", SECTORS * 512, true);
  for (uint64_t AT = 1; AT < SECTORS; AT += HEADREAD) {
    const uint16_t COUNT = static_cast<uint16_t>(std::min<uint64_t>(HEADREAD, SECTORS - AT));
    EXTENDEDREAD(DRIVE, static_cast<uint32_t>(AT), COUNT, BYTES[0],
                 static_cast<uint32_t>(size_t(HEADREAD) * 512));
    SHOWPROGRESS(AT * 512);
    for (uint16_t S = 0; S < COUNT; ++S) {
      FOLDERHEAD HEAD;
      HEAD.SECTOR = AT + S;
      if (FOLDERHEADAT(BYTES.get() + size_t(S) * 512, FIXEDROOT, HEAD) &&
          !(BESIDES.SECTORSPERCLUSTER != 0 &&
            HEAD.SECTOR == BESIDES.CLUSTER2 + uint64_t(HEAD.CLUSTER - 2) *
                                                  BESIDES.SECTORSPERCLUSTER))
        HEADS.push_back(HEAD);
    }
  }
  ENDPROGRESS();
  if (!LAYOUTOFHEADS(HEADS, SECTORS, LAYOUT, WHY)) return false;
  if (!FIXEDROOT || FINDROOTAREA(DRIVE, LAYOUT)) return true;
  WHY = std::to_string(HEADS.size()) +
        " folder heads were found, but no root directory area with entries lies before cluster "
        "2, at sector " +
        std::to_string(LAYOUT.CLUSTER2) + ", as in a FAT32 volume, which fatfetch reads";
  return false;
}

bool LAYOUTOFHEADS(const std::vector<FOLDERHEAD>& HEADS, const uint64_t& SECTORS,
                   INFERREDLAYOUT& LAYOUT, std::string& WHY) {
  LAYOUT = INFERREDLAYOUT();
  const std::string FOUND = std::to_string(HEADS.size()) +
                            (HEADS.size() == 1 ? " folder head was" : " folder heads were");
  if (HEADS.size() < 2) {
    WHY = "only " + FOUND + " found, and two that agree are needed";
    return false;
  }
  // The first two heads of different clusters give the answer; every head must agree with it.
  const FOLDERHEAD& A = HEADS[0];
  const FOLDERHEAD* B = nullptr;
  for (const FOLDERHEAD& H : HEADS)
    if (H.CLUSTER != A.CLUSTER) {
      B = &H;
      break;
    }
  const int64_t SPAN = B ? int64_t(B->SECTOR) - int64_t(A.SECTOR) : 0;
  const int64_t CLUSTERS = B ? int64_t(B->CLUSTER) - int64_t(A.CLUSTER) : 0;
  const int64_t SIZE = CLUSTERS != 0 && SPAN % CLUSTERS == 0 ? SPAN / CLUSTERS : 0;
  if (SIZE <= 0 || SIZE > 128 || (SIZE & (SIZE - 1)) != 0) {
    WHY = FOUND + " found, but they give no cluster size of a power of two sectors";
    return false;
  }
  const int64_t CLUSTER2 = int64_t(A.SECTOR) - (int64_t(A.CLUSTER) - 2) * SIZE;
  if (CLUSTER2 < 1 || uint64_t(CLUSTER2) >= SECTORS) {
    WHY = FOUND + " found, but they put cluster 2 at sector " + std::to_string(CLUSTER2) +
          ", outside the volume";
    return false;
  }
  uint64_t CHILDREN = 0;
  for (const FOLDERHEAD& H : HEADS) {
    if (int64_t(H.SECTOR) != CLUSTER2 + (int64_t(H.CLUSTER) - 2) * SIZE) {
      WHY = FOUND + " found, but they disagree (the head at sector " + std::to_string(H.SECTOR) +
            " names cluster " + std::to_string(H.CLUSTER) + ", which " + std::to_string(SIZE) +
            "-sector clusters from sector " + std::to_string(CLUSTER2) +
            " do not put there), so none is taken";
      return false;
    }
    CHILDREN += H.PARENT == 0;
    LAYOUT.HIGHESTCLUSTER = std::max(LAYOUT.HIGHESTCLUSTER, H.CLUSTER);
  }
  LAYOUT.HEADS = HEADS.size();
  LAYOUT.SECTORSPERCLUSTER = static_cast<uint32_t>(SIZE);
  LAYOUT.CLUSTER2 = uint64_t(CLUSTER2);
  LAYOUT.ROOTCHILDREN = CHILDREN;
  return true;
}

// Whether SECTOR begins as a FAT does: the media byte (0xF0, or 0xF8 to 0xFF) and the rest of
// entry 0 all ones, then entry 1 an end mark (FAT32 and FAT16 may clear its two top bits, the
// clean and error flags). FIXEDROOT: FAT16 or FAT12, whose first three bytes are alike.
static bool FATBEGINS(const uint8_t* SECTOR, const bool& FIXEDROOT) {
  const uint8_t MEDIA = SECTOR[0];
  if (MEDIA != 0xF0 && MEDIA < 0xF8) return false;
  if (FIXEDROOT) return SECTOR[1] == 0xFF && SECTOR[2] == 0xFF;
  return SECTOR[1] == 0xFF && SECTOR[2] == 0xFF && (SECTOR[3] & 0x0F) == 0x0F &&
         SECTOR[4] == 0xFF && SECTOR[5] == 0xFF && SECTOR[6] == 0xFF && (SECTOR[7] & 0x03) == 0x03;
}

// The sectors in front of the FATs' end that FINDFATS reads at most: 128 MiB, the FATs of a
// FAT32 volume of 2 TiB with 32 KiB clusters.
static const uint64_t FATSPAN = uint64_t(1) << 18;

bool FINDFATS(const uint8_t& DRIVE, const bool& FIXEDROOT, INFERREDLAYOUT& LAYOUT) {
  const uint64_t END = FIXEDROOT ? LAYOUT.ROOTSTART : LAYOUT.CLUSTER2;
  if (END < 2) return false;
  const uint64_t FROM = END > FATSPAN ? END - FATSPAN : 1;
  const PAGEBUFFER BYTES = NEWPAGEBUFFER(size_t(HEADREAD) * 512, false);
  if (!BYTES) OUTOFMEMORY();
  std::vector<uint64_t> BEGINS;  // sectors that begin as a FAT does, in order
  for (uint64_t AT = FROM; AT < END; AT += HEADREAD) {
    const uint16_t COUNT = static_cast<uint16_t>(std::min<uint64_t>(HEADREAD, END - AT));
    EXTENDEDREAD(DRIVE, static_cast<uint32_t>(AT), COUNT, BYTES[0],
                 static_cast<uint32_t>(size_t(HEADREAD) * 512));
    for (uint16_t S = 0; S < COUNT; ++S)
      if (FATBEGINS(BYTES.get() + size_t(S) * 512, FIXEDROOT)) BEGINS.push_back(AT + S);
  }
  const auto BEGINSAT = [&](const uint64_t& SECTOR) {
    return std::binary_search(BEGINS.begin(), BEGINS.end(), SECTOR);
  };
  // Two copies, the second ending at END, from the first start that gives them; else one.
  uint64_t START = 0;
  uint8_t COUNT = 0;
  for (const uint64_t& A : BEGINS)
    if ((END - A) % 2 == 0 && BEGINSAT(A + (END - A) / 2)) {
      START = A;
      COUNT = 2;
      break;
    }
  if (COUNT == 0 && !BEGINS.empty()) {
    START = BEGINS.front();
    COUNT = 1;
  }
  if (COUNT == 0) return false;
  const uint64_t SIZE = (END - START) / COUNT;
  // Every cluster a head names must have its entry in the FAT: 32 bits an entry (FAT32), 16, or
  // 12 for a FAT of at most 12 sectors (a FAT12 volume's, of at most 4,084 clusters).
  const uint64_t ENTRIES = !FIXEDROOT ? SIZE * 128 : SIZE <= 12 ? SIZE * 1024 / 3 : SIZE * 256;
  if (SIZE == 0 || SIZE > UINT32_MAX || ENTRIES <= LAYOUT.HIGHESTCLUSTER) return false;
  uint8_t FIRST[512];
  EXTENDEDREAD(DRIVE, static_cast<uint32_t>(START), 1, FIRST[0], sizeof FIRST);
  LAYOUT.FATSTART = START;
  LAYOUT.FATSECTORS = static_cast<uint32_t>(SIZE);
  LAYOUT.FATCOUNT = COUNT;
  LAYOUT.MEDIA = FIRST[0];
  return true;
}

bool FINDROOTAREA(const uint8_t& DRIVE, INFERREDLAYOUT& LAYOUT) {
  // The directory sectors just before cluster 2, from the first that holds an entry (its entries
  // fill it from its start; the zeros before it are a FAT's free end).
  uint64_t FIRST = 0;
  uint8_t SECTOR[512];
  const uint64_t CLUSTER2 = LAYOUT.CLUSTER2;
  if (CLUSTER2 < 2) return false;
  for (uint64_t HERE = CLUSTER2 - 1; HERE >= 1 && CLUSTER2 - HERE <= 4095; --HERE) {
    EXTENDEDREAD(DRIVE, static_cast<uint32_t>(HERE), 1, SECTOR[0], sizeof SECTOR);
    bool EMPTY = true;
    if (!DIRECTORYLIKE(SECTOR, EMPTY)) break;
    if (!EMPTY) FIRST = HERE;
  }
  if (FIRST == 0) return false;
  LAYOUT.ROOTSTART = FIRST;
  LAYOUT.ROOTSECTORS = static_cast<uint32_t>(CLUSTER2 - FIRST);
  return true;
}

std::string CLUSTERSIZEWORDS(const uint32_t& SECTORSPERCLUSTER) {
  return SECTORSPERCLUSTER >= 2 ? std::to_string(SECTORSPERCLUSTER / 2) + " KiB" : "512-byte";
}

std::string INFERREDWORDS(const INFERREDLAYOUT& LAYOUT, const bool& FIXEDROOT) {
  const uint32_t SPC = LAYOUT.SECTORSPERCLUSTER;
  std::string WORDS = CLUSTERSIZEWORDS(SPC) + " clusters (" + std::to_string(SPC) +
                      (SPC == 1 ? " sector" : " sectors") + "), cluster 2 at sector " +
                      std::to_string(LAYOUT.CLUSTER2);
  if (FIXEDROOT)
    WORDS += ", the root directory area at sectors " + std::to_string(LAYOUT.ROOTSTART) + " to " +
             std::to_string(LAYOUT.CLUSTER2 - 1);
  else
    WORDS += ", the root from cluster 2 (" + std::to_string(LAYOUT.ROOTCHILDREN) +
             (LAYOUT.ROOTCHILDREN == 1 ? " folder names" : " folders name") + " it as parent)";
  WORDS += ", from " + std::to_string(LAYOUT.HEADS) + " folder heads that all agree";
  if (LAYOUT.FATCOUNT == 0) return WORDS + ", and no FAT in front of it";
  return WORDS + ", and " + (LAYOUT.FATCOUNT == 1 ? "its FAT" : "its 2 FATs") + " of " +
         std::to_string(LAYOUT.FATSECTORS) + " sectors from sector " +
         std::to_string(LAYOUT.FATSTART) + " in front of it";
}

std::string INFERENCENOTE(const std::string& LETTER, const bool& FORCED, const std::string& NOBOOT,
                          const std::string& WHY, const INFERREDLAYOUT& LAYOUT,
                          const bool& FIXEDROOT) {
  const std::string DRIVE = "drive " + LETTER + ": ";
  if (!WHY.empty())
    return DRIVE +
           (FORCED ? "--layout inferred asks for the layout of its folders, and none can be "
                     "inferred: "
                   : "has no boot sector to read it by (" + NOBOOT +
                         "), and no layout can be inferred from its folders: ") +
           WHY;
  return DRIVE +
         (FORCED ? std::string("--layout inferred reads it by its folders")
                 : "has no boot sector to read it by (" + NOBOOT + ")") +
         ": the layout was inferred from its folders: " + INFERREDWORDS(LAYOUT, FIXEDROOT) +
         "; the report shows it, the sectors in front of " +
         (LAYOUT.FATCOUNT != 0 ? "the first FAT" : FIXEDROOT ? "the root area" : "cluster 2") +
         " as reserved ones, and 0 for the fields no head " +
         (LAYOUT.FATCOUNT != 0 ? "or FAT gives" : "gives");
}
