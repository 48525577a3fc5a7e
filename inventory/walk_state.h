#pragma once
// The walk's state: one record, made by TAKEINVENTORY and handed by reference to every stage of
// the walk (inventory/walk.cpp). Only the walk's own files include this header.

#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "dirent/long_name.h"
#include "inventory/record.h"
#include "recovery/volume_layout.h"

/// A folder whose run ended at a full cluster in the middle of a long name: where it may go on.
struct CUTRUN {
  LONGNAMERUN RUN;   // the long name's parts read so far
  int32_t PARENT;    // the folder's record
  ENTRYSTATE STATE;  // its entries' state
  size_t CUT;        // its record in ALL->CUTSHORT
};

/// What the stages of one walk share. Written by the folder walks (inventory/folder_runs.cpp and
/// the orphans' placing); the pass over the data region only reads LAYOUT and REACHED.
struct WALKSTATE {
  VOLUMELAYOUT LAYOUT;
  bool DELETED = false;     // --deleted: deleted slots are entries too
  bool FETCHPATHS = true;   // the entries' fetch paths are wanted (the listing)
  INVENTORY* ALL = nullptr;  // the walk's result, the caller's record
  std::unordered_set<uint32_t> REACHED;  // clusters some walked run has read
  std::vector<uint32_t> RUNSTARTS;    // the first cluster of every run walked that is not deleted
  std::unordered_set<uint32_t> HELD;  // clusters of those runs
  std::vector<int32_t> PENDING;       // folder entries whose runs are still to be walked
  size_t NEXTPENDING = 0;
  std::vector<uint8_t> CLUSTER;       // one directory cluster, as READCLUSTER read it
  std::vector<LONGNAMERUN> DANGLING;  // long-name runs a run ended in the middle of
  std::vector<CUTRUN> CUTRUNS;        // folders cut short in the middle of a long name
  std::unordered_set<uint32_t> REFUSEDFOLDERS;  // clusters of folder entries NOTEREFUSED counted
};
