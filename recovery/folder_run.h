#pragma once
// A folder's run: its clusters in the order a reader of the folder takes them, its slots in
// stored order, and why the run ended. Every reader of a folder (both editions' subdirectory
// searches, the root scan's tracking of the runs it passes through) takes the run's rules from
// here, so that each rule stands once:
// - the end slot: the first slot that is neither deleted nor a long name's part and scores 2 or
//   less ends the folder, in whichever cluster it lies;
// - the clusters: those of the chain the FATs prove, in its order, and the folder ends with it;
//   else the clusters that follow its first (NEXTDIRECTORYCLUSTER), up to the volume's end or
//   MOSTDIRECTORYCLUSTERS of them;
// - without a proved chain, a later cluster that is another folder's head (its slot 0 a "."
//   naming that very cluster, DIRECTORYHEAD) is that folder's, whatever its score: a folder's
//   later cluster never begins with a "." that names itself;
// - for a reader that walks many folders, a later cluster some run it walked before has read is
//   that run's.
// The geometry comes from the edition's hooks (recovery/volume_layout.h); where the root is
// fixed (FAT16/12), OPENROOTRUN opens its area, which is read to its last slot.

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "dirent/directory_entry.h"
#include "platform/page_buffer.h"
#include "recovery/fat_chains.h"

/// Why a folder's run ended.
enum WHYRUNENDS : uint8_t {
  RUNGOESON,       // it has not ended
  ENDSLOTMET,      // its end slot, slot ENDSAT of the cluster yielded last
  NEXTFOLDERHEAD,  // the cluster after the last one yielded is another folder's head
  VOLUMEENDS,      // the next cluster lies outside the volume (with READ 0: the folder's first),
                   // or every cluster number was read once (FAT16/12: they go round at 65536)
  WALKEDBEFORE,    // the next cluster was read by a run walked before (WALKED)
  CHAINENDS,       // the proved chain has no more clusters: the whole folder was read
  AREAENDS,        // a fixed root area's last sector was read
};

/// A cursor over one folder's run. Open it with OPENFOLDERRUN (or OPENROOTRUN), then take its
/// clusters with NEXTRUNCLUSTER or its slots with NEXTRUNSLOT.
struct RUNCURSOR {
  uint32_t FIRST = 0;            // the folder's first cluster
  CHAINKIND CHAINWAY = NOCHAIN;  // what the FATs say of its clusters
  std::vector<uint32_t> CHAIN;   // its proved chain; empty: the clusters that follow FIRST
  // Clusters that runs walked before have read: one of them ends this run. Null: none asked.
  const std::unordered_set<uint32_t>* WALKED = nullptr;
  uint64_t READ = 0;      // units yielded so far (clusters; a fixed area's sectors)
  uint32_t CLUSTER = 0;   // the cluster yielded last, or the one the run ended at
  uint32_t PREVIOUS = 0;  // the cluster yielded before CLUSTER
  int64_t SECTOR = 0;     // CLUSTER's first sector
  uint32_t BYTES = 0;     // bytes of one unit: a cluster's, or 512 in a fixed area
  uint32_t SLOTS = 0;     // slots of one unit
  PAGEBUFFER BUFFER;      // the unit yielded last, read whole as far as the volume goes
  uint32_t ENDSAT = 0;    // the end slot's number in that unit; SLOTS when it holds none
  uint32_t NEXTSLOT = 0;  // NEXTRUNSLOT: the next slot's number in that unit
  WHYRUNENDS END = RUNGOESON;
  // Every slot of every unit is yielded and no slot ends the run: the root as the root scan
  // reads it, past a damaged slot, and a fixed root area.
  bool EVERYSLOT = false;
  // A fixed root area: the run is its sectors, one a unit, and no slot ends it.
  bool AREA = false;
  uint64_t AREASTART = 0;
  uint32_t AREASECTORS = 0;
};

/// Whether SLOT ends a folder: neither deleted nor a long name's part, and scoring 2 or less.
bool ENDSFOLDER(const DIRTYPE& SLOT);

/// The number of the first slot of the SLOTS slots at BYTES that ends a folder; SLOTS when none.
uint32_t ENDSLOTOF(const uint8_t& BYTES, const uint32_t& SLOTS);

/// Opens the run of the folder whose first cluster is FIRST. BYCHAIN: its proved chain is asked
/// for (FOLDERCHAIN); false for a cluster placed by other evidence, read consecutively.
void OPENFOLDERRUN(RUNCURSOR& RUN, const uint32_t& FIRST, const bool& BYCHAIN = true);

/// Opens the run of the folder whose proved chain CHAIN (CHAINLIST of its FOLDERCHAIN, not
/// empty) the caller holds already.
void OPENCHAINRUN(RUNCURSOR& RUN, const std::vector<uint32_t>& CHAIN);

/// Opens the run of a fixed root area: SECTORS sectors from FIRSTSECTOR, every slot of them.
void OPENAREARUN(RUNCURSOR& RUN, const uint64_t& FIRSTSECTOR, const uint32_t& SECTORS);

/// Opens the run of the root folder by the edition's layout: FAT32 its clusters from cluster 2,
/// FAT16/12 its fixed area. Each edition defines it (in its volume_layout.cpp).
void OPENROOTRUN(RUNCURSOR& RUN);

/// Reads the run's next unit into RUN.BUFFER: true when it is the folder's, with RUN.ENDSAT
/// its end slot (when the end slot is in it, RUN.END is ENDSLOTMET and the next call returns
/// false; with ENDSAT 0 the unit holds nothing of the folder). False when the run ended before
/// it: RUN.END says why, and RUN.CLUSTER is where (VOLUMEENDS, NEXTFOLDERHEAD, WALKEDBEFORE).
bool NEXTRUNCLUSTER(RUNCURSOR& RUN);

/// The run's next slot into SLOT, read on into its next unit as needed: false once the run has
/// ended (the end slot itself is not yielded; RUN.END says why). The slot is slot
/// RUN.NEXTSLOT - 1 of RUN.CLUSTER.
bool NEXTRUNSLOT(RUNCURSOR& RUN, DIRTYPE& SLOT);

/// Whether the run ended where the folder may still go on where only the FATs know: at the
/// first slot of a later cluster, or at a later cluster that is not its own (another folder's
/// head, a run walked before), the one before it full, and no proved chain to say otherwise.
bool ENDEDATFULLCLUSTER(const RUNCURSOR& RUN);

/// What a one-file search for element PATHDIRNO notes in LOOKED when the run of the folder it
/// looked in ended with no slot deciding: the folder itself outside the volume (refused, as the
/// element before's), the volume's end, or the next folder's head. A chain's end notes nothing.
void NOTERUNEND(const RUNCURSOR& RUN, const int16_t& PATHDIRNO);
