#include "recovery/subdirectory.h"

#include <algorithm>
#include <cstring>

#include "dirent/directory_entry.h"
#include "disk/boot_sector.h"
#include "disk/sector_reader.h"
#include "platform/host.h"
#include "platform/page_buffer.h"
#include "recovery/deleted_entry.h"
#include "recovery/copy_run.h"
#include "recovery/extraction.h"
#include "recovery/fat_chains.h"
#include "recovery/outcome.h"
#include "recovery/path_parser.h"
#include "recovery/slot_rules.h"

void GETGUESSSUBDIRECTORY(const uint32_t& ROOTDIRCLUSTER, const PATHLIST& ELEMENTS,
                          int16_t& PATHDIRNO, const std::string& OUTPUTPATH) {
  ++PATHDIRNO;
  LOOKFOR(PATHDIRNO);
  if (PATHDIRNO > MAXPATHELEMENTS) {
    CANTFINDTHEFILE();
    return;
  }
  const std::string& ELEMENT = PATHELEMENT(ELEMENTS, PATHDIRNO);
  const uint32_t CLUSTERBYTES = uint32_t(WORDVALUE(BOOT.BYTESPERSECTOR)) * BOOT.SECTORSPERCLUSTER;
  const uint32_t FILESPERCLUSTER = CLUSTERBYTES / 32;
  // The whole cluster, on the heap and on a page boundary: every slot of a large cluster is
  // examined.
  const PAGEBUFFER CLUSTERBUFFER = NEWPAGEBUFFER(CLUSTERBYTES);
  if (!CLUSTERBUFFER) OUTOFMEMORY();
  uint32_t THISCLUSTER = ROOTDIRCLUSTER;
  DIRTYPE SUBGUESSFILE;
  LONGNAMERUN RUN;  // the long-name slots before the next slot, from cluster to cluster
  // An element no slot can match ends the search before it reads on: the outcome is the one
  // the whole folder would give, only sooner. The first cluster is read for a long name's hint.
  LOOKED.NEVERSHORT = NEVERASHORTNAME(ELEMENT);
  // A chain the FAT proves is the folder's clusters, in order; else the clusters that follow.
  const std::vector<uint32_t> CHAIN = CHAINLIST(FOLDERCHAIN(ROOTDIRCLUSTER));
  uint32_t PREVIOUS = ROOTDIRCLUSTER;
  for (uint32_t READ = 0;; ++READ) {
    if (!CHAIN.empty()) {
      if (READ == CHAIN.size()) {  // the chain's end: the whole folder was read
        CANTFINDTHEFILE();
        return;
      }
      THISCLUSTER = CHAIN[READ];
    }
    const int64_t FIRSTSECTOR = CLUSTERSECTOR(THISCLUSTER);
    if (FIRSTSECTOR < 0 || FIRSTSECTOR >= int64_t(VOLUMESECTORS)) {
      // The volume ends before the directory does; or the folder itself lies outside it.
      if (READ == 0) {
        LOOKFOR(PATHDIRNO - 1);
        NOTEREFUSAL(REFUSEDOUTSIDE, THISCLUSTER);
      } else {
        LOOKED.VOLUMEENDED = true;
      }
      CANTFINDTHEFILE();
      return;
    }
    // Never past the volume's last sector: a cluster cut short by it is read as far as it goes.
    const uint16_t COUNT = static_cast<uint16_t>(
        std::min<int64_t>(BOOT.SECTORSPERCLUSTER, int64_t(VOLUMESECTORS) - FIRSTSECTOR));
    std::memset(CLUSTERBUFFER.get(), 0, CLUSTERBYTES);
    READSECTORS(static_cast<uint32_t>(FIRSTSECTOR), CLUSTERBUFFER[0], CLUSTERBYTES, COUNT);
    NOTEOTHERS(CLUSTERBUFFER[0], CLUSTERBYTES);
    // A later cluster that is a directory's head is another directory: this one has ended.
    if (READ > 0 && CHAIN.empty() && DIRECTORYHEAD(CLUSTERBUFFER[0], CLUSTERBYTES, THISCLUSTER)) {
      LOOKED.NEXTHEAD = THISCLUSTER;
      CANTFINDTHEFILE();
      return;
    }
    const SLOTVERDICT VERDICT =
        CLUSTERVERDICT(CLUSTERBUFFER[0], CLUSTERBYTES, FILESPERCLUSTER, ELEMENT, SUBGUESSFILE, RUN);
    if (!LOOKED.NEVERSHORT.empty() && LONGFORMOF(ELEMENT).empty()) {
      CANTFINDTHEFILE();
      return;
    }
    if ((VERDICT == ENTERDIRECTORY || VERDICT == COPYTHISFILE) &&
        SUBGUESSFILE.FILENAME[0] == DELETEDMARK) {
      const uint32_t FIRST = FIRSTCLUSTER(SUBGUESSFILE.DIRHICLUSTER, SUBGUESSFILE.CLUSTER);
      const SLOTPLACE PLACE = {
          SLOTBYTEIN(CLUSTERBUFFER[0], CLUSTERBYTES, uint64_t(FIRSTSECTOR), SUBGUESSFILE),
          uint64_t(CLUSTERSECTOR(ROOTDIRCLUSTER)),
          VOLUMESECTORS,
          VOLUMESECTORS,
          CLUSTERSECTOR(FIRST),
          true,
          false};
      TELLDELETED(SUBGUESSFILE, PLACE, ELEMENTS, PATHDIRNO);
    }
    switch (VERDICT) {
      case NEXTSLOT: break;  // every slot of this cluster examined: on to the next one
      case DIRECTORYENDS:
        // Ended by the first slot of a later cluster: the cluster before it was full.
        NOTEFOLDEREND(SUBGUESSFILE, READ > 0 && CHAIN.empty() && std::memcmp(&SUBGUESSFILE, CLUSTERBUFFER.get(),
                                                            sizeof SUBGUESSFILE) == 0
                                        ? uint32_t(PREVIOUS)
                                        : 0);
        CANTFINDTHEFILE();
        return;
      case ENTERDIRECTORY:
        GETGUESSSUBDIRECTORY(FIRSTCLUSTER(SUBGUESSFILE.DIRHICLUSTER, SUBGUESSFILE.CLUSTER),
                             ELEMENTS, PATHDIRNO, OUTPUTPATH);
        return;
      case COPYTHISFILE: COPYFILE(SUBGUESSFILE, OUTPUTPATH); return;
    }
    PREVIOUS = THISCLUSTER;
    ++THISCLUSTER;
  }
}
