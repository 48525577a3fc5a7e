#include "recovery/copy_run.h"

#include <algorithm>
#include <new>

#include "disk/sector_reader.h"
#include "platform/host.h"
#include "platform/page_buffer.h"
#include "recovery/outcome.h"

// Writes COUNT bytes of DATA at the output file's current position; a write the disk cannot take
// in full is error stop 61, any other failure the file service's own error stop.
static void WRITEOUT(const uint16_t& HANDLE, const uint8_t& DATA, const uint32_t& COUNT) {
  uint32_t WRITTEN = 0;
  const uint16_t ERROR = FILEWRITE(HANDLE, DATA, COUNT, WRITTEN);
  if (ERROR != 0) ERRORSTOP(ERROR, FILEPROBLEM());
  if (WRITTEN < COUNT) ERRORSTOP(61, FILEPROBLEM());
}

void COPYRUN(const COPYPLAN& PLAN, const std::string& OUTPUTPATH) {
  uint16_t HANDLE = 0;
  uint16_t ERROR = FILEOPEN(OUTPUTPATH, HANDLE);
  if (ERROR == 2) ERROR = FILECREATE(OUTPUTPATH, HANDLE);
  if (ERROR != 0) ERRORSTOP(ERROR, FILEPROBLEM());

  const uint32_t CHUNKBYTES = uint32_t(PLAN.NUMBUFFFER) * PLAN.BYTESPERSECTOR;
  // One chunk, or less for a file smaller than a chunk: never more than the file needs.
  const uint64_t NEEDED = (uint64_t(PLAN.TOTALSECTORS) + 1) * PLAN.BYTESPERSECTOR;
  const uint32_t CAPACITY =
      static_cast<uint32_t>(std::max<uint64_t>(512, std::min<uint64_t>(CHUNKBYTES, NEEDED)));
  // On a page boundary, where the kernel's copies into it and out of it run at full speed.
  const PAGEBUFFER SECTORAREA = NEWPAGEBUFFER(CAPACITY);
  if (!SECTORAREA) throw std::bad_alloc();
  const uint64_t FAILEDBEFORE = FAILEDSECTORS();

  uint32_t OFFSET = 0;
  uint32_t SECTORS = PLAN.TOTALSECTORS;
  STARTPROGRESS("copying", uint64_t(PLAN.TOTALSECTORS) * PLAN.BYTESPERSECTOR + PLAN.LEFTOVER, true);
  while (SECTORS > PLAN.NUMBUFFFER) {
    READSECTORS(PLAN.STARTSECTOR + OFFSET, SECTORAREA[0], CAPACITY, PLAN.NUMBUFFFER);
    WRITEOUT(HANDLE, SECTORAREA[0], CHUNKBYTES);
    OFFSET += PLAN.NUMBUFFFER;
    SECTORS -= PLAN.NUMBUFFFER;
    SHOWPROGRESS(uint64_t(OFFSET) * PLAN.BYTESPERSECTOR);
  }
  // The rest of the whole sectors; with none left this is a zero-byte write, which cuts the
  // file at its start before the tail is written.
  READSECTORS(PLAN.STARTSECTOR + OFFSET, SECTORAREA[0], CAPACITY, static_cast<uint16_t>(SECTORS));
  WRITEOUT(HANDLE, SECTORAREA[0], SECTORS * PLAN.BYTESPERSECTOR);
  if (PLAN.LEFTOVER != 0) {
    READSECTOR(PLAN.STARTSECTOR + OFFSET + SECTORS, SECTORAREA[0], CAPACITY);
    WRITEOUT(HANDLE, SECTORAREA[0], PLAN.LEFTOVER);
  }
  // Cut at the file's size, so no tail of an older, longer file stays behind.
  WRITEOUT(HANDLE, SECTORAREA[0], 0);
  FILECLOSE(HANDLE);
  ENDPROGRESS();

  const uint64_t GAPS = FAILEDSECTORS() - FAILEDBEFORE;
  if (GAPS == 0) {
    RUNSTATUS = COPIED;
    return;
  }
  PRINTLINE(GAPS == 1 ? std::string("1 sector could not be read and was written as zeros")
                      : std::to_string(GAPS) + " sectors could not be read and were written as zeros");
  RUNSTATUS = COPIEDWITHGAPS;
}
