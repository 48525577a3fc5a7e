#include "inventory/modes.h"

#include <cstdio>

#include "inventory/bulk_copy.h"
#include "inventory/listing.h"
#include "inventory/walk.h"
#include "platform/code_page.h"
#include "platform/host.h"
#include "recovery/outcome.h"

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
      GROUPED(REFUSED) + (REFUSED == 1 ? " entry was" : " entries were") +
      " refused only by the rules --any-writer relaxes (stamps as today's systems and devices "
      "without a clock write them), so neither they nor what they hold are here: try "
      "--any-writer, which may also take a stale entry";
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
  if (UNREAD == 0) return STATUS;
  HOSTMESSAGE(UNREADLINE);
  if (PASTENDSECTORS() != 0) TELLCUTSHORT(CHOSEN.COPYALL ? "the copy" : "the listing");
  return STATUS <= 1 ? 74 : STATUS;
}
