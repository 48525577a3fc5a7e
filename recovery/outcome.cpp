#include "recovery/outcome.h"

#include "platform/host.h"

int RUNSTATUS = NOTFOUND;

void CANTFINDTHEFILE() {
  PRINTLINE("Can't Find the File");
  RUNSTATUS = NOTFOUND;
}
