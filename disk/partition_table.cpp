#include "disk/partition_table.h"

#include <algorithm>
#include <cstring>

#include "disk/boot_record.h"
#include "disk/volume_kind.h"
#include "disk/volume_search.h"
#include "platform/drive_table.h"
#include "platform/sector_reads.h"
#include "platform/settings.h"

uint16_t VOLUMEPARTITION[27];

static const uint64_t SECTORBYTES = 512;

// A boot sector's parameter block is plausible when its sector size is one DOS knows, its
// cluster is a power of two sectors, and it has FATs and reserved sectors. Sector 0 that passes
// is a volume's own boot sector, never a partition table. SECTOR holds 512 bytes.
static bool PLAUSIBLEBOOT(const std::vector<uint8_t>& SECTOR) {
  const uint16_t BYTESPERSECTOR = WORDVALUE(SECTOR[11]);
  const uint8_t SECTORSPERCLUSTER = SECTOR[13];
  const uint16_t RESERVEDSECTORS = WORDVALUE(SECTOR[14]);
  const uint8_t FATS = SECTOR[16];
  const bool SECTORSIZE = BYTESPERSECTOR == 512 || BYTESPERSECTOR == 1024 ||
                          BYTESPERSECTOR == 2048 || BYTESPERSECTOR == 4096;
  const bool POWEROFTWO =
      SECTORSPERCLUSTER != 0 && (SECTORSPERCLUSTER & (SECTORSPERCLUSTER - 1)) == 0;
  return SECTORSIZE && POWEROFTWO && FATS != 0 && RESERVEDSECTORS != 0;
}

static bool FATPARTITIONTYPE(const uint8_t& TYPE) {
  return TYPE == 0x01 || TYPE == 0x04 || TYPE == 0x06 || TYPE == 0x0B || TYPE == 0x0C ||
         TYPE == 0x0E;
}

// Whether a partition may be cut short by the end of its disk. An image of a card is often a
// partial copy of a failing one: its last partition starts inside the image and runs past its
// end. Such a partition is taken as far as the image holds it (asked for by @N, or when no other
// lies whole inside the disk); the volume in it says how large it is, and its sectors past the
// image's end cannot be read.
enum PARTITIONEND : uint8_t { WHOLEINSIDE, MAYBECUT };

// An exFAT volume's boot sector names itself at byte 3, where its BIOS parameter block would be
// zeros: sector 0 that does is a volume of its own, never a partition table.
static bool EXFATBOOTNAME(const std::vector<uint8_t>& SECTOR) {
  return std::memcmp(SECTOR.data() + 3, "EXFAT   ", 8) == 0;
}

// An MBR gives an exFAT volume the type it gives NTFS, 0x07; the boot sector tells them apart.
static bool EXFATPARTITIONTYPE(const uint8_t& TYPE) { return TYPE == 0x07; }

// What makes a partition the volume of a program, where no @N names one: sector 0 that is a boot
// sector of its own, an MBR's partition type, and the GPT types.
struct VOLUMERULES {
  bool (*OWNBOOT)(const std::vector<uint8_t>& SECTOR);
  bool (*MBRTYPE)(const uint8_t& TYPE);
  bool EFISYSTEM;            // an EFI system partition counts, beside a basic data one
  const char* GPTTYPENAMES;  // for the line when the GPT has none
  bool SEARCHED;             // a disk with no partition table is searched for FAT volumes
};
static const VOLUMERULES FATRULES = {PLAUSIBLEBOOT, FATPARTITIONTYPE, true,
                                     "EFI system or Microsoft basic data", true};
static const VOLUMERULES EXFATRULES = {EXFATBOOTNAME, EXFATPARTITIONTYPE, false,
                                       "Microsoft basic data", false};

// One primary partition entry of an MBR, when it is there: a type, and a start and size that
// lie inside PATH; with MAYBECUT a start inside PATH is enough, and SECTORS ends at PATH's end.
static bool PARTITIONINSIDE(const MBRSECTOR& MBR, const int& NUMBER, const uint64_t& PATHSECTORS,
                            uint64_t& FIRSTSECTOR, uint64_t& SECTORS, const PARTITIONEND& END) {
  const MBRENTRY& ENTRY = MBR.ENTRIES[NUMBER - 1];
  FIRSTSECTOR = LONGVALUE(ENTRY.FIRSTSECTOR);
  SECTORS = LONGVALUE(ENTRY.SECTORS);
  if (ENTRY.TYPE == 0 || FIRSTSECTOR == 0 || SECTORS == 0) return false;
  if (FIRSTSECTOR + SECTORS <= PATHSECTORS) return true;
  if (END != MAYBECUT || FIRSTSECTOR >= PATHSECTORS) return false;
  SECTORS = PATHSECTORS - FIRSTSECTOR;
  return true;
}

uint32_t CRC32(const std::vector<uint8_t>& BYTES) {
  uint32_t CRC = 0xFFFFFFFF;
  for (const uint8_t BYTE : BYTES) {
    CRC ^= BYTE;
    for (int BIT = 0; BIT < 8; ++BIT) CRC = (CRC >> 1) ^ (0xEDB88320 & (0u - (CRC & 1)));
  }
  return ~CRC;
}

bool PROTECTIVEMBR(const MBRSECTOR& MBR) {
  // Unlike the MBR rules above, the signature is asked for: a byte 0xEE where an entry's type
  // would stand is no rare thing in boot code or in a file, and the signature keeps such a
  // sector from being taken for a GPT disk's.
  if (WORDVALUE(MBR.SIGNATURE) != 0xAA55) return false;
  for (const MBRENTRY& ENTRY : MBR.ENTRIES)
    if (ENTRY.TYPE == 0xEE) return true;
  return false;
}

// The partition types a DOS letter goes to, as their 16 bytes are stored: the first three
// fields of a GUID are little-endian, the last two are kept in text order.
static const uint8_t EFISYSTEMTYPE[16] = {  // C12A7328-F81F-11D2-BA4B-00A0C93EC93B
    0x28, 0x73, 0x2A, 0xC1, 0x1F, 0xF8, 0xD2, 0x11, 0xBA, 0x4B, 0x00, 0xA0, 0xC9, 0x3E, 0xC9, 0x3B};
static const uint8_t BASICDATATYPE[16] = {  // EBD0A0A2-B9E5-4433-87C0-68B6B72699C7
    0xA2, 0xA0, 0xD0, 0xEB, 0xE5, 0xB9, 0x33, 0x44, 0x87, 0xC0, 0x68, 0xB6, 0xB7, 0x26, 0x99, 0xC7};

// One GPT as it was read and checked: its header's numbers and its whole entry array.
struct GPTTABLE {
  uint64_t ALTERNATELBA = 0;   // where the other header is
  uint64_t ENTRYLBA = 0;       // first sector of the entry array
  uint32_t ENTRIES = 0;        // number of entries
  uint32_t ENTRYSIZE = 0;      // bytes per entry
  uint32_t ARRAYCRC = 0;       // CRC32 of the entry array
  std::vector<uint8_t> ARRAY;  // ENTRIES * ENTRYSIZE bytes from ENTRYLBA
};

// The GPT header in sector LBA of PATH, when it is one: the signature "EFI PART", a header size
// of 92 to 512 bytes, its CRC32 (taken with the CRC field zero), and its own LBA in it, so that
// a stale copy elsewhere is not taken. The entry array must be of a bounded size and lie inside
// PATH, so that a hostile header cannot make us read more than half a MiB.
static bool READGPTHEADER(const uint8_t& DRIVE, const uint64_t& PATHSECTORS, const uint64_t& LBA,
                          GPTTABLE& TABLE) {
  std::vector<uint8_t> BYTES;
  if (LBA == 0 || LBA >= PATHSECTORS || !READIMAGEBYTES(DRIVE, LBA * SECTORBYTES, 512, BYTES))
    return false;
  GPTHEADER HEADER;
  std::memcpy(&HEADER, BYTES.data(), sizeof HEADER);
  if (std::memcmp(HEADER.SIGNATURE, "EFI PART", 8) != 0) return false;
  const uint32_t HEADERSIZE = LONGVALUE(HEADER.HEADERSIZE);
  if (HEADERSIZE < 92 || HEADERSIZE > 512) return false;
  std::vector<uint8_t> CHECKED(BYTES.begin(), BYTES.begin() + HEADERSIZE);
  SETLONG(CHECKED[offsetof(GPTHEADER, HEADERCRC)], 0);
  if (CRC32(CHECKED) != LONGVALUE(HEADER.HEADERCRC)) return false;
  if (QUADVALUE(HEADER.MYLBA) != LBA) return false;
  TABLE.ALTERNATELBA = QUADVALUE(HEADER.ALTERNATELBA);
  TABLE.ENTRYLBA = QUADVALUE(HEADER.ENTRYLBA);
  TABLE.ENTRIES = LONGVALUE(HEADER.ENTRIES);
  TABLE.ENTRYSIZE = LONGVALUE(HEADER.ENTRYSIZE);
  TABLE.ARRAYCRC = LONGVALUE(HEADER.ARRAYCRC);
  // Entries of 128, 256, 384 or 512 bytes; partitioners write 128 of 128 bytes.
  if (TABLE.ENTRYSIZE < 128 || TABLE.ENTRYSIZE > 512 || TABLE.ENTRYSIZE % 128 != 0) return false;
  if (TABLE.ENTRIES > 1024) return false;
  const uint64_t ARRAYSECTORS =
      (uint64_t(TABLE.ENTRIES) * TABLE.ENTRYSIZE + SECTORBYTES - 1) / SECTORBYTES;
  return TABLE.ENTRYLBA != 0 && TABLE.ENTRYLBA < PATHSECTORS &&
         ARRAYSECTORS <= PATHSECTORS - TABLE.ENTRYLBA;
}

// The entry array a checked header names, when its CRC32 agrees.
static bool READGPTENTRIES(const uint8_t& DRIVE, GPTTABLE& TABLE) {
  const size_t ARRAYBYTES = size_t(TABLE.ENTRIES) * TABLE.ENTRYSIZE;
  return READIMAGEBYTES(DRIVE, TABLE.ENTRYLBA * SECTORBYTES, ARRAYBYTES, TABLE.ARRAY) &&
         CRC32(TABLE.ARRAY) == TABLE.ARRAYCRC;
}

// The GPT of PATH: the primary in sector 1; when it or its entries are damaged, the backup
// where the primary says it is (when the primary's header is sound), else the backup in the
// disk's last sector, each with its own entry array.
static bool FINDGPT(const uint8_t& DRIVE, const uint64_t& PATHSECTORS, GPTTABLE& TABLE) {
  GPTTABLE PRIMARY;
  const bool PRIMARYHEADER = READGPTHEADER(DRIVE, PATHSECTORS, 1, PRIMARY);
  if (PRIMARYHEADER && READGPTENTRIES(DRIVE, PRIMARY)) {
    TABLE = PRIMARY;
    return true;
  }
  const uint64_t BACKUPS[2] = {PRIMARYHEADER ? PRIMARY.ALTERNATELBA : 0,
                               PATHSECTORS > 0 ? PATHSECTORS - 1 : 0};
  for (int K = 0; K < 2; ++K) {
    if (BACKUPS[K] <= 1 || (K == 1 && BACKUPS[1] == BACKUPS[0])) continue;
    GPTTABLE BACKUP;
    if (READGPTHEADER(DRIVE, PATHSECTORS, BACKUPS[K], BACKUP) && READGPTENTRIES(DRIVE, BACKUP)) {
      TABLE = BACKUP;
      return true;
    }
  }
  return false;
}

// GPT entry NUMBER (from 1): its first 128 bytes, whatever the table's entry size.
static GPTENTRY ENTRYOF(const GPTTABLE& TABLE, const uint32_t& NUMBER) {
  GPTENTRY ENTRY;
  std::memcpy(&ENTRY, TABLE.ARRAY.data() + size_t(NUMBER - 1) * TABLE.ENTRYSIZE, sizeof ENTRY);
  return ENTRY;
}

static bool TYPEIS(const GPTENTRY& ENTRY, const uint8_t (&TYPE)[16]) {
  return std::memcmp(ENTRY.TYPE, TYPE, 16) == 0;
}

// GPT entry NUMBER (from 1), when it is there: a type that is not all zeros (an unused entry),
// and a first and last sector (inclusive) that lie inside PATH; with MAYBECUT a first sector
// inside PATH is enough, and SECTORS ends at PATH's end.
static bool GPTPARTITIONINSIDE(const GPTTABLE& TABLE, const uint32_t& NUMBER,
                               const uint64_t& PATHSECTORS, uint64_t& FIRSTSECTOR,
                               uint64_t& SECTORS, const PARTITIONEND& END) {
  static const uint8_t UNUSED[16] = {};
  const GPTENTRY ENTRY = ENTRYOF(TABLE, NUMBER);
  const uint64_t FIRSTLBA = QUADVALUE(ENTRY.FIRSTLBA);
  const uint64_t LASTLBA = QUADVALUE(ENTRY.LASTLBA);
  if (TYPEIS(ENTRY, UNUSED) || FIRSTLBA < 1 || LASTLBA < FIRSTLBA || FIRSTLBA >= PATHSECTORS)
    return false;
  if (LASTLBA >= PATHSECTORS && END != MAYBECUT) return false;
  FIRSTSECTOR = FIRSTLBA;
  SECTORS = std::min(LASTLBA, PATHSECTORS - 1) - FIRSTLBA + 1;
  return true;
}

// The volume of a GPT disk: entry PARTITION when asked, else the first EFI system or Microsoft
// basic data partition, the two types a FAT volume is given.
static bool FINDGPTVOLUME(const uint8_t& DRIVE, const uint64_t& PATHSECTORS,
                          const uint16_t& PARTITION, const VOLUMERULES& RULES,
                          std::string& PROBLEM) {
  const std::string PATH = DRIVEIMAGE(DRIVE);
  GPTTABLE TABLE;
  if (!FINDGPT(DRIVE, PATHSECTORS, TABLE)) {
    PROBLEM = PATH + " has a protective MBR but no valid GPT: the header in sector 1, " +
              "its backup and their entry arrays fail their checks";
    return false;
  }
  uint64_t FIRSTSECTOR = 0, SECTORS = 0;
  uint32_t PICKED = PARTITION;
  if (PARTITION > 0) {
    const uint32_t NUMBER = PARTITION;
    if (NUMBER > TABLE.ENTRIES) {
      PROBLEM = PATH + " has no partition " + std::to_string(PARTITION) +
                " (its GPT has entries 1 to " + std::to_string(TABLE.ENTRIES) + ")";
      return false;
    }
    if (!GPTPARTITIONINSIDE(TABLE, NUMBER, PATHSECTORS, FIRSTSECTOR, SECTORS, MAYBECUT)) {
      PROBLEM = PATH + " has no partition " + std::to_string(PARTITION) + " (GPT entry " +
                std::to_string(PARTITION) + " is unused or lies outside the disk)";
      return false;
    }
  } else {
    bool FOUND = false;
    for (const PARTITIONEND END : {WHOLEINSIDE, MAYBECUT})
      for (uint32_t NUMBER = 1; NUMBER <= TABLE.ENTRIES && !FOUND; ++NUMBER) {
        const GPTENTRY ENTRY = ENTRYOF(TABLE, NUMBER);
        FOUND = ((RULES.EFISYSTEM && TYPEIS(ENTRY, EFISYSTEMTYPE)) || TYPEIS(ENTRY, BASICDATATYPE)) &&
                GPTPARTITIONINSIDE(TABLE, NUMBER, PATHSECTORS, FIRSTSECTOR, SECTORS, END);
        PICKED = NUMBER;
      }
    if (!FOUND) {
      PROBLEM = "the GPT of " + PATH + " has no " + RULES.GPTTYPENAMES +
                " partition inside the disk; name a partition with @N";
      return false;
    }
  }
  SETDRIVEVOLUME(DRIVE, FIRSTSECTOR, SECTORS);
  VOLUMEPARTITION[DRIVE] = static_cast<uint16_t>(PICKED);  // at most 1024 entries
  return true;
}

// What sector 0 (SECTOR, its 512 bytes) of DRIVE's image is; and whether it leaves the disk to
// the search: no mark of another file system, of a partition table or of a file; zeros, noise,
// or a FAT boot sector too damaged to be plausible.
static SECTORZEROKIND KINDOFIMAGE(const uint8_t& DRIVE, const std::vector<uint8_t>& SECTOR) {
  uint8_t SECTOR0[512], SECTOR2[512] = {};
  std::memcpy(SECTOR0, SECTOR.data(), sizeof SECTOR0);
  std::vector<uint8_t> BYTES;
  if (IMAGESECTORS(DRIVE) > 2 && READIMAGEBYTES(DRIVE, 2 * SECTORBYTES, 512, BYTES))
    std::memcpy(SECTOR2, BYTES.data(), sizeof SECTOR2);
  return KINDOFSECTORZERO(SECTOR0, SECTOR2);
}

static bool SEARCHABLE(const uint8_t& DRIVE, const std::vector<uint8_t>& SECTOR) {
  const SECTORZEROKIND KIND = KINDOFIMAGE(DRIVE, SECTOR);
  return KIND == FATORUNKNOWN || KIND == ALLZEROS || KIND == NOBOOTMARK;
}

// The volume of a disk whose sector 0 leaves it to the search: the first volume the search
// finds, when it finds one away from sector 0, with the note that says where and how. At sector
// 0 (a volume whose own boot sector is damaged) the volume stays the whole path, and the
// program's own reads of it say the rest.
static void SEARCHEDVOLUME(const uint8_t& DRIVE, const std::vector<uint8_t>& SECTOR,
                           uint64_t& FIRSTSECTOR, uint64_t& SECTORS) {
  std::vector<FOUNDVOLUME> FOUND;
  if (SETTINGS().VOLUMES) return;  // the mode searches the whole disk itself (VOLUMESON)
  if (!SEARCHABLE(DRIVE, SECTOR) || !SEARCHVOLUMES(DRIVE, false, FOUND)) return;
  const FOUNDVOLUME& V = FOUND[0];
  if (V.FIRSTSECTOR == 0) return;
  const uint64_t PATHSECTORS = IMAGESECTORS(DRIVE);
  FIRSTSECTOR = V.FIRSTSECTOR;
  SECTORS = std::min(V.SECTORS, PATHSECTORS - V.FIRSTSECTOR);
  const std::string PATH = DRIVEIMAGE(DRIVE);
  const std::string LETTER(1, static_cast<char>('A' + DRIVE - 1));
  uint8_t SECTOR0[512];
  std::memcpy(SECTOR0, SECTOR.data(), sizeof SECTOR0);
  const bool ZEROS = std::all_of(SECTOR0, SECTOR0 + 512, [](const uint8_t& B) { return B == 0; });
  SEARCHNOTE[DRIVE] = PATH + " has no partition table (its sector 0 is " +
                      (ZEROS ? "all zero bytes" : "neither a boot sector nor a table") +
                      "): the search found a " + V.KIND + " volume by " + HOWFOUNDWORDS(V) +
                      (V.FITS ? "" : ", cut by the image's end") + "; drive " + LETTER +
                      ": is that volume, as --drive " + LETTER + "=" + PATH + "@+" +
                      std::to_string(V.FIRSTSECTOR) + " maps it";
}

// How far from a partition entry's start the volume it names is looked for, when the entry's
// first sector holds no boot sector: 1 MiB either way (an entry one sector off; an entry
// rewritten by a partitioner that puts partitions on 1 MiB boundaries, over a volume at 63).
static const uint64_t NEARSPAN = 2048;

// The volume of entry NUMBER of MBR, which starts at FIRSTSECTOR of DRIVE's image and holds
// SECTORS, when its first sector holds no boot sector of either edition, nor another mark, and
// the nearest FAT volume a second fact confirms stands a few sectors off and where no other
// entry starts. One that starts inside the entry, ends inside it and fills at least half of it
// is the entry's volume, a few sectors on: it maps the drive, with the note that says so. One
// that starts before the entry and runs over its start is only named in the note: it may be the
// volume the entry meant, or an older one that a format at the entry's start left behind, whose
// files would be another time's; the entry's volume is read as it stands (by its copy in sector
// 6, or its folder heads). A FAT32 volume whose copy 6 sectors on is sound stays where it is.
static void VOLUMENEARENTRY(const uint8_t& DRIVE, const MBRSECTOR& MBR, const uint16_t& NUMBER,
                            uint64_t& FIRSTSECTOR, uint64_t& SECTORS) {
  std::vector<uint8_t> BYTES;
  if (!READIMAGEBYTES(DRIVE, FIRSTSECTOR * SECTORBYTES, 3 * 512, BYTES)) return;
  uint8_t SECTOR0[512], SECTOR2[512];
  std::memcpy(SECTOR0, BYTES.data(), sizeof SECTOR0);
  std::memcpy(SECTOR2, BYTES.data() + 1024, sizeof SECTOR2);
  const SECTORZEROKIND KIND = KINDOFSECTORZERO(SECTOR0, SECTOR2);
  if (PLAUSIBLEFATBITS(SECTOR0) != 0 ||
      (KIND != FATORUNKNOWN && KIND != ALLZEROS && KIND != NOBOOTMARK))
    return;
  FOUNDVOLUME V;
  if (!NEARESTVOLUME(DRIVE, FIRSTSECTOR, NEARSPAN, V) || V.FIRSTSECTOR == FIRSTSECTOR) return;
  for (int OTHER = 1; OTHER <= 4; ++OTHER)
    if (OTHER != NUMBER && MBR.ENTRIES[OTHER - 1].TYPE != 0 &&
        LONGVALUE(MBR.ENTRIES[OTHER - 1].FIRSTSECTOR) == V.FIRSTSECTOR)
      return;
  const uint64_t ENTRYSTART = FIRSTSECTOR;
  const bool AFTER = V.FIRSTSECTOR > ENTRYSTART;
  const bool INSIDE = AFTER && V.FIRSTSECTOR + V.SECTORS <= ENTRYSTART + SECTORS &&
                      2 * V.SECTORS >= SECTORS;
  const bool OVER = !AFTER && V.FIRSTSECTOR + V.SECTORS > ENTRYSTART;
  if (!INSIDE && !OVER) return;
  const uint64_t OFF = AFTER ? V.FIRSTSECTOR - ENTRYSTART : ENTRYSTART - V.FIRSTSECTOR;
  const std::string PATH = DRIVEIMAGE(DRIVE);
  const std::string LETTER(1, static_cast<char>('A' + DRIVE - 1));
  const std::string BY =
      V.HOW == BYBACKUPBOOT
          ? "the copy of its boot sector at sector " + std::to_string(V.FIRSTSECTOR + 6) +
                " (its boot sector at sector " + std::to_string(V.FIRSTSECTOR) + " is damaged)"
          : "its boot sector at sector " + std::to_string(V.FIRSTSECTOR);
  const std::string MAPS = "--drive " + LETTER + "=" + PATH + "@+" +
                           std::to_string(V.FIRSTSECTOR);
  SEARCHNOTE[DRIVE] = PATH + ": partition entry " + std::to_string(NUMBER) +
                      " says its volume starts at sector " + std::to_string(ENTRYSTART) +
                      ", which holds no boot sector; a " + V.KIND + " volume stands " +
                      std::to_string(OFF) + (OFF == 1 ? " sector " : " sectors ") +
                      (AFTER ? "after" : "before") + " where the entry says, found by " + BY +
                      " (confirmed: " + V.CONFIRMED + ")";
  if (OVER) {
    SEARCHNOTE[DRIVE] += ", and runs over the entry's start: it may be the volume the entry "
                         "meant, or an older one a format left behind; drive " +
                         LETTER + ": is the entry's volume as it stands, and " + MAPS +
                         " reads that one";
    return;
  }
  SEARCHNOTE[DRIVE] += "; drive " + LETTER + ": is that volume, as " + MAPS + " maps it";
  FIRSTSECTOR = V.FIRSTSECTOR;
  SECTORS = V.SECTORS;
}

static bool FINDVOLUMEBY(const uint8_t& DRIVE, const uint16_t& PARTITION,
                         const uint64_t& STARTSECTOR, const VOLUMERULES& RULES,
                         std::string& PROBLEM) {
  const uint64_t PATHSECTORS = IMAGESECTORS(DRIVE);
  SEARCHNOTE[DRIVE].clear();
  VOLUMEPARTITION[DRIVE] = 0;
  if (STARTSECTOR != NOSTARTSECTOR) return WHOLEPATHVOLUME(DRIVE, 0, STARTSECTOR, PROBLEM);
  std::vector<uint8_t> SECTOR(512, 0);
  const bool HAVESECTOR0 = PATHSECTORS > 0 && READIMAGEBYTES(DRIVE, 0, 512, SECTOR);
  MBRSECTOR MBR;
  std::memcpy(&MBR, SECTOR.data(), sizeof MBR);
  uint64_t FIRSTSECTOR = 0;
  uint64_t SECTORS = PATHSECTORS;
  VOLUMEPARTITION[DRIVE] = 0;
  const bool GPTDISK = HAVESECTOR0 && PROTECTIVEMBR(MBR);
  if (PARTITION > 0 && GPTDISK)
    return FINDGPTVOLUME(DRIVE, PATHSECTORS, PARTITION, RULES, PROBLEM);
  if (PARTITION > 0) {
    if (PARTITION > 4 || !HAVESECTOR0 ||
        !PARTITIONINSIDE(MBR, PARTITION, PATHSECTORS, FIRSTSECTOR, SECTORS, MAYBECUT)) {
      PROBLEM = DRIVEIMAGE(DRIVE) + " has no partition " + std::to_string(PARTITION) +
                " (an MBR has primary partitions 1 to 4)";
      return false;
    }
    VOLUMEPARTITION[DRIVE] = PARTITION;
    if (RULES.SEARCHED) VOLUMENEARENTRY(DRIVE, MBR, PARTITION, FIRSTSECTOR, SECTORS);
  } else if (HAVESECTOR0 && !RULES.OWNBOOT(SECTOR)) {
    // Not a boot sector of its own: a GPT disk, or an MBR that gives the letter to its first FAT
    // partition, as DOS does; a sector 0 that is neither stays the volume and is judged as a
    // boot sector.
    if (GPTDISK) return FINDGPTVOLUME(DRIVE, PATHSECTORS, 0, RULES, PROBLEM);
    for (const PARTITIONEND END : {WHOLEINSIDE, MAYBECUT})
      for (int NUMBER = 1; NUMBER <= 4 && VOLUMEPARTITION[DRIVE] == 0; ++NUMBER) {
        uint64_t START = 0, SIZE = 0;
        if (RULES.MBRTYPE(MBR.ENTRIES[NUMBER - 1].TYPE) &&
            PARTITIONINSIDE(MBR, NUMBER, PATHSECTORS, START, SIZE, END)) {
          FIRSTSECTOR = START;
          SECTORS = SIZE;
          VOLUMEPARTITION[DRIVE] = static_cast<uint16_t>(NUMBER);
        }
      }
    if (VOLUMEPARTITION[DRIVE] == 0 && RULES.SEARCHED)
      SEARCHEDVOLUME(DRIVE, SECTOR, FIRSTSECTOR, SECTORS);
    else if (RULES.SEARCHED)
      VOLUMENEARENTRY(DRIVE, MBR, VOLUMEPARTITION[DRIVE], FIRSTSECTOR, SECTORS);
  } else if (!HAVESECTOR0 && PATHSECTORS > 0 && RULES.SEARCHED) {
    SEARCHEDVOLUME(DRIVE, SECTOR, FIRSTSECTOR, SECTORS);
  }
  SETDRIVEVOLUME(DRIVE, FIRSTSECTOR, SECTORS);
  return true;
}

bool FINDVOLUME(const uint8_t& DRIVE, const uint16_t& PARTITION, const uint64_t& STARTSECTOR,
                std::string& PROBLEM) {
  return FINDVOLUMEBY(DRIVE, PARTITION, STARTSECTOR, FATRULES, PROBLEM);
}

bool FINDEXFATVOLUME(const uint8_t& DRIVE, const uint16_t& PARTITION,
                     const uint64_t& STARTSECTOR, std::string& PROBLEM) {
  return FINDVOLUMEBY(DRIVE, PARTITION, STARTSECTOR, EXFATRULES, PROBLEM);
}

// The fields at offsets 0 to 35 that both boot sector layouts share, and the rest of the sector.
struct SHAREDBOOT {
  uint8_t JUMP[3];             //   0
  uint8_t DOS[8];              //   3
  DISKWORD BYTESPERSECTOR;     //  11
  uint8_t SECTORSPERCLUSTER;   //  13
  DISKWORD RESERVEDSECTORS;    //  14
  uint8_t FATS;                //  16
  DISKWORD ROOTDIRENTRIES;     //  17  FAT12/FAT16 root entries; 0 on FAT32
  DISKWORD SMALLTOTALSECTORS;  //  19
  uint8_t MEDIA;               //  21
  DISKWORD SECTORSPERFAT;      //  22  FAT12/FAT16 FAT size; 0 on FAT32
  DISKWORD SECTORSPERTRACK;    //  24
  DISKWORD HEADS;              //  26
  DISKLONG HIDDENSECTORS;      //  28
  DISKLONG TOTALSECTORS;       //  32
  uint8_t REST[476];           //  36  the layout's own fields, boot code, signature
};
static_assert(sizeof(SHAREDBOOT) == 512 && alignof(SHAREDBOOT) == 1 &&
                  offsetof(SHAREDBOOT, TOTALSECTORS) == 32 && offsetof(SHAREDBOOT, REST) == 36,
              "the shared boot sector fields stand at their on-disk offsets");

// Whether the sector at FIRSTSECTOR of DRIVE's image is the boot sector of a volume of KIND, by
// the first rules both programs apply and the fields that tell the kinds apart.
static bool BOOTOFKIND(const uint8_t& DRIVE, const uint64_t& FIRSTSECTOR, const VOLUMEKIND& KIND) {
  std::vector<uint8_t> BYTES;
  if (!READIMAGEBYTES(DRIVE, FIRSTSECTOR * SECTORBYTES, 512, BYTES)) return false;
  SHAREDBOOT BOOT;
  std::memcpy(&BOOT, BYTES.data(), sizeof BOOT);
  if (!COMMONBOOTPROBLEM(BOOT).empty()) return false;
  if (LONGVALUE(BOOT.TOTALSECTORS) == 0 && WORDVALUE(BOOT.SMALLTOTALSECTORS) == 0) return false;
  const bool ROOT = WORDVALUE(BOOT.ROOTDIRENTRIES) != 0;
  const bool FATSIZE = WORDVALUE(BOOT.SECTORSPERFAT) != 0;
  return KIND == FAT32VOLUME ? !ROOT && !FATSIZE : ROOT && FATSIZE;
}

uint16_t PARTITIONHOLDING(const uint8_t& DRIVE, const VOLUMEKIND& KIND, const bool& WHOLETABLE) {
  if (DRIVE < 1 || DRIVE > 26 || !DRIVEMAPPED(DRIVE)) return 0;
  if (VOLUMEPARTITION[DRIVE] == 0 && !WHOLETABLE) return 0;
  const uint64_t PATHSECTORS = IMAGESECTORS(DRIVE);
  std::vector<uint8_t> SECTOR;
  if (!READIMAGEBYTES(DRIVE, 0, 512, SECTOR)) return 0;
  MBRSECTOR MBR;
  std::memcpy(&MBR, SECTOR.data(), sizeof MBR);
  uint64_t FIRSTSECTOR = 0, SECTORS = 0;
  if (PROTECTIVEMBR(MBR)) {
    GPTTABLE TABLE;
    if (!FINDGPT(DRIVE, PATHSECTORS, TABLE)) return 0;
    for (uint32_t NUMBER = 1; NUMBER <= TABLE.ENTRIES; ++NUMBER)
      if (NUMBER != VOLUMEPARTITION[DRIVE] &&
          GPTPARTITIONINSIDE(TABLE, NUMBER, PATHSECTORS, FIRSTSECTOR, SECTORS, MAYBECUT) &&
          BOOTOFKIND(DRIVE, FIRSTSECTOR, KIND))
        return static_cast<uint16_t>(NUMBER);
    return 0;
  }
  for (int NUMBER = 1; NUMBER <= 4; ++NUMBER)
    if (NUMBER != VOLUMEPARTITION[DRIVE] &&
        PARTITIONINSIDE(MBR, NUMBER, PATHSECTORS, FIRSTSECTOR, SECTORS, MAYBECUT) &&
        BOOTOFKIND(DRIVE, FIRSTSECTOR, KIND))
      return static_cast<uint16_t>(NUMBER);
  return 0;
}

// What the first sector of a partition that starts at FIRSTSECTOR holds, into VOLUME: a FAT
// volume's kind and label, an exFAT volume, or nothing known.
static void NAMEPARTITION(const uint8_t& DRIVE, const uint64_t& FIRSTSECTOR, FOUNDVOLUME& VOLUME) {
  std::vector<uint8_t> BYTES;
  if (!READIMAGEBYTES(DRIVE, FIRSTSECTOR * SECTORBYTES, 512, BYTES)) return;
  uint8_t SECTOR[512];
  std::memcpy(SECTOR, BYTES.data(), sizeof SECTOR);
  const uint8_t BITS = PLAUSIBLEFATBITS(SECTOR);
  if (std::memcmp(SECTOR + 3, "EXFAT   ", 8) == 0) {
    VOLUME.KIND = "exFAT";
    return;
  }
  if (BITS == 0) return;
  VOLUME.FATBITS = BITS;
  VOLUME.KIND = BITS == 32 ? "FAT32" : BITS == 16 ? "FAT16" : "FAT12";
  std::string LABEL;
  for (size_t I = 0; I < 11; ++I) {
    const uint8_t C = SECTOR[(BITS == 32 ? 71 : 43) + I];
    LABEL += C >= 32 && C < 127 ? static_cast<char>(C) : '?';
  }
  while (!LABEL.empty() && LABEL.back() == ' ') LABEL.pop_back();
  VOLUME.LABEL = LABEL == "NO NAME" ? "" : LABEL;
}

std::vector<FOUNDVOLUME> VOLUMESON(const uint8_t& DRIVE) {
  std::vector<FOUNDVOLUME> VOLUMES;
  const uint64_t PATHSECTORS = IMAGESECTORS(DRIVE);
  std::vector<uint8_t> SECTOR;
  if (PATHSECTORS > 0 && READIMAGEBYTES(DRIVE, 0, 512, SECTOR) && !PLAUSIBLEBOOT(SECTOR)) {
    MBRSECTOR MBR;
    std::memcpy(&MBR, SECTOR.data(), sizeof MBR);
    uint64_t FIRST = 0, SECTORS = 0;
    const auto ADD = [&](const uint32_t& NUMBER, const std::string& TYPE) {
      FOUNDVOLUME V;
      V.FIRSTSECTOR = FIRST;
      V.SECTORS = SECTORS;
      V.HOW = BYPARTITIONENTRY;
      V.PARTITION = static_cast<uint16_t>(NUMBER);
      V.KIND = TYPE;
      NAMEPARTITION(DRIVE, FIRST, V);
      VOLUMES.push_back(V);
    };
    GPTTABLE TABLE;
    if (PROTECTIVEMBR(MBR)) {
      if (FINDGPT(DRIVE, PATHSECTORS, TABLE))
        for (uint32_t NUMBER = 1; NUMBER <= TABLE.ENTRIES; ++NUMBER)
          if (GPTPARTITIONINSIDE(TABLE, NUMBER, PATHSECTORS, FIRST, SECTORS, MAYBECUT))
            ADD(NUMBER, "no FAT volume");
    } else if (KINDOFIMAGE(DRIVE, SECTOR) == MBRTABLE) {
      for (int NUMBER = 1; NUMBER <= 4; ++NUMBER)
        if (PARTITIONINSIDE(MBR, NUMBER, PATHSECTORS, FIRST, SECTORS, MAYBECUT)) {
          static const char HEX[] = "0123456789ABCDEF";
          const uint8_t TYPE = MBR.ENTRIES[NUMBER - 1].TYPE;
          ADD(static_cast<uint32_t>(NUMBER),
              std::string("type 0x") + HEX[TYPE >> 4] + HEX[TYPE & 15] + ", no FAT volume");
        }
    }
  }
  std::vector<FOUNDVOLUME> FOUND;
  SEARCHVOLUMES(DRIVE, true, FOUND);
  // Only the table's entries are compared with: the search finds each volume once, and a disk
  // may hold a great many.
  const size_t ENTRIES = VOLUMES.size();
  for (const FOUNDVOLUME& V : FOUND) {
    bool ENTRY = false;
    for (size_t I = 0; I < ENTRIES; ++I) ENTRY |= VOLUMES[I].FIRSTSECTOR == V.FIRSTSECTOR;
    if (!ENTRY) VOLUMES.push_back(V);
  }
  std::stable_sort(VOLUMES.begin(), VOLUMES.end(), [](const FOUNDVOLUME& A, const FOUNDVOLUME& B) {
    return A.FIRSTSECTOR < B.FIRSTSECTOR;
  });
  return VOLUMES;
}
