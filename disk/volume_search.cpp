#include "disk/volume_search.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "disk/stored_numbers.h"
#include "platform/console.h"
#include "platform/drive_table.h"
#include "platform/end_program.h"
#include "platform/page_buffer.h"
#include "platform/progress.h"

std::string SEARCHNOTE[27];

static const uint64_t SECTORBYTES = 512;

// The fields of either boot sector layout that the search reads, as offsets into the sector.
static const size_t BYTESPERSECTORAT = 11, SECTORSPERCLUSTERAT = 13, RESERVEDAT = 14, FATSAT = 16,
                    ROOTENTRIESAT = 17, SMALLTOTALAT = 19, MEDIAAT = 21, FATSIZE16AT = 22,
                    TOTALAT = 32, FATSIZE32AT = 36, FAT32VERSIONAT = 42, BACKUPAT = 50,
                    LABEL32AT = 71, LABEL16AT = 43;

// The bytes of the FAT32 boot sector a copy must agree in: the parameter block and the FAT32
// block, to the label and the file system's name.
static const size_t AGREEFIRST = 11, AGREEEND = 90;

// An exFAT main boot sector's volume length, and the end of the bytes its backup agrees in (the
// volume's flags and its share in use, from byte 106, change as it is used).
static const size_t EXFATLENGTHAT = 72, EXFATAGREEEND = 106;

static uint32_t RECORDEDSECTORS(const uint8_t (&B)[512]) {
  const uint32_t TOTAL = LONGVALUE(B[TOTALAT]);
  return TOTAL != 0 ? TOTAL : WORDVALUE(B[SMALLTOTALAT]);
}

uint8_t PLAUSIBLEFATBITS(const uint8_t (&B)[512]) {
  const uint8_t SPC = B[SECTORSPERCLUSTERAT];
  const uint8_t FATS = B[FATSAT];
  const uint8_t MEDIA = B[MEDIAAT];
  const uint16_t RESERVED = WORDVALUE(B[RESERVEDAT]);
  if (WORDVALUE(B[BYTESPERSECTORAT]) != 512 || SPC == 0 || (SPC & (SPC - 1)) != 0) return 0;
  if (RESERVED == 0 || FATS == 0 || FATS > 4 || (MEDIA != 0xF0 && MEDIA < 0xF8)) return 0;
  const uint64_t TOTAL = RECORDEDSECTORS(B);
  const uint16_t ROOTENTRIES = WORDVALUE(B[ROOTENTRIESAT]);
  const uint16_t FATSIZE16 = WORDVALUE(B[FATSIZE16AT]);
  if (ROOTENTRIES == 0 && FATSIZE16 == 0) {
    const uint64_t FATSIZE32 = LONGVALUE(B[FATSIZE32AT]);
    if (FATSIZE32 == 0 || WORDVALUE(B[FAT32VERSIONAT]) != 0) return 0;
    return RESERVED + FATS * FATSIZE32 + SPC < TOTAL ? 32 : 0;
  }
  if (ROOTENTRIES == 0 || FATSIZE16 == 0) return 0;
  const uint64_t DATA = RESERVED + uint64_t(FATS) * FATSIZE16 + (32u * ROOTENTRIES + 511) / 512;
  if (DATA + SPC >= TOTAL) return 0;
  return (TOTAL - DATA) / SPC < 4085 ? 12 : 16;
}

// The sectors of DRIVE's image from SECTOR on, COUNT of them, when the image holds them all.
static bool READSECTORSAT(const uint8_t& DRIVE, const uint64_t& SECTOR, const size_t& COUNT,
                          std::vector<uint8_t>& BYTES) {
  if (SECTOR + COUNT > IMAGESECTORS(DRIVE)) return false;
  return READIMAGEBYTES(DRIVE, SECTOR * SECTORBYTES, COUNT * SECTORBYTES, BYTES);
}

// How many of the disk's 512-byte sectors one sector of the boot sector B is: 1 for 512 bytes;
// 2, 4 or 8 for 1024, 2048 or 4096, the other sizes a boot sector gives (a volume neither
// program reads by its boot sector, which the search still names where it is); 0 for any other.
static uint64_t SECTORSCALE(const uint8_t (&B)[512]) {
  switch (WORDVALUE(B[BYTESPERSECTORAT])) {
    case 512: return 1;
    case 1024: return 2;
    case 2048: return 4;
    case 4096: return 8;
    default: return 0;
  }
}

// Whether the first FAT of the volume whose boot sector is BOOT, at sector FIRST of the image,
// begins as its writer leaves it: entry 0 holds the media byte, with all bits set above it, and
// entry 1 the end mark (its low bytes all set). SCALE as SECTORSCALE gives it.
static bool FATBEGINSRIGHT(const uint8_t& DRIVE, const uint64_t& FIRST, const uint8_t (&BOOT)[512],
                           const uint8_t& BITS, const uint64_t& SCALE) {
  std::vector<uint8_t> FAT;
  if (!READSECTORSAT(DRIVE, FIRST + WORDVALUE(BOOT[RESERVEDAT]) * SCALE, 1, FAT)) return false;
  if (FAT[0] != BOOT[MEDIAAT] || FAT[1] != 0xFF || FAT[2] != 0xFF) return false;
  if (BITS == 32) return (FAT[3] & 0x0F) == 0x0F && FAT[4] == 0xFF && FAT[5] == 0xFF;
  return true;
}

static std::string TEXTAT(const uint8_t (&B)[512], const size_t& AT, const size_t& COUNT) {
  std::string TEXT;
  for (size_t I = 0; I < COUNT; ++I) {
    const uint8_t C = B[AT + I];
    TEXT += C >= 32 && C < 127 ? static_cast<char>(C) : '?';
  }
  while (!TEXT.empty() && TEXT.back() == ' ') TEXT.pop_back();
  return TEXT;
}

static SEARCHSTEP STEPOF(const uint64_t& SECTOR) {
  if (SECTOR % 2048 == 0) return ATMEBIBYTE;
  return SECTOR % 63 == 0 ? ATTRACK : ATANYSECTOR;
}

// The volume whose boot sector, or FAT32 copy of it, is the sector SECTOR of the image (its
// bytes BYTES), when a second fact confirms it: true with VOLUME filled.
static bool CONFIRMEDAT(const uint8_t& DRIVE, const uint64_t& SECTOR, const uint8_t (&BYTES)[512],
                        FOUNDVOLUME& VOLUME) {
  // An exFAT volume, named where it is found (neither FAT program reads it): its main boot
  // sector, confirmed by the backup boot region's 12 sectors on, which agrees in the bytes in
  // front of the volume's flags.
  if (std::memcmp(BYTES + 3, "EXFAT   ", 8) == 0) {
    std::vector<uint8_t> COPY;
    if (!READSECTORSAT(DRIVE, SECTOR + 12, 1, COPY) ||
        !std::equal(BYTES, BYTES + EXFATAGREEEND, COPY.begin()))
      return false;
    VOLUME = FOUNDVOLUME();
    VOLUME.KIND = "exFAT";
    VOLUME.FIRSTSECTOR = SECTOR;
    VOLUME.SECTORS = QUADVALUE(BYTES[EXFATLENGTHAT]);
    VOLUME.CONFIRMED = "its backup boot sector 12 sectors on agrees";
    VOLUME.STEP = STEPOF(SECTOR);
    VOLUME.FITS = SECTOR + VOLUME.SECTORS <= IMAGESECTORS(DRIVE);
    return true;
  }
  // Sectors of another size are judged by the same rules in their own units.
  const uint64_t SCALE = SECTORSCALE(BYTES);
  if (SCALE == 0) return false;
  uint8_t AS512[512];
  std::memcpy(AS512, BYTES, sizeof AS512);
  AS512[BYTESPERSECTORAT] = 0x00;
  AS512[BYTESPERSECTORAT + 1] = 0x02;
  const uint8_t BITS = PLAUSIBLEFATBITS(AS512);
  if (BITS == 0) return false;
  VOLUME = FOUNDVOLUME();
  VOLUME.FATBITS = BITS;
  VOLUME.KIND = BITS == 32 ? "FAT32" : BITS == 16 ? "FAT16" : "FAT12";
  VOLUME.SECTORS = RECORDEDSECTORS(BYTES) * SCALE;
  const std::string LABEL =
      BITS == 32 ? TEXTAT(BYTES, LABEL32AT, 11) : TEXTAT(BYTES, LABEL16AT, 11);
  VOLUME.LABEL = LABEL == "NO NAME" ? "" : LABEL;
  bool CONFIRMED = false;
  if (BITS == 32) {
    std::vector<uint8_t> COPY;
    if (READSECTORSAT(DRIVE, SECTOR + 6 * SCALE, 1, COPY) &&
        std::equal(BYTES + AGREEFIRST, BYTES + AGREEEND, COPY.begin() + AGREEFIRST)) {
      CONFIRMED = true;
      VOLUME.CONFIRMED = "its copy 6 sectors on agrees";
    }
  }
  if (!CONFIRMED && FATBEGINSRIGHT(DRIVE, SECTOR, BYTES, BITS, SCALE)) {
    CONFIRMED = true;
    VOLUME.CONFIRMED = "its FAT's first entries hold the media byte and the end mark";
  }
  VOLUME.FIRSTSECTOR = SECTOR;
  VOLUME.HOW = BYBOOTSECTOR;
  // Not confirmed as a boot sector of its own: it may be the FAT32 copy of a damaged one, 6
  // sectors before it, when it says it is a copy and the FAT it places agrees.
  if (!CONFIRMED && BITS == 32 && SECTOR >= 6 * SCALE && WORDVALUE(BYTES[BACKUPAT]) == 6 &&
      FATBEGINSRIGHT(DRIVE, SECTOR - 6 * SCALE, BYTES, BITS, SCALE)) {
    CONFIRMED = true;
    VOLUME.FIRSTSECTOR = SECTOR - 6 * SCALE;
    VOLUME.HOW = BYBACKUPBOOT;
    VOLUME.CONFIRMED = "its FAT's first entries hold the media byte and the end mark";
  }
  if (CONFIRMED && SCALE != 1)
    VOLUME.CONFIRMED += "; its sectors are " + std::to_string(512 * SCALE) + " bytes";
  VOLUME.STEP = STEPOF(VOLUME.FIRSTSECTOR);
  VOLUME.FITS = VOLUME.FIRSTSECTOR + VOLUME.SECTORS <= IMAGESECTORS(DRIVE);
  return CONFIRMED;
}

// A quick look that passes over most sectors of a disk: sectors of 512 to 4096 bytes, a power of
// two sectors per cluster, reserved sectors and FATs; or exFAT's name.
static inline bool MAYBEBOOT(const uint8_t* B) {
  if (B[3] == 'E' && std::memcmp(B + 3, "EXFAT   ", 8) == 0) return true;
  const uint8_t SPC = B[SECTORSPERCLUSTERAT];
  const uint8_t SIZEHIGH = B[BYTESPERSECTORAT + 1];  // 2, 4, 8 or 16: 512 to 4096 bytes
  return B[BYTESPERSECTORAT] == 0x00 && SIZEHIGH >= 2 && SIZEHIGH <= 16 &&
         (SIZEHIGH & (SIZEHIGH - 1)) == 0 && SPC != 0 &&
         (SPC & (SPC - 1)) == 0 && B[FATSAT] != 0 && (B[RESERVEDAT] | B[RESERVEDAT + 1]) != 0;
}

// The volumes a search has found, by first sector: the sector after each. Looked up once for
// each read and each volume found, so that a disk of a great many small volumes (a hostile one,
// a boot sector and a FAT every few sectors) costs no more than their number.
typedef std::map<uint64_t, uint64_t> FOUNDSPANS;

// Whether SECTOR lies inside a volume of SPANS; PASTIT is then the sector after it.
static bool INSIDEFOUND(const FOUNDSPANS& SPANS, const uint64_t& SECTOR, uint64_t& PASTIT) {
  auto AFTER = SPANS.upper_bound(SECTOR);
  if (AFTER == SPANS.begin()) return false;
  --AFTER;
  if (SECTOR >= AFTER->second) return false;
  PASTIT = AFTER->second;
  return true;
}

// The first sector after SECTOR where a volume of SPANS begins; END when none does.
static uint64_t NEXTFOUND(const FOUNDSPANS& SPANS, const uint64_t& SECTOR, const uint64_t& END) {
  const auto AFTER = SPANS.upper_bound(SECTOR);
  return AFTER == SPANS.end() ? END : std::min(END, AFTER->first);
}

// With ALL the search keeps at most this many volumes, and stops at the last: a disk holds a
// few, and a hostile one a boot sector and a FAT every few sectors, whose list would grow with
// the disk (4 million records on a 32 GiB card).
static const size_t MOSTVOLUMES = 4096;

// The search reads this many sectors at a time in its pass over every sector: 256 KiB, a read
// that stays in the processor's cache while its sectors are looked at, into a buffer on a page
// boundary (into a vector's bytes, 16 bytes past one, the kernel's copy ran at a quarter of the
// speed it has into cat's buffer).
static const uint64_t SWEEPSECTORS = 512;

// Sectors AT to AT + COUNT - 1 of DRIVE's image into BYTES, in one read; when that fails (a
// sector the device cannot read), sector by sector, a sector that cannot be read left as zeros,
// so that one bad sector costs the search that sector alone.
static void READSWEEP(const uint8_t& DRIVE, const uint64_t& AT, const uint64_t& COUNT,
                      uint8_t& BYTES) {
  uint8_t* INTO = &BYTES;
  if (READIMAGEINTO(DRIVE, AT * SECTORBYTES, static_cast<size_t>(COUNT * SECTORBYTES), *INTO))
    return;
  for (uint64_t S = 0; S < COUNT; ++S) {
    uint8_t& SECTOR = INTO[S * SECTORBYTES];
    if (!READIMAGEINTO(DRIVE, (AT + S) * SECTORBYTES, SECTORBYTES, SECTOR))
      std::memset(&SECTOR, 0, SECTORBYTES);
  }
}

bool SEARCHVOLUMES(const uint8_t& DRIVE, const bool& ALL, std::vector<FOUNDVOLUME>& FOUND) {
  FOUND.clear();
  FOUNDSPANS SPANS;
  const auto KEEP = [&](const FOUNDVOLUME& V) {
    FOUND.push_back(V);
    SPANS[V.FIRSTSECTOR] = V.FIRSTSECTOR + std::max<uint64_t>(V.SECTORS, 1);
  };
  const uint64_t DISK = IMAGESECTORS(DRIVE);
  std::vector<uint8_t> BYTES;
  uint8_t SECTOR[512];
  FOUNDVOLUME VOLUME;
  bool HAVECUT = false;  // without ALL: the first volume found that the disk's end cuts
  FOUNDVOLUME CUT;
  // A volume found: with ALL it is kept; without, the first that fits ends the search.
  const auto TAKE = [&](const FOUNDVOLUME& V) {
    if (SPANS.count(V.FIRSTSECTOR)) return false;
    if (!ALL && V.FATBITS == 0) return false;  // an exFAT volume is no drive of these programs
    if (ALL) {
      KEEP(V);
      return false;
    }
    if (V.FITS) {
      FOUND.assign(1, V);
      return true;
    }
    if (!HAVECUT) {
      HAVECUT = true;
      CUT = V;
    }
    return false;
  };
  // First the 1 MiB boundaries: a boot sector there, or its FAT32 copy 6 sectors on, each read
  // alone (seven sectors, one read).
  const auto FULL = [&] { return ALL && FOUND.size() >= MOSTVOLUMES; };
  for (uint64_t AT = 0; AT < DISK && !FULL(); AT += 2048) {
    const size_t COUNT = static_cast<size_t>(std::min<uint64_t>(7, DISK - AT));
    if (!READSECTORSAT(DRIVE, AT, COUNT, BYTES)) continue;
    for (const size_t OFFSET : {size_t(0), size_t(6)}) {
      if (OFFSET >= COUNT) continue;
      std::memcpy(SECTOR, BYTES.data() + OFFSET * SECTORBYTES, 512);
      if (!MAYBEBOOT(SECTOR) || !CONFIRMEDAT(DRIVE, AT + OFFSET, SECTOR, VOLUME)) continue;
      if (VOLUME.FIRSTSECTOR != AT) continue;  // a copy, at a boundary of its own, belongs later
      if (TAKE(VOLUME)) return true;
      break;
    }
  }
  // Then every sector, in one pass of large reads: a volume at a multiple of 63 or 2048 ends the
  // search when it is found (every such sector before it was looked at), one at any other sector
  // waits for the pass's end. With ALL, the pass skips over each volume found.
  bool HAVEODD = false;
  FOUNDVOLUME ODD;
  const PAGEBUFFER SWEEP = NEWPAGEBUFFER(SWEEPSECTORS * SECTORBYTES, false);
  if (!SWEEP) OUTOFMEMORY();
  STARTPROGRESS("searching " + DRIVEIMAGE(DRIVE) + " for volumes", DISK * SECTORBYTES, true);
  uint64_t AT = 0;
  while (AT < DISK && !FULL()) {
    uint64_t PASTIT = 0;
    if (ALL && INSIDEFOUND(SPANS, AT, PASTIT)) {
      AT = PASTIT;
      continue;
    }
    // With ALL, a read ends where a volume found at a boundary begins: the pass goes on past it.
    const uint64_t END = std::min(AT + SWEEPSECTORS, ALL ? NEXTFOUND(SPANS, AT, DISK) : DISK);
    const uint64_t COUNT = END - AT;
    READSWEEP(DRIVE, AT, COUNT, SWEEP[0]);
    SHOWPROGRESS(AT * SECTORBYTES);
    uint64_t NEXT = END;
    for (uint64_t S = 0; S < COUNT; ++S) {
      const uint8_t* HERE = SWEEP.get() + S * SECTORBYTES;
      if (!MAYBEBOOT(HERE)) continue;
      std::memcpy(SECTOR, HERE, 512);
      if (!CONFIRMEDAT(DRIVE, AT + S, SECTOR, VOLUME)) continue;
      if (ALL) {
        if (SPANS.count(VOLUME.FIRSTSECTOR)) continue;
        // The pass skips over the volume: on in this read when it ends inside it.
        KEEP(VOLUME);
        const uint64_t PAST = SPANS[VOLUME.FIRSTSECTOR];
        if (PAST >= END || FULL()) {
          NEXT = PAST;
          break;
        }
        if (PAST > AT + S) S = PAST - AT - 1;
        continue;
      }
      if (VOLUME.STEP == ATMEBIBYTE) continue;  // the first pass has judged it
      if (VOLUME.STEP == ATTRACK) {
        if (TAKE(VOLUME)) {
          ENDPROGRESS();
          return true;
        }
        continue;
      }
      if (VOLUME.FATBITS == 0) continue;
      if (!HAVEODD && VOLUME.FITS) {
        HAVEODD = true;
        ODD = VOLUME;
      }
      if (!VOLUME.FITS) TAKE(VOLUME);
    }
    AT = std::max(NEXT, AT + 1);
  }
  ENDPROGRESS();
  if (FULL())
    HOSTMESSAGE("the search of " + DRIVEIMAGE(DRIVE) + " stopped after " +
                std::to_string(MOSTVOLUMES) + " volumes, more than any disk is made with: its " +
                "look at every sector ended at sector " + std::to_string(std::min(AT, DISK)) +
                " of " + std::to_string(DISK) + ", and volumes past it that stand at no 1 MiB " +
                "boundary are not listed");
  if (ALL) {
    std::sort(FOUND.begin(), FOUND.end(), [](const FOUNDVOLUME& A, const FOUNDVOLUME& B) {
      return A.FIRSTSECTOR < B.FIRSTSECTOR;
    });
    return !FOUND.empty();
  }
  if (HAVEODD) FOUND.assign(1, ODD);
  else if (HAVECUT) FOUND.assign(1, CUT);
  return !FOUND.empty();
}

bool NEARESTVOLUME(const uint8_t& DRIVE, const uint64_t& START, const uint64_t& SPAN,
                   FOUNDVOLUME& VOLUME) {
  const uint64_t DISK = IMAGESECTORS(DRIVE);
  const uint64_t FIRST = START > SPAN ? START - SPAN : 0;
  const uint64_t END = std::min(DISK, START + SPAN + 1);
  const PAGEBUFFER AREA = NEWPAGEBUFFER(SWEEPSECTORS * SECTORBYTES, false);
  if (!AREA) OUTOFMEMORY();
  bool HAVE = false;
  uint64_t BEST = 0;  // the distance from START of the one kept
  uint8_t SECTOR[512];
  FOUNDVOLUME FOUND;
  for (uint64_t AT = FIRST; AT < END; AT += SWEEPSECTORS) {
    const uint64_t COUNT = std::min(SWEEPSECTORS, END - AT);
    READSWEEP(DRIVE, AT, COUNT, AREA[0]);
    for (uint64_t S = 0; S < COUNT; ++S) {
      const uint8_t* HERE = AREA.get() + S * SECTORBYTES;
      if (!MAYBEBOOT(HERE)) continue;
      std::memcpy(SECTOR, HERE, 512);
      if (!CONFIRMEDAT(DRIVE, AT + S, SECTOR, FOUND) || FOUND.FATBITS == 0) continue;
      const uint64_t DISTANCE =
          FOUND.FIRSTSECTOR > START ? FOUND.FIRSTSECTOR - START : START - FOUND.FIRSTSECTOR;
      if (HAVE && DISTANCE >= BEST) continue;
      HAVE = true;
      BEST = DISTANCE;
      VOLUME = FOUND;
    }
  }
  return HAVE;
}

std::string HOWFOUNDWORDS(const FOUNDVOLUME& VOLUME) {
  const std::string WHERE = VOLUME.STEP == ATMEBIBYTE ? ", a 1 MiB boundary"
                            : VOLUME.STEP == ATTRACK  ? ", a multiple of 63 sectors"
                                                      : ", found by a look at every sector";
  const std::string AT = std::to_string(VOLUME.FIRSTSECTOR);
  if (VOLUME.HOW == BYBACKUPBOOT)
    return "the copy of its boot sector at sector " + std::to_string(VOLUME.FIRSTSECTOR + 6) +
           " (its boot sector at sector " + AT + WHERE + (WHERE.empty() ? "" : ",") +
           " is damaged; confirmed: " + VOLUME.CONFIRMED + ")";
  return "its boot sector at sector " + AT + WHERE + " (confirmed: " + VOLUME.CONFIRMED + ")";
}
