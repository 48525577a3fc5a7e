#include "recovery/extraction.h"

#include "disk/boot_sector.h"
#include "platform/host.h"
#include "recovery/copy_run.h"

void COPYFILE(const DIRTYPE& SLOT, const std::string& OUTPUTPATH) {
  const uint16_t BYTESPERSECTOR = WORDVALUE(BOOT.BYTESPERSECTOR);
  const uint32_t FILESIZE = LONGVALUE(SLOT.FILESIZE);
  COPYPLAN PLAN;
  // A 32-bit count of whole sectors: every size up to 4,294,967,295 bytes is copied in full.
  PLAN.TOTALSECTORS = static_cast<uint32_t>(DIVIDE(FILESIZE, BYTESPERSECTOR));
  PLAN.LEFTOVER = FILESIZE - PLAN.TOTALSECTORS * BYTESPERSECTOR;
  const uint32_t FIRST = FIRSTCLUSTER(SLOT.DIRHICLUSTER, SLOT.CLUSTER);
  PLAN.STARTSECTOR = CLUSTERSECTOR(FIRST);  // exact: cluster 0x800001DE lies far past the end
  PLAN.NUMBUFFFER = static_cast<uint16_t>(DIVIDE(COPYCHUNKBYTES, BYTESPERSECTOR));
  PLAN.BYTESPERSECTOR = BYTESPERSECTOR;
  PLAN.DATAREGION = DIRAREA;
  PLAN.VOLUMEEND = VOLUMESECTORS;
  PLAN.FIRSTCLUSTER = FIRST;
  COPYRUN(PLAN, OUTPUTPATH);
}
