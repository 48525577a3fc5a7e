#include "inventory/modes.h"

#include <algorithm>
#include <cstdio>

#include "inventory/bulk_copy.h"
#include "inventory/listing.h"
#include "inventory/text_forms.h"
#include "inventory/walk.h"
#include "platform/code_page.h"
#include "platform/host.h"
#include "recovery/outcome.h"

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

int RUNINVENTORYMODE() {
  const HOSTSETTINGS& CHOSEN = SETTINGS();
  const std::vector<std::string>& WORDS = TYPEDWORDS();
  if (CHOSEN.COPYALL && WORDS.size() != 2)
    USAGESTOP(
        "--copy-all wants the path on the volume and an output folder: --copy-all 'C:\\' OUTDIR");
  if (CHOSEN.LIST && WORDS.size() != 1)
    USAGESTOP("--list wants one path on the volume: --list 'C:\\' or --list 'C:\\FOLDER'");
  std::string SOURCE;
  UTF8TOCODEPAGE(WORDS[0], CHOSEN.CODEPAGE,
                 SOURCE);  // text not all in the code page stays as typed
  TYPEDPATHUTF8 = WORDS[0];
  INVENTORY ALL;
  VOLUMELAYOUT LAYOUT;
  std::string PROBLEM;
  const INVENTORYOUTCOME OUTCOME =
      TAKEINVENTORY(SOURCE, CHOSEN.DELETED, CHOSEN.LIST, ALL, LAYOUT, PROBLEM);
  if (OUTCOME == NOVOLUME) {
    HOSTMESSAGE(PROBLEM);
    return 65;
  }
  const uint64_t UNREAD = FAILEDSECTORS();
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
  int STATUS = 0;
  if (OUTCOME == NOTHINGTHERE) {
    HOSTMESSAGE("nothing found at " + WORDS[0]);
    STATUS = 1;
  } else if (CHOSEN.COPYALL) {
    STATUS = COPYINVENTORY(ALL, LAYOUT, WORDS[1]);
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
  if (TELLCUTFOLDERS(ALL) && STATUS <= 1) STATUS = 74;
  if (UNREAD == 0) return STATUS;
  HOSTMESSAGE(UNREADLINE);
  if (PASTENDSECTORS() != 0) TELLCUTSHORT(CHOSEN.COPYALL ? "the copy" : "the listing");
  return STATUS <= 1 ? 74 : STATUS;
}
