#include "inventory/modes.h"

#include <algorithm>
#include <cstdio>

#include "inventory/bulk_copy.h"
#include "inventory/listing.h"
#include "inventory/text_forms.h"
#include "inventory/walk.h"
#include "platform/console.h"
#include "platform/end_program.h"
#include "platform/host_options.h"
#include "platform/settings.h"
#include "platform/unread_sectors.h"
#include "recovery/outcome.h"
#include "recovery/path_parser.h"
#include "text/code_page.h"

// Below a typed path, a folder whose walk ended at a later cluster's first slot may go on where
// only the FAT knows: one line each (up to 20, then a count), and whether there was one. The
// whole volume's walk reads the data region for such clusters, and lists them under FOUND.000.
static bool TELLCUTFOLDERS(const INVENTORY& ALL) {
  if (ALL.TOP < 0 || ALL.CUTSHORT.empty()) return false;
  const size_t SHOWN = std::min<size_t>(ALL.CUTSHORT.size(), 20);
  for (size_t I = 0; I < SHOWN; ++I) {
    const CUTFOLDER& CUT = ALL.CUTSHORT[I];
    const std::string PATH = ENTRYPATH(ALL, ALL.ENTRIES[size_t(CUT.FOLDER)]);
    HOSTMESSAGE(TERMINALTEXT(SHORTNAMETEXT(PATH)) + " may go on past cluster " +
                GROUPED(CUT.LASTCLUSTER) +
                ": that cluster was full, with no end mark, and the folder's next cluster may be "
                "one that only the FAT knows, so entries of it may be missing here: " +
                LATERCLUSTERSHINT(ALL.DRIVE));
  }
  if (ALL.CUTSHORT.size() > SHOWN)
    HOSTMESSAGE("and " + GROUPED(ALL.CUTSHORT.size() - SHOWN) + " more folders may go on so");
  return true;
}

// Says on stderr that the volume's folder heads do not fit its boot sector's layout but another
// one, as after a reformat with other settings: what was listed or copied may be the new
// format's alone, and the old one's folders, read by the new layout, clusters of other files.
// Returns whether it said so.
static bool TELLOTHERLAYOUT(const INVENTORY& ALL, const VOLUMELAYOUT& LAYOUT) {
  const INFERREDLAYOUT& OTHER = ALL.OTHERLAYOUT;
  if (OTHER.HEADS == 0) return false;
  HOSTMESSAGE("drive " + std::string(1, ALL.DRIVE) + ": " + GROUPED(OTHER.HEADS) +
              " folder heads fit " + CLUSTERSIZEWORDS(OTHER.SECTORSPERCLUSTER) +
              " clusters from sector " + std::to_string(OTHER.CLUSTER2) +
              ", not this volume's layout (" + CLUSTERSIZEWORDS(LAYOUT.SECTORSPERCLUSTER) +
              " clusters from sector " + std::to_string(LAYOUTCLUSTERSECTOR(2)) +
              "), as when a card is formatted again with other settings: --layout inferred reads "
              "by them");
  return true;
}

// Lists, or copies into OUTDIR (with --copy-all), what lies under the typed path WORD; the
// messages of that path on stderr. Returns its exit status, as RUNINVENTORYMODE's for one path.
static int RUNONEPATH(const std::string& WORD, const std::string& OUTDIR, COPYNAMES& NAMES) {
  const HOSTSETTINGS& CHOSEN = SETTINGS();
  std::string SOURCE;
  UTF8TOCODEPAGE(WORD, CHOSEN.CODEPAGE, SOURCE);  // text not all in the code page stays as typed
  TYPEDPATHUTF8 = WORD;
  // An earlier path's unread sectors are its own.
  const uint64_t UNREADBEFORE = FAILEDSECTORS(), PASTENDBEFORE = PASTENDSECTORS();
  INVENTORY ALL;
  VOLUMELAYOUT LAYOUT;
  std::string PROBLEM;
  const INVENTORYOUTCOME OUTCOME =
      TAKEINVENTORY(SOURCE, CHOSEN.DELETED, CHOSEN.LIST, ALL, LAYOUT, PROBLEM);
  if (OUTCOME == NOVOLUME) {
    HOSTMESSAGE(PROBLEM);
    return NOUSABLEVOLUME;
  }
  const uint64_t UNREAD = FAILEDSECTORS() - UNREADBEFORE;
  const std::string UNREADLINE = GROUPED(UNREAD) + (UNREAD == 1 ? " sector" : " sectors") +
                                 " could not be read while looking; entries may lie in them";
  const uint64_t REFUSED = ALL.REFUSEDFORWRITER;
  const std::string REFUSEDLINE =
      GROUPED(REFUSED) +
      (REFUSED == 1 ? " entry was left out, with all it holds,"
                    : " entries were left out, with "
                      "all they hold,") +
      " only for stamps as today's systems and devices without a clock write them: --any-writer "
      "takes " +
      (REFUSED == 1 ? "it" : "them") + " too (and may take a stale entry)";
  int STATUS = COPIED;
  if (OUTCOME == NOTHINGTHERE) {
    HOSTMESSAGE("nothing found at " + WORD);
    STATUS = NOTFOUND;
  } else if (CHOSEN.COPYALL) {
    STATUS = COPYINVENTORY(ALL, LAYOUT, OUTDIR, NAMES);
  } else {
    VISITENTRIES(ALL, [&](const ENTRYRECORD& ENTRY) { LISTENTRY(ALL, ENTRY, CHOSEN.JSON); });
    std::fflush(stdout);
  }
  if (REFUSED != 0) HOSTMESSAGE(REFUSEDLINE);
  const uint64_t PASSED = ALL.PASSEDDELETED;
  if (PASSED != 0)
    HOSTMESSAGE(GROUPED(PASSED) + (PASSED == 1 ? " deleted entry was" : " deleted entries were") +
                " passed over: --deleted " + (CHOSEN.COPYALL ? "copies" : "lists") +
                (PASSED == 1 ? " it" : " them") + " too");
  if (TELLCUTFOLDERS(ALL) && STATUS <= NOTFOUND) STATUS = MISSEDSECTORS;
  if (TELLOTHERLAYOUT(ALL, LAYOUT) && STATUS <= NOTFOUND) STATUS = MISSEDSECTORS;
  if (UNREAD == 0) return STATUS;
  HOSTMESSAGE(UNREADLINE);
  if (PASTENDSECTORS() != PASTENDBEFORE) TELLCUTSHORT(CHOSEN.COPYALL ? "the copy" : "the listing");
  return STATUS <= NOTFOUND ? MISSEDSECTORS : STATUS;
}

// How bad a path's exit status is, for the run's: a failure (65, 73) over 74 (something may be
// missing or wrong) over 1 (nothing there) over 0.
static int SEVERITY(const int& STATUS) {
  if (STATUS == COPIED) return 0;
  if (STATUS == NOTFOUND) return 1;
  return STATUS == MISSEDSECTORS ? 2 : 3;
}

int RUNINVENTORYMODE() {
  const HOSTSETTINGS& CHOSEN = SETTINGS();
  const std::vector<std::string>& WORDS = TYPEDWORDS();
  if (CHOSEN.COPYALL && WORDS.size() < 2)
    USAGESTOP(
        "--copy-all wants one or more paths on the volume and then an output folder: --copy-all "
        "'C:\\DCIM' 'C:\\DOCS' OUTDIR");
  if (CHOSEN.LIST && WORDS.empty())
    USAGESTOP("--list wants one or more paths on the volume: --list 'C:\\' or --list 'C:\\DCIM' "
              "'C:\\DOCS'");
  const size_t PATHS = CHOSEN.COPYALL ? WORDS.size() - 1 : WORDS.size();
  for (size_t I = 0; I < PATHS; ++I) REFUSEWILDCARDS(WORDS[I]);  // before any is read
  const std::string OUTDIR = CHOSEN.COPYALL ? WORDS.back() : std::string();
  COPYNAMES NAMES;
  int WORST = COPIED;
  for (size_t I = 0; I < PATHS; ++I) {
    const int STATUS = RUNONEPATH(WORDS[I], OUTDIR, NAMES);
    if (SEVERITY(STATUS) > SEVERITY(WORST)) WORST = STATUS;  // of two failures, the first
  }
  return WORST;
}
