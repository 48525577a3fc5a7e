// The inventory walk as a pipeline of stages, each in a file of its own, over one state record
// (inventory/walk_state.h) that this procedure makes and hands to each by reference:
//   the root (folder_runs.cpp) or the typed path (typed_path.cpp), and every folder below;
//   the pass over the data region (data_pass.cpp), whose findings are a record of their own;
//   the orphans (orphans.cpp); the listing order and fetch paths (fetch_paths.cpp); how each
//   file's clusters lie (overlaps.cpp).

#include "inventory/walk.h"

#include "inventory/data_pass.h"
#include "inventory/fetch_paths.h"
#include "inventory/folder_runs.h"
#include "inventory/orphans.h"
#include "inventory/overlaps.h"
#include "inventory/typed_path.h"
#include "inventory/walk_state.h"
#include "recovery/outcome.h"
#include "recovery/path_parser.h"
#include "recovery/slot_rules.h"

INVENTORYOUTCOME TAKEINVENTORY(std::string& SOURCEPATH, const bool& WITHDELETED,
                               const bool& WITHFETCHPATHS, INVENTORY& ALL, VOLUMELAYOUT& LAYOUT,
                               std::string& PROBLEM) {
  ALL = INVENTORY();
  if (!OPENLAYOUT(SOURCEPATH, LAYOUT, PROBLEM)) return NOVOLUME;
  FOLLOWVOLUMEWRITER();
  WALKSTATE W;
  W.LAYOUT = LAYOUT;
  W.DELETED = WITHDELETED;
  W.FETCHPATHS = WITHFETCHPATHS;
  W.ALL = &ALL;
  ALL.DRIVE = LAYOUT.DRIVE;
  PATHLIST ELEMENTS;
  int16_t SIGNAL = 0;
  PARSE(SOURCEPATH, ELEMENTS, SIGNAL);
  NOTETYPEDPATH(TYPEDPATHUTF8);
  int16_t COUNT = 0;
  while (COUNT < MAXPATHELEMENTS && !ELEMENTS[size_t(COUNT) + 1].empty()) ++COUNT;
  PASSFINDINGS FOUND;
  if (SIGNAL == -1 || COUNT == 0) {
    WALKROOT(W);
    WALKPENDING(W);
    PASSOVERDATA(W, W.FETCHPATHS, FOUND);
    COUNTREFUSEDHEADS(W, FOUND);
    FITOTHERHEADS(W, FOUND);
    WALKORPHANS(W, FOUND);
  } else {
    if (!RESOLVETYPEDPATH(W, ELEMENTS, COUNT)) return NOTHINGTHERE;
    WALKPENDING(W);
    if (!W.CUTRUNS.empty()) {
      // A folder below the path went on past a full cluster in the middle of a long name: the
      // data region is read once for the clusters that may prove where, its orphans (and their
      // refusals) left alone, and no names gathered: the fetch paths know nothing of it.
      PASSOVERDATA(W, false, FOUND);
      PLACELATERCLUSTERS(W, FOUND);
      WALKPENDING(W);
    }
  }
  PUTINORDER(ALL);
  if (W.FETCHPATHS) FINDFETCHPATHS(W, FOUND);
  FOUND = PASSFINDINGS();  // its slots and its filter are done with, before the overlaps' spans
  FINDOVERLAPS(W);
  return ALL.ENTRIES.empty() ? NOTHINGTHERE : WALKED;
}
