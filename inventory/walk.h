#pragma once
// The inventory walk: every entry under a path, as one record each, by the rules of the
// one-file walk, and for the whole volume the orphans of one pass over the data region.

#include <string>

#include "inventory/record.h"
#include "recovery/volume_layout.h"

enum INVENTORYOUTCOME : uint8_t {
  WALKED,        // ALL holds what is there (at least one entry)
  NOTHINGTHERE,  // the path holds nothing: not found, or an empty volume
  NOVOLUME,      // the drive is not mapped or holds no volume this edition walks; PROBLEM says why
};

/// Takes the inventory under SOURCEPATH, the DOS word ("C:\" for the whole volume, "C:\DCIM" for
/// a folder and all below it, or a file's path), into ALL. The path is resolved as the one-file
/// walk resolves it. For the whole volume the root is walked, then the data region is read once,
/// in order, for directory runs no walk reached: folders whose first slot is a "." naming their
/// own cluster, and clusters of directory slots with none (a folder's later clusters); their
/// entries become orphans. With WITHDELETED, deleted slots that score as if their first byte were
/// a letter are entries too, and a path element "?REST" names a deleted slot. Without
/// WITHFETCHPATHS no entry gets a fetch path (the bulk copy needs none), and the pass spares the
/// work of finding them. Memory grows with the entries kept, never with file data. LAYOUT
/// receives the volume's layout.
INVENTORYOUTCOME TAKEINVENTORY(std::string& SOURCEPATH, const bool& WITHDELETED,
                               const bool& WITHFETCHPATHS, INVENTORY& ALL, VOLUMELAYOUT& LAYOUT,
                               std::string& PROBLEM);
