#pragma once
// The pass over the data region: one forward read of it, in rounds shared out to the thread crew
// (platform/round_crew.h), for the directory runs no walk reached and, for the fetch paths, the
// typed names of every plausible slot in the root scan's order.

#include <cstdint>
#include <unordered_set>
#include <utility>
#include <vector>

#include "inventory/walk_state.h"
#include "recovery/layout_inference.h"

/// What the pass found, in the order of the region.
struct PASSFINDINGS {
  std::vector<uint32_t> HEADS;        // clusters no walk reached that are a folder's first
  std::vector<uint32_t> HEADPARENTS;  // for each head: the cluster its ".." names (0xFFFFFFFF:
                                      // no "..")
  std::vector<uint32_t> FRAGMENTS;  // clusters of directory slots with no "." (a folder's later
                                    // clusters, maybe)
  // Folders' heads that only the rules --any-writer relaxes refused, and the parent each names.
  std::vector<std::pair<uint32_t, uint32_t>> REFUSEDHEADS;
  std::vector<FOLDERHEAD> OTHERHEADS;  // heads where the layout puts no folder's
  bool NAMESGATHERED = false;  // the typed-name filter met every plausible slot of the region:
                               // HITS and DUPLICATES are whole
  std::vector<uint64_t> HITS;  // root-scan positions whose typed name may have come before
  std::unordered_set<uint64_t> DUPLICATES;  // the typed-name hashes of those: names that may
                                            // stand twice
};

/// Reads the data region once, in runs of whole clusters of up to 1 MiB each, on up to four
/// processors, into FOUND; with GATHERNAMES the typed names too (the fetch paths need them).
/// Reads W's LAYOUT and REACHED, changes nothing of W. The volume's sectors past the drive's end
/// are counted as unreadable.
void PASSOVERDATA(const WALKSTATE& W, const bool& GATHERNAMES, PASSFINDINGS& FOUND);

/// Counts in W.ALL the folders' heads the pass found that only the rules --any-writer relaxes
/// refused, and that no refused entry counted already: a refused head is a loss of its own when no
/// refused entry names it and its parent is no refused folder (what a refused folder holds is
/// counted with it).
void COUNTREFUSEDHEADS(WALKSTATE& W, const PASSFINDINGS& FOUND);

/// Whether the folder heads the pass found where the volume's layout puts none give a layout of
/// their own (an earlier format's, with other settings), into W.ALL->OTHERLAYOUT for the listing
/// to tell: not when the volume is already read by the layout of its folders.
void FITOTHERHEADS(WALKSTATE& W, const PASSFINDINGS& FOUND);
