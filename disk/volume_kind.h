#pragma once
// What a sector 0 holds when it is no FAT boot sector either edition can walk, named by the marks
// other file systems, partition tables and files leave there: the one place both programs learn
// what they were given, so that the line that refuses it names it and gives the right next step.

#include <cstdint>
#include <string>

/// The kinds of sector 0 the marks tell apart.
enum SECTORZEROKIND : uint8_t {
  FATORUNKNOWN,   // no mark below: judged as a FAT boot sector by the edition's own rules
  EXFATVOLUME,    // "EXFAT   " at offset 3
  NTFSVOLUME,     // "NTFS    " at offset 3
  EXT2VOLUME,     // the ext superblock's magic 0xEF53 at byte 1080 of the volume, no journal
  EXT3VOLUME,     //   with a journal
  EXT4VOLUME,     //   with extents, 64-bit block numbers or flexible block groups
  GPTPROTECTIVE,  // a GPT disk's protective MBR (an entry of type 0xEE) with its 0x55AA
  MBRTABLE,       // an MBR: partition entries, boot flags of 0x00 or 0x80, its 0x55AA
  PICTUREFILE,    // a JPEG, PNG or GIF picture given as the image
  OTHERFILE,      // a PDF, ZIP (or an office document), MP4 or MOV, RIFF (AVI, WAV) file
  ALLZEROS,       // every byte zero: an empty or wiped partition
  NOBOOTMARK,     // none of these, and no 0x55AA signature at its end
};

/// The kind of the volume whose sector 0 is SECTOR0 and whose sector 2 (its bytes 1024 to 1535,
/// where ext2, ext3 and ext4 keep their superblock's first bytes) is SECTOR2 (zeros when the
/// volume has no sector 2). The marks are asked in the order of the enumeration, so that a mark
/// of its own (exFAT, NTFS, a file's signature) wins over what its other bytes look like.
SECTORZEROKIND KINDOFSECTORZERO(const uint8_t (&SECTOR0)[512], const uint8_t (&SECTOR2)[512]);

/// The words for the line that refuses the volume of drive LETTER (one upper-case letter), mapped
/// from IMAGE, when its sector 0 is of KIND: what it is, and the next step where there is one
/// ("it is an NTFS volume, which neither fatfetch nor recover reads"). SECTOR0 gives an MBR's
/// partitions; for a partition table, HOLDING (0: none known) is the partition that holds a
/// volume the program reads, which the line names, and WHAT names that volume's kind. The
/// empty text for FATORUNKNOWN: the edition's own rules then say why.
std::string KINDWORDS(const SECTORZEROKIND& KIND, const uint8_t (&SECTOR0)[512],
                      const std::string& LETTER, const std::string& IMAGE,
                      const uint16_t& HOLDING = 0, const std::string& WHAT = "");
