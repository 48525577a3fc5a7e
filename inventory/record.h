#pragma once
// One entry of the inventory: ours, not the slot as stored. The walk fills them; the listing and
// the bulk copy only read them.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "recovery/fat_chains.h"
#include "recovery/layout_inference.h"

enum ENTRYSTATE : uint8_t {
  LIVEENTRY,     // reached from the root by the walk
  ORPHANENTRY,   // in a directory run no walked folder reached (the pass over the data region)
  DELETEDENTRY,  // a deleted slot (first byte 0xE5), or anything below a deleted folder
};

/// How the one-file command reaches an entry.
enum FETCHWAY : uint8_t {
  NOFETCH,        // no path does
  THROUGHFOLDER,  // its folder's fetch path, then its own name
  BYROOTSCAN,     // the drive, then its own name: the root scan meets it first
  ASTYPED,        // the path the user typed to start the inventory there
  THROUGHFOUND,   // the drive, FOUND.000, then its own name: a found folder the edition fetches
};

constexpr uint64_t NOWHERE = UINT64_MAX;  // POSITION of a slot the root scan never reads

struct ENTRYRECORD {
  int32_t PARENT = -1;     // the folder record it stands in; -1 at the top
  std::string NAME;        // the path element: the typed short name in code page 437, with
                           // '?' for the lost first character of a deleted one; for a found
                           // folder no entry names, DIR<cluster>
  std::string SHOWN;       // the short name shown: NAME with the restored first character
  uint8_t CASEBITS = 0;    // byte 12's 0x08 (the base name in lower case) and 0x10 (the extension)
  uint8_t BASELENGTH = 0;  // characters of the typed name's base, before its dot
  std::string LONGNAME;    // verified long name in UTF-8, as stored (unescaped); empty: none
  bool HASSLOT = true;     // false for a found folder that no found entry describes
  bool FOUNDFOLDER = false;  // a folder of FOUND.000: an orphan run at the top of the orphans
  bool ISDIR = false;
  ENTRYSTATE STATE = LIVEENTRY;
  uint8_t ATTRIBUTE = 0;
  uint16_t DATE = 0;  // write stamp as stored
  uint16_t TIME = 0;
  uint64_t SIZE = 0;
  uint32_t CLUSTER = 0;         // first cluster, as the edition reads it from the slot
  uint64_t POSITION = NOWHERE;  // 16 x sector + slot number of its slot where the root scan
                                // reads (the data region; recover's, its fixed area)
  bool FIRSTINFOLDER = false;   // its folder's search for NAME reaches this slot first
  FETCHWAY FETCH = NOFETCH;
  uint8_t FETCHDEPTH = 0;  // elements of its fetch path
  bool INSIDE = true;      // every sector its size needs lies inside the volume
  uint32_t OVERLAPS =
      0;  // first cluster of another entry or directory its clusters run into; 0: none
  bool OVERWRITTEN = false;  // deleted, and a cluster of it is a live entry's now (or in a chain)
  uint8_t HUNDREDTHS = 0;    // hundredths of a second past the write stamp, 0 to 199 (exFAT)
  bool HASHUNDREDTHS = false;
  bool HASUTC = false;       // the write stamp is UTCMINUTES east of UTC; else local time
  int16_t UTCMINUTES = 0;
  const char* CHAIN = nullptr;  // "fat" or "consecutive": where its clusters came from; null:
                                // the edition does not say
  CHAINKIND CHAINWAY = NOCHAIN;  // FAT editions: how its clusters are read, by a proved chain or
                                 // consecutively (BROKENCHAIN: the FAT holds one not proved)
};

/// A walked folder whose run ended at the first slot of a later cluster: its last cluster read
/// was full, with no end mark, or the next is another folder's head, so it may go on in a
/// cluster that only the FAT knows.
struct CUTFOLDER {
  int32_t FOLDER = -1;       // the folder's record; -1 for the root
  uint32_t LASTCLUSTER = 0;  // the last cluster of it that was read
};

/// What a walk found, in listing order (every folder before its contents, each folder's
/// entries as stored).
struct INVENTORY {
  std::vector<ENTRYRECORD> ENTRIES;
  std::vector<int32_t> ORDER;  // indexes into ENTRIES, in listing order
  char DRIVE = 'C';
  std::string TOPPATH;  // the path typed, when the walk began at a folder or file ("C:\DCIM")
  int32_t TOP = -1;     // the entry that path names; -1 for the whole volume
  uint64_t REFUSEDFORWRITER = 0;    // walked slots that only the rules --any-writer relaxes refused
  std::vector<CUTFOLDER> CUTSHORT;  // walked folders that may go on, in the order walked
  uint64_t PASSEDDELETED = 0;       // deleted entries the walk passed over, --deleted not given
  bool UTF8NAMES = false;  // names are whole names in UTF-8 (exFAT): no short name, no code page
  // The whole volume's walk: the layout that folder heads the boot sector's does not fit give,
  // all of them agreeing (an earlier format's, with other settings); HEADS 0: none such.
  INFERREDLAYOUT OTHERLAYOUT;
};

/// The DOS path where ENTRY stands ("C:\DOCS\README.TXT"; orphans under "C:\FOUND.000\"), in
/// code page 437.
std::string ENTRYPATH(const INVENTORY& ALL, const ENTRYRECORD& ENTRY);

/// The DOS path that fetches ENTRY with the one-file command, in code page 437; false when no
/// path does.
bool ENTRYFETCH(const INVENTORY& ALL, const ENTRYRECORD& ENTRY, std::string& PATH);

/// NAME, a short name of ENTRY as typed (NAME or SHOWN), in the case today's systems show it:
/// CASEBITS applied to its ASCII capitals.
std::string WITHCASE(const ENTRYRECORD& ENTRY, const std::string& NAME);

/// The DOS path where ENTRY stands as a person knows it: each element's NAME WITHCASE, in code
/// page 437.
std::string ENTRYPATHCASED(const INVENTORY& ALL, const ENTRYRECORD& ENTRY);

/// The name a person knows ENTRY by, in UTF-8: its verified long name, else its SHOWN short name
/// WITHCASE.
std::string PERSONNAME(const ENTRYRECORD& ENTRY);

/// Whether the typed short name NAME can be given to the one-file command as a path element:
/// not empty, no blank (the command tail splits there), and unchanged by upper-casing.
bool TYPEABLE(const std::string& NAME);

/// Hands every entry of ALL to VISIT, in listing order.
void VISITENTRIES(const INVENTORY& ALL, const std::function<void(const ENTRYRECORD&)>& VISIT);
