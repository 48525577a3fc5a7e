#include "disk/volume_kind.h"

#include <algorithm>
#include <cstring>

#include "disk/partition_table.h"
#include "disk/stored_numbers.h"

// How the line names an exFAT volume: the house's third program reads it.
static const char* const EXFATWORDS = "it is an exFAT volume: exFAT volumes are read by exfatfetch";

// The ext superblock's fields the kind is told by, as offsets into the volume's sector 2 (the
// superblock starts at byte 1024 of the volume).
static const size_t EXTLOGBLOCKSIZE = 24;  // block size 1024 << this, at most 64 KiB
static const size_t EXTINODESPERGROUP = 40;
static const size_t EXTMAGIC = 56;            // 0xEF53
static const size_t EXTERRORS = 60;           // what to do on an error: 1, 2 or 3
static const size_t EXTFEATURECOMPAT = 92;    // 0x0004: has a journal (ext3 and on)
static const size_t EXTFEATUREINCOMPAT = 96;  // 0x0040 extents, 0x0080 64-bit, 0x0200 flex_bg

static bool BYTESAT(const uint8_t (&SECTOR)[512], const size_t& AT, const char* TEXT,
                    const size_t& COUNT) {
  return std::memcmp(SECTOR + AT, TEXT, COUNT) == 0;
}

// The file signatures a person may give in place of an image: a photo or video off the card,
// a document. Each stands at byte 0 (MP4 and MOV at byte 4).
struct FILEMARK {
  size_t AT;
  const char* BYTES;
  size_t COUNT;
  SECTORZEROKIND KIND;
  const char* NAME;
};
static const FILEMARK FILEMARKS[] = {
    {0, "\xFF\xD8\xFF", 3, PICTUREFILE, "a JPEG picture"},
    {0, "\x89PNG\r\n\x1A\n", 8, PICTUREFILE, "a PNG picture"},
    {0, "GIF8", 4, PICTUREFILE, "a GIF picture"},
    {0, "%PDF-", 5, OTHERFILE, "a PDF document"},
    {0, "PK\x03\x04", 4, OTHERFILE, "a ZIP archive (or an office document)"},
    {4, "ftyp", 4, OTHERFILE, "an MP4 or MOV video"},
    {0, "RIFF", 4, OTHERFILE, "a RIFF file (an AVI video or a WAV sound)"},
};

static const FILEMARK* FILEMARKOF(const uint8_t (&SECTOR0)[512]) {
  for (const FILEMARK& M : FILEMARKS)
    if (BYTESAT(SECTOR0, M.AT, M.BYTES, M.COUNT)) return &M;
  return nullptr;
}

static bool SIGNED(const uint8_t (&SECTOR0)[512]) {
  return SECTOR0[510] == 0x55 && SECTOR0[511] == 0xAA;
}

// The MBR's entries in use, and whether every entry looks like one: a boot flag of 0x00 or 0x80,
// a start and a size for an entry with a type, nothing at all for one without.
static bool MBRENTRIES(const MBRSECTOR& MBR, std::string& USED) {
  int COUNT = 0;
  std::string LIST;
  for (int N = 1; N <= 4; ++N) {
    const MBRENTRY& E = MBR.ENTRIES[N - 1];
    if (E.BOOTFLAG != 0x00 && E.BOOTFLAG != 0x80) return false;
    if (E.TYPE == 0) continue;
    if (LONGVALUE(E.FIRSTSECTOR) == 0 || LONGVALUE(E.SECTORS) == 0) return false;
    LIST += (COUNT == 0 ? "" : ", ") + std::to_string(N);
    ++COUNT;
  }
  const size_t LAST = LIST.rfind(", ");
  if (LAST != std::string::npos) LIST.replace(LAST, 2, " and ");
  USED = (COUNT == 1 ? "partition " : "partitions ") + LIST;
  return COUNT > 0;
}

SECTORZEROKIND KINDOFSECTORZERO(const uint8_t (&SECTOR0)[512], const uint8_t (&SECTOR2)[512]) {
  if (BYTESAT(SECTOR0, 3, "EXFAT   ", 8)) return EXFATVOLUME;
  if (BYTESAT(SECTOR0, 3, "NTFS    ", 8)) return NTFSVOLUME;
  if (FILEMARKOF(SECTOR0)) return FILEMARKOF(SECTOR0)->KIND;
  // Two bytes alone could be a FAT entry or a slot's: the superblock's block size, group size and
  // error behaviour must make sense too.
  const uint16_t ERRORS = WORDVALUE(SECTOR2[EXTERRORS]);
  if (WORDVALUE(SECTOR2[EXTMAGIC]) == 0xEF53 && LONGVALUE(SECTOR2[EXTLOGBLOCKSIZE]) <= 6 &&
      LONGVALUE(SECTOR2[EXTINODESPERGROUP]) != 0 && ERRORS >= 1 && ERRORS <= 3) {
    if (LONGVALUE(SECTOR2[EXTFEATUREINCOMPAT]) & (0x0040 | 0x0080 | 0x0200)) return EXT4VOLUME;
    return LONGVALUE(SECTOR2[EXTFEATURECOMPAT]) & 0x0004 ? EXT3VOLUME : EXT2VOLUME;
  }
  MBRSECTOR MBR;
  std::memcpy(&MBR, SECTOR0, sizeof MBR);
  if (PROTECTIVEMBR(MBR)) return GPTPROTECTIVE;
  std::string USED;
  if (SIGNED(SECTOR0) && MBRENTRIES(MBR, USED)) return MBRTABLE;
  if (std::all_of(SECTOR0, SECTOR0 + 512, [](const uint8_t& B) { return B == 0; })) return ALLZEROS;
  // A FAT boot sector starts with a jump over its parameter block; one with a bad field and no
  // signature is still judged by the FAT rules, which say which field is wrong.
  const bool JUMP = (SECTOR0[0] == 0xEB && SECTOR0[2] == 0x90) || SECTOR0[0] == 0xE9;
  return SIGNED(SECTOR0) || JUMP ? FATORUNKNOWN : NOBOOTMARK;
}

std::string KINDWORDS(const SECTORZEROKIND& KIND, const uint8_t (&SECTOR0)[512],
                      const std::string& LETTER, const std::string& IMAGE, const uint16_t& HOLDING,
                      const std::string& WHAT) {
  const std::string N = std::to_string(HOLDING);
  const std::string PICK =
      HOLDING != 0 ? "; partition " + N + " holds " + WHAT + ": map it with --drive " + LETTER +
                         "=" + IMAGE + "@" + N
                   : "; name the partition to read with @N after the image, as in --drive " +
                         LETTER + "=" + IMAGE + "@1";
  const FILEMARK* MARK = FILEMARKOF(SECTOR0);
  MBRSECTOR MBR;
  std::memcpy(&MBR, SECTOR0, sizeof MBR);
  std::string USED;
  switch (KIND) {
    case EXFATVOLUME: return EXFATWORDS;
    case NTFSVOLUME: return "it is an NTFS volume, which neither fatfetch nor recover reads";
    case EXT2VOLUME: return "it is an ext2 volume, which neither fatfetch nor recover reads";
    case EXT3VOLUME: return "it is an ext3 volume, which neither fatfetch nor recover reads";
    case EXT4VOLUME: return "it is an ext4 volume, which neither fatfetch nor recover reads";
    case GPTPROTECTIVE:
      return "its sector 0 is a GPT disk's protective MBR, not a boot sector" + PICK;
    case MBRTABLE:
      MBRENTRIES(MBR, USED);
      return "its sector 0 is a disk's partition table (an MBR with " + USED +
             "), not a boot sector" + PICK;
    case PICTUREFILE:
    case OTHERFILE:
      return "it is " + std::string(MARK ? MARK->NAME : "a file") +
             ", not a volume: --drive wants an image of a whole card or partition, or the "
             "device itself";
    case ALLZEROS: return "its boot sector is all zero bytes";
    case NOBOOTMARK:
      return "its sector 0 is no boot sector (no 0x55AA signature at its end) and bears the mark "
             "of no file system either program knows";
    case FATORUNKNOWN: break;
  }
  return "";
}
