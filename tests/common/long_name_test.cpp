// Long-name runs: the checksum over the short name, the parts collected in stored order, and the
// lost first character of a deleted short name.

#include "dirent/long_name.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dirent/slot_name.h"
#include "tests/image_writer.h"

namespace {

// The loop works the checksum out separately from the code under test. The low bit comes back in
// as 0x80, and the cast drops what exceeds eight bits: 'R' gives 0x52, which halves to 0x29, and
// adding 'E' (0x45) gives 0x6E. Passing a whole slot must give the same sum as its eleven name
// bytes.
TEST(SHORTNAMECHECKSUM, RotatesRightAndAddsEachByte) {
  const uint8_t NAME[11] = {'R', 'E', 'A', 'D', 'M', 'E', ' ', ' ', 'T', 'X', 'T'};
  uint8_t SUM = 0;
  for (const uint8_t B : NAME) SUM = static_cast<uint8_t>(((SUM & 1) ? 0x80 : 0) + (SUM >> 1) + B);
  EXPECT_EQ(SHORTNAMECHECKSUM(NAME), SUM);
  EXPECT_EQ(SHORTNAMECHECKSUM(PLAINSLOT("README  TXT", 0x20, 0, 0)), SUM);
}

TEST(LONGNAMEOF, VerifiesTheRunAgainstTheShortSlot) {
  const std::string LONG = "My Report of the year 2026.txt";  // three parts
  const DIRTYPE SHORT = PLAINSLOT("MYREPO~1TXT", 0x20, 5, 100);
  DIRTYPE GONE = SHORT;
  GONE.FILENAME[0] = 0xE5;
  // FIRST is the expected first byte of the short name. A verified run gives 'M' even where the
  // slot holds 0xE5; an unverified one leaves the slot's own byte, so a live run before GONE
  // yields 0xE5. Run and slot must be both live or both deleted.
  const struct {
    const char* WHAT;
    std::vector<DIRTYPE> SLOTS;
    DIRTYPE SHORTSLOT;
    bool VERIFIED;
    uint8_t FIRST;
  } CASES[] = {
      {"a live run", LONGNAMESLOTS(LONG, "MYREPO~1TXT", false), SHORT, true, 'M'},
      {"a run of another short name", LONGNAMESLOTS(LONG, "OTHER~1 TXT", false), SHORT, false, 'M'},
      {"a deleted run before a deleted slot", LONGNAMESLOTS(LONG, "MYREPO~1TXT", true), GONE, true,
       'M'},
      {"a live run before a deleted slot", LONGNAMESLOTS(LONG, "MYREPO~1TXT", false), GONE, false,
       0xE5},
      {"a deleted run before a live slot", LONGNAMESLOTS(LONG, "MYREPO~1TXT", true), SHORT, false,
       'M'},
      {"no run", {}, SHORT, false, 'M'},
  };
  for (const auto& C : CASES) {
    SCOPED_TRACE(C.WHAT);
    LONGNAMERUN RUN;
    for (const DIRTYPE& S : C.SLOTS) FEEDLONGNAME(RUN, S);
    std::string NAME;
    uint8_t FIRST = 0;
    EXPECT_EQ(LONGNAMEOF(RUN, C.SHORTSLOT, NAME, FIRST), C.VERIFIED);
    EXPECT_EQ(NAME, C.VERIFIED ? LONG : "");
    EXPECT_EQ(FIRST, C.FIRST);
  }
}

TEST(LONGNAMEOF, APartMissingOrOutOfOrderBreaksTheRun) {
  const std::string LONG = "A name of exactly twenty-six";  // 28 characters: three parts
  const DIRTYPE SHORT = PLAINSLOT("ANAMEO~1   ", 0x20, 5, 0);
  std::vector<DIRTYPE> SLOTS = LONGNAMESLOTS(LONG, "ANAMEO~1   ", false);
  // Each pass feeds two of the three parts into a fresh run, so a gap at either end or in the
  // middle must be noticed.
  for (const auto& DROPPED : {0, 1, 2}) {
    SCOPED_TRACE(DROPPED);
    LONGNAMERUN RUN;
    for (int I = 0; I < 3; ++I)
      if (I != DROPPED) FEEDLONGNAME(RUN, SLOTS[size_t(I)]);
    std::string NAME;
    uint8_t FIRST = 0;
    EXPECT_FALSE(LONGNAMEOF(RUN, SHORT, NAME, FIRST));
  }
  // All three parts are present here, so only their order, 0, 2, 1, can make the run fail.
  LONGNAMERUN RUN;
  FEEDLONGNAME(RUN, SLOTS[0]);
  FEEDLONGNAME(RUN, SLOTS[2]);
  FEEDLONGNAME(RUN, SLOTS[1]);
  std::string NAME;
  uint8_t FIRST = 0;
  EXPECT_FALSE(LONGNAMEOF(RUN, SHORT, NAME, FIRST));
  // A short slot in between empties the run: the name is not carried over to the next slot.
  RUN = LONGNAMERUN();
  for (const DIRTYPE& S : SLOTS) FEEDLONGNAME(RUN, S);
  FEEDLONGNAME(RUN, PLAINSLOT("OTHER   TXT", 0x20, 0, 0));
  EXPECT_FALSE(LONGNAMEOF(RUN, SHORT, NAME, FIRST));
}

TEST(DELETEDNAMEIS, AQuestionMarkStandsForTheLostFirstByteOnly) {
  DIRTYPE GONE = PLAINSLOT("REPORT  TXT", 0x20, 5, 100);
  GONE.FILENAME[0] = 0xE5;
  // Deletion overwrites the only character of this name, so nothing but "?" is left to match, and
  // an empty element must not match it.
  DIRTYPE ONECHARACTER = PLAINSLOT("X          ", 0x10, 5, 0);
  ONECHARACTER.FILENAME[0] = 0xE5;
  // The typed 0xE5 is a literal of its own because a hex escape takes in every hex digit that
  // follows, and the E of EPORT is one.
  const struct {
    const char* WHAT;
    DIRTYPE SLOT;
    std::string NAME;
    bool MATCHES;
  } CASES[] = {
      {"the deleted slot", GONE, "?EPORT.TXT", true},
      {"another extension", GONE, "?EPORT.TX", false},
      {"another second byte", GONE, "?XPORT.TXT", false},
      {"no question mark", GONE, "REPORT.TXT", false},
      {"the stored byte typed", GONE,
       "\xE5"
       "EPORT.TXT",
       false},
      {"a question mark elsewhere", GONE, "R?PORT.TXT", false},
      {"a live slot", PLAINSLOT("REPORT  TXT", 0x20, 5, 100), "?EPORT.TXT", false},
      {"a one-character folder", ONECHARACTER, "?", true},
      {"the empty element", ONECHARACTER, "", false},
  };
  for (const auto& C : CASES) {
    SCOPED_TRACE(C.WHAT);
    EXPECT_EQ(DELETEDNAMEIS(C.SLOT, C.NAME), C.MATCHES);
  }
}

}  // namespace
