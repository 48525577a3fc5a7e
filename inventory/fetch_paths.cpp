#include "inventory/fetch_paths.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dirent/case_map.h"
#include "dirent/score.h"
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
  // The region's slots noted, by name, each name's in the root scan's order.
  std::vector<uint32_t> BYNAME(FOUND.NAMESLOTS.size());
  for (size_t I = 0; I < BYNAME.size(); ++I) BYNAME[I] = static_cast<uint32_t>(I);
  const auto KEYOF = [&](const uint32_t& I) { return FOUND.NAMESLOTS[I].KEY; };
  std::stable_sort(BYNAME.begin(), BYNAME.end(),
                   [&](const uint32_t& A, const uint32_t& B) { return KEYOF(A) < KEYOF(B); });
  const auto SLOTSNAMED = [&](const uint64_t& KEY, std::vector<REGIONSLOT>& SLOTS) {
    auto AT = std::lower_bound(BYNAME.begin(), BYNAME.end(), KEY,
                               [&](const uint32_t& I, const uint64_t& K) { return KEYOF(I) < K; });
    for (; AT != BYNAME.end() && KEYOF(*AT) == KEY; ++AT) SLOTS.push_back(FOUND.NAMESLOTS[*AT]);
  };
  std::vector<REGIONSLOT> SLOTS;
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
    // Any other is fetched by the root scan only when the scan's own rule, over every slot of
    // its name the scan would meet, takes that very slot, and no other one could be meant.
    // A deleted entry is never said to be the one the root scan takes: its "?" name is matched
    // by deleted slots all over the data region, whose first letters may be any.
    if (E.STATE == DELETEDENTRY || !FOUND.NAMESGATHERED || E.POSITION == NOWHERE) continue;
    SLOTS.clear();
    const uint64_t KEY = TYPEDNAMEHASH(E.NAME);
    // recover's root scan reads its fixed area alone, which the facts hold whole.
    if (FOUND.FACTS.REGION) {
      // Every slot of a name was noted, or its name went into the filter: the name's slots are
      // all known where its every slot was noted (a name the walk met), or the filter holds none
      // (a lost folder's name, noted in the folders' clusters). With --deleted a deleted slot of
      // the name's other ten bytes may be taken for it too.
      const uint64_t KEYS[] = {KEY, DELETEDNAMEHASH(E.NAME)};
      bool WHOLE = true;
      for (size_t K = 0; K < (SCORING.DELETED ? 2u : 1u); ++K) {
        WHOLE =
            WHOLE && (NAMENOTED(FOUND.NOTEDBITS, KEYS[K]) || !FILTERMAYHOLD(FOUND.FILTER, KEYS[K]));
        SLOTSNAMED(KEYS[K], SLOTS);
      }
      if (!WHOLE) continue;
    }
    std::sort(SLOTS.begin(), SLOTS.end(),
              [](const REGIONSLOT& A, const REGIONSLOT& B) { return A.POSITION < B.POSITION; });
    bool KNOWN = false;
    const ROOTCHOICE CHOICE = ROOTSCANCHOICEOF(FOUND.FACTS, E.NAME, SLOTS, KNOWN);
    if (KNOWN && CHOICE.FOUND && CHOICE.BYTE == E.POSITION * 32 && CHOICE.CANDIDATES == 1) {
      E.FETCH = BYROOTSCAN;
      E.FETCHDEPTH = 1;
    }
  }
}
