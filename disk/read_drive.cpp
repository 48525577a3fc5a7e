/*
 * Defines the drive text that sector reads consult, initially empty.
 */
#include "disk/sector_reader.h"

std::string READDRIVE;
