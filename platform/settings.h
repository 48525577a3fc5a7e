#pragma once
// What the host options of this run asked for, beside the drives: read by every room whose work
// an option changes.

#include <cstdint>

/// What the host options asked for, beside the drives. Written by READHOSTOPTIONS, then only
/// read.
struct HOSTSETTINGS {
  bool LIST = false;     // --list: list what is on the volume under the path
  bool JSON = false;     // --json: the listing as one JSON object a line (with --list)
  bool COPYALL = false;  // --copy-all: copy everything under the path into a folder
  bool DELETED = false;  // --deleted: deleted entries too
  bool ANYWRITER =
      false;  // --any-writer: entries as today's systems and clockless devices write them
  bool DOSRULES = false;  // --dos-rules: entries as DOS writes them, whoever wrote the volume
  uint16_t CODEPAGE = 437;  // --codepage 437 or 850: the character set of the short names
  bool NOFAT = false;       // --no-fat: never read the FAT, follow no chain
  bool FATONLYOPTION = false;  // --any-writer or --codepage was given: options of the FAT
                               // volumes' short names
  bool VOLUMES = false;     // --volumes: list the volumes on each drive's image or device
  char LAYOUT = 'A';        // --layout: 'A' as found (default), 'B' boot, 'I' inferred
};

/// The host options of this run (all at their defaults until READHOSTOPTIONS has run).
const HOSTSETTINGS& SETTINGS();
