#include "fat16/subdirectory.h"

#include <algorithm>
#include <cstring>

#include "dirent/directory_entry.h"
#include "disk/sector_reader.h"
#include "fat16/boot_sector.h"
#include "platform/host.h"
#include "platform/page_buffer.h"
#include "recovery/deleted_entry.h"
#include "recovery/copy_run.h"
#include "recovery/extraction.h"
#include "recovery/fat_chains.h"
#include "recovery/outcome.h"
#include "recovery/path_parser.h"
#include "recovery/slot_rules.h"

void GETGUESSSUBDIRECTORY(const uint16_t& ROOTDIRCLUSTER, const PATHLIST& ELEMENTS,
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
  uint16_t THISCLUSTER = ROOTDIRCLUSTER;
  DIRTYPE SUBGUESSFILE;
  LONGNAMERUN RUN;  // the long-name slots before the next slot, from cluster to cluster
  // An element no slot can match ends the search before it reads on: the outcome is the one
  // the whole folder would give, only sooner. The first cluster is read for a long name's hint.
  LOOKED.NEVERSHORT = NEVERASHORTNAME(ELEMENT);
  // A chain the FAT proves is the folder's clusters, in order; else the clusters that follow.
  const std::vector<uint32_t> CHAIN = CHAINLIST(FOLDERCHAIN(ROOTDIRCLUSTER));
  uint16_t PREVIOUS = ROOTDIRCLUSTER;
  // 16-bit cluster numbers wrap from 65535 to 0, so a volume large enough for every cluster
  // to lie inside it would be read round and round; one turn is the most there is to read.
  for (uint32_t EXAMINED = 0; EXAMINED < 65536; ++EXAMINED) {
    if (!CHAIN.empty()) {
      if (EXAMINED == CHAIN.size()) {  // the chain's end: the whole folder was read
        CANTFINDTHEFILE();
        return;
      }
      THISCLUSTER = static_cast<uint16_t>(CHAIN[EXAMINED]);
    }
    const int64_t FIRSTSECTOR = CLUSTERSECTOR(THISCLUSTER);
    if (FIRSTSECTOR < 0 || FIRSTSECTOR >= int64_t(VOLUMESECTORS)) {
      // The volume ends before the directory does; or the folder itself lies outside it.
      if (EXAMINED == 0) {
        LOOKFOR(static_cast<int16_t>(PATHDIRNO - 1));
        NOTEREFUSAL(REFUSEDOUTSIDE, ROOTDIRCLUSTER);
      } else {
        LOOKED.VOLUMEENDED = true;
      }
      CANTFINDTHEFILE();
      return;
    }
    const uint16_t COUNT = static_cast<uint16_t>(
        std::min<int64_t>(BOOT.SECTORSPERCLUSTER, int64_t(VOLUMESECTORS) - FIRSTSECTOR));
    std::memset(CLUSTERBUFFER.get(), 0, CLUSTERBYTES);
    READSECTORS(static_cast<uint32_t>(FIRSTSECTOR), CLUSTERBUFFER[0], CLUSTERBYTES, COUNT);
    NOTEOTHERS(CLUSTERBUFFER[0], CLUSTERBYTES);
    // A later cluster that is a directory's head is another directory: this one has ended.
    if (EXAMINED > 0 && CHAIN.empty() && DIRECTORYHEAD(CLUSTERBUFFER[0], CLUSTERBYTES, THISCLUSTER)) {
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
      const SLOTPLACE PLACE = {
          SLOTBYTEIN(CLUSTERBUFFER[0], CLUSTERBYTES, uint64_t(FIRSTSECTOR), SUBGUESSFILE),
          uint64_t(CLUSTERSECTOR(ROOTDIRCLUSTER)),
          VOLUMESECTORS,
          VOLUMESECTORS,
          CLUSTERSECTOR(WORDVALUE(SUBGUESSFILE.CLUSTER)),
          false,
          false};
      TELLDELETED(SUBGUESSFILE, PLACE, ELEMENTS, PATHDIRNO);
    }
    switch (VERDICT) {
      case NEXTSLOT: break;  // every slot of this cluster examined: on to the next one
      case DIRECTORYENDS:
        // Ended by the first slot of a later cluster: the cluster before it was full.
        NOTEFOLDEREND(SUBGUESSFILE, EXAMINED > 0 && CHAIN.empty() && std::memcmp(&SUBGUESSFILE, CLUSTERBUFFER.get(),
                                                                sizeof SUBGUESSFILE) == 0
                                        ? uint32_t(PREVIOUS)
                                        : 0);
        CANTFINDTHEFILE();
        return;
      case ENTERDIRECTORY:
        GETGUESSSUBDIRECTORY(WORDVALUE(SUBGUESSFILE.CLUSTER), ELEMENTS, PATHDIRNO, OUTPUTPATH);
        return;
      case COPYTHISFILE: COPYFILE(SUBGUESSFILE, OUTPUTPATH); return;
    }
    PREVIOUS = THISCLUSTER;
    THISCLUSTER = static_cast<uint16_t>(THISCLUSTER + 1);  // 65535 + 1 is cluster 0
  }
  LOOKED.VOLUMEENDED = true;  // one turn of every cluster number, all inside the volume
  CANTFINDTHEFILE();
}
