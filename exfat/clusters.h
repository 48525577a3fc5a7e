#pragma once
// Where a file's or a directory's bytes lie: a run of consecutive clusters when its stream says
// NoFatChain, else its FAT chain when the chain is trusted, else consecutive clusters from its
// first, which may be another's and are said to be doubtful.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "exfat/volume.h"

/// Clusters FIRST to FIRST + COUNT - 1.
struct CLUSTERRUN {
  uint32_t FIRST = 0;
  uint32_t COUNT = 0;
};

/// The clusters of one file or directory, in order.
struct CLUSTERLIST {
  std::vector<CLUSTERRUN> RUNS;
  bool FROMFAT = false;   // a trusted FAT chain gave them
  bool DOUBTFUL = false;  // a chain was needed and not trusted: consecutive clusters, which may
                          // be another's
  bool OUTSIDE = false;   // the first cluster or the size runs past the heap: what lies past it
                          // is not read
  std::string WHY;        // why the chain was not trusted, when DOUBTFUL
};

/// The run's knowledge of the FAT: the blocks of it read so far, and the clusters of the chains
/// trusted so far, each with the chain it belongs to.
struct CLUSTERMAP {
  const EXFATVOLUME* VOLUME = nullptr;
  bool NOFAT = false;  // --no-fat: never read
  std::unordered_map<uint64_t, std::vector<uint8_t>> BLOCKS;
  std::unordered_map<uint32_t, uint32_t> OWNER;
  uint32_t CHAINS = 0;
};

/// A length that is not known (the root directory): the chain ends where its end mark is.
constexpr uint64_t UNKNOWNLENGTH = UINT64_MAX;

/// The FAT's entry for CLUSTER (0 when it lies past the FAT).
uint32_t FATENTRY(CLUSTERMAP& MAP, const uint32_t& CLUSTER);

/// The clusters of an object whose first cluster is FIRST and whose size is LENGTH bytes (or
/// UNKNOWNLENGTH), NoFatChain when CONSECUTIVE. A chain is trusted when it starts at FIRST, every
/// link lies in the heap, no cluster repeats, it ends with the end mark after exactly the
/// clusters LENGTH needs, and no other trusted chain holds any of its clusters; its clusters are
/// then noted as its own. Without a trusted chain, an object of one cluster or none is not
/// doubtful: it has no other place to be. For UNKNOWNLENGTH without a trusted chain LIST holds
/// FIRST alone, DOUBTFUL; the caller reads on as it sees fit.
void CLUSTERSOF(CLUSTERMAP& MAP, const uint32_t& FIRST, const uint64_t& LENGTH,
                const bool& CONSECUTIVE, CLUSTERLIST& LIST);

/// The number of clusters in LIST.
uint64_t CLUSTERTOTAL(const CLUSTERLIST& LIST);

/// Reads the first BYTES bytes of the clusters of LIST into OUT: no more than LIST holds, nor
/// more than the whole drive holds.
void READLISTBYTES(const EXFATVOLUME& V, const CLUSTERLIST& LIST, const uint64_t& BYTES,
                   std::vector<uint8_t>& OUT);
