#include "tests/image_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "disk/stored_numbers.h"

// The layout is always reckoned in sectors of 512 bytes, even when a test later patches the boot
// sector's field to another size.
static const uint32_t SECTOR = 512;

void PUTWORD(VOLUME& V, const uint64_t& OFFSET, const uint32_t& VALUE) {
  std::vector<uint8_t> STORED(2);
  SETWORD(STORED[0], VALUE);
  PUTBYTES(V, OFFSET, STORED);
}

void PUTLONG(VOLUME& V, const uint64_t& OFFSET, const uint32_t& VALUE) {
  std::vector<uint8_t> STORED(4);
  SETLONG(STORED[0], VALUE);
  PUTBYTES(V, OFFSET, STORED);
}

// Cuts or blank-pads TEXT to exactly WIDTH bytes, so the field after it is never touched: "FAT32"
// at width 8 gets three blanks.
static void PUTTEXT(VOLUME& V, const uint64_t& OFFSET, const std::string& TEXT,
                    const size_t& WIDTH) {
  std::string PADDED = TEXT.substr(0, WIDTH);
  PADDED.resize(WIDTH, ' ');
  PUTBYTES(V, OFFSET, std::vector<uint8_t>(PADDED.begin(), PADDED.end()));
}

void PUTBYTES(VOLUME& V, const uint64_t& OFFSET, const std::vector<uint8_t>& BYTES) {
  // Grows and never shrinks; a gap between the old end and OFFSET reads as zeros.
  if (OFFSET + BYTES.size() > V.BYTES.size()) V.BYTES.resize(OFFSET + BYTES.size(), 0);
  std::copy(BYTES.begin(), BYTES.end(), V.BYTES.begin() + static_cast<long>(OFFSET));
}

void PUTSLOTAT(VOLUME& V, const uint64_t& OFFSET, const DIRTYPE& SLOT) {
  const uint8_t* RAW = reinterpret_cast<const uint8_t*>(&SLOT);
  PUTBYTES(V, OFFSET, std::vector<uint8_t>(RAW, RAW + sizeof SLOT));
}

std::string STOREDNAME(const std::string& TYPED) {
  // The two dot names would otherwise be split at their first dot into an empty base.
  if (TYPED == "." || TYPED == "..") return TYPED + std::string(11 - TYPED.size(), ' ');
  const size_t DOT = TYPED.find('.');
  std::string BASE = TYPED.substr(0, DOT);
  std::string EXT = DOT == std::string::npos ? "" : TYPED.substr(DOT + 1);
  // resize pads a short part and cuts a long one, so the result has 11 bytes for these names.
  // Letter case is kept as typed.
  BASE.resize(8, ' ');
  EXT.resize(3, ' ');
  return BASE + EXT;
}

DIRTYPE PLAINSLOT(const std::string& NAME11, const uint8_t& ATTRIBUTE, const uint32_t& CLUSTER,
                  const uint32_t& SIZE) {
  DIRTYPE SLOT;
  // The fields not set below, creation and access stamps among them, stay zero.
  std::memset(&SLOT, 0, sizeof SLOT);
  std::string NAME = NAME11;
  NAME.resize(11, ' ');
  std::memcpy(SLOT.FILENAME, NAME.data(), 11);
  SLOT.ATTRIBUTE = ATTRIBUTE;
  // Seconds are stored halved, so 10 stands for 20.
  const uint16_t TIME = (12 << 11) | (30 << 5) | 10;           // 12:30:20
  const uint16_t DATE = ((1995 - 1980) << 9) | (6 << 5) | 15;  // 1995-06-15
  SETWORD(SLOT.DIRTIME, TIME);
  SETWORD(SLOT.DIRDATE, DATE);
  // The cluster number is split in two words: 0x00012345 is stored as 0x0001 here and 0x2345 in
  // CLUSTER.
  SETWORD(SLOT.DIRHICLUSTER, CLUSTER >> 16);
  SETWORD(SLOT.CLUSTER, CLUSTER);
  SETLONG(SLOT.FILESIZE, SIZE);
  return SLOT;
}

// Sectors per FAT that hold an entry for every cluster of the volume.
static uint32_t FATSECTORSNEEDED(const VOLUMESHAPE& S, const uint32_t& DATAFROM) {
  // The 2 is for the reserved entries 0 and 1, and min keeps the unsigned subtraction from
  // wrapping. The FATs' own sectors are not taken off, so the result is never too small. Default
  // FAT12: 2880 - 15 + 2 = 2867 clusters, 4301 bytes, 9 sectors.
  const uint32_t CLUSTERS =
      (S.TOTALSECTORS - std::min(S.TOTALSECTORS, DATAFROM)) / S.SECTORSPERCLUSTER + 2;
  const uint64_t BYTES = S.KIND == FAT32   ? CLUSTERS * 4ull
                         : S.KIND == FAT16 ? CLUSTERS * 2ull
                                           : (CLUSTERS * 3ull + 1) / 2;
  return static_cast<uint32_t>((BYTES + SECTOR - 1) / SECTOR);
}

// Zero fields are filled in an order that matters: the FAT size is worked out from the total, the
// reserved sectors and the root size. A default FAT12 volume has its FATs at sector 1, the root at
// 1 + 2 * 9 = 19 and cluster 2 at 19 + 14 = 33.
VOLUME NEWVOLUME(const VOLUMESHAPE& SHAPE) {
  VOLUME V;
  V.SHAPE = SHAPE;
  VOLUMESHAPE& S = V.SHAPE;
  const bool BIG = S.KIND == FAT32;
  if (S.TOTALSECTORS == 0) S.TOTALSECTORS = BIG ? 8192 : S.KIND == FAT16 ? 4096 : 2880;
  if (S.RESERVEDSECTORS == 0) S.RESERVEDSECTORS = BIG ? 32 : 1;
  if (!BIG && S.ROOTDIRENTRIES == 0) S.ROOTDIRENTRIES = S.KIND == FAT16 ? 512 : 224;
  const uint32_t ROOTSECTORS = BIG ? 0 : (32u * S.ROOTDIRENTRIES + 511) / 512;
  if (S.SECTORSPERFAT == 0) S.SECTORSPERFAT = FATSECTORSNEEDED(S, S.RESERVEDSECTORS + ROOTSECTORS);
  V.FATSTART = S.RESERVEDSECTORS;
  V.ROOTSTART = S.RESERVEDSECTORS + S.FATS * S.SECTORSPERFAT;
  V.DATASTART = V.ROOTSTART + ROOTSECTORS;

  // The boot sector: offsets 0 to 35 are common, then the kind's own block.
  PUTBYTES(V, 0, {0xEB, uint8_t(BIG ? 0x58 : 0x3C), 0x90});
  PUTTEXT(V, 3, "MSWIN4.1", 8);
  PUTWORD(V, 11, SECTOR);
  PUTBYTES(V, 13, {S.SECTORSPERCLUSTER});
  PUTWORD(V, 14, S.RESERVEDSECTORS);
  PUTBYTES(V, 16, {S.FATS});
  PUTWORD(V, 17, BIG ? 0 : S.ROOTDIRENTRIES);
  // A total that fits 16 bits goes into the word at 19 and leaves the long at 32 zero; otherwise
  // the other way round. FAT32 uses the long whatever its size.
  const bool SMALL = !BIG && S.TOTALSECTORS < 65536;
  PUTWORD(V, 19, SMALL ? S.TOTALSECTORS : 0);
  PUTBYTES(V, 21, {uint8_t(S.KIND == FAT12 ? 0xF0 : 0xF8)});
  // Zero here sends a reader to the 32-bit FAT size at 36, as ZEROFATS does.
  PUTWORD(V, 22, BIG ? 0 : S.SECTORSPERFAT);
  PUTWORD(V, 24, 63);
  PUTWORD(V, 26, 255);
  PUTLONG(V, 28, S.HIDDENSECTORS);
  PUTLONG(V, 32, SMALL ? 0 : S.TOTALSECTORS);
  const uint64_t EXTENDED = BIG ? 64 : 36;  // where the drive number and the label block begin
  if (BIG) {
    PUTLONG(V, 36, S.SECTORSPERFAT);
    PUTLONG(V, 44, 2);  // root cluster
    PUTWORD(V, 48, 1);  // FSInfo sector
    PUTWORD(V, 50, 6);  // backup boot sector
  }
  PUTBYTES(V, EXTENDED, {0x80, 0x00, 0x29});
  PUTLONG(V, EXTENDED + 3, S.SERIALNO);
  PUTTEXT(V, EXTENDED + 7, S.LABEL, 11);
  PUTTEXT(V, EXTENDED + 18, BIG ? "FAT32" : S.KIND == FAT16 ? "FAT16" : "FAT12", 8);
  PUTBYTES(V, 510, {0x55, 0xAA});
  if (BIG) {
    PUTLONG(V, 512 + 0, 0x41615252);
    PUTLONG(V, 512 + 484, 0x61417272);
    // All ones mean "unknown" for the free count and the next free cluster, so later allocations
    // need no update here.
    PUTLONG(V, 512 + 488, 0xFFFFFFFF);
    PUTLONG(V, 512 + 492, 0xFFFFFFFF);
    PUTLONG(V, 512 + 508, 0xAA550000);
    const std::vector<uint8_t> FIRSTTWO(V.BYTES.begin(), V.BYTES.begin() + 1024);
    // The copy fills sectors 6 and 7, matching the backup field at 50, so a FAT32 volume needs at
    // least 8 reserved sectors. Fields patched later in sector 0 do not reach this copy.
    PUTBYTES(V, 6 * SECTOR, FIRSTTWO);
    // This has to be the first allocation: the root cluster field and ROOTDIRECTORY both count on
    // the root starting at cluster 2.
    ALLOCATE(V, S.ROOTCLUSTERS);
  }
  WRITEFATS(V);
  return V;
}

// Each call returns a cursor at slot 0. Keep the first one, since adding through a second would
// overwrite the slots already there.
DIRECTORY ROOTDIRECTORY(const VOLUME& V) {
  DIRECTORY D;
  if (V.SHAPE.KIND == FAT32) {
    D.CLUSTER = 2;
    D.CLUSTERS = V.SHAPE.ROOTCLUSTERS;
  } else {
    D.FIXEDROOT = true;
  }
  return D;
}

// Numbering starts at 2, so a smaller CLUSTER wraps to a wild offset. On a default FAT12 volume
// cluster 5 is at sector 33 + 3 = 36, byte 18432.
uint64_t CLUSTEROFFSET(const VOLUME& V, const uint32_t& CLUSTER) {
  return (uint64_t(V.DATASTART) + (uint64_t(CLUSTER) - 2) * V.SHAPE.SECTORSPERCLUSTER) * SECTOR;
}

uint64_t SLOTOFFSET(const VOLUME& V, const DIRECTORY& D, const uint32_t& SLOT) {
  if (D.FIXEDROOT) return uint64_t(V.ROOTSTART) * SECTOR + 32ull * SLOT;
  // A slot past the first cluster is found by plain addition, which holds because a directory's
  // clusters are consecutive. With one-sector clusters slot 20 is at byte 640, in the second
  // cluster.
  return CLUSTEROFFSET(V, D.CLUSTER) + 32ull * SLOT;
}

uint32_t ALLOCATE(VOLUME& V, const uint32_t& COUNT) {
  const uint32_t FIRST = V.NEXTCLUSTER;
  // An empty file owns no cluster: its slot holds 0 and no chain is recorded.
  if (COUNT == 0) return 0;
  V.CHAINS.push_back({FIRST, COUNT});
  V.NEXTCLUSTER += COUNT;
  return FIRST;
}

void ADDSLOT(VOLUME& V, DIRECTORY& D, const DIRTYPE& SLOT) {
  // A directory of one 512-byte cluster has room for 16 slots. The check comes before the write,
  // so a full directory throws without touching volume or cursor.
  const uint32_t ROOM =
      D.FIXEDROOT ? V.SHAPE.ROOTDIRENTRIES : D.CLUSTERS * V.SHAPE.SECTORSPERCLUSTER * SECTOR / 32;
  if (D.NEXTSLOT >= ROOM) throw std::runtime_error("directory full");
  PUTSLOTAT(V, SLOTOFFSET(V, D, D.NEXTSLOT++), SLOT);
}

void FILLSLOTS(VOLUME& V, DIRECTORY& D, const uint32_t& UNTIL) {
  // ADDSLOT moves NEXTSLOT on, which ends the loop; if UNTIL lies beyond the directory's room, it
  // throws.
  while (D.NEXTSLOT < UNTIL)
    ADDSLOT(V, D, PLAINSLOT(STOREDNAME("N" + std::to_string(D.NEXTSLOT)), 0x20, 0, 0));
}

// CLUSTERS must be at least 1, as the directory's own cluster is written at once. The returned
// cursor stands at slot 2, after the dot slots, and PARENT's cursor moves on by one.
DIRECTORY ADDDIRECTORY(VOLUME& V, DIRECTORY& PARENT, const std::string& TYPED,
                       const uint32_t& CLUSTERS) {
  DIRECTORY D;
  D.CLUSTER = ALLOCATE(V, CLUSTERS);
  D.CLUSTERS = CLUSTERS;
  D.PARENT = PARENT.FIXEDROOT ? 0 : PARENT.CLUSTER;
  // A cleared directory: its never-used slots are zero bytes.
  PUTBYTES(V, CLUSTEROFFSET(V, D.CLUSTER),
           std::vector<uint8_t>(size_t(CLUSTERS) * V.SHAPE.SECTORSPERCLUSTER * SECTOR, 0));
  ADDSLOT(V, PARENT, PLAINSLOT(STOREDNAME(TYPED), DIRECTORYBIT, D.CLUSTER, 0));
  ADDSLOT(V, D, PLAINSLOT(".", DIRECTORYBIT, D.CLUSTER, 0));
  // ".." of a directory in the root holds cluster 0, as the format says.
  ADDSLOT(V, D,
          PLAINSLOT("..", DIRECTORYBIT, D.PARENT == 2 && V.SHAPE.KIND == FAT32 ? 0 : D.PARENT, 0));
  return D;
}

DIRTYPE ADDFILE(VOLUME& V, DIRECTORY& PARENT, const std::string& TYPED,
                const std::vector<uint8_t>& DATA, const uint8_t& ATTRIBUTE) {
  const uint32_t CLUSTERBYTES = V.SHAPE.SECTORSPERCLUSTER * SECTOR;
  // Rounds up: 513 bytes in clusters of 512 take 2.
  const uint32_t CLUSTERS = static_cast<uint32_t>((DATA.size() + CLUSTERBYTES - 1) / CLUSTERBYTES);
  const uint32_t FIRST = ALLOCATE(V, CLUSTERS);
  if (CLUSTERS > 0) PUTBYTES(V, CLUSTEROFFSET(V, FIRST), DATA);
  const DIRTYPE SLOT =
      PLAINSLOT(STOREDNAME(TYPED), ATTRIBUTE, FIRST, static_cast<uint32_t>(DATA.size()));
  ADDSLOT(V, PARENT, SLOT);
  return SLOT;
}

DIRTYPE ADDPIECEDFILE(VOLUME& V, DIRECTORY& PARENT, const std::string& TYPED,
                      const std::vector<uint8_t>& DATA, const std::vector<uint32_t>& CLUSTERS) {
  const size_t CLUSTERBYTES = size_t(V.SHAPE.SECTORSPERCLUSTER) * SECTOR;
  for (size_t I = 0; I < CLUSTERS.size() && I * CLUSTERBYTES < DATA.size(); ++I) {
    const auto FROM = DATA.begin() + static_cast<long>(I * CLUSTERBYTES);
    const auto TO = DATA.begin() + static_cast<long>(std::min(DATA.size(), (I + 1) * CLUSTERBYTES));
    PUTBYTES(V, CLUSTEROFFSET(V, CLUSTERS[I]), std::vector<uint8_t>(FROM, TO));
  }
  V.PIECED.push_back(CLUSTERS);
  const DIRTYPE SLOT = PLAINSLOT(STOREDNAME(TYPED), 0x20, CLUSTERS.empty() ? 0 : CLUSTERS[0],
                                 static_cast<uint32_t>(DATA.size()));
  ADDSLOT(V, PARENT, SLOT);
  return SLOT;
}

// VALUE is cut to the kind's width, so callers can pass one 28-bit value for all three.
static void PUTFATENTRY(VOLUME& V, const uint32_t& COPY, const uint32_t& CLUSTER,
                        const uint32_t& VALUE) {
  const uint64_t FAT = (uint64_t(V.FATSTART) + uint64_t(COPY) * V.SHAPE.SECTORSPERFAT) * SECTOR;
  if (V.SHAPE.KIND == FAT32) {
    PUTLONG(V, FAT + 4ull * CLUSTER, VALUE & 0x0FFFFFFF);
  } else if (V.SHAPE.KIND == FAT16) {
    PUTWORD(V, FAT + 2ull * CLUSTER, VALUE & 0xFFFF);
  } else {
    // Two 12-bit entries share three bytes.
    const uint64_t AT = FAT + CLUSTER + CLUSTER / 2;
    // The bytes are changed by index below, without PUTBYTES to grow the buffer.
    if (AT + 2 > V.BYTES.size()) V.BYTES.resize(AT + 2, 0);
    const uint32_t ENTRY = VALUE & 0xFFF;
    // Clusters 4 and 5 share byte 7. Storing 0x123 for cluster 4 puts 0x23 in byte 6 and 1 in the
    // low half of byte 7; for cluster 5 it puts 3 in the high half of byte 7 and 0x12 in byte 8.
    // The neighbour's half is kept.
    if (CLUSTER % 2 == 0) {
      V.BYTES[AT] = uint8_t(ENTRY);
      V.BYTES[AT + 1] = uint8_t((V.BYTES[AT + 1] & 0xF0) | (ENTRY >> 8));
    } else {
      V.BYTES[AT] = uint8_t((V.BYTES[AT] & 0x0F) | ((ENTRY & 0x0F) << 4));
      V.BYTES[AT + 1] = uint8_t(ENTRY >> 4);
    }
  }
}

void WRITEFATS(VOLUME& V) {
  for (uint32_t COPY = 0; COPY < V.SHAPE.FATS; ++COPY) {
    PUTFATENTRY(V, COPY, 0, 0x0FFFFF00u | (V.SHAPE.KIND == FAT12 ? 0xF0 : 0xF8));
    PUTFATENTRY(V, COPY, 1, 0x0FFFFFFF);
    for (const auto& CHAIN : V.CHAINS)
      for (uint32_t I = 0; I < CHAIN.second; ++I)
        PUTFATENTRY(V, COPY, CHAIN.first + I,
                    I + 1 < CHAIN.second ? CHAIN.first + I + 1 : 0x0FFFFFFF);
    for (const std::vector<uint32_t>& CHAIN : V.PIECED)
      for (size_t I = 0; I < CHAIN.size(); ++I)
        PUTFATENTRY(V, COPY, CHAIN[I], I + 1 < CHAIN.size() ? CHAIN[I + 1] : 0x0FFFFFFF);
  }
}

// The recorded chains stay in V, so a later WRITEFATS would fill the FATs again.
void WIPEFATS(VOLUME& V) {
  PUTBYTES(V, uint64_t(V.FATSTART) * SECTOR,
           std::vector<uint8_t>(size_t(V.SHAPE.FATS) * V.SHAPE.SECTORSPERFAT * SECTOR, 0));
}

void SAVEVOLUME(const VOLUME& V, const std::string& PATH) {
  const int DESCRIPTOR = open(PATH.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (DESCRIPTOR < 0) throw std::runtime_error("cannot write " + PATH);
  const uint64_t SIZE = std::max<uint64_t>(uint64_t(V.SHAPE.TOTALSECTORS) * SECTOR, 0);
  // Bytes past TOTALSECTORS are dropped, so callers keep their allocations within the volume.
  const size_t PUT = std::min<uint64_t>(V.BYTES.size(), SIZE);
  size_t DONE = 0;
  while (DONE < PUT) {
    // write may take fewer bytes than asked, hence the loop.
    const ssize_t N = write(DESCRIPTOR, V.BYTES.data() + DONE, PUT - DONE);
    if (N <= 0) throw std::runtime_error("cannot write " + PATH);
    DONE += size_t(N);
  }
  if (ftruncate(DESCRIPTOR, static_cast<off_t>(SIZE)) != 0)
    throw std::runtime_error("cannot size " + PATH);
  close(DESCRIPTOR);
}

std::vector<uint8_t> PATTERN(const size_t& SIZE, const uint32_t& SEED) {
  std::vector<uint8_t> DATA(SIZE);
  uint32_t STATE = SEED * 2654435761u + 1;
  for (size_t I = 0; I < SIZE; ++I) {
    STATE = STATE * 1103515245u + 12345u;
    // The low bits of such a generator repeat after a few steps, so a higher byte is used.
    DATA[I] = uint8_t(STATE >> 16);
  }
  return DATA;
}

// A VOLUME serves here as a plain buffer whose TOTALSECTORS gives SAVEVOLUME the file size. PARTS
// may hold at most four: entries of 16 bytes from 0x1BE reach the signature at 510 after the
// fourth. DISKSECTORS must cover each partition, or its tail is cut.
void SAVEDISK(const std::string& PATH, const uint32_t& DISKSECTORS,
              const std::vector<PARTITION>& PARTS) {
  VOLUME DISK;
  DISK.SHAPE.TOTALSECTORS = DISKSECTORS;
  DISK.BYTES.assign(SECTOR, 0);
  for (size_t N = 0; N < PARTS.size(); ++N) {
    const uint64_t ENTRY = 0x1BE + 16 * N;
    PUTBYTES(DISK, ENTRY + 4, {PARTS[N].TYPE});
    PUTLONG(DISK, ENTRY + 8, PARTS[N].FIRSTSECTOR);
    PUTLONG(DISK, ENTRY + 12, PARTS[N].SECTORS);
    if (PARTS[N].CONTENT)
      PUTBYTES(DISK, uint64_t(PARTS[N].FIRSTSECTOR) * SECTOR, PARTS[N].CONTENT->BYTES);
  }
  PUTBYTES(DISK, 510, {0x55, 0xAA});
  SAVEVOLUME(DISK, PATH);
}

std::vector<DIRTYPE> LONGNAMESLOTS(const std::u16string& NAME, const std::string& NAME11,
                                   const bool& DELETED) {
  uint8_t SUM = 0;
  // Rotates the sum right by one bit, then adds the next name byte, modulo 256.
  for (size_t I = 0; I < 11 && I < NAME11.size(); ++I)
    SUM = static_cast<uint8_t>(((SUM & 1) << 7 | SUM >> 1) + static_cast<uint8_t>(NAME11[I]));
  std::u16string PADDED = NAME;
  // A name that fills its last slot exactly gets no terminator. One of 10 characters gets a zero
  // and two 0xFFFF.
  if (PADDED.size() % 13) PADDED += u'\0';
  while (PADDED.size() % 13) PADDED += u'\xFFFF';
  const int PARTS = static_cast<int>(PADDED.size() / 13);
  static const int AT[13] = {1,  3,  5,  7,  9,  14, 16,
                             18, 20, 22, 24, 28, 30};  // each character's offset
  std::vector<DIRTYPE> SLOTS;
  for (int PART = PARTS; PART >= 1; --PART) {
    uint8_t RAW[32] = {};
    // A name of 27 characters makes three slots, numbered 0x43, 2 and 1 in that order.
    RAW[0] = static_cast<uint8_t>(DELETED ? 0xE5 : PART | (PART == PARTS ? 0x40 : 0));
    RAW[11] = 0x0F;
    RAW[13] = SUM;
    // The character offsets step around the attribute, checksum and cluster fields.
    for (int I = 0; I < 13; ++I) SETWORD(RAW[AT[I]], PADDED[size_t((PART - 1) * 13 + I)]);
    DIRTYPE SLOT;
    std::memcpy(&SLOT, RAW, 32);
    SLOTS.push_back(SLOT);
  }
  return SLOTS;
}

std::vector<DIRTYPE> LONGNAMESLOTS(const std::string& NAME, const std::string& NAME11,
                                   const bool& DELETED) {
  // Each byte becomes one UTF-16 unit; nothing is decoded, so NAME has to be ASCII.
  return LONGNAMESLOTS(std::u16string(NAME.begin(), NAME.end()), NAME11, DELETED);
}
