#pragma once
// The walk of an exFAT volume: its directories from the root as entry sets, deleted sets with
// --deleted, and for the whole volume one pass over the cluster heap for the sets of directories
// no walk reached. One node per entry, kept in memory; never the files' bytes.

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_set>
#include <vector>

#include "exfat/clusters.h"
#include "exfat/entry_set.h"
#include "exfat/names.h"
#include "exfat/volume.h"
#include "inventory/record.h"

/// One entry of the volume.
struct EXFATNODE {
  int32_t PARENT = -1;     // the directory node it stands in; -1 in the root or FOUND.000
  ENTRYSET SET;            // its entry set (none for a found folder no set names)
  bool HASSET = true;
  std::string NAME;        // UTF-8: its name as stored, or DIR<cluster>
  ENTRYSTATE STATE = LIVEENTRY;
  bool FOUNDFOLDER = false;  // stands at the top of FOUND.000
  uint32_t FOUNDCLUSTER = 0; // a found folder no set names: its first cluster
  CLUSTERLIST CLUSTERS;
  bool OVERWRITTEN = false;  // deleted, and some of its clusters are a live entry's now
  bool NAMESAKE = false;     // an earlier entry of its folder has its name: no path reaches it
  std::vector<int32_t> CHILDREN;
  bool ISDIR() const { return !HASSET || (SET.ATTRIBUTES & DIRECTORYATTRIBUTE) != 0; }
};

/// What a walk found.
struct EXFATTREE {
  EXFATVOLUME VOLUME;
  CLUSTERMAP MAP;
  UPCASETABLE UPCASE;
  bool UPCASEDAMAGED = false;
  CLUSTERLIST ROOT;
  std::deque<EXFATNODE> NODES;   // a deque: a node stays where it is while others are added
  std::vector<int32_t> TOP;       // the root's entries, then the tops of FOUND.000
  uint64_t BROKENSETS = 0;        // live file entries whose sets failed a rule
  std::string FIRSTBROKEN;        // the first of them: where, and the rule
  uint64_t LOOPS = 0;             // directories whose clusters were read already (loops)
  uint64_t ORPHANSETS = 0;        // sets the heap pass found
  bool HEAPPASSED = false;
  std::unordered_set<uint32_t> DIRCLUSTERS;  // clusters read as directories
};

/// Opens the volume of DRIVE and walks it: the root (its up-case table too) and every directory
/// below it; with WITHDELETED deleted sets too, and what deleted directories hold where no live
/// entry took their clusters. NOTES receives the lines a person is told (the boot region used,
/// a damaged up-case table). False, with PROBLEM, when there is no usable exFAT volume.
bool WALKVOLUME(const uint8_t& DRIVE, const bool& NOFAT, const bool& WITHDELETED, EXFATTREE& TREE,
                std::vector<std::string>& NOTES, std::string& PROBLEM);

/// The pass over the cluster heap (once): every cluster that no walk read as a directory and no
/// live entry holds is read for entry sets whose checksums hold (deleted ones with WITHDELETED);
/// a set naming a found directory's first cluster places that directory under its name, and
/// directories no found set names stand under FOUND.000 as DIR<cluster>.
void PASSOVERHEAP(EXFATTREE& TREE, const bool& WITHDELETED);

/// The nodes in listing order from TOP (its directory first, then what it holds, each
/// directory's entries as stored); from every top when TOP is -1.
void TREEORDER(const EXFATTREE& TREE, const int32_t& TOP, std::vector<int32_t>& ORDER);

/// Whether NODE is the name ELEMENT (UTF-16 units) under the volume's up-case table, NameHash
/// first where the table is the volume's own.
bool NAMEMATCHES(const EXFATTREE& TREE, const EXFATNODE& NODE, const std::vector<uint16_t>& ELEMENT);
