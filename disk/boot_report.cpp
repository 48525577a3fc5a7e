/*
 * Reports BOOT as it stands, so READBOOT must run first.
 */
#include "disk/boot_report.h"

#include "disk/boot_sector.h"
#include "disk/report_lines.h"
#include "disk/sector_reader.h"

void FILESPECS() { PRINTREPORT(READDRIVE, REPORTFIELDSOF(BOOT)); }
