#pragma once
// What the walk does with one slot, in the root directory and in a subdirectory. Both editions
// share these rules; each judges plausibility with its own DIRSCORE.

#include <cstdint>
#include <string>
#include <unordered_set>

#include "dirent/directory_entry.h"
#include "dirent/long_name.h"

/// The slot of SECTOR (16 slots of 32 bytes) that the root scan accepts for ELEMENT: the first
/// from slot FROM on whose typed name equals ELEMENT byte for byte (with --deleted, or a deleted
/// slot's with "?" for its first byte) and whose score is above 2. -1 when none is. A slot of
/// that name refused by the score (a deleted one by its other ten name bytes) is noted in LOOKED.
int16_t ACCEPTEDROOTSLOT(const uint8_t (&SECTOR)[512], const std::string& ELEMENT, DIRTYPE& SLOT,
                         const int16_t& FROM = 0);

/// What the subdirectory search does with one slot.
enum SLOTVERDICT : uint8_t {
  NEXTSLOT,        // no match, or passed over: go on with the next slot
  DIRECTORYENDS,   // an implausible slot: the directory has ended
  ENTERDIRECTORY,  // the element names this subdirectory
  COPYTHISFILE,    // the element names this file
};

/// The subdirectory search's verdict on SLOT while it looks for ELEMENT. ELEMENT names a slot by
/// its typed short name, or by its verified long name (RUN: the long-name slots right before
/// it), compared ignoring case with the element as typed. A deleted slot or a long-name slot is
/// passed over, so that a file after it is still found (with --deleted, a deleted slot that
/// ELEMENT names, with "?" or with the first character its long name gives back or cannot, or
/// by its long name, and that scores above 2, is matched); any other slot
/// that scores 2 or less ends the directory. A matching slot with the directory bit is entered; one
/// with a file bit (0x01 0x02 0x04 0x20) or no attribute at all is copied; a matching volume
/// label, or a slot with only the bits 0x40 and 0x80, is passed over.
SLOTVERDICT SUBDIRECTORYVERDICT(const DIRTYPE& SLOT, const std::string& ELEMENT,
                                const LONGNAMERUN& RUN);

/// The verdict on the first slot of CLUSTER (SLOTS slots of 32 bytes, never more than its BYTES
/// bytes hold) that decides the search for ELEMENT, copied into SLOT; NEXTSLOT when none does and
/// the search goes on with the next cluster. RUN carries the long-name slots from one cluster of
/// the folder to the next. Every slot examined is noted in LOOKED (NOTESLOT), and a slot of that
/// name passed over for its attributes as refused. Where a long name of one entry is the short
/// name of another in the cluster, the short name's entry is the one, and stderr says so.
SLOTVERDICT CLUSTERVERDICT(const uint8_t& CLUSTER, const uint32_t& BYTES, const uint32_t& SLOTS,
                           const std::string& ELEMENT, DIRTYPE& SLOT, LONGNAMERUN& RUN);

/// The slots of SECTOR that ELEMENT names by their verified long name alone (bit S for slot S),
/// those that score above 2 (deleted ones only with --deleted); RUN carries the long-name slots
/// from the sector before and on to the next.
uint16_t LONGNAMEDSLOTS(const uint8_t (&SECTOR)[512], const std::string& ELEMENT,
                        LONGNAMERUN& RUN);

/// Every verified long name of SECTOR's slots that LONGNAMEDSLOTS could find some element's, in
/// capitals, into NAMES (RUN as there).
void NOTELONGNAMES(const uint8_t (&SECTOR)[512], LONGNAMERUN& RUN,
                   std::unordered_set<std::string>& NAMES);

/// Whether CLUSTER (the BYTES bytes of directory cluster NUMBER) is the head of a directory: its
/// slot 0 is a "." entry (the directory bit set) whose first cluster is NUMBER itself.
bool DIRECTORYHEAD(const uint8_t& CLUSTER, const uint32_t& BYTES, const uint32_t& NUMBER);

/// The same for the first slot of one directory sector.
bool DIRECTORYHEAD(const uint8_t (&SECTOR)[512], const uint32_t& NUMBER);

/// Chooses the rules the run judges the volume just opened by: --any-writer and --dos-rules
/// decide when given; otherwise SCORING.ANYWRITER follows the root's entries (ROOTSTAMPEDAFTERDOS),
/// and when they take today's rules one line on stderr says so, once a drive. Call it once the
/// volume's globals are set, before a slot of it is judged; SCORING.DELETED is left as it is.
void FOLLOWVOLUMEWRITER();
