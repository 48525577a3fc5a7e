#include "inventory/orphans.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "dirent/long_name.h"
#include "dirent/score.h"
#include "inventory/folder_runs.h"

namespace {

// CUTFOLDER.FOLDER of a cut folder whose later cluster was placed: it goes on, and was read on.
constexpr int32_t PLACEDFOLDER = -2;

// Whether the long name RUN, cut by a cluster's end, goes on in the first slots of BYTES (SLOTS
// slots): its parts go on in order with its checksum, and the short slot after them is one the
// whole run is the verified long name of.
bool CONTINUES(const LONGNAMERUN& RUN, const uint8_t* BYTES, const uint32_t& SLOTS) {
  LONGNAMERUN GOING = RUN;
  for (uint32_t S = 0; S < SLOTS && S <= uint32_t(MOSTLONGPARTS); ++S) {
    DIRTYPE SLOT;
    std::memcpy(&SLOT, BYTES + 32 * S, sizeof SLOT);
    if (SLOT.ATTRIBUTE == LONGNAMEMARK) {
      LONGNAMESLOT PART;
      std::memcpy(&PART, &SLOT, sizeof PART);
      if (PART.ORDER & LASTLONGPART) return false;  // a new name: not this one's parts
      FEEDLONGNAME(GOING, SLOT);
      if (GOING.BROKEN) return false;
      continue;
    }
    std::string NAME;
    uint8_t FIRST = 0;
    return SLOT.FILENAME[0] != DELETEDMARK && DIRSCORE(SLOT) > 2 &&
           LONGNAMEOF(GOING, SLOT, NAME, FIRST);
  }
  return false;
}


// A folder of FOUND.000 for the orphan run at CLUSTER; HEAD: its "." slot gives its stamp.
void WALKFOUNDFOLDER(WALKSTATE& W, const uint32_t& CLUSTER, const bool& HEAD) {
  if (W.REACHED.count(CLUSTER)) return;
  ENTRYRECORD E;
  E.NAME = "DIR" + std::to_string(CLUSTER);
  E.HASSLOT = false;
  E.FOUNDFOLDER = true;
  E.ISDIR = true;
  E.STATE = ORPHANENTRY;
  E.ATTRIBUTE = DIRECTORYBIT;
  E.CLUSTER = CLUSTER;
  int64_t SECTOR = 0;
  if (HEAD && READCLUSTER(W, CLUSTER, SECTOR)) {
    DIRTYPE DOT;
    std::memcpy(&DOT, W.CLUSTER.data(), sizeof DOT);
    E.DATE = WORDVALUE(DOT.DIRDATE);
    E.TIME = WORDVALUE(DOT.DIRTIME);
  }
  W.ALL->ENTRIES.push_back(E);
  WALKRUN(W, CLUSTER, static_cast<int32_t>(W.ALL->ENTRIES.size() - 1), ORPHANENTRY);
  WALKPENDING(W);
}

}  // namespace

void PLACELATERCLUSTERS(WALKSTATE& W, const PASSFINDINGS& FOUND) {
  if (W.CUTRUNS.empty()) return;
  const uint32_t SLOTS = W.LAYOUT.CLUSTERBYTES / 32;
  const uint32_t FIRSTSLOTS = std::min<uint32_t>(SLOTS, MOSTLONGPARTS + 1);
  // A long name goes on where a cluster's first slot carries its checksum and the part number it
  // waits for (0: the short slot): each found cluster once, by that key, and each cut name by
  // the same key, so that a proof is looked for only where it may stand.
  const auto KEYOF = [](const uint8_t& CHECKSUM, const int& ORDER) {
    return uint32_t(CHECKSUM) << 8 | uint32_t(ORDER & 0xFF);
  };
  std::unordered_map<uint32_t, std::vector<uint32_t>> OPENERS;
  for (const uint32_t CLUSTER : FOUND.FRAGMENTS) {
    int64_t SECTOR = 0;
    if (W.REACHED.count(CLUSTER) || !READCLUSTER(W, CLUSTER, SECTOR)) continue;
    LONGNAMESLOT PART;
    std::memcpy(&PART, W.CLUSTER.data(), sizeof PART);
    DIRTYPE SHORT;
    std::memcpy(&SHORT, W.CLUSTER.data(), sizeof SHORT);
    if (PART.ORDER == DELETEDMARK || PART.ORDER == 0) continue;
    if (PART.ATTRIBUTE != LONGNAMEMARK)
      OPENERS[KEYOF(SHORTNAMECHECKSUM(SHORT), 0)].push_back(CLUSTER);
    else if (!(PART.ORDER & LASTLONGPART))
      OPENERS[KEYOF(PART.CHECKSUM, PART.ORDER & 0x1F)].push_back(CLUSTER);
  }
  std::unordered_map<uint32_t, std::vector<size_t>> CUTSBYKEY;  // grows as placed runs cut
  size_t INDEXED = 0;
  for (size_t NEXT = 0; NEXT < W.CUTRUNS.size(); ++NEXT) {
    for (; INDEXED < W.CUTRUNS.size(); ++INDEXED)
      CUTSBYKEY[KEYOF(W.CUTRUNS[INDEXED].RUN.CHECKSUM, W.CUTRUNS[INDEXED].RUN.NEXTORDER)]
          .push_back(INDEXED);
    const auto CUT = W.CUTRUNS[NEXT];  // a copy: the walk below may add cut names
    const uint32_t KEY = KEYOF(CUT.RUN.CHECKSUM, CUT.RUN.NEXTORDER);
    const auto AT = OPENERS.find(KEY);
    if (AT == OPENERS.end()) continue;
    // A proof is one to one: exactly one cluster finishes the name, and no other cut name of
    // the key is finished there.
    std::vector<uint32_t> GOESIN;
    for (const uint32_t CLUSTER : AT->second) {
      int64_t SECTOR = 0;
      if (W.REACHED.count(CLUSTER) || !READCLUSTER(W, CLUSTER, SECTOR)) continue;
      if (CONTINUES(CUT.RUN, W.CLUSTER.data(), FIRSTSLOTS)) GOESIN.push_back(CLUSTER);
      if (GOESIN.size() > 1) break;
    }
    const std::vector<size_t>& RIVALS = CUTSBYKEY[KEY];
    if (GOESIN.size() != 1 || RIVALS.size() > 16) continue;
    int64_t SECTOR = 0;
    READCLUSTER(W, GOESIN[0], SECTOR);
    size_t CLAIMS = 0;
    for (const size_t OTHER : RIVALS)
      CLAIMS += CONTINUES(W.CUTRUNS[OTHER].RUN, W.CLUSTER.data(), FIRSTSLOTS);
    if (CLAIMS != 1) continue;
    W.ALL->CUTSHORT[CUT.CUT].FOLDER = PLACEDFOLDER;
    LONGNAMERUN RUN = CUT.RUN;
    WALKRUNFROM(W, GOESIN[0], CUT.PARENT, CUT.STATE, RUN, true);
    LEAVEDANGLING(W, RUN);
  }
  auto& CUTS = W.ALL->CUTSHORT;
  CUTS.erase(
      std::remove_if(CUTS.begin(), CUTS.end(),
                     [](const CUTFOLDER& C) { return C.FOLDER == PLACEDFOLDER; }),
      CUTS.end());
}


void WALKORPHANS(WALKSTATE& W, const PASSFINDINGS& FOUND) {
  PLACELATERCLUSTERS(W, FOUND);
  WALKPENDING(W);
  const std::unordered_set<uint32_t> HEADSET(FOUND.HEADS.begin(), FOUND.HEADS.end());
  // Folders whose parent is no orphan folder first: each claims the folders its entries name.
  for (size_t I = 0; I < FOUND.HEADS.size(); ++I)
    if (!HEADSET.count(FOUND.HEADPARENTS[I]) || W.REACHED.count(FOUND.HEADPARENTS[I]))
      WALKFOUNDFOLDER(W, FOUND.HEADS[I], true);
  for (const uint32_t CLUSTER : FOUND.FRAGMENTS) WALKFOUNDFOLDER(W, CLUSTER, false);
  for (const uint32_t CLUSTER : FOUND.HEADS) WALKFOUNDFOLDER(W, CLUSTER, true);
  // A found folder is named by an entry found elsewhere that names its cluster, when there is one.
  std::unordered_map<uint32_t, size_t> NAMERS;
  for (size_t I = 0; I < W.ALL->ENTRIES.size(); ++I) {
    const ENTRYRECORD& E = W.ALL->ENTRIES[I];
    if (E.ISDIR && E.HASSLOT && E.STATE != DELETEDENTRY) NAMERS.emplace(E.CLUSTER, I);
  }
  for (ENTRYRECORD& E : W.ALL->ENTRIES) {
    if (!E.FOUNDFOLDER) continue;
    const auto AT = NAMERS.find(E.CLUSTER);
    if (AT == NAMERS.end()) continue;
    E.NAME = W.ALL->ENTRIES[AT->second].NAME;
    E.SHOWN = E.NAME;
    E.LONGNAME = W.ALL->ENTRIES[AT->second].LONGNAME;
  }
}
