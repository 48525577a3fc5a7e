#include "recovery/subdirectory.h"

#include "dirent/directory_entry.h"
#include "disk/boot_sector.h"
#include "disk/sector_reader.h"
#include "recovery/copy_run.h"
#include "recovery/deleted_entry.h"
#include "recovery/extraction.h"
#include "recovery/folder_run.h"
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
  DIRTYPE SUBGUESSFILE;
  LONGNAMERUN RUN;  // the long-name slots before the next slot, from cluster to cluster
  // An element no slot can match ends the search before it reads on: the outcome is the one
  // the whole folder would give, only sooner. The first cluster is read for a long name's hint.
  LOOKED.NEVERSHORT = NEVERASHORTNAME(ELEMENT);
  // The whole cluster at a time, every slot of a large cluster examined.
  RUNCURSOR FOLDER;
  OPENFOLDERRUN(FOLDER, ROOTDIRCLUSTER);
  while (NEXTRUNCLUSTER(FOLDER)) {
    const uint8_t& CLUSTER = FOLDER.BUFFER[0];
    NOTEOTHERS(CLUSTER, FOLDER.BYTES);
    const SLOTVERDICT VERDICT =
        CLUSTERVERDICT(CLUSTER, FOLDER.BYTES, FOLDER.SLOTS, ELEMENT, SUBGUESSFILE, RUN);
    if (!LOOKED.NEVERSHORT.empty() && LONGFORMOF(ELEMENT).empty()) {
      CANTFINDTHEFILE();
      return;
    }
    if ((VERDICT == ENTERDIRECTORY || VERDICT == COPYTHISFILE) &&
        SUBGUESSFILE.FILENAME[0] == DELETEDMARK) {
      const uint32_t FIRST = FIRSTCLUSTER(SUBGUESSFILE.DIRHICLUSTER, SUBGUESSFILE.CLUSTER);
      const SLOTPLACE PLACE = {
          SLOTBYTEIN(CLUSTER, FOLDER.BYTES, uint64_t(FOLDER.SECTOR), SUBGUESSFILE),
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
        NOTEFOLDEREND(SUBGUESSFILE, ENDEDATFULLCLUSTER(FOLDER) ? FOLDER.PREVIOUS : 0);
        CANTFINDTHEFILE();
        return;
      case ENTERDIRECTORY:
        GETGUESSSUBDIRECTORY(FIRSTCLUSTER(SUBGUESSFILE.DIRHICLUSTER, SUBGUESSFILE.CLUSTER),
                             ELEMENTS, PATHDIRNO, OUTPUTPATH);
        return;
      case COPYTHISFILE: COPYFILE(SUBGUESSFILE, OUTPUTPATH); return;
    }
  }
  NOTERUNEND(FOLDER, PATHDIRNO);
  CANTFINDTHEFILE();
}
