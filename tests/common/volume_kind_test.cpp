// What a sector 0 that is no FAT boot sector holds, from its bytes: each case starts from zeros
// (or from a FAT boot sector of the image writer) and sets only the bytes that make its kind.

#include "disk/volume_kind.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "tests/image_writer.h"

namespace {

struct SECTORS {
  uint8_t ZERO[512] = {};
  uint8_t TWO[512] = {};
};

void PUT(uint8_t* AT, const std::string& BYTES) { std::memcpy(AT, BYTES.data(), BYTES.size()); }
void SIGN(SECTORS& S) {
  S.ZERO[510] = 0x55;
  S.ZERO[511] = 0xAA;
}
void PUTLONGAT(uint8_t* AT, const uint32_t& VALUE) {
  for (int I = 0; I < 4; ++I) AT[I] = static_cast<uint8_t>(VALUE >> (8 * I));
}
// An MBR entry NUMBER (1 to 4) of TYPE from sector FIRST, SECTORS long.
void ENTRY(SECTORS& S, const int& NUMBER, const uint8_t& TYPE, const uint32_t& FIRST,
           const uint32_t& COUNT, const uint8_t& FLAG = 0) {
  uint8_t* E = S.ZERO + 446 + 16 * (NUMBER - 1);
  E[0] = FLAG;
  E[4] = TYPE;
  PUTLONGAT(E + 8, FIRST);
  PUTLONGAT(E + 12, COUNT);
}
// The first bytes of an ext superblock in sector 2: its magic, 4 KiB blocks, 2048 inodes a
// group, "continue" on errors, and the feature words given.
void SUPERBLOCK(SECTORS& S, const uint32_t& COMPAT, const uint32_t& INCOMPAT) {
  PUTLONGAT(S.TWO + 24, 2);
  PUTLONGAT(S.TWO + 40, 2048);
  S.TWO[56] = 0x53;
  S.TWO[57] = 0xEF;
  S.TWO[60] = 1;
  PUTLONGAT(S.TWO + 92, COMPAT);
  PUTLONGAT(S.TWO + 96, INCOMPAT);
}
// Sector 0 of a FAT32 volume as the image writer makes it.
void FATBOOT(SECTORS& S) {
  const VOLUME V = NEWVOLUME(VOLUMESHAPE());
  std::memcpy(S.ZERO, V.BYTES.data(), 512);
}

TEST(KINDOFSECTORZERO, NamesEachMarkAndOnlyThat) {
  const struct {
    const char* WHAT;
    std::function<void(SECTORS&)> MAKE;
    SECTORZEROKIND KIND;
  } CASES[] = {
      {"all zeros", [](SECTORS&) {}, ALLZEROS},
      {"exFAT's name at offset 3, its parameter block zero",
       [](SECTORS& S) {
         PUT(S.ZERO,
             "\xEB\x76\x90"
             "EXFAT   ");
         SIGN(S);
       },
       EXFATVOLUME},
      {"NTFS's name at offset 3, 512-byte sectors, no FATs",
       [](SECTORS& S) {
         PUT(S.ZERO,
             "\xEB\x52\x90"
             "NTFS    \x00\x02\x08");
         SIGN(S);
       },
       NTFSVOLUME},
      {"the name at another offset is no mark",
       [](SECTORS& S) {
         PUT(S.ZERO + 4, "EXFAT   ");
         SIGN(S);
       },
       FATORUNKNOWN},
      {"ext2: the superblock's magic, no journal", [](SECTORS& S) { SUPERBLOCK(S, 0x38, 0x2); },
       EXT2VOLUME},
      {"ext3: a journal", [](SECTORS& S) { SUPERBLOCK(S, 0x3C, 0x2); }, EXT3VOLUME},
      {"ext4: extents and flexible block groups", [](SECTORS& S) { SUPERBLOCK(S, 0x3C, 0x2C2); },
       EXT4VOLUME},
      {"ext4: 64-bit block numbers alone", [](SECTORS& S) { SUPERBLOCK(S, 0, 0x80); }, EXT4VOLUME},
      {"the magic with blocks of 128 KiB is no superblock",
       [](SECTORS& S) {
         SUPERBLOCK(S, 0, 0);
         PUTLONGAT(S.TWO + 24, 7);
       },
       ALLZEROS},
      {"the magic with no inodes is no superblock",
       [](SECTORS& S) {
         SUPERBLOCK(S, 0, 0);
         PUTLONGAT(S.TWO + 40, 0);
       },
       ALLZEROS},
      {"the magic with an error behaviour of 4 is no superblock",
       [](SECTORS& S) {
         SUPERBLOCK(S, 0, 0);
         S.TWO[60] = 4;
       },
       ALLZEROS},
      {"a protective MBR with its signature",
       [](SECTORS& S) {
         ENTRY(S, 1, 0xEE, 1, 0xFFFFFFFF);
         SIGN(S);
       },
       GPTPROTECTIVE},
      {"a protective MBR's entry without the signature",
       [](SECTORS& S) { ENTRY(S, 1, 0xEE, 1, 0xFFFFFFFF); }, NOBOOTMARK},
      {"an MBR: two partitions, the first bootable",
       [](SECTORS& S) {
         PUT(S.ZERO, "\xFA\x33\xC0");
         ENTRY(S, 1, 0x83, 2048, 8192, 0x80);
         ENTRY(S, 3, 0x07, 10240, 4096);
         SIGN(S);
       },
       MBRTABLE},
      {"an MBR's entries without the signature", [](SECTORS& S) { ENTRY(S, 1, 0x83, 2048, 8192); },
       NOBOOTMARK},
      {"entries with a boot flag of 0x12 are no MBR",
       [](SECTORS& S) {
         ENTRY(S, 1, 0x83, 2048, 8192, 0x12);
         SIGN(S);
       },
       FATORUNKNOWN},
      {"an entry with a type and no size is no MBR",
       [](SECTORS& S) {
         ENTRY(S, 1, 0x83, 2048, 0);
         SIGN(S);
       },
       FATORUNKNOWN},
      {"a JPEG", [](SECTORS& S) { PUT(S.ZERO, "\xFF\xD8\xFF\xE0\x00\x10JFIF"); }, PICTUREFILE},
      {"a PNG", [](SECTORS& S) { PUT(S.ZERO, "\x89PNG\r\n\x1A\n"); }, PICTUREFILE},
      {"a PDF", [](SECTORS& S) { PUT(S.ZERO, "%PDF-1.7"); }, OTHERFILE},
      {"an MP4",
       [](SECTORS& S) {
         PUT(S.ZERO, std::string("\0\0\0\x20"
                                 "ftypisom",
                                 12));
       },
       OTHERFILE},
      {"no signature, no jump, no mark", [](SECTORS& S) { PUT(S.ZERO, "hello"); }, NOBOOTMARK},
      {"a FAT boot sector with a field the rules refuse",
       [](SECTORS& S) {
         FATBOOT(S);
         S.ZERO[11] = 0;
       },
       FATORUNKNOWN},
      {"a FAT boot sector that lost its signature: its jump still tells",
       [](SECTORS& S) {
         FATBOOT(S);
         S.ZERO[510] = S.ZERO[511] = 0;
       },
       FATORUNKNOWN},
  };
  for (const auto& C : CASES) {
    SCOPED_TRACE(C.WHAT);
    SECTORS S;
    C.MAKE(S);
    EXPECT_EQ(int(KINDOFSECTORZERO(S.ZERO, S.TWO)), int(C.KIND));
  }
}

TEST(KINDWORDS, NameTheKindAndTheNextStep) {
  SECTORS S;
  ENTRY(S, 1, 0x83, 2048, 8192);
  ENTRY(S, 2, 0x07, 10240, 4096);
  ENTRY(S, 4, 0x0C, 20480, 4096);
  SIGN(S);
  EXPECT_EQ(KINDWORDS(MBRTABLE, S.ZERO, "D", "card.img"),
            "its sector 0 is a disk's partition table (an MBR with partitions 1, 2 and 4), not a "
            "boot sector; name the partition to read with @N after the image, as in --drive "
            "D=card.img@1");
  SECTORS ONE;
  ENTRY(ONE, 2, 0x83, 2048, 8192);
  SIGN(ONE);
  EXPECT_NE(KINDWORDS(MBRTABLE, ONE.ZERO, "C", "d.img").find("(an MBR with partition 2)"),
            std::string::npos);
  SECTORS JPEG;
  PUT(JPEG.ZERO, "\xFF\xD8\xFF");
  EXPECT_EQ(KINDWORDS(PICTUREFILE, JPEG.ZERO, "C", "p.jpg").substr(0, 32),
            "it is a JPEG picture, not a volu");
  EXPECT_EQ(KINDWORDS(EXFATVOLUME, S.ZERO, "C", "x"),
            "it is an exFAT volume: exFAT volumes are read by exfatfetch");
  EXPECT_EQ(KINDWORDS(FATORUNKNOWN, S.ZERO, "C", "x"), "");
}

}  // namespace
