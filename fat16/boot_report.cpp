#include "disk/boot_report.h"

#include "disk/report_lines.h"
#include "disk/sector_reader.h"
#include "fat16/boot_sector.h"

// The same 19 lines as fatfetch's; LABEL, SERIALNO and DISKTYPE come from their FAT16 places.
void FILESPECS() { PRINTREPORT(READDRIVE, REPORTFIELDSOF(BOOT)); }
