#include "recovery/fat_chains.h"

#include <algorithm>

#include "disk/boot_record.h"
#include "disk/sector_reader.h"
#include "platform/console.h"
#include "platform/end_program.h"
#include "platform/page_buffer.h"
#include "platform/settings.h"
#include "recovery/outcome.h"
#include "recovery/volume_layout.h"

namespace {

// The most bytes of one FAT copy read into memory: a FAT32 FAT of 64 Mi clusters (2 TiB in
// clusters of 32 KiB). Two copies are kept whole, so that a chain is checked in each when it is
// asked for; the links into each cluster are counted once, as the copy is read.
constexpr uint64_t MOSTFATBYTES = uint64_t(256) << 20;
// Sectors of one read of a FAT.
constexpr uint32_t FATREAD = 2048;

struct FATCOPY {
  PAGEBUFFER BYTES;            // the entries the drive holds, from cluster 0
  uint64_t HELD = 0;           // the last cluster whose entry they hold; past it, entries are free
  std::vector<uint64_t> ONCE;  // bit C: some entry of this copy links to cluster C
  std::vector<uint64_t> MANY;  // bit C: two or more do
};

struct FATSTATE {
  bool ASKED = false;  // the FATs of this volume were looked for
  FATPLACE PLACE;
  uint32_t COPIES = 0;  // copies read, 0 to 2
  FATCOPY COPY[2];
  bool TOLDDIFFERENT = false;
};
FATSTATE F;

bool BIT(const std::vector<uint64_t>& BITS, const uint32_t& C) {
  return BITS[C >> 6] >> (C & 63) & 1;
}

void SETBIT(std::vector<uint64_t>& BITS, const uint32_t& C) {
  BITS[C >> 6] |= uint64_t(1) << (C & 63);
}

// The entry of cluster C in copy K, as stored: 28 bits of FAT32's 32, FAT12's packed in 12.
uint32_t ENTRY(const uint32_t& K, const uint32_t& C) {
  if (C > F.COPY[K].HELD) return 0;
  const uint8_t* B = F.COPY[K].BYTES.get();
  if (F.PLACE.BITS == 32) {
    const uint8_t* E = B + size_t(C) * 4;
    return (uint32_t(E[0]) | uint32_t(E[1]) << 8 | uint32_t(E[2]) << 16 | uint32_t(E[3]) << 24) &
           0x0FFFFFFFu;
  }
  if (F.PLACE.BITS == 16) {
    const uint8_t* E = B + size_t(C) * 2;
    return uint32_t(E[0]) | uint32_t(E[1]) << 8;
  }
  const uint8_t* E = B + size_t(C) + C / 2;
  const uint32_t PAIR = uint32_t(E[0]) | uint32_t(E[1]) << 8;
  return (C & 1) ? PAIR >> 4 : PAIR & 0xFFF;
}

uint32_t ENDMARK() {
  return F.PLACE.BITS == 32 ? 0x0FFFFFF8u : F.PLACE.BITS == 16 ? 0xFFF8u : 0xFF8u;
}
uint32_t BADMARK() { return ENDMARK() - 1; }

// Reads the FATs of the volume once; with --no-fat, or when there are none to read, none.
void READFATS() {
  if (F.ASKED) return;
  F.ASKED = true;
  if (SETTINGS().NOFAT || !FATPLACEOF(F.PLACE)) return;
  const FATPLACE& P = F.PLACE;
  const uint64_t BYTES = P.BITS == 12 ? (uint64_t(P.LASTCLUSTER) + 1) * 3 / 2 + 1
                                      : (uint64_t(P.LASTCLUSTER) + 1) * (P.BITS / 8);
  const uint64_t SECTORS = std::min<uint64_t>(P.SECTORS, (BYTES + 511) / 512);
  const uint32_t COPIES = std::min<uint32_t>(P.COPIES, 2);
  if (SECTORS * 512 > MOSTFATBYTES ||
      P.FIRSTSECTOR + uint64_t(COPIES) * P.SECTORS > uint64_t(UINT32_MAX)) {
    HOSTMESSAGE("the FAT is too large to read here (" + GROUPED(SECTORS * 512) +
                " bytes a copy): every file and folder is read from consecutive clusters, as "
                "with --no-fat");
    return;
  }
  // A FAT's sectors past the drive's end (an image cut short) are not read: they would give
  // only zeros, free entries that prove no chain, and would count as unreadable for no file. The
  // clusters whose entries no copy holds are outside the data region as far as chains go: a link
  // to one breaks its chain, so a boot sector that claims more than the drive holds costs
  // nothing here.
  const uint64_t HELD = READABLESECTORS(P.FIRSTSECTOR + uint64_t(COPIES) * P.SECTORS);
  uint64_t INSIDE[2] = {0, 0};
  uint64_t HELDLAST = 1;
  for (uint32_t K = 0; K < COPIES; ++K) {
    const uint64_t FIRST = P.FIRSTSECTOR + uint64_t(K) * P.SECTORS;
    INSIDE[K] = HELD > FIRST ? std::min<uint64_t>(SECTORS, HELD - FIRST) : 0;
    F.COPY[K].HELD = std::min<uint64_t>(P.LASTCLUSTER, INSIDE[K] * 512 * 8 / P.BITS);
    HELDLAST = std::max(HELDLAST, F.COPY[K].HELD);
  }
  F.PLACE.LASTCLUSTER = static_cast<uint32_t>(std::min<uint64_t>(P.LASTCLUSTER, HELDLAST));
  const size_t WORDS = size_t(P.LASTCLUSTER) / 64 + 1;
  for (uint32_t K = 0; K < COPIES; ++K) {
    FATCOPY& C = F.COPY[K];
    C.BYTES = NEWPAGEBUFFER(size_t(INSIDE[K]) * 512 + 512, true);
    if (!C.BYTES) OUTOFMEMORY();
    const uint64_t FIRST = P.FIRSTSECTOR + uint64_t(K) * P.SECTORS;
    for (uint64_t AT = 0; AT < INSIDE[K]; AT += FATREAD) {
      const uint32_t COUNT = static_cast<uint32_t>(std::min<uint64_t>(FATREAD, INSIDE[K] - AT));
      READSECTORS(static_cast<uint32_t>(FIRST + AT), C.BYTES[size_t(AT) * 512],
                  static_cast<uint32_t>((INSIDE[K] - AT) * 512 + 512),
                  static_cast<uint16_t>(COUNT));
    }
    C.ONCE.assign(WORDS, 0);
    C.MANY.assign(WORDS, 0);
  }
  F.COPIES = COPIES;
  for (uint32_t K = 0; K < COPIES; ++K) {
    FATCOPY& C = F.COPY[K];
    for (uint32_t N = 2; N <= C.HELD; ++N) {
      const uint32_t TO = ENTRY(K, N);
      if (TO < 2 || TO > P.LASTCLUSTER) continue;
      if (BIT(C.ONCE, TO)) SETBIT(C.MANY, TO);
      else SETBIT(C.ONCE, TO);
    }
  }
}

enum COPYVERDICT : uint8_t { FREEHERE, WHOLEHERE, BROKENHERE };

struct COPYCHAIN {
  COPYVERDICT VERDICT = FREEHERE;
  std::vector<CHAINRUN> RUNS;
  uint64_t CLUSTERS = 0;
  std::string WHY;
};

// The chain from FIRST in copy K, by every rule; NEED: the clusters a file's size needs,
// UINT64_MAX for a folder.
COPYCHAIN CHAININCOPY(const uint32_t& K, const uint32_t& FIRST, const uint64_t& NEED) {
  COPYCHAIN R;
  const FATCOPY& C = F.COPY[K];
  const uint32_t LAST = F.PLACE.LASTCLUSTER;
  if (FIRST < 2 || FIRST > LAST || ENTRY(K, FIRST) == 0) return R;  // no chain: read as ever
  R.VERDICT = BROKENHERE;
  if (BIT(C.ONCE, FIRST)) {
    R.WHY = "another cluster's entry links to its first cluster " + GROUPED(FIRST);
    return R;
  }
  uint32_t AT = FIRST;
  for (;;) {
    if (R.CLUSTERS == NEED) {
      R.WHY = "its chain holds more than the " + GROUPED(NEED) +
              (NEED == 1 ? " cluster" : " clusters") + " its size needs";
      return R;
    }
    if (AT != FIRST && BIT(C.MANY, AT)) {
      R.WHY = "cluster " + GROUPED(AT) + " of its chain is linked to from two places";
      return R;
    }
    if (!R.RUNS.empty() && R.RUNS.back().FIRST + R.RUNS.back().COUNT == AT) ++R.RUNS.back().COUNT;
    else R.RUNS.push_back({AT, 1});
    ++R.CLUSTERS;
    const uint32_t NEXT = ENTRY(K, AT);
    if (NEXT >= ENDMARK()) break;
    if (NEXT == 0) {
      R.WHY = "the entry of cluster " + GROUPED(AT) + " of its chain is free";
      return R;
    }
    if (NEXT == BADMARK()) {
      R.WHY = "cluster " + GROUPED(AT) + " of its chain is marked bad";
      return R;
    }
    if (NEXT < 2 || NEXT > LAST) {
      R.WHY = "its chain links cluster " + GROUPED(AT) + " to " + GROUPED(NEXT) +
              ", outside the data region";
      return R;
    }
    if (R.CLUSTERS > LAST) {  // a loop: never reached, since a loop links twice into a cluster
      R.WHY = "its chain goes round in a loop";
      return R;
    }
    AT = NEXT;
  }
  if (NEED != UINT64_MAX && R.CLUSTERS < NEED) {
    R.WHY = "its chain ends after " + GROUPED(R.CLUSTERS) + " of the " + GROUPED(NEED) +
            " clusters its size needs";
    return R;
  }
  R.VERDICT = WHOLEHERE;
  return R;
}

bool SAMERUNS(const COPYCHAIN& A, const COPYCHAIN& B) {
  if (A.RUNS.size() != B.RUNS.size()) return false;
  for (size_t I = 0; I < A.RUNS.size(); ++I)
    if (A.RUNS[I].FIRST != B.RUNS[I].FIRST || A.RUNS[I].COUNT != B.RUNS[I].COUNT) return false;
  return true;
}

CLUSTERCHAIN CHAINOF(const uint32_t& FIRST, const uint64_t& NEED) {
  READFATS();
  CLUSTERCHAIN CHAIN;
  if (F.COPIES == 0) return CHAIN;
  const COPYCHAIN A = CHAININCOPY(0, FIRST, NEED);
  const COPYCHAIN B = F.COPIES > 1 ? CHAININCOPY(1, FIRST, NEED) : A;
  if (A.VERDICT == FREEHERE && B.VERDICT == FREEHERE) return CHAIN;
  if (A.VERDICT == WHOLEHERE && B.VERDICT == WHOLEHERE && !SAMERUNS(A, B)) {
    CHAIN.KIND = BROKENCHAIN;
    CHAIN.WHY = "the two FATs hold different whole chains for it";
    return CHAIN;
  }
  if (A.VERDICT == WHOLEHERE || B.VERDICT == WHOLEHERE) {
    const bool FIRSTCOPY = A.VERDICT == WHOLEHERE;
    const COPYCHAIN& TAKEN = FIRSTCOPY ? A : B;
    const COPYCHAIN& OTHER = FIRSTCOPY ? B : A;
    if (OTHER.VERDICT != WHOLEHERE && !F.TOLDDIFFERENT) {
      F.TOLDDIFFERENT = true;
      HOSTMESSAGE(std::string("the two FATs differ: the chain from cluster ") + GROUPED(FIRST) +
                  " is whole in FAT " + (FIRSTCOPY ? "1" : "2") + " and not in FAT " +
                  (FIRSTCOPY ? "2" : "1") + " (" +
                  (OTHER.VERDICT == FREEHERE ? "its first cluster's entry is free" : OTHER.WHY) +
                  "), so the whole one is followed, there and wherever the copies differ so");
    }
    CHAIN.KIND = FATCHAIN;
    CHAIN.RUNS = TAKEN.RUNS;
    CHAIN.CLUSTERS = TAKEN.CLUSTERS;
    return CHAIN;
  }
  CHAIN.KIND = BROKENCHAIN;
  CHAIN.WHY = A.VERDICT == BROKENHERE ? A.WHY : B.WHY;
  return CHAIN;
}

}  // namespace

void FORGETFATS() { F = FATSTATE(); }

CLUSTERCHAIN FILECHAIN(const uint32_t& FIRST, const uint64_t& SIZE) {
  if (SIZE == 0) return CLUSTERCHAIN();
  READFATS();
  if (F.COPIES == 0) return CLUSTERCHAIN();
  return CHAINOF(FIRST, (SIZE + F.PLACE.CLUSTERBYTES - 1) / F.PLACE.CLUSTERBYTES);
}

CLUSTERCHAIN FOLDERCHAIN(const uint32_t& FIRST) { return CHAINOF(FIRST, UINT64_MAX); }

bool CLUSTERINUSE(const uint32_t& CLUSTER) {
  READFATS();
  if (CLUSTER < 2 || CLUSTER > F.PLACE.LASTCLUSTER) return false;
  for (uint32_t K = 0; K < F.COPIES; ++K)
    if (ENTRY(K, CLUSTER) != 0) return true;
  return false;
}

std::vector<uint32_t> CHAINLIST(const CLUSTERCHAIN& CHAIN) {
  std::vector<uint32_t> LIST;
  for (const CHAINRUN& R : CHAIN.RUNS)
    for (uint32_t I = 0; I < R.COUNT; ++I) LIST.push_back(R.FIRST + I);
  return LIST;
}
