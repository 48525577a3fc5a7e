#pragma once
// The pass over the data region: one forward read of it, in rounds shared out to the thread crew
// (platform/round_crew.h), for the directory runs no walk reached and, for the fetch paths, what
// the root scan would meet there: the runs it follows and the slots of the names it may be asked.

#include <cstdint>
#include <utility>
#include <vector>

#include "inventory/name_filter.h"
#include "inventory/walk_state.h"
#include "recovery/layout_inference.h"
#include "recovery/root_placement.h"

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
  // For the fetch paths: what the root scan would meet, as it reads the root's own and then the
  // region (recovery/root_placement.h), and the region's slots whose names could be typed, each
  // keyed by TYPEDNAMEHASH, in the scan's order (at most 2 Mi: FACTS.KNOWNTO says how far).
  bool NAMESGATHERED = false;
  ROOTSCANFACTS FACTS;
  std::vector<REGIONSLOT> NAMESLOTS;  // of the names the walk met (NOTEDBITS), and all those
                                      // of the folders' clusters
  std::vector<uint64_t> NOTEDBITS;    // the names the walk met, two bits each (NOTENAME)
  NAMEFILTER FILTER;  // the names of every other slot: whether a name may have one
};

/// Notes the name whose hash is KEY in BITS (a power of two words, not empty).
void NOTENAME(std::vector<uint64_t>& BITS, const uint64_t& KEY);

/// Whether BITS may hold the name whose hash is KEY: never false for one NOTENAME noted. Every
/// slot of such a name was noted, and of a few more, which the root scan's rule is safe with.
bool NAMENOTED(const std::vector<uint64_t>& BITS, const uint64_t& KEY);

/// Reads the data region once, in runs of whole clusters of up to 1 MiB each, on up to four
/// processors, into FOUND; with GATHERNAMES what the root scan would meet too (the fetch paths
/// need it): the root's own first, and the region when the scan reads on over it. Reads W's
/// LAYOUT and REACHED, changes nothing of W. The volume's sectors past the drive's end are
/// counted as unreadable.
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
