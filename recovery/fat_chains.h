#pragma once
// The FATs, read once a run and only where they prove a chain: which clusters an entry's file or
// folder holds, in order. Both editions use it, through their own geometry hook (FATPLACEOF in
// recovery/volume_layout.h) and their own READSECTORS. Where no chain is proved, callers read
// consecutive clusters, as they do with --no-fat.

#include <cstdint>
#include <string>
#include <vector>

/// Consecutive clusters of a chain: COUNT of them from FIRST.
struct CHAINRUN {
  uint32_t FIRST = 0;
  uint32_t COUNT = 0;
};

enum CHAINKIND : uint8_t {
  NOCHAIN,      // no FAT was read (--no-fat, none there), or the first cluster's entry is free in
                // every copy: a wiped FAT, a quick format, a deleted file; read consecutively
  FATCHAIN,     // a chain the FATs prove: RUNS holds it
  BROKENCHAIN,  // the FATs hold a chain for it that is not proved: read consecutively, and the
                // bytes may be another file's; WHY says what breaks it
};

/// What the FATs say of one entry's clusters.
struct CLUSTERCHAIN {
  CHAINKIND KIND = NOCHAIN;
  std::vector<CHAINRUN> RUNS;  // FATCHAIN: the clusters in the chain's order
  uint64_t CLUSTERS = 0;         // FATCHAIN: clusters in RUNS
  std::string WHY;               // BROKENCHAIN: "it ends after 3 of the 5 clusters its size needs"
};

/// Forgets the FATs of an earlier volume: the next chain asked for reads the FATs of the volume
/// whose boot sector was read last. Each edition's GETFILE and OPENLAYOUT call it after READBOOT.
void FORGETFATS();

/// The chain of a file of SIZE bytes whose entry names FIRST. A chain is proved when, in a FAT
/// copy: it starts at FIRST and no other entry of that copy links to FIRST; every link lies in
/// the data region; no cluster of it is linked to from two places (so no cluster repeats and no
/// other chain shares one); it ends with an end mark; and it has exactly the clusters SIZE needs.
/// With two copies it must be proved in both and be the same; where it is proved in one copy
/// only, that copy's is taken, and the run says so once on stderr. A file of no bytes has no
/// chain. Reads the FATs on the first call of a run (never with --no-fat).
CLUSTERCHAIN FILECHAIN(const uint32_t& FIRST, const uint64_t& SIZE);

/// The chain of a folder whose entry (or "." slot) names FIRST, by the same rules but for the
/// size: any length does.
CLUSTERCHAIN FOLDERCHAIN(const uint32_t& FIRST);

/// Whether the FAT entry of CLUSTER is in use (not free) in a copy read: the cluster belongs to
/// some chain now. False when no FAT was read.
bool CLUSTERINUSE(const uint32_t& CLUSTER);

/// The clusters of CHAIN one by one, in order (for a folder's: they are few).
std::vector<uint32_t> CHAINLIST(const CLUSTERCHAIN& CHAIN);
