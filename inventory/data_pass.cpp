#include "inventory/data_pass.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "dirent/directory_entry.h"
#include "dirent/score.h"
#include "dirent/slot_name.h"
#include "disk/boot_record.h"
#include "disk/sector_reader.h"
#include "inventory/folder_runs.h"
#include "inventory/name_filter.h"
#include "inventory/pass_look.h"
#include "platform/end_program.h"
#include "platform/page_buffer.h"
#include "platform/progress.h"
#include "platform/round_crew.h"
#include "recovery/first_look.h"

namespace {

// Whether a cluster that is no directory's head holds directory slots: up to its end slot only
// live entries as today's writers store them, deleted slots and long-name slots, at least one
// live entry, and nothing but end slots after it. Stricter than the folder search, because
// file data must not pass for a folder.
bool DIRECTORYLIKE(const uint8_t* BYTES, const uint32_t& SLOTS, const uint32_t& LASTCLUSTER) {
  bool ANY = false;
  uint32_t S = 0;
  for (; S < SLOTS; ++S) {
    DIRTYPE SLOT;
    std::memcpy(&SLOT, BYTES + 32 * S, sizeof SLOT);
    const uint8_t FIRST = SLOT.FILENAME[0];
    if (FIRST == 0) break;
    if (SLOT.ATTRIBUTE == LONGNAMEMARK) {
      const uint8_t* RAW = BYTES + 32 * S;
      const int PART = FIRST & 0x1F;
      if (RAW[12] != 0 || RAW[26] != 0 || RAW[27] != 0) return false;
      if (FIRST != DELETEDMARK && ((FIRST & 0xA0) != 0 || PART < 1 || PART > MOSTLONGPARTS))
        return false;
      continue;
    }
    if ((SLOT.ATTRIBUTE & 0xC0) != 0) return false;
    if (FIRST == DELETEDMARK) continue;
    if (FIRST == ' ' || DIRSCORE(SLOT) <= 2 || DOTENTRY(SLOT)) return false;
    if (SLOT.NT != 0 && SLOT.NT != 0x08 && SLOT.NT != 0x10 && SLOT.NT != 0x18) return false;
    const uint8_t* NAME11 = BYTES + 32 * S;  // FILENAME and EXT
    for (int I = 0; I < 11; ++I)
      if (NAME11[I] >= 'a' && NAME11[I] <= 'z') return false;
    uint16_t YEAR = 0, MONTH = 0, DAY = 0;
    FINDDATE(WORDVALUE(SLOT.DIRDATE), YEAR, MONTH, DAY);
    if (MONTH < 1 || MONTH > 12 || DAY < 1) return false;
    const uint32_t CLUSTER = SLOTFIRSTCLUSTER(SLOT);
    const bool NEEDSCLUSTER = (SLOT.ATTRIBUTE & DIRECTORYBIT) || LONGVALUE(SLOT.FILESIZE) != 0;
    if (NEEDSCLUSTER && (CLUSTER < 2 || CLUSTER > LASTCLUSTER)) return false;
    ANY = true;
  }
  for (; S < SLOTS; ++S)
    if (BYTES[32 * S] != 0) return false;
  return ANY;
}

// The region is read in rounds, each processor of the pass taking a share of consecutive runs of
// a round, which it reads and tests on its own (platform/round_crew.h). The shares are then taken
// in the order of the region, so that the pass finds what one processor reading it all would, in
// the same order, and the filter meets the slots in the root scan's order.
constexpr uint64_t RUNSPERSHARE = 2;  // runs of up to 1 MiB each

constexpr size_t MOSTNAMESLOTS = size_t(1) << 21;  // 64 MiB of REGIONSLOTs

// While a round runs a member reads only these, the run's rules and its own share, which it writes.
// (The walk's LAYOUT and REACHED stand still through the pass; the look is made before the crew
// starts; SCORING and the name rules are set before the walk.)
struct PASSREADS {
  const VOLUMELAYOUT& LAYOUT;
  const std::unordered_set<uint32_t>& REACHED;  // clusters of the walked runs: no orphans there
  const PASSLOOK& LOOK;
  const uint32_t PERRUN;  // clusters a run
  const bool GATHERNAMES;  // the slots whose names could be typed, and the first look's flags,
                           // which the main thread follows the scan's runs by (FOLLOWSCAN)
  const std::vector<uint64_t>& NOTEDBITS;  // the names whose slots are noted one by one
};

// One member's share of a round, and what it found there.
struct alignas(64) PASSSHARE {  // a cache line of its own: members write their shares at once
  uint64_t FIRST = 0;  // the share's first cluster in this round: RUNSPERSHARE runs from it
  uint64_t SOON = 0;   // the first cluster of its place some rounds on, for the kernel to read
  std::vector<uint32_t> HEADS, HEADPARENTS, FRAGMENTS;
  std::vector<std::pair<uint32_t, uint32_t>> REFUSEDHEADS;
  std::vector<CANDIDATE> CANDIDATES;
  std::vector<FOLDERHEAD> OTHERHEADS;  // folders' heads where this layout puts none
  std::vector<uint32_t> PASSED;  // room for the first look's slot numbers
  // One run; with the names gathered, both of the share's, kept till the round is done for the
  // main thread to follow the scan's runs through.
  PAGEBUFFER BUFFER;
  uint64_t START[RUNSPERSHARE] = {};  // each run's first sector, and the sectors read of it
  uint64_t COUNT[RUNSPERSHARE] = {};
  std::vector<uint8_t> FLAGS;     // with the names gathered: the first look's at each sector,
  std::vector<uint8_t> QUIET;     // whether it found nothing in any sector of a cluster,
  std::vector<REGIONSLOT> NOTED;  // and the slots noted (NOTESLOTS), as if in no run
};

// Asks the kernel to read COUNT clusters from CLUSTER soon, those of them inside the volume.
void READCLUSTERSSOON(const VOLUMELAYOUT& LAYOUT, const uint64_t& CLUSTER, const uint64_t& COUNT) {
  if (CLUSTER > LAYOUT.LASTCLUSTER) return;
  const int64_t SECTOR = LAYOUTCLUSTERSECTOR(static_cast<uint32_t>(CLUSTER));
  if (SECTOR >= 0) READSECTORSSOON(uint64_t(SECTOR), COUNT * LAYOUT.SECTORSPERCLUSTER);
}

// The slots of cluster HERE (SECTORS sectors at BYTES from sector FIRST) whose names could be
// typed: those of the names the walk met (NOTEDBITS), and every one of a FOLDERLIKE cluster (a
// walked folder's, or one a lost folder's entries may be listed from), onto SHARE.NOTED, as if
// in no run; the others onto SHARE.CANDIDATES for the filter. The first look's flags of its
// sectors go into FLAGS, QUIET when none matters. With --deleted a deleted slot counts under its "?" name too: the scan takes
// it for a name it may have had.
void NOTESLOTS(const PASSREADS& IN, const uint8_t* BYTES, const uint32_t& HERE,
               const uint64_t& SECTORS, const uint64_t& FIRST, const bool& FOLDERLIKE,
               PASSSHARE& SHARE, uint8_t* FLAGS, uint8_t& QUIET) {
  const size_t FROM = SHARE.CANDIDATES.size(), NOTEDFROM = SHARE.NOTED.size();
  FILTERSLOTS(IN.LOOK, BYTES, static_cast<uint32_t>(SECTORS * 16), FIRST * 16, SHARE.PASSED,
              SHARE.CANDIDATES);
  const auto NOTE = [&](const uint64_t& POSITION, const uint64_t& KEY) {
    DIRTYPE SLOT;
    std::memcpy(&SLOT, BYTES + (POSITION - FIRST * 16) * 32, sizeof SLOT);
    SHARE.NOTED.push_back({POSITION, KEY, HERE, 0, FOLDERNAMED(SLOT), NORUN});
  };
  size_t KEPT = FROM;
  for (size_t I = FROM; I < SHARE.CANDIDATES.size(); ++I) {
    const CANDIDATE C = SHARE.CANDIDATES[I];
    if (FOLDERLIKE || NAMENOTED(IN.NOTEDBITS, C.HASH)) NOTE(C.POSITION, C.HASH);
    else SHARE.CANDIDATES[KEPT++] = C;
  }
  SHARE.CANDIDATES.resize(KEPT);
  if (SCORING.DELETED) {
    for (uint64_t S = 0; S < SECTORS * 16; ++S) {
      DIRTYPE SLOT;
      std::memcpy(&SLOT, BYTES + 32 * S, sizeof SLOT);
      if (SLOT.FILENAME[0] != DELETEDMARK || SLOT.ATTRIBUTE == LONGNAMEMARK || DIRSCORE(SLOT) <= 2)
        continue;
      SLOT.FILENAME[0] = '?';
      const uint64_t KEY = TYPEDNAMEHASH(TYPEDNAME(SLOT));
      if (FOLDERLIKE || NAMENOTED(IN.NOTEDBITS, KEY)) NOTE(FIRST * 16 + S, KEY);
      else SHARE.CANDIDATES.push_back({FIRST * 16 + S, KEY});
    }
    std::sort(SHARE.NOTED.begin() + NOTEDFROM, SHARE.NOTED.end(),
              [](const REGIONSLOT& A, const REGIONSLOT& B) { return A.POSITION < B.POSITION; });
  }
  for (uint64_t S = 0; S < SECTORS; ++S) {
    FLAGS[S] = FOLDERLOOK(*reinterpret_cast<const uint8_t(*)[512]>(BYTES + S * 512));
    // A "." matters at the cluster's first sector only, where a folder's head begins.
    if ((FLAGS[S] & (S == 0 ? MAYBEHEAD | MAYBEFOLDER : MAYBEFOLDER)) != 0) QUIET = 0;
  }
}

// Reads and tests the share's runs, from cluster SHARE.FIRST in runs of PERRUN clusters.
void PASSSHARERUNS(const PASSREADS& IN, PASSSHARE& SHARE) {
  const VOLUMELAYOUT& LAYOUT = IN.LAYOUT;
  const uint32_t SPC = LAYOUT.SECTORSPERCLUSTER;
  READCLUSTERSSOON(LAYOUT, SHARE.SOON, RUNSPERSHARE * IN.PERRUN);
  const uint32_t RUNBYTES = IN.PERRUN * SPC * 512;
  for (uint64_t R = 0; R < RUNSPERSHARE; ++R) SHARE.COUNT[R] = 0;
  for (uint64_t R = 0; R < RUNSPERSHARE; ++R) {
    const uint64_t CLUSTER = SHARE.FIRST + R * IN.PERRUN;
    if (CLUSTER > LAYOUT.LASTCLUSTER) break;
    const int64_t START = LAYOUTCLUSTERSECTOR(static_cast<uint32_t>(CLUSTER));
    if (START < 0 || START >= int64_t(LAYOUT.DRIVEHOLDS)) break;
    const uint64_t CLUSTERS = std::min<uint64_t>(IN.PERRUN, LAYOUT.LASTCLUSTER - CLUSTER + 1);
    const uint64_t COUNT = std::min<uint64_t>(CLUSTERS * SPC, LAYOUT.DRIVEHOLDS - uint64_t(START));
    uint8_t* RUN = SHARE.BUFFER.get() + (IN.GATHERNAMES ? R * RUNBYTES : 0);
    READSECTORS(static_cast<uint32_t>(START), *RUN, RUNBYTES, static_cast<uint16_t>(COUNT));
    SHARE.START[R] = uint64_t(START);
    SHARE.COUNT[R] = COUNT;
    uint8_t* FLAGS = IN.GATHERNAMES ? SHARE.FLAGS.data() + R * IN.PERRUN * SPC : nullptr;
    if (FLAGS) {
      std::fill(FLAGS, FLAGS + COUNT, uint8_t(0));
      std::fill(SHARE.QUIET.begin() + R * IN.PERRUN, SHARE.QUIET.begin() + (R + 1) * IN.PERRUN,
                uint8_t(1));
    }
    for (uint64_t I = 0; I < CLUSTERS && I * SPC < COUNT; ++I) {
      const uint32_t HERE = static_cast<uint32_t>(CLUSTER + I);
      const uint8_t* BYTES = RUN + I * SPC * 512;
      const bool WHOLE = (I + 1) * SPC <= COUNT;
      const uint64_t SECTORS = std::min<uint64_t>(SPC, COUNT - I * SPC);
      if (ZEROSECTORS(IN.LOOK, BYTES, SECTORS * 512)) continue;  // never written, or cleared
      for (uint64_t S = 0; S < SECTORS; ++S) {
        FOLDERHEAD HEAD;
        HEAD.SECTOR = uint64_t(START) + I * SPC + S;
        if (BYTES[S * 512] == '.' && FOLDERHEADAT(BYTES + S * 512, LAYOUT.FIXEDROOT, HEAD) &&
            !(S == 0 && HEAD.CLUSTER == HERE))
          SHARE.OTHERHEADS.push_back(HEAD);
      }
      // A walked folder's cluster, or one no walk reached that may be a folder's: its names count.
      bool FOLDERLIKE = IN.REACHED.count(HERE) > 0;
      if (WHOLE && !FOLDERLIKE) {
        FOLDERLIKE = true;
        if (HEADOF(BYTES, HERE)) {
          DIRTYPE DOTDOT;
          std::memcpy(&DOTDOT, BYTES + 32, sizeof DOTDOT);
          SHARE.HEADS.push_back(HERE);
          SHARE.HEADPARENTS.push_back(TYPEDNAME(DOTDOT) == ".." ? SLOTFIRSTCLUSTER(DOTDOT)
                                                                : 0xFFFFFFFFu);
        } else if (DIRECTORYLIKE(BYTES, SPC * 16, LAYOUT.LASTCLUSTER)) {
          SHARE.FRAGMENTS.push_back(HERE);
        } else if (HEADFORANYWRITER(BYTES, HERE)) {
          DIRTYPE DOTDOT;
          std::memcpy(&DOTDOT, BYTES + 32, sizeof DOTDOT);
          SHARE.REFUSEDHEADS.push_back({HERE, SLOTFIRSTCLUSTER(DOTDOT)});
        } else {
          FOLDERLIKE = false;
        }
      }
      if (!IN.GATHERNAMES) continue;
      NOTESLOTS(IN, BYTES, HERE, SECTORS, uint64_t(START) + I * SPC, FOLDERLIKE, SHARE,
                FLAGS + I * SPC, SHARE.QUIET[R * IN.PERRUN + I]);
    }
  }
}

// Follows the root scan's runs through SHARE's runs in order, and takes the slots noted there
// with the run each lies in (the root's proved clusters aside: the scan examined those first).
// A cluster where no first look found anything, and the scan in no run, is passed whole.
void FOLLOWSCAN(PASSSHARE& SHARE, const uint32_t& PERRUN, const uint32_t& SPC,
                PASSFINDINGS& FOUND) {
  ROOTSCANFACTS& FACTS = FOUND.FACTS;
  const std::vector<REGIONSLOT>& NOTED = SHARE.NOTED;
  size_t NEXT = 0;  // the next slot noted
  const auto TAKE = [&](const REGIONSLOT& SLOT) {
    if (FOUND.NAMESLOTS.size() < MOSTNAMESLOTS) FOUND.NAMESLOTS.push_back(SLOT);
    else FACTS.KNOWNTO = std::min(FACTS.KNOWNTO, SLOT.POSITION);
  };
  for (uint64_t R = 0; R < RUNSPERSHARE && SHARE.COUNT[R] > 0; ++R) {
    const uint8_t* RUN = SHARE.BUFFER.get() + R * uint64_t(PERRUN) * SPC * 512;
    const uint8_t* FLAGS = SHARE.FLAGS.data() + R * PERRUN * SPC;
    const uint8_t* QUIET = SHARE.QUIET.data() + R * PERRUN;
    const uint64_t WHOLE = SHARE.COUNT[R] / SPC;  // the run's whole clusters
    for (uint64_t FROM = 0; FROM < SHARE.COUNT[R]; FROM += SPC) {
      const uint64_t SECTORS = std::min<uint64_t>(SPC, SHARE.COUNT[R] - FROM);
      uint64_t QUIETRUN = 0;  // quiet clusters from here on
      while (FACTS.RUN.KIND == NORUN && FROM / SPC + QUIETRUN < WHOLE &&
             QUIET[FROM / SPC + QUIETRUN])
        ++QUIETRUN;
      const uint64_t PASSED = QUIETRUN > 0 ? PASSQUIETCLUSTERS(FACTS.RUN, SPC, QUIETRUN) : 0;
      if (PASSED > 0) {
        const uint64_t PAST = (SHARE.START[R] + FROM + PASSED * SPC) * 16;  // past their slots
        for (; NEXT < NOTED.size() && NOTED[NEXT].POSITION < PAST; ++NEXT) TAKE(NOTED[NEXT]);
        FROM += (PASSED - 1) * SPC;
        continue;
      }
      for (uint64_t S = FROM; S < FROM + SECTORS; ++S) {
        const uint8_t(&BYTES)[512] = *reinterpret_cast<const uint8_t(*)[512]>(RUN + S * 512);
        const uint64_t SECTOR = SHARE.START[R] + S;
        uint32_t END = 0;
        FOLLOWREGIONSECTOR(FACTS, BYTES, FLAGS[S], SPC, SECTOR, END);
        const bool EXAMINED =
            FACTS.RUN.ROOTCHAINED && FACTS.RUN.ROOTOWN.count(FACTS.RUN.CLUSTER) > 0;
        for (; NEXT < NOTED.size() && NOTED[NEXT].POSITION < (SECTOR + 1) * 16; ++NEXT) {
          if (EXAMINED) continue;
          REGIONSLOT SLOT = NOTED[NEXT];
          SLOT.WHERE = RUNOFSLOT(FACTS.RUN, static_cast<uint32_t>(SLOT.POSITION % 16), END);
          SLOT.ORPHANHEAD = SLOT.WHERE == ORPHANRUN ? FACTS.RUN.HEAD : 0;
          TAKE(SLOT);
        }
        ENDREGIONSECTOR(FACTS, SECTOR, END);
      }
    }
  }
  SHARE.NOTED.clear();
}

// Takes what SHARE found into FOUND, in order, and empties it for the next round; the names of
// the slots not noted one by one go into FOUND's filter.
void GATHERSHARE(PASSSHARE& SHARE, PASSFINDINGS& FOUND) {
  FOUND.HEADS.insert(FOUND.HEADS.end(), SHARE.HEADS.begin(), SHARE.HEADS.end());
  FOUND.HEADPARENTS.insert(FOUND.HEADPARENTS.end(), SHARE.HEADPARENTS.begin(),
                           SHARE.HEADPARENTS.end());
  FOUND.FRAGMENTS.insert(FOUND.FRAGMENTS.end(), SHARE.FRAGMENTS.begin(), SHARE.FRAGMENTS.end());
  SHARE.HEADS.clear();
  SHARE.HEADPARENTS.clear();
  SHARE.FRAGMENTS.clear();
  FOUND.REFUSEDHEADS.insert(FOUND.REFUSEDHEADS.end(), SHARE.REFUSEDHEADS.begin(),
                            SHARE.REFUSEDHEADS.end());
  SHARE.REFUSEDHEADS.clear();
  FOUND.OTHERHEADS.insert(FOUND.OTHERHEADS.end(), SHARE.OTHERHEADS.begin(), SHARE.OTHERHEADS.end());
  SHARE.OTHERHEADS.clear();
  FILTERCANDIDATES(FOUND.FILTER, SHARE.CANDIDATES);
}

}  // namespace

void PASSOVERDATA(const WALKSTATE& W, const bool& GATHERNAMES, PASSFINDINGS& FOUND) {
  FOUND = PASSFINDINGS();
  PASSLOOK LOOK;
  PREPAREPASSLOOK(LOOK);
  const uint32_t SPC = W.LAYOUT.SECTORSPERCLUSTER;
  if (GATHERNAMES) READROOTOWN(FOUND.FACTS, SPC);
  // A fixed root area is all recover's root scan reads: the region's names are not its.
  const bool FOLLOW = GATHERNAMES && FOUND.FACTS.REGION;
  // Runs of 1 MiB go straight from the kernel into a buffer (smaller ones would be copied once
  // more, out of the host's read-ahead window).
  const uint32_t PERRUN = std::max<uint32_t>(1, 2048 / SPC);
  if (FOLLOW) PREPAREFILTER(FOUND.FILTER);
  // The names the walk met: their slots are noted one by one wherever they lie, as is every slot
  // of the folders' clusters; any other slot (of file data, most) only goes into the filter,
  // which tells whether a name may have one.
  // 32 bits a name, from 4 KiB to 1 MiB: a name not noted passes for one in a few hundred.
  uint64_t WORDS = 64;
  while (FOLLOW && WORDS < (uint64_t(1) << 17) && WORDS * 2 < W.ALL->ENTRIES.size()) WORDS *= 2;
  if (FOLLOW) FOUND.NOTEDBITS.assign(WORDS, 0);
  if (FOLLOW)
    for (const ENTRYRECORD& E : W.ALL->ENTRIES)
      if (E.HASSLOT && !E.NAME.empty()) {
        NOTENAME(FOUND.NOTEDBITS, TYPEDNAMEHASH(E.NAME));
        if (SCORING.DELETED) NOTENAME(FOUND.NOTEDBITS, DELETEDNAMEHASH(E.NAME));
      }
  const PASSREADS IN{W.LAYOUT, W.REACHED, LOOK, PERRUN, FOLLOW, FOUND.NOTEDBITS};
  ROUNDCREW CREW;
  std::vector<PASSSHARE> SHARES(CREWSIZE());
  const size_t BUFFERBYTES = size_t(PERRUN) * SPC * 512 * (FOLLOW ? RUNSPERSHARE : 1);
  size_t HELD = 0;  // the buffers first, then as many members as there are buffers for
  // A member reads every sector it looks at: its buffer need not be cleared first.
  while (HELD < SHARES.size() &&
         (SHARES[HELD].BUFFER = NEWPAGEBUFFER(BUFFERBYTES, false)) != nullptr) {
    if (FOLLOW) {
      SHARES[HELD].FLAGS.resize(RUNSPERSHARE * PERRUN * SPC);
      SHARES[HELD].QUIET.resize(RUNSPERSHARE * PERRUN);
    }
    ++HELD;
  }
  if (HELD == 0) OUTOFMEMORY();
  SHARES.resize(STARTCREW(
      CREW, [&](const size_t& K) { PASSSHARERUNS(IN, SHARES[K]); }, HELD));
  // The pass stops where the drive ends; the volume's sectors past it are counted as unreadable.
  const int64_t DATASTART = LAYOUTCLUSTERSECTOR(2);
  const uint64_t FROM = uint64_t(std::max<int64_t>(0, DATASTART));
  const uint64_t TOTAL = W.LAYOUT.DRIVEHOLDS > FROM ? W.LAYOUT.DRIVEHOLDS - FROM : 0;
  STARTPROGRESS("scanning the data region", TOTAL, false);
  const uint64_t SHARECLUSTERS = RUNSPERSHARE * PERRUN;
  for (uint64_t FIRST = 2; FIRST <= W.LAYOUT.LASTCLUSTER; FIRST += SHARES.size() * SHARECLUSTERS) {
    const int64_t START = LAYOUTCLUSTERSECTOR(static_cast<uint32_t>(FIRST));
    if (START < 0 || START >= int64_t(W.LAYOUT.DRIVEHOLDS)) break;
    SHOWPROGRESS(uint64_t(START - DATASTART));
    // The first rounds are asked for here, and each share asks for its place ROUNDSAHEAD rounds
    // on (the asking costs a look at every page, and so is shared out too).
    const uint64_t ROUNDCLUSTERS = SHARES.size() * SHARECLUSTERS;
    for (uint64_t AHEAD = 0; FIRST == 2 && AHEAD < ROUNDSAHEAD; ++AHEAD)
      READCLUSTERSSOON(W.LAYOUT, FIRST + AHEAD * ROUNDCLUSTERS, ROUNDCLUSTERS);
    for (size_t K = 0; K < SHARES.size(); ++K) {
      SHARES[K].FIRST = FIRST + K * SHARECLUSTERS;
      SHARES[K].SOON = SHARES[K].FIRST + ROUNDSAHEAD * ROUNDCLUSTERS;
    }
    RUNROUND(CREW);
    for (PASSSHARE& SHARE : SHARES) {
      GATHERSHARE(SHARE, FOUND);
      if (FOLLOW) FOLLOWSCAN(SHARE, PERRUN, SPC, FOUND);
    }
  }
  ENDCREW(CREW);
  ENDPROGRESS();
  const uint64_t DRIVEHELD = std::max(W.LAYOUT.DRIVEHOLDS, FROM);
  if (W.LAYOUT.VOLUMESECTORS > DRIVEHELD) {
    SKIPSECTORSPASTEND(DRIVEHELD, W.LAYOUT.VOLUMESECTORS - DRIVEHELD);
    FOUND.FACTS.KNOWNTO = std::min(FOUND.FACTS.KNOWNTO, DRIVEHELD * 16);
  }
  if (GATHERNAMES) NOTEROOTLONGNAMES(FOUND.FACTS);
  FOUND.NAMESGATHERED = GATHERNAMES;
}

// The two bits of a name in BITS, from two parts of its hash the filter uses none of.
static uint64_t FIRSTNAMEBIT(const std::vector<uint64_t>& BITS, const uint64_t& KEY) {
  return (KEY >> 41) & (BITS.size() * 64 - 1);
}
static uint64_t SECONDNAMEBIT(const std::vector<uint64_t>& BITS, const uint64_t& KEY) {
  return (KEY ^ KEY >> 23) >> 18 & (BITS.size() * 64 - 1);
}

void NOTENAME(std::vector<uint64_t>& BITS, const uint64_t& KEY) {
  for (const uint64_t BIT : {FIRSTNAMEBIT(BITS, KEY), SECONDNAMEBIT(BITS, KEY)})
    BITS[BIT / 64] |= uint64_t(1) << BIT % 64;
}

bool NAMENOTED(const std::vector<uint64_t>& BITS, const uint64_t& KEY) {
  if (BITS.empty()) return false;
  const uint64_t A = FIRSTNAMEBIT(BITS, KEY), B = SECONDNAMEBIT(BITS, KEY);
  return (BITS[A / 64] >> A % 64 & 1) && (BITS[B / 64] >> B % 64 & 1);
}

void COUNTREFUSEDHEADS(WALKSTATE& W, const PASSFINDINGS& FOUND) {
  std::unordered_set<uint32_t> REFUSED(W.REFUSEDFOLDERS);
  for (const auto& HEAD : FOUND.REFUSEDHEADS) REFUSED.insert(HEAD.first);
  for (const auto& HEAD : FOUND.REFUSEDHEADS)
    if (!W.REFUSEDFOLDERS.count(HEAD.first) && !REFUSED.count(HEAD.second))
      ++W.ALL->REFUSEDFORWRITER;
}

void FITOTHERHEADS(WALKSTATE& W, const PASSFINDINGS& FOUND) {
  if (BOOTFROM == INFERREDBOOT || FOUND.OTHERHEADS.size() < 2) return;
  INFERREDLAYOUT OTHER;
  std::string WHY;
  if (LAYOUTOFHEADS(FOUND.OTHERHEADS, W.LAYOUT.VOLUMESECTORS, OTHER, WHY))
    W.ALL->OTHERLAYOUT = OTHER;
}
