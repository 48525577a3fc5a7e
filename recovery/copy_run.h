#pragma once
// The copy of a file's consecutive sectors into the output file, shared by both editions'
// COPYFILE; the sectors come through the edition's own READSECTORS.

#include <cstdint>
#include <string>
#include <vector>

#include "recovery/fat_chains.h"

/// Bytes of one chunk of the copy: one disk request and one write each.
constexpr uint32_t COPYCHUNKBYTES = 1048576;

/// A file's FAT chain, laid out for the copy: its runs, and the clusters in front of each.
struct CHAINMAP {
  std::vector<CHAINRUN> RUNS;
  std::vector<uint64_t> BEFORE;  // clusters of the runs in front of run I
  uint32_t SECTORSPERCLUSTER = 0;
  int64_t CLUSTER2SECTOR = 0;  // the first sector of cluster 2
};

/// CHAIN's runs for a copy, with the edition's geometry.
CHAINMAP MAPCHAIN(const CLUSTERCHAIN& CHAIN, const uint32_t& SECTORSPERCLUSTER,
                  const int64_t& CLUSTER2SECTOR);

/// The numbers a copy needs, worked out by the edition's COPYFILE from the slot and the boot
/// sector.
struct COPYPLAN {
  int64_t STARTSECTOR;    // where the file's data begins, exactly: never wrapped round, so it
                          // may lie in front of the data region or past the volume's end
  uint32_t TOTALSECTORS;  // whole sectors of the file
  uint32_t LEFTOVER;      // bytes of the final partial sector, 0 when there is none
  uint16_t NUMBUFFFER;    // sectors per chunk
  uint16_t BYTESPERSECTOR;
  uint32_t DATAREGION;    // the data region's first sector: what lies before it is no file's
  uint32_t VOLUMEEND;     // the volume's sector count: what lies from it on is not the volume's
  uint32_t FIRSTCLUSTER;  // the slot's first cluster, for the line that tells the copy
  const CHAINMAP* CHAIN = nullptr;  // the file's proved FAT chain; none: consecutive sectors
  std::string DOUBT;                // why its bytes may be another file's; empty: no doubt
  uint32_t SECTORSPERCLUSTER = 0;   // for the check of a consecutive copy's later clusters
};

/// What the copy met outside what it could read: sectors in front of the data region and from
/// the volume's end on, and the file's bytes where zeros stand in for sectors.
struct COPYGAPS {
  uint64_t BEFORE = 0;             // sectors in front of the data region
  uint64_t PAST = 0;               // sectors from the volume's end on
  uint64_t PASTBYTE = 0;           // the file's byte where the volume ended, when PAST is not 0
  uint64_t FROMBYTE = UINT64_MAX;  // the zero-filled stretch, from this byte of the file
  uint64_t TOBYTE = 0;             // up to this one, not included
};

/// Notes, for the run's copy, the clusters of others among the BYTES bytes of directory slots at
/// SLOTS, which the walk read: the first cluster of every live entry up to the first slot that
/// ends a directory, "." and ".." left out. A copy from consecutive clusters that reaches one of
/// them, or a folder's head, runs into another entry (see COPYRUN).
void NOTEOTHERS(const uint8_t& SLOTS, const uint32_t& BYTES);

/// How the file of a slot is read, into PLAN (whose FIRSTCLUSTER is set): the proved FAT chain of
/// a live file of SIZE bytes through MAP; else consecutive clusters, with a DOUBT when the FAT
/// holds a chain for it that is not proved, or, for a DELETED file, gives one of the clusters it
/// is read from to a chain now (the clusters may hold another file's bytes).
void PLANCHAIN(const bool& DELETED, const uint32_t& SIZE, const uint32_t& SECTORSPERCLUSTER,
               const int64_t& CLUSTER2SECTOR, COPYPLAN& PLAN, CHAINMAP& MAP);

/// Reads COUNT of the plan's sectors from its sector OFFSET (counted in the file) into AREA,
/// which holds CAPACITY bytes. Sectors outside the data region are not read, only zero-filled
/// and counted in GAPS; a request never wraps round to a sector of another place. With a chain,
/// the file's sectors are those of its clusters in the chain's order.
void READPLANSECTORS(const COPYPLAN& PLAN, const uint32_t& OFFSET, const uint32_t& COUNT,
                     uint8_t& AREA, const uint32_t& CAPACITY, COPYGAPS& GAPS);

/// Takes the copy's buffer (too little memory ends the run before the output is touched), then
/// opens OUTPUTPATH (creating it when it is missing, never emptying it first) and writes into it,
/// from its first byte, the plan's whole sectors in chunks, then the remaining whole sectors,
/// then the first LEFTOVER bytes of the next sector; then cuts the file there, so it is exactly
/// the file's size, and closes it. Sectors that cannot be read, and sectors outside the volume's
/// data region (in front of it, or from VOLUMEEND on), are written as zeros and counted, and
/// those outside are never read; when there were any, one line says how many and the run ends
/// COPIEDWITHGAPS, otherwise COPIED; a plan with a DOUBT says it
/// on stderr, and the run ends COPIEDWITHGAPS (74) too. A copy from consecutive clusters whose
/// later cluster is one NOTEOTHERS noted, or a folder's head (a "." naming it), says on stderr
/// that it runs into it there, and ends 74 so too. A host message then tells what was copied where (and
/// where the zeros lie, and why when the file lay outside the data region). A file that cannot
/// be opened or written is an error stop.
void COPYRUN(const COPYPLAN& PLAN, const std::string& OUTPUTPATH);
