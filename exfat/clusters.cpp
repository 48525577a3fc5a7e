#include "exfat/clusters.h"

#include <algorithm>
#include <unordered_set>

static const uint64_t BLOCKUNITS = 128;  // the FAT is read 64 KiB at a time
static const uint32_t CHAINEND = 0xFFFFFFFF;

uint32_t FATENTRY(CLUSTERMAP& MAP, const uint32_t& CLUSTER) {
  const EXFATVOLUME& V = *MAP.VOLUME;
  const uint64_t BYTE = uint64_t(CLUSTER) * 4;
  if (BYTE + 4 > V.FATUNITS * 512) return 0;
  const uint64_t BLOCK = BYTE / (BLOCKUNITS * 512);
  auto FOUND = MAP.BLOCKS.find(BLOCK);
  if (FOUND == MAP.BLOCKS.end()) {
    std::vector<uint8_t> BYTES;
    const uint64_t FIRST = BLOCK * BLOCKUNITS;
    READUNITS(V, V.FATSTART + FIRST, std::min(BLOCKUNITS, V.FATUNITS - FIRST), BYTES);
    FOUND = MAP.BLOCKS.emplace(BLOCK, std::move(BYTES)).first;
  }
  return LONGVALUE(FOUND->second[BYTE % (BLOCKUNITS * 512)]);
}

uint64_t CLUSTERTOTAL(const CLUSTERLIST& LIST) {
  uint64_t TOTAL = 0;
  for (const CLUSTERRUN& RUN : LIST.RUNS) TOTAL += RUN.COUNT;
  return TOTAL;
}

static void ADDCLUSTER(CLUSTERLIST& LIST, const uint32_t& CLUSTER) {
  if (!LIST.RUNS.empty() && LIST.RUNS.back().FIRST + uint64_t(LIST.RUNS.back().COUNT) == CLUSTER)
    ++LIST.RUNS.back().COUNT;
  else
    LIST.RUNS.push_back({CLUSTER, 1});
}

// The chain from FIRST, when it is trusted (WHY empty); NEEDED 0 for a length not known.
static void FOLLOWCHAIN(CLUSTERMAP& MAP, const uint32_t& FIRST, const uint64_t& NEEDED,
                        CLUSTERLIST& LIST, std::string& WHY) {
  const EXFATVOLUME& V = *MAP.VOLUME;
  std::unordered_set<uint32_t> SEEN;
  uint32_t AT = FIRST;
  // A directory of a length not known holds at most 256 MiB.
  const uint64_t MOST = NEEDED ? NEEDED : (256ull << 20) / V.CLUSTERBYTES + 1;
  // A chain that must end after exactly NEEDED clusters cannot come back to one of them and still
  // end: the rule of its length refuses a loop. The clusters seen are kept for the word alone,
  // and only for chains short enough that keeping them costs little.
  const bool KEEPSEEN = MOST <= 65536;
  for (uint64_t K = 0;; ++K) {
    if (KEEPSEEN && !SEEN.insert(AT).second) {
      WHY = "it comes back to cluster " + std::to_string(AT);
      return;
    }
    if (MAP.OWNER.count(AT)) {
      WHY = "it shares cluster " + std::to_string(AT) + " with another chain";
      return;
    }
    ADDCLUSTER(LIST, AT);
    const uint32_t NEXT = FATENTRY(MAP, AT);
    if (NEXT == CHAINEND) {
      if (NEEDED && K + 1 != NEEDED)
        WHY = "it ends after " + std::to_string(K + 1) + " clusters where its size needs " +
              std::to_string(NEEDED);
      return;
    }
    if (K + 1 >= MOST) {
      WHY = "it goes on past the " + std::to_string(MOST) + " clusters its size needs";
      return;
    }
    if (NEXT == 0) {
      WHY = "cluster " + std::to_string(AT) + " is free in the FAT";
      return;
    }
    if (!INHEAP(V, NEXT)) {
      WHY = "cluster " + std::to_string(AT) + " leads to " + std::to_string(NEXT) +
            ", outside the heap";
      return;
    }
    AT = NEXT;
  }
}

void CLUSTERSOF(CLUSTERMAP& MAP, const uint32_t& FIRST, const uint64_t& LENGTH,
                const bool& CONSECUTIVE, CLUSTERLIST& LIST) {
  const EXFATVOLUME& V = *MAP.VOLUME;
  LIST = CLUSTERLIST();
  const bool KNOWN = LENGTH != UNKNOWNLENGTH;
  const uint64_t NEEDED = KNOWN ? (LENGTH + V.CLUSTERBYTES - 1) / V.CLUSTERBYTES : 0;
  if (KNOWN && NEEDED == 0) return;
  if (!INHEAP(V, FIRST)) {
    LIST.OUTSIDE = true;
    return;
  }
  const uint64_t ROOM = uint64_t(V.CLUSTERCOUNT) + 2 - FIRST;  // clusters from FIRST to the end
  if (KNOWN && NEEDED > ROOM) LIST.OUTSIDE = true;
  if (!CONSECUTIVE && !MAP.NOFAT) {
    std::string WHY;
    if (!KNOWN || NEEDED <= ROOM) FOLLOWCHAIN(MAP, FIRST, NEEDED, LIST, WHY);
    else WHY = "its size runs past the heap";
    if (WHY.empty()) {
      LIST.FROMFAT = true;
      const uint32_t CHAIN = ++MAP.CHAINS;
      for (const CLUSTERRUN& RUN : LIST.RUNS)
        for (uint32_t I = 0; I < RUN.COUNT; ++I) MAP.OWNER[RUN.FIRST + I] = CHAIN;
      return;
    }
    LIST.RUNS.clear();
    LIST.WHY = WHY;
  } else if (!CONSECUTIVE) {
    LIST.WHY = "--no-fat: the FAT was not read";
  }
  const uint64_t TAKEN = KNOWN ? std::min(NEEDED, ROOM) : 1;
  LIST.RUNS.push_back({FIRST, static_cast<uint32_t>(TAKEN)});
  LIST.DOUBTFUL = !CONSECUTIVE && (!KNOWN || NEEDED > 1);
  if (!LIST.DOUBTFUL) LIST.WHY.clear();
}

void READLISTBYTES(const EXFATVOLUME& V, const CLUSTERLIST& LIST, const uint64_t& WANTED,
                   std::vector<uint8_t>& OUT) {
  // Never more than the list holds, nor than the drive could: a hostile length costs nothing.
  uint64_t BYTES = std::min<uint64_t>(WANTED, CLUSTERTOTAL(LIST) * V.CLUSTERBYTES);
  BYTES = std::min<uint64_t>(BYTES, V.DRIVEUNITS * 512);
  OUT.assign(BYTES, 0);
  uint64_t DONE = 0;
  for (const CLUSTERRUN& RUN : LIST.RUNS) {
    if (DONE >= BYTES) break;
    const uint64_t RUNBYTES = std::min<uint64_t>(uint64_t(RUN.COUNT) * V.CLUSTERBYTES, BYTES - DONE);
    const uint64_t UNITS = (RUNBYTES + 511) / 512;
    std::vector<uint8_t> PART;
    READUNITS(V, CLUSTERUNIT(V, RUN.FIRST), UNITS, PART);
    std::copy(PART.begin(), PART.begin() + static_cast<long>(RUNBYTES), OUT.begin() + static_cast<long>(DONE));
    DONE += RUNBYTES;
  }
}
