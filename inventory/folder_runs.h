#pragma once
// Walking folders by their runs: each folder is read through the cursor of a folder's run
// (recovery/folder_run.h), whose rules say where the run ends and why, as the folder search reads
// it; what the walk makes of each slot it yields stands once, in folder_runs.cpp.

#include <cstdint>

#include "dirent/directory_entry.h"
#include "dirent/long_name.h"
#include "inventory/walk_state.h"

/// Whether CLUSTER (whose bytes are BYTES) is a folder to list where no walk reached it: slot 0 a
/// plausible "." entry that names this very cluster (the pass over the data region asks; a run
/// ends at another folder's head whatever its score, by the cursor's rule).
bool HEADOF(const uint8_t* BYTES, const uint32_t& CLUSTER);

/// Whether CLUSTER would be a directory's first cluster but for the rules --any-writer relaxes.
bool HEADFORANYWRITER(const uint8_t* BYTES, const uint32_t& CLUSTER);

/// A new record in W.ALL for SLOT under PARENT (-1: the top), with the long name RUN verifies;
/// POSITION is where the root scan meets the slot (NOWHERE: never). A folder's record is put on
/// W.PENDING, for its run to be walked. Returns its index.
int32_t ADDENTRY(WALKSTATE& W, const DIRTYPE& SLOT, const int32_t& PARENT, const ENTRYSTATE& STATE,
                 const uint64_t& POSITION, const LONGNAMERUN& RUN);

/// Reads cluster CLUSTER into W.CLUSTER, and its first sector into SECTOR; false when it lies
/// outside the volume.
bool READCLUSTER(WALKSTATE& W, const uint32_t& CLUSTER, int64_t& SECTOR);

/// Keeps RUN, a long name a run ended in the middle of, for a run that begins with its last parts.
void LEAVEDANGLING(WALKSTATE& W, const LONGNAMERUN& RUN);

/// Walks the run that begins at FIRST: its entries become records under PARENT, in stored order.
void WALKRUN(WALKSTATE& W, const uint32_t& FIRST, const int32_t& PARENT, const ENTRYSTATE& STATE);

/// The same with the long name RUN holds coming in, and left in RUN at the run's end. GOESON: the
/// run is a later cluster of PARENT's, proved by the long name RUN holds, which it finishes; its
/// entries' names are not the first of the folder's for certain.
void WALKRUNFROM(WALKSTATE& W, const uint32_t& FIRST, const int32_t& PARENT,
                 const ENTRYSTATE& STATE, LONGNAMERUN& RUN, const bool& GOESON);

/// Walks the runs of every folder entry found so far and not yet walked, and of those they hold.
void WALKPENDING(WALKSTATE& W);

/// Walks the root by the edition's layout (OPENROOTRUN): FAT32's run from cluster 2, as a folder
/// is walked; recover's fixed area, every slot of it, as its root scan reads it (an implausible
/// slot is passed over, not an end).
void WALKROOT(WALKSTATE& W);
