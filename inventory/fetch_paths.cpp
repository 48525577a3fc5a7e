#include "inventory/fetch_paths.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dirent/case_map.h"
#include "inventory/name_filter.h"
#include "inventory/text_forms.h"
#include "recovery/path_parser.h"

void PUTINORDER(INVENTORY& ALL) {
  std::vector<std::vector<int32_t>> CHILDREN(ALL.ENTRIES.size());
  std::vector<int32_t> TOPS;
  for (size_t I = 0; I < ALL.ENTRIES.size(); ++I) {
    const int32_t PARENT = ALL.ENTRIES[I].PARENT;
    (PARENT < 0 ? TOPS : CHILDREN[size_t(PARENT)]).push_back(static_cast<int32_t>(I));
  }
  // Live entries first, then the found folders, each group as found.
  std::stable_partition(TOPS.begin(), TOPS.end(),
                        [&](const int32_t& I) { return !ALL.ENTRIES[size_t(I)].FOUNDFOLDER; });
  ALL.ORDER.clear();
  std::vector<std::pair<int32_t, size_t>> STACK;  // a folder and the next of its children
  for (const int32_t TOP : TOPS) {
    ALL.ORDER.push_back(TOP);
    STACK.push_back({TOP, 0});
    while (!STACK.empty()) {
      auto& AT = STACK.back();
      const std::vector<int32_t>& LIST = CHILDREN[size_t(AT.first)];
      if (AT.second == LIST.size()) {
        STACK.pop_back();
        continue;
      }
      const int32_t NEXT = LIST[AT.second++];
      ALL.ORDER.push_back(NEXT);
      STACK.push_back({NEXT, 0});
    }
  }
}

void FINDFETCHPATHS(const WALKSTATE& W, const PASSFINDINGS& FOUND) {
  INVENTORY& ALL = *W.ALL;
  // A path element names an entry by its long name too: a short name that is the long name of
  // another entry (ignoring case) may fetch that other one, so it fetches nothing surely.
  std::unordered_map<std::string, uint32_t> LONGNAMES;
  for (const ENTRYRECORD& E : ALL.ENTRIES)
    if (!E.LONGNAME.empty()) ++LONGNAMES[CAPITALSOF(E.LONGNAME)];
  const auto NAMEDLONGELSEWHERE = [&](const ENTRYRECORD& E) {
    if (LONGNAMES.empty()) return false;
    const std::string MINE = CAPITALSOF(SHORTNAMETEXT(E.NAME));
    const auto AT = LONGNAMES.find(MINE);
    if (AT == LONGNAMES.end()) return false;
    return AT->second > (!E.LONGNAME.empty() && CAPITALSOF(E.LONGNAME) == MINE ? 1u : 0u);
  };
  for (ENTRYRECORD& E : ALL.ENTRIES)
    if (FOUND.NAMESGATHERED && E.POSITION != NOWHERE && E.HASSLOT && E.STATE != DELETEDENTRY)
      E.FIRSTINSCAN = !std::binary_search(FOUND.HITS.begin(), FOUND.HITS.end(), E.POSITION);
  for (const int32_t INDEX : ALL.ORDER) {
    ENTRYRECORD& E = ALL.ENTRIES[size_t(INDEX)];
    if (E.FETCH == ASTYPED) continue;
    E.FETCH = NOFETCH;
    E.FETCHDEPTH = 0;
    if (!E.HASSLOT || !TYPEABLE(E.NAME) || NAMEDLONGELSEWHERE(E)) continue;
    if (E.PARENT >= 0) {
      const ENTRYRECORD& P = ALL.ENTRIES[size_t(E.PARENT)];
      if (P.FETCH != NOFETCH && E.FIRSTINFOLDER && P.FETCHDEPTH < MAXPATHELEMENTS) {
        E.FETCH = THROUGHFOLDER;
        E.FETCHDEPTH = static_cast<uint8_t>(P.FETCHDEPTH + 1);
        continue;
      }
    }
    // The root scan takes an entry of the root's own run when it meets it before any other slot
    // of its name; any other slot it sets aside, and then takes the one outside every folder, or
    // the first of a folder's: so an entry elsewhere is surely the one it takes only when no other
    // plausible slot on the volume has its name.
    // A deleted slot is never said to be the one the root scan takes: with --deleted its "?"
    // name is matched by deleted slots all over the data region, which the filter does not hold.
    if (E.STATE == DELETEDENTRY) continue;
    const bool INTHEROOT = E.PARENT < 0 && E.STATE == LIVEENTRY;
    // The root scan reads a proved root chain first, in its order: it takes the root's first
    // entry of a name there, wherever else the name stands.
    if (W.ROOTCHAINED && INTHEROOT) {
      if (E.FIRSTINFOLDER) {
        E.FETCH = BYROOTSCAN;
        E.FETCHDEPTH = 1;
      }
      continue;
    }
    const bool ALONE = FOUND.NAMESGATHERED && FOUND.DUPLICATES.count(TYPEDNAMEHASH(E.NAME)) == 0;
    if (E.FIRSTINSCAN && (INTHEROOT || ALONE || W.LAYOUT.FIXEDROOT)) {
      E.FETCH = BYROOTSCAN;
      E.FETCHDEPTH = 1;
    }
  }
}
