#include "inventory/overlaps.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "recovery/fat_chains.h"

void FINDOVERLAPS(const WALKSTATE& W) {
  INVENTORY& ALL = *W.ALL;
  struct TAKEN {
    uint32_t CLUSTER;  // a cluster something holds
    uint32_t FIRST;    // the first cluster of what holds it
    int32_t OWNER;     // the file entry that holds it; -1 for a directory run
  };
  std::vector<TAKEN> TAKENS;
  std::unordered_set<uint32_t> STARTS(W.RUNSTARTS.begin(), W.RUNSTARTS.end());
  for (size_t I = 0; I < ALL.ENTRIES.size(); ++I) {
    const ENTRYRECORD& E = ALL.ENTRIES[I];
    if (E.STATE == DELETEDENTRY || !E.HASSLOT || E.CLUSTER < 2) continue;
    if (E.ISDIR || E.SIZE > 0) {
      TAKENS.push_back({E.CLUSTER, E.CLUSTER, E.ISDIR ? -1 : static_cast<int32_t>(I)});
      STARTS.insert(E.CLUSTER);
    }
  }
  // Every cluster a walked run read, for the run that read it.
  std::vector<uint32_t> READ(W.HELD.begin(), W.HELD.end());
  std::sort(READ.begin(), READ.end());
  std::vector<uint32_t> RUNS = W.RUNSTARTS;
  std::sort(RUNS.begin(), RUNS.end());
  for (const uint32_t CLUSTER : READ) {
    const auto AT = std::upper_bound(RUNS.begin(), RUNS.end(), CLUSTER);
    TAKENS.push_back({CLUSTER, AT == RUNS.begin() ? CLUSTER : *(AT - 1), -1});
  }
  std::sort(TAKENS.begin(), TAKENS.end(),
            [](const TAKEN& A, const TAKEN& B) { return A.CLUSTER < B.CLUSTER; });
  const uint64_t CLUSTERBYTES = W.LAYOUT.CLUSTERBYTES;
  // Each file's clusters: its proved chain's runs, or the clusters from its first on. A chain is
  // proved for one entry only: two entries that name the same first cluster share every cluster.
  std::vector<std::vector<CHAINRUN>> RUNSOF(ALL.ENTRIES.size());
  std::unordered_map<uint32_t, uint32_t> CHAINED;  // first clusters of proved chains, and how often
  for (size_t I = 0; I < ALL.ENTRIES.size(); ++I) {
    ENTRYRECORD& E = ALL.ENTRIES[I];
    if (E.ISDIR || !E.HASSLOT || E.SIZE == 0) continue;
    const uint64_t CLUSTERS = (E.SIZE + CLUSTERBYTES - 1) / CLUSTERBYTES;
    if (E.STATE != DELETEDENTRY) {
      CLUSTERCHAIN CHAIN = FILECHAIN(E.CLUSTER, E.SIZE);
      E.CHAINWAY = CHAIN.KIND;
      if (CHAIN.KIND == FATCHAIN) {
        RUNSOF[I] = std::move(CHAIN.RUNS);
        ++CHAINED[E.CLUSTER];
        continue;
      }
    }
    RUNSOF[I].push_back(
        {E.CLUSTER, static_cast<uint32_t>(std::min<uint64_t>(CLUSTERS, UINT32_MAX - E.CLUSTER))});
  }
  for (const ENTRYRECORD& E : ALL.ENTRIES)
    if (E.ISDIR && E.HASSLOT && E.CHAINWAY == FATCHAIN) ++CHAINED[E.CLUSTER];
  for (size_t I = 0; I < ALL.ENTRIES.size(); ++I) {
    ENTRYRECORD& E = ALL.ENTRIES[I];
    if (E.ISDIR || E.CHAINWAY != FATCHAIN || CHAINED[E.CLUSTER] < 2) continue;
    E.CHAINWAY = BROKENCHAIN;
    RUNSOF[I] = {{E.CLUSTER, static_cast<uint32_t>((E.SIZE + CLUSTERBYTES - 1) / CLUSTERBYTES)}};
  }
  // The clusters of live files, for a deleted file's: sorted by their first, with the furthest
  // last cluster of those up to each.
  struct SPAN {
    uint64_t FIRST, LAST;
  };
  std::vector<SPAN> LIVE;
  for (size_t I = 0; I < ALL.ENTRIES.size(); ++I)
    if (ALL.ENTRIES[I].STATE != DELETEDENTRY)
      for (const CHAINRUN& R : RUNSOF[I])
        if (R.COUNT > 0 && R.FIRST >= 2) LIVE.push_back({R.FIRST, uint64_t(R.FIRST) + R.COUNT - 1});
  for (const uint32_t CLUSTER : READ) LIVE.push_back({CLUSTER, CLUSTER});
  std::sort(LIVE.begin(), LIVE.end(), [](const SPAN& A, const SPAN& B) { return A.FIRST < B.FIRST; });
  std::vector<uint64_t> REACH(LIVE.size());
  for (size_t I = 0; I < LIVE.size(); ++I)
    REACH[I] = std::max(LIVE[I].LAST, I > 0 ? REACH[I - 1] : 0);
  const auto LIVEIN = [&](const uint64_t& FROM, const uint64_t& TO) {
    const auto AT = std::upper_bound(LIVE.begin(), LIVE.end(), TO,
                                     [](const uint64_t& C, const SPAN& S) { return C < S.FIRST; });
    return AT != LIVE.begin() && REACH[size_t(AT - LIVE.begin()) - 1] >= FROM;
  };
  for (size_t I = 0; I < ALL.ENTRIES.size(); ++I) {
    ENTRYRECORD& E = ALL.ENTRIES[I];
    if (E.ISDIR || !E.HASSLOT || E.SIZE == 0) continue;
    E.INSIDE = E.CLUSTER >= 2;
    uint64_t LEFT = (uint64_t(E.SIZE) + 511) / 512;  // sectors the size needs, not yet placed
    for (const CHAINRUN& R : RUNSOF[I]) {
      const int64_t START = LAYOUTCLUSTERSECTOR(R.FIRST);
      const uint64_t SECTORS =
          E.CHAINWAY == FATCHAIN ? std::min<uint64_t>(LEFT, uint64_t(R.COUNT) * W.LAYOUT.SECTORSPERCLUSTER)
                              : LEFT;
      LEFT -= SECTORS;
      E.INSIDE = E.INSIDE && START >= 0 && uint64_t(START) + SECTORS <= W.LAYOUT.VOLUMESECTORS;
      if (E.OVERLAPS != 0) continue;
      const uint64_t LAST = uint64_t(R.FIRST) + R.COUNT - 1;
      auto AT = std::lower_bound(TAKENS.begin(), TAKENS.end(), R.FIRST,
                                 [](const TAKEN& T, const uint32_t& C) { return T.CLUSTER < C; });
      for (; AT != TAKENS.end() && AT->CLUSTER <= LAST; ++AT) {
        if (AT->OWNER == static_cast<int32_t>(I)) continue;
        E.OVERLAPS = AT->FIRST;
        break;
      }
    }
    if (E.STATE != DELETEDENTRY || E.CLUSTER < 2) continue;
    // Deleted: overwritten when any of its clusters is a live entry's now, or in a FAT chain.
    const uint64_t LAST = uint64_t(E.CLUSTER) + (E.SIZE + CLUSTERBYTES - 1) / CLUSTERBYTES - 1;
    E.OVERWRITTEN = STARTS.count(E.CLUSTER) > 0 || LIVEIN(E.CLUSTER, LAST);
    for (uint64_t C = E.CLUSTER; !E.OVERWRITTEN && C <= LAST && C <= W.LAYOUT.LASTCLUSTER; ++C)
      E.OVERWRITTEN = CLUSTERINUSE(static_cast<uint32_t>(C));
  }
  for (ENTRYRECORD& E : ALL.ENTRIES) E.CHAIN = E.CHAINWAY == FATCHAIN ? "fat" : "consecutive";
}
