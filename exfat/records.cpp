#include "exfat/records.h"

#include <functional>
#include <vector>

static ENTRYRECORD RECORDOF(const EXFATTREE& TREE, const EXFATNODE& N) {
  ENTRYRECORD E;
  E.NAME = N.NAME;
  E.SHOWN = N.NAME;
  E.LONGNAME = N.HASSET ? N.NAME : "";
  E.HASSLOT = N.HASSET;
  E.FOUNDFOLDER = N.FOUNDFOLDER;
  E.ISDIR = N.ISDIR();
  E.STATE = N.STATE;
  E.ATTRIBUTE = static_cast<uint8_t>(N.HASSET ? N.SET.ATTRIBUTES & 0x37 : 0x10);
  E.DATE = static_cast<uint16_t>(N.SET.MODIFIED >> 16);
  E.TIME = static_cast<uint16_t>(N.SET.MODIFIED);
  E.HASHUNDREDTHS = N.HASSET && N.SET.MODIFIED10MS <= 199;
  E.HUNDREDTHS = E.HASHUNDREDTHS ? N.SET.MODIFIED10MS : 0;
  E.HASUTC = N.HASSET && (N.SET.MODIFIEDUTC & 0x80) != 0;
  const int STEPS = (N.SET.MODIFIEDUTC & 0x40) ? int(N.SET.MODIFIEDUTC & 0x7F) - 128 : int(N.SET.MODIFIEDUTC & 0x7F);
  E.UTCMINUTES = static_cast<int16_t>(STEPS * 15);
  E.SIZE = E.ISDIR ? 0 : N.SET.DATALENGTH;
  E.CLUSTER = N.HASSET ? N.SET.FIRSTCLUSTER : N.FOUNDCLUSTER;
  E.INSIDE = !N.CLUSTERS.OUTSIDE;
  E.OVERWRITTEN = N.OVERWRITTEN;
  if (N.OVERWRITTEN && N.STATE != DELETEDENTRY) E.OVERLAPS = N.SET.FIRSTCLUSTER;
  E.CHAIN = N.CLUSTERS.FROMFAT ? "fat" : "consecutive";
  (void)TREE;
  return E;
}

void VISITINVENTORY(const EXFATTREE& TREE, const int32_t& TOP, const std::string& TYPED,
                    const std::function<void(const INVENTORY&, const ENTRYRECORD&)>& VISIT) {
  std::vector<int32_t> ORDER;
  TREEORDER(TREE, TOP, ORDER);
  // The listing order is every directory before what it holds: an entry's line needs only the
  // entries above it, so ALL holds that chain alone, the entry last, and memory grows with the
  // depth of the tree, not with its entries.
  INVENTORY ALL;
  ALL.UTF8NAMES = true;
  ALL.DRIVE = TREE.VOLUME.LETTER;
  if (TOP >= 0) {
    ALL.TOP = 0;
    ALL.TOPPATH = TYPED;
  }
  std::vector<int32_t> CHAIN;  // the nodes of ALL.ENTRIES, in order
  for (const int32_t& N : ORDER) {
    const EXFATNODE& NODE = TREE.NODES[size_t(N)];
    while (!CHAIN.empty() && CHAIN.back() != NODE.PARENT) {
      CHAIN.pop_back();
      ALL.ENTRIES.pop_back();
    }
    if (N == TOP || NODE.PARENT < 0) {  // a top: nothing above it
      CHAIN.clear();
      ALL.ENTRIES.clear();
    }
    ENTRYRECORD E = RECORDOF(TREE, NODE);
    E.PARENT = ALL.ENTRIES.empty() ? -1 : static_cast<int32_t>(ALL.ENTRIES.size()) - 1;
    const bool HIDDEN = NODE.NAMESAKE;
    if (N == TOP) E.FETCH = ASTYPED;
    else if (E.PARENT >= 0) E.FETCH = HIDDEN || ALL.ENTRIES.back().FETCH == NOFETCH ? NOFETCH : THROUGHFOLDER;
    else E.FETCH = HIDDEN ? NOFETCH : NODE.FOUNDFOLDER ? THROUGHFOUND : BYROOTSCAN;
    ALL.ENTRIES.push_back(E);
    CHAIN.push_back(N);
    VISIT(ALL, ALL.ENTRIES.back());
  }
}
