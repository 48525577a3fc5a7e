#pragma once
// Reads of whole 512-byte sectors of the source volume, addressed by logical sector number from
// the volume's boot sector. Each edition defines these names: fatfetch through the extended
// absolute read (drive letter - 64), recover through the absolute read (drive letter - 65).

#include <cstdint>
#include <string>

/// Text naming the source volume; its first character is the drive letter, in upper case.
/// Written by GETFILE (through NAMEVOLUME) before the first disk read, then only read.
extern std::string READDRIVE;

/// Reads sector SECTORNO of the drive named by READDRIVE into BUFFERADRESS, which holds
/// CAPACITY bytes (at least 512). A sector that cannot be read arrives as zero bytes; the
/// outcome is not reported.
void READSECTOR(const uint32_t& SECTORNO, uint8_t& BUFFERADRESS, const uint32_t& CAPACITY);

/// Reads COUNT consecutive sectors from SECTORNO into BUFFERADRESS, which holds CAPACITY bytes
/// (at least 512 per sector). A count of 0 reads nothing.
void READSECTORS(const uint32_t& SECTORNO, uint8_t& BUFFERADRESS, const uint32_t& CAPACITY,
                 const uint16_t& COUNT);

/// Tells the host that COUNT sectors from SECTORNO will be read soon (see READSOON in the host).
void READSECTORSSOON(const uint64_t& SECTORNO, const uint64_t& COUNT);

/// Whether the drive named by READDRIVE has a volume behind it.
bool READDRIVEMAPPED();

/// The sectors of the volume behind the drive named by READDRIVE (0 when it is not mapped).
uint64_t READDRIVESECTORS();

/// Counts the sectors of COUNT from SECTORNO that lie past the drive's end as unreadable, as a
/// read of them would count them, without reading them (see SKIPPASTEND in the host): for a pass
/// over the data region that stops where the drive ends while the volume goes on.
void SKIPSECTORSPASTEND(const uint64_t& SECTORNO, const uint64_t& COUNT);
