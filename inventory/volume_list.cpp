#include "inventory/volume_list.h"

#include <cstdio>
#include <string>
#include <vector>

#include "disk/partition_table.h"
#include "disk/volume_search.h"
#include "inventory/text_forms.h"
#include "platform/console.h"
#include "platform/drive_table.h"
#include "platform/end_program.h"
#include "platform/host_options.h"
#include "platform/sector_reads.h"
#include "platform/settings.h"
#include "recovery/layout_inference.h"

// The suffix of --drive X=PATH that maps VOLUME.
static std::string SUFFIXOF(const FOUNDVOLUME& VOLUME) {
  if (VOLUME.HOW == BYPARTITIONENTRY) return "@" + std::to_string(VOLUME.PARTITION);
  if (VOLUME.HOW == BYFOLDERHEADS) return "";  // the drive as a whole, read by its folders
  return "@+" + std::to_string(VOLUME.FIRSTSECTOR);
}

static std::string HOWWORDS(const FOUNDVOLUME& VOLUME) {
  switch (VOLUME.HOW) {
    case BYPARTITIONENTRY: return "partition entry";
    case BYBOOTSECTOR: return "boot sector";
    case BYBACKUPBOOT: return "backup boot sector";
    case BYFOLDERHEADS: return "inferred from " + std::to_string(VOLUME.HEADS) + " heads";
  }
  return "";
}

// SECTORS as a size a person reads: "48.8 MiB", "3.7 GiB", "512 KiB".
static std::string SIZEWORDS(const uint64_t& SECTORS) {
  const double BYTES = double(SECTORS) * 512;
  char TEXT[32];
  if (BYTES >= 1024.0 * 1024 * 1024)
    std::snprintf(TEXT, sizeof TEXT, "%.1f GiB", BYTES / (1 << 30));
  else if (BYTES >= 1024.0 * 1024) std::snprintf(TEXT, sizeof TEXT, "%.1f MiB", BYTES / (1 << 20));
  else std::snprintf(TEXT, sizeof TEXT, "%.0f KiB", BYTES / 1024);
  return TEXT;
}

// The volume of DRIVE when neither a partition table nor a boot sector is left on it, as its
// folder heads lay it out: FAT16 or FAT12 (by the clusters it may hold) when a root directory
// area lies before cluster 2, FAT32 when none does. WHY says why there is none.
static bool VOLUMEBYHEADS(const uint8_t& DRIVE, FOUNDVOLUME& VOLUME, std::string& WHY) {
  uint8_t SECTOR0[512];
  EXTENDEDREAD(DRIVE, 0, 1, SECTOR0[0], sizeof SECTOR0);
  if (!LAYOUTLOST(SECTOR0)) return false;
  INFERREDLAYOUT LAYOUT;
  if (!INFERLAYOUT(DRIVE, false, INFERREDLAYOUT(), LAYOUT, WHY)) return false;
  const uint64_t SECTORS = DRIVESECTORS(DRIVE);
  const uint64_t CLUSTERS = (SECTORS - LAYOUT.CLUSTER2) / LAYOUT.SECTORSPERCLUSTER;
  VOLUME = FOUNDVOLUME();
  VOLUME.SECTORS = SECTORS;
  VOLUME.FATBITS = !FINDROOTAREA(DRIVE, LAYOUT) ? 32 : CLUSTERS < 4085 ? 12 : 16;
  VOLUME.KIND = "FAT" + std::to_string(VOLUME.FATBITS);
  VOLUME.HOW = BYFOLDERHEADS;
  VOLUME.HEADS = LAYOUT.HEADS;
  VOLUME.CONFIRMED = CLUSTERSIZEWORDS(LAYOUT.SECTORSPERCLUSTER) + " clusters, cluster 2 at sector " +
                     std::to_string(LAYOUT.CLUSTER2) + ", every head agrees";
  return true;
}

int RUNVOLUMESMODE() {
  if (!TYPEDWORDS().empty()) USAGESTOP("--volumes takes no path: --drive C=disk.img --volumes");
  bool ANYDRIVE = false, ANYVOLUME = false;
  for (uint8_t DRIVE = 1; DRIVE <= 26; ++DRIVE) {
    if (!DRIVEMAPPED(DRIVE)) continue;
    ANYDRIVE = true;
    const std::string LETTER(1, static_cast<char>('A' + DRIVE - 1));
    const std::string IMAGE = DRIVEIMAGE(DRIVE);
    std::vector<FOUNDVOLUME> VOLUMES = VOLUMESON(DRIVE);
    std::string WHY;
    if (VOLUMES.empty()) {
      FOUNDVOLUME BYHEADS;
      if (VOLUMEBYHEADS(DRIVE, BYHEADS, WHY)) VOLUMES.push_back(BYHEADS);
    }
    if (VOLUMES.empty())
      HOSTMESSAGE("no volume found on " + IMAGE +
                  ": no partition entry, and no boot sector a second fact confirms" +
                  (WHY.empty() ? "" : "; no layout can be inferred from folders: " + WHY));
    for (const FOUNDVOLUME& V : VOLUMES) {
      ANYVOLUME = true;
      const std::string SUFFIX = SUFFIXOF(V);
      if (SETTINGS().JSON) {
        std::printf(
            "{\"drive\": \"%s:\", \"image\": %s, \"suffix\": %s, \"sector\": %llu, "
            "\"kind\": %s, \"sectors\": %llu, \"bytes\": %llu, \"label\": %s, "
            "\"found\": %s, \"confirmed\": %s, \"fits\": %s}\n",
            LETTER.c_str(), JSONSTRING(IMAGE).c_str(), JSONSTRING(SUFFIX).c_str(),
            static_cast<unsigned long long>(V.FIRSTSECTOR), JSONSTRING(V.KIND).c_str(),
            static_cast<unsigned long long>(V.SECTORS),
            static_cast<unsigned long long>(V.SECTORS * 512), JSONSTRING(V.LABEL).c_str(),
            JSONSTRING(HOWWORDS(V)).c_str(), JSONSTRING(V.CONFIRMED).c_str(),
            V.FITS ? "true" : "false");
        continue;
      }
      std::string LINE = LETTER + "=" + IMAGE + SUFFIX;
      LINE += std::string(LINE.size() < 24 ? 24 - LINE.size() : 1, ' ');
      LINE += V.KIND + "  " + SIZEWORDS(V.SECTORS) + "  at sector " +
              std::to_string(V.FIRSTSECTOR) + "  " +
              (V.LABEL.empty() ? std::string("(no label)") : "\"" + V.LABEL + "\"") + "  " +
              HOWWORDS(V) + (V.HOW == BYPARTITIONENTRY ? " " + std::to_string(V.PARTITION) : "") +
              (V.CONFIRMED.empty() ? "" : " (" + V.CONFIRMED + ")") +
              (V.FITS ? "" : ", cut by the image's end");
      std::printf("%s\n", TERMINALTEXT(LINE).c_str());
    }
  }
  std::fflush(stdout);
  if (!ANYDRIVE) USAGESTOP("--volumes wants a drive: --drive C=disk.img --volumes");
  return ANYVOLUME ? 0 : 1;
}
