#include "disk/boot_record.h"
#include "disk/sector_reader.h"

std::string READDRIVE;
BOOTSOURCE BOOTFROM = SECTORZEROBOOT;
std::string BOOTDAMAGE;
std::string INFERNOTE;
