#include "tests/exfat_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

void PUT16(std::vector<uint8_t>& B, const uint64_t& AT, const uint64_t& V) {
  for (int I = 0; I < 2; ++I) B[AT + I] = static_cast<uint8_t>(V >> (8 * I));
}
void PUT32(std::vector<uint8_t>& B, const uint64_t& AT, const uint64_t& V) {
  for (int I = 0; I < 4; ++I) B[AT + I] = static_cast<uint8_t>(V >> (8 * I));
}
void PUT64(std::vector<uint8_t>& B, const uint64_t& AT, const uint64_t& V) {
  for (int I = 0; I < 8; ++I) B[AT + I] = static_cast<uint8_t>(V >> (8 * I));
}

char16_t UPPER(const char16_t& C) {
  if (C >= u'a' && C <= u'z') return static_cast<char16_t>(C - 32);
  if (C >= 0xE0 && C <= 0xFE && C != 0xF7) return static_cast<char16_t>(C - 32);
  return C;
}

// The up-case table as stored: 0 to 255 in full, then one run of the rest mapping to itself.
std::vector<uint8_t> UPCASEBYTES() {
  std::vector<uint8_t> B;
  for (uint32_t U = 0; U < 256; ++U) {
    const char16_t M = UPPER(static_cast<char16_t>(U));
    B.push_back(static_cast<uint8_t>(M & 0xFF));
    B.push_back(static_cast<uint8_t>(M >> 8));
  }
  B.push_back(0xFF);
  B.push_back(0xFF);
  B.push_back(0x00);  // 65280 units
  B.push_back(0xFF);
  return B;
}

uint32_t SUM32(const std::vector<uint8_t>& B, const size_t& FROM, const size_t& COUNT,
               const bool& BOOT) {
  uint32_t S = 0;
  for (size_t I = 0; I < COUNT; ++I) {
    if (BOOT && (I == 106 || I == 107 || I == 112)) continue;
    S = ((S & 1) ? 0x80000000u : 0u) + (S >> 1) + B[FROM + I];
  }
  return S;
}

void ENSURE(EXFATIMAGE& V, const uint64_t& END) {
  if (V.BYTES.size() < END) V.BYTES.resize(END, 0);
}

}  // namespace

uint16_t EXFATSETSUM(const std::vector<uint8_t>& E) {
  uint16_t S = 0;
  for (size_t I = 0; I < E.size(); ++I) {
    if (I == 2 || I == 3) continue;
    S = static_cast<uint16_t>(((S & 1) ? 0x8000 : 0) + (S >> 1) + E[I]);
  }
  return S;
}

void SETFATENTRY(EXFATIMAGE& V, const uint32_t& CLUSTER, const uint32_t& VALUE) {
  PUT32(V.BYTES, (uint64_t(V.FATOFFSET) << V.SECTORSHIFT) + uint64_t(CLUSTER) * 4, VALUE);
}

EXFATIMAGE NEWEXFAT(const uint32_t& CLUSTERCOUNT, const uint32_t& CLUSTERSHIFT) {
  EXFATIMAGE V;
  V.CLUSTERCOUNT = CLUSTERCOUNT;
  V.CLUSTERSHIFT = CLUSTERSHIFT;
  const uint32_t SECTOR = 1u << V.SECTORSHIFT;
  V.FATLENGTH = ((CLUSTERCOUNT + 2) * 4 + SECTOR - 1) / SECTOR;
  V.HEAPOFFSET = ((V.FATOFFSET + V.FATLENGTH + 7) / 8) * 8;
  ENSURE(V, V.CLUSTERBYTE(8));  // the rest of the volume is written as it is used
  SETFATENTRY(V, 0, 0xFFFFFFF8);
  SETFATENTRY(V, 1, 0xFFFFFFFF);
  SETFATENTRY(V, 2, 0xFFFFFFFF);
  // The bitmap: the bitmap's, the table's and the root's clusters in use.
  V.BYTES[V.CLUSTERBYTE(2)] = 0x07;
  const std::vector<uint8_t> TABLE = UPCASEBYTES();
  const uint32_t TABLECLUSTERS = static_cast<uint32_t>((TABLE.size() + V.CLUSTERBYTES() - 1) / V.CLUSTERBYTES());
  V.ROOTCLUSTER = 3 + TABLECLUSTERS;
  V.NEXTCLUSTER = V.ROOTCLUSTER + 1;
  for (uint32_t C = 3; C < V.ROOTCLUSTER; ++C) SETFATENTRY(V, C, C + 1 < V.ROOTCLUSTER ? C + 1 : 0xFFFFFFFF);
  SETFATENTRY(V, V.ROOTCLUSTER, 0xFFFFFFFF);
  std::memcpy(&V.BYTES[V.CLUSTERBYTE(3)], TABLE.data(), TABLE.size());
  std::vector<uint8_t> ROOT(64, 0);
  ROOT[0] = 0x81;
  PUT32(ROOT, 20, 2);
  PUT64(ROOT, 24, (CLUSTERCOUNT + 7) / 8);
  ROOT[32] = 0x82;
  PUT32(ROOT, 36, SUM32(TABLE, 0, TABLE.size(), false));
  PUT32(ROOT, 52, 3);
  PUT64(ROOT, 56, TABLE.size());
  PUTENTRIES(V, V.ROOTCLUSTER, 0, ROOT);
  return V;
}

uint32_t TAKECLUSTERS(EXFATIMAGE& V, const uint32_t& COUNT, const bool& CHAINED,
                      const std::vector<uint32_t>& ORDER) {
  std::vector<uint32_t> TAKEN = ORDER;
  if (TAKEN.empty())
    for (uint32_t I = 0; I < COUNT; ++I) TAKEN.push_back(V.NEXTCLUSTER++);
  for (const uint32_t& C : TAKEN)
    if (C >= V.NEXTCLUSTER) V.NEXTCLUSTER = C + 1;
  if (CHAINED)
    for (size_t I = 0; I < TAKEN.size(); ++I)
      SETFATENTRY(V, TAKEN[I], I + 1 < TAKEN.size() ? TAKEN[I + 1] : 0xFFFFFFFF);
  return TAKEN.empty() ? 0 : TAKEN[0];
}

std::vector<uint8_t> SETBYTES(const EXFATSET& S) {
  const size_t NAMES = (S.NAME.size() + 14) / 15;
  std::vector<uint8_t> E((2 + NAMES) * 32, 0);
  const uint8_t INUSE = S.DELETED ? 0 : 0x80;
  E[0] = 0x05 | INUSE;
  E[1] = static_cast<uint8_t>(1 + NAMES);
  PUT16(E, 4, S.DIRECTORY ? 0x10 : 0x20);
  PUT32(E, 8, S.MODIFIED);
  PUT32(E, 12, S.MODIFIED);
  PUT32(E, 16, S.MODIFIED);
  E[21] = S.MODIFIED10MS;
  E[23] = S.MODIFIEDUTC;
  E[32] = 0x40 | INUSE;
  E[33] = static_cast<uint8_t>(0x01 | (S.NOFATCHAIN ? 0x02 : 0));
  E[35] = static_cast<uint8_t>(S.NAME.size());
  uint16_t HASH = 0;
  for (const char16_t& C : S.NAME) {
    const char16_t U = UPPER(C);
    for (const uint8_t B : {static_cast<uint8_t>(U & 0xFF), static_cast<uint8_t>(U >> 8)})
      HASH = static_cast<uint16_t>(((HASH & 1) ? 0x8000 : 0) + (HASH >> 1) + B);
  }
  PUT16(E, 36, HASH);
  PUT64(E, 40, S.VALIDLENGTH == UINT64_MAX ? S.DATALENGTH : S.VALIDLENGTH);
  PUT32(E, 52, S.FIRSTCLUSTER);
  PUT64(E, 56, S.DATALENGTH);
  for (size_t I = 0; I < NAMES; ++I) E[(2 + I) * 32] = 0x41 | INUSE;
  for (size_t U = 0; U < S.NAME.size(); ++U) PUT16(E, (2 + U / 15) * 32 + 2 + (U % 15) * 2, S.NAME[U]);
  // A deleted set's checksum is the one its live entries had.
  std::vector<uint8_t> LIVE = E;
  for (size_t I = 0; I < LIVE.size(); I += 32) LIVE[I] |= 0x80;
  PUT16(E, 2, EXFATSETSUM(LIVE));
  return E;
}

void PUTENTRIES(EXFATIMAGE& V, const uint32_t& CLUSTER, const uint32_t& INDEX,
                const std::vector<uint8_t>& BYTES) {
  const uint64_t AT = V.CLUSTERBYTE(CLUSTER) + uint64_t(INDEX) * 32;
  ENSURE(V, AT + BYTES.size());
  std::memcpy(&V.BYTES[AT], BYTES.data(), BYTES.size());
}

void PUTDATA(EXFATIMAGE& V, const uint32_t& FIRST, const std::vector<uint8_t>& DATA) {
  uint32_t C = FIRST;
  const uint64_t FATAT = (uint64_t(V.FATOFFSET) << V.SECTORSHIFT);
  for (size_t DONE = 0; DONE < DATA.size(); DONE += V.CLUSTERBYTES()) {
    const size_t PART = std::min<size_t>(V.CLUSTERBYTES(), DATA.size() - DONE);
    ENSURE(V, V.CLUSTERBYTE(C) + PART);
    std::memcpy(&V.BYTES[V.CLUSTERBYTE(C)], DATA.data() + DONE, PART);
    const uint64_t E = FATAT + uint64_t(C) * 4;
    const uint32_t NEXT = uint32_t(V.BYTES[E]) | uint32_t(V.BYTES[E + 1]) << 8 |
                          uint32_t(V.BYTES[E + 2]) << 16 | uint32_t(V.BYTES[E + 3]) << 24;
    C = NEXT >= 2 && NEXT <= V.CLUSTERCOUNT + 1 ? NEXT : C + 1;
  }
}

static uint32_t& NEXTENTRY(EXFATIMAGE& V, const uint32_t& DIRCLUSTER, uint32_t* ENTRY) {
  return DIRCLUSTER == 0 || ENTRY == nullptr ? V.ROOTNEXT : *ENTRY;
}

uint32_t ADDEXFATFILE(EXFATIMAGE& V, const std::u16string& NAME, const std::vector<uint8_t>& DATA,
                      const uint32_t& DIRCLUSTER, uint32_t* ENTRY, const bool& NOFATCHAIN) {
  EXFATSET S;
  S.NAME = NAME;
  S.NOFATCHAIN = NOFATCHAIN;
  S.DATALENGTH = DATA.size();
  const uint32_t COUNT = static_cast<uint32_t>((DATA.size() + V.CLUSTERBYTES() - 1) / V.CLUSTERBYTES());
  S.FIRSTCLUSTER = COUNT ? TAKECLUSTERS(V, COUNT, !NOFATCHAIN) : 0;
  if (COUNT) PUTDATA(V, S.FIRSTCLUSTER, DATA);
  const std::vector<uint8_t> E = SETBYTES(S);
  uint32_t& AT = NEXTENTRY(V, DIRCLUSTER, ENTRY);
  PUTENTRIES(V, DIRCLUSTER ? DIRCLUSTER : V.ROOTCLUSTER, AT, E);
  AT += static_cast<uint32_t>(E.size() / 32);
  return S.FIRSTCLUSTER;
}

uint32_t ADDEXFATDIRECTORY(EXFATIMAGE& V, const std::u16string& NAME, const uint32_t& CLUSTERS,
                           const uint32_t& DIRCLUSTER, uint32_t* ENTRY) {
  EXFATSET S;
  S.NAME = NAME;
  S.DIRECTORY = true;
  S.DATALENGTH = uint64_t(CLUSTERS) * V.CLUSTERBYTES();
  S.FIRSTCLUSTER = TAKECLUSTERS(V, CLUSTERS, false);
  const std::vector<uint8_t> E = SETBYTES(S);
  uint32_t& AT = NEXTENTRY(V, DIRCLUSTER, ENTRY);
  PUTENTRIES(V, DIRCLUSTER ? DIRCLUSTER : V.ROOTCLUSTER, AT, E);
  AT += static_cast<uint32_t>(E.size() / 32);
  return S.FIRSTCLUSTER;
}

void SEALEXFAT(EXFATIMAGE& V) {
  const uint32_t SECTOR = 1u << V.SECTORSHIFT;
  ENSURE(V, 24 * SECTOR);
  std::vector<uint8_t> R(12 * SECTOR, 0);
  R[0] = 0xEB;
  R[1] = 0x76;
  R[2] = 0x90;
  std::memcpy(&R[3], "EXFAT   ", 8);
  const uint64_t LENGTH = (uint64_t(V.HEAPOFFSET) + (uint64_t(V.CLUSTERCOUNT) << V.CLUSTERSHIFT));
  PUT64(R, 72, LENGTH);
  PUT32(R, 80, V.FATOFFSET);
  PUT32(R, 84, V.FATLENGTH);
  PUT32(R, 88, V.HEAPOFFSET);
  PUT32(R, 92, V.CLUSTERCOUNT);
  PUT32(R, 96, V.ROOTCLUSTER);
  PUT32(R, 100, 0x1234ABCD);
  PUT16(R, 104, 0x0100);
  R[108] = static_cast<uint8_t>(V.SECTORSHIFT);
  R[109] = static_cast<uint8_t>(V.CLUSTERSHIFT);
  R[110] = 1;
  R[111] = 0x80;
  R[112] = 0xFF;
  R[510] = 0x55;
  R[511] = 0xAA;
  for (uint32_t S = 1; S <= 8; ++S) {
    R[S * SECTOR + SECTOR - 2] = 0x55;
    R[S * SECTOR + SECTOR - 1] = 0xAA;
  }
  const uint32_t SUM = SUM32(R, 0, 11 * SECTOR, true);
  for (uint32_t AT = 11 * SECTOR; AT < 12 * SECTOR; AT += 4) PUT32(R, AT, SUM);
  std::memcpy(&V.BYTES[0], R.data(), R.size());
  std::memcpy(&V.BYTES[12 * SECTOR], R.data(), R.size());
}

void SAVEEXFAT(EXFATIMAGE& V, const std::string& PATH, const bool& SEAL) {
  if (SEAL) SEALEXFAT(V);
  {
    // Blocks of zeros are passed over, not written: they are holes of the file, as in an image
    // a copying tool made sparse.
    std::ofstream OUT(PATH, std::ios::binary | std::ios::trunc);
    const size_t BLOCK = 4096;
    for (size_t AT = 0; AT < V.BYTES.size(); AT += BLOCK) {
      const size_t PART = std::min(BLOCK, V.BYTES.size() - AT);
      const bool ZEROS = std::all_of(V.BYTES.begin() + static_cast<long>(AT),
                                     V.BYTES.begin() + static_cast<long>(AT + PART),
                                     [](const uint8_t& B) { return B == 0; });
      if (ZEROS) OUT.seekp(static_cast<std::streamoff>(AT + PART));
      else OUT.write(reinterpret_cast<const char*>(V.BYTES.data() + AT), static_cast<std::streamsize>(PART));
    }
  }
  // The volume's whole length, what was never written a hole of the file.
  const uint64_t LENGTH = (uint64_t(V.HEAPOFFSET) + (uint64_t(V.CLUSTERCOUNT) << V.CLUSTERSHIFT)) << V.SECTORSHIFT;
  std::filesystem::resize_file(PATH, std::max<uint64_t>(LENGTH, V.BYTES.size()));
}
