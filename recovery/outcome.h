#pragma once
// How a run ends, as its exit status (platform/exit_status.h) tells, and what it tells a person
// on stderr about it.

#include <cstdint>
#include <string>

#include "dirent/directory_entry.h"
#include "dirent/long_name.h"
#include "dirent/score.h"
#include "platform/exit_status.h"

/// The exit status of the run; NOTFOUND until the procedure that ends the run says otherwise.
/// The main program ends with it.
extern int RUNSTATUS;

/// The source path and the output name as the user typed them (code page 437, before
/// upper-casing). Written by the main program before GETFILE; read by the host messages.
extern std::string TYPEDPATH;
extern std::string TYPEDOUTPUTNAME;

/// The source path as typed, in UTF-8, for its elements' long forms. Written by the main program
/// (or the list and copy modes) before the walk.
extern std::string TYPEDPATHUTF8;

/// What the search for the element that stopped the walk saw, for the line that says why the
/// file was not found. Reset by LOOKFOR; written by the root scan and the
/// subdirectory search; read by CANTFINDTHEFILE and NOTINROOT.
struct LOOKOUT {
  int16_t ELEMENT = 0;          // the path element looked for
  std::string SPELLED;          // that element as the user typed it, shown (SHOWNELEMENT)
  uint32_t ENTRIES = 0;         // live entries of its folder examined, "." and ".." not counted
  uint64_t SCANNEDSECTORS = 0;  // fatfetch: sectors of the data region the root scan read
  REFUSAL RULE = NOREFUSAL;     // the first rule that refused a slot of that name
  uint32_t RULECLUSTER = 0;     // the first cluster that slot names
  std::string SHORTNAME;        // the short name (as typed) a verified long name of the element has
  std::string LONGNAME;         // that long name, UTF-8
  LONGNAMERUN RUN;              // the long-name slots right before the slot examined
  uint32_t NEXTHEAD = 0;        // the search ended at this cluster, another folder's head; 0: not
  bool VOLUMEENDED = false;     // the folder ran on to the volume's last sector
  std::string NEVERSHORT;       // why the element can never be a short name; empty when it can be
  bool ANYWRITERTAKES = false;  // a slot of that name is refused only by rules --any-writer relaxes
  bool ENDEDFORWRITER = false;  // the folder ended at a slot only those rules refuse
  uint32_t FULLCLUSTER = 0;     // the folder's last cluster read, full without an end mark; 0: not
  uint64_t FAILEDAT = 0;        // FAILEDSECTORS() when the search for the element began
  uint64_t PASTENDAT = 0;       // PASTENDSECTORS() then
  uint64_t REGIONSECTORS = 0;   // fatfetch: sectors of the whole data region, read or not
};
extern LOOKOUT LOOKED;

/// The walk looks for element NUMBER now: LOOKED is cleared, and notes how many sectors had
/// failed so far.
void LOOKFOR(const int16_t& NUMBER);

/// Notes in LOOKED what SLOT, the next slot of the folder searched, tells about ELEMENT: a live
/// entry to count, a slot of that name that a rule refused (a deleted one too, by its other ten
/// name bytes), a verified long name that spells the element as typed, ignoring case.
void NOTESLOT(const DIRTYPE& SLOT, const std::string& ELEMENT);

/// Notes that a slot of the element's name was refused by RULE; only the first is kept.
void NOTEREFUSAL(const REFUSAL& RULE, const uint32_t& CLUSTER);

/// Notes that SLOT, a slot of the element's name, was refused by the score: its first rule, and
/// whether --any-writer would have taken it.
void NOTEREFUSEDSLOT(const DIRTYPE& SLOT);

/// Notes that a folder's search ended at SLOT, an implausible slot: whether only the rules
/// --any-writer relaxes refused it, so that the folder may go on for that option. FULLCLUSTER is
/// the folder's cluster before SLOT's when SLOT is the first of a later cluster (that cluster was
/// full, with no end mark: the folder may go on elsewhere), 0 otherwise.
void NOTEFOLDEREND(const DIRTYPE& SLOT, const uint32_t& FULLCLUSTER);

/// Why ELEMENT, upper-cased, can never be the typed name of a slot this edition's DIRSCORE
/// accepts: in words, or the empty text when some slot could be. Exact: every pair of stored
/// name and extension that types as ELEMENT is scored with plain DOS stamps.
std::string NEVERASHORTNAME(const std::string& ELEMENT);

/// Prints "Can't Find the File" on a line of its own, then on stderr why, from LOOKED; the run
/// ends NOTFOUND, or MISSEDSECTORS when sectors could not be read while the element was looked
/// for (the file may lie in them), which a second host message says.
void CANTFINDTHEFILE();

/// recover's end when the first element is not in the root directory: nothing on stdout, the
/// reason on stderr as CANTFINDTHEFILE gives it; NOTFOUND or MISSEDSECTORS.
void NOTINROOT();

/// Notes the sectors of the volume by its boot sector (VOLUMESECTORS), for TELLCUTSHORT. Called
/// by each edition where it sets VOLUMESECTORS, before any sector of the data region is read.
void NOTEVOLUMESECTORS(const uint64_t& SECTORS);

/// When the drive ends before the volume noted by NOTEVOLUMESECTORS (an image cut short), one
/// host message says so: the image ends at sector N while the volume has M, so WHAT ("the copy",
/// "the search", "the listing") is likely cut short, and what may give the rest. Said once a run;
/// the caller asks only when sectors past the drive's end were needed (PASTENDSECTORS grew).
void TELLCUTSHORT(const std::string& WHAT);

/// Element NUMBER of the path as the user typed it, shown for a host message (UTF-8, control
/// bytes escaped); and the folder that holds it ("the root directory", or C:\DOCS).
std::string SHOWNELEMENT(const int16_t& NUMBER);
std::string SHOWNFOLDER(const int16_t& NUMBER);

/// Says on stderr that the element looked for is the short name of one entry and the long name
/// of another, and that the short name's was taken, as DOS takes it.
void TELLSHORTNAMEWINS();

/// Notes that a second deleted entry of the folder searched matches the element as well as the
/// one taken: the run's end then says so, and a copy ends AMBIGUOUS (ENDAMBIGUOUSDELETED).
void TELLDELETEDTWIN();

/// After the walk: when a deleted twin was noted and the file was copied, one stderr line, and
/// the status AMBIGUOUS.
void ENDAMBIGUOUSDELETED();

/// The next step for a folder that may go on in a cluster only the FAT knows, on drive DRIVE:
/// "--list 'C:\' reads the whole data region for its later clusters".
std::string LATERCLUSTERSHINT(const char& DRIVE);

/// NUMBER with a comma between each group of three digits, as a person reads a size.
std::string GROUPED(const uint64_t& NUMBER);
