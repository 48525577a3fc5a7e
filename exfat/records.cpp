#include "exfat/records.h"

#include <map>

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

void INVENTORYOF(const EXFATTREE& TREE, const int32_t& TOP, const std::string& TYPED,
                 INVENTORY& ALL) {
  std::vector<int32_t> ORDER;
  TREEORDER(TREE, TOP, ORDER);
  ALL = INVENTORY();
  ALL.UTF8NAMES = true;
  ALL.DRIVE = TREE.VOLUME.LETTER;
  std::map<int32_t, int32_t> INDEXOF;
  for (const int32_t& N : ORDER) {
    const EXFATNODE& NODE = TREE.NODES[size_t(N)];
    ENTRYRECORD E = RECORDOF(TREE, NODE);
    const auto PARENT = INDEXOF.find(NODE.PARENT);
    E.PARENT = N == TOP || PARENT == INDEXOF.end() ? -1 : PARENT->second;
    const bool HIDDEN = NODE.NAMESAKE;
    if (N == TOP) E.FETCH = ASTYPED;
    else if (E.PARENT >= 0) E.FETCH = HIDDEN || ALL.ENTRIES[size_t(E.PARENT)].FETCH == NOFETCH ? NOFETCH : THROUGHFOLDER;
    else E.FETCH = HIDDEN ? NOFETCH : NODE.FOUNDFOLDER ? THROUGHFOUND : BYROOTSCAN;
    INDEXOF[N] = static_cast<int32_t>(ALL.ENTRIES.size());
    ALL.ORDER.push_back(static_cast<int32_t>(ALL.ENTRIES.size()));
    ALL.ENTRIES.push_back(E);
  }
  if (TOP >= 0) {
    ALL.TOP = 0;
    ALL.TOPPATH = TYPED;
  }
}
