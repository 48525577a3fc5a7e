/*
 * Checks the plausibility score of a directory slot by taking one good slot, changing it and
 * comparing the result. Both tables start from the same README.TXT slot of 100 bytes, and a case's
 * callback edits it in place, so a score other than 16 comes from that edit. The first table goes
 * straight to DIRSCORE; the second goes through CHECKRULESCASES with four expected scores to a
 * case. A score of 0 means the slot is refused.
 */
#include "dirent/score.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "dirent/name_rules.h"
#include "tests/editions/score_rules_check.h"
#include "tests/image_writer.h"
#include "tests/stored_values.h"

namespace {

struct SCORECASE {
  const char* WHAT;
  std::function<void(DIRTYPE&)> CHANGE;
  uint16_t SCORE;
};

// The unchanged slot's 16 is nine capitals, two blanks and five zero bytes. Lower case loses the
// nine and keeps 2 + 5 = 7, whereas a broken rule gives 0 and not just a smaller sum.
TEST(DIRSCORE16, APlainDOSEntryWithOneFieldChanged) {
  BUILDINVALID();
  const SCORECASE CASES[] = {
      {"as plain DOS writes it", [](DIRTYPE&) {}, 16},
      {"lower case still passes, with its blanks and the five zero bytes",
       [](DIRTYPE& S) { std::memcpy(S.FILENAME, "readme  txt", 11); }, 7},
      {"an all-zero slot", [](DIRTYPE& S) { std::memset(&S, 0, sizeof S); }, 0},
      {"deleted", [](DIRTYPE& S) { S.FILENAME[0] = 0xE5; }, 0},
      {"first byte 0x05", [](DIRTYPE& S) { S.FILENAME[0] = 0x05; }, 0},
      {"a NUL in the name", [](DIRTYPE& S) { S.EXT[0] = 0; }, 0},
      {"an invalid character in the name", [](DIRTYPE& S) { S.FILENAME[0] = '['; }, 0},
      {"an invalid character in NT", [](DIRTYPE& S) { S.NT = ','; }, 0},
      {"an invalid character in the access date",
       [](DIRTYPE& S) { SETWORD(S.LASTACCESSDATE, 0x5B21); }, 0},
      {"other NT and access date bytes",
       [](DIRTYPE& S) {
         S.NT = 0x18;
         // The bytes are 'J' and '!', which pass; 0x5B21 above differs only in its high byte, '[',
         // and is refused.
         SETWORD(S.LASTACCESSDATE, 0x4A21);
       },
       16},
      {"the attribute byte is not judged", [](DIRTYPE& S) { S.ATTRIBUTE = ';'; }, 16},
      {"a creation time in MILLISEC", [](DIRTYPE& S) { S.MILLISEC = 1; }, 0},
      {"a creation time", [](DIRTYPE& S) { SETWORD(S.DIRCREATETIME, 0x0100); }, 0},
      {"a creation date", [](DIRTYPE& S) { SETWORD(S.DIRCREATEDATE, 0x0001); }, 0},
      {"a high cluster word", [](DIRTYPE& S) { SETWORD(S.DIRHICLUSTER, 1); }, 0},
      {"written before 1984", [](DIRTYPE& S) { SETWORD(S.DIRDATE, DATEWORD(1983, 12, 31)); }, 0},
      {"written at 60 seconds", [](DIRTYPE& S) { SETWORD(S.DIRTIME, TIMEWORD(10, 10, 30)); }, 0},
      {"hours 25 to 31 are not judged", [](DIRTYPE& S) { SETWORD(S.DIRTIME, TIMEWORD(31, 0, 0)); },
       16},
      {"minutes 60 to 63 are not judged",
       [](DIRTYPE& S) { SETWORD(S.DIRTIME, TIMEWORD(1, 63, 0)); }, 16},
  };
  for (const SCORECASE& C : CASES) {
    SCOPED_TRACE(C.WHAT);
    // Built anew for each case, because CHANGE edits the slot in place and a leftover edit would
    // spoil the next score.
    DIRTYPE SLOT = PLAINSLOT("README  TXT", 0x20, 5, 100);
    C.CHANGE(SLOT);
    EXPECT_EQ(DIRSCORE(SLOT), C.SCORE);
  }
}

// What mtools, Windows and Linux write today: creation stamps, and a last-access date in
// December 2026, whose high byte is ']'.
void TODAYSSTAMPS(DIRTYPE& S) {
  S.MILLISEC = 0x64;
  SETWORD(S.DIRCREATETIME, TIMEWORD(12, 0, 0));
  // 46 << 9 | 12 << 5 | 22 gives 0x5D96.
  SETWORD(S.DIRCREATEDATE, DATEWORD(2026, 12, 22));
  SETWORD(S.LASTACCESSDATE, DATEWORD(2026, 12, 22));
}

// Each case under the system's rules, --deleted, --any-writer, and both.
const RULESCASE RULESCASES[] = {
    {"as plain DOS writes it", [](DIRTYPE&) {}, 16, 16, 16, 16},
    {"deleted: the lost first byte counts as a letter", [](DIRTYPE& S) { S.FILENAME[0] = 0xE5; }, 0,
     16, 0, 16},
    {"deleted, with today's stamps",
     [](DIRTYPE& S) {
       // --deleted excuses the 0xE5 and --any-writer the stamps, so either option alone still
       // gives 0.
       S.FILENAME[0] = 0xE5;
       TODAYSSTAMPS(S);
     },
     0, 0, 0, 16},
    {"0x05 stays refused", [](DIRTYPE& S) { S.FILENAME[0] = 0x05; }, 0, 0, 0, 0},
    {"today's stamps", TODAYSSTAMPS, 0, 0, 16, 16},
    {"a last-access date of August 2025 alone: '['",
     [](DIRTYPE& S) { SETWORD(S.LASTACCESSDATE, DATEWORD(2025, 8, 1)); }, 0, 0, 16, 16},
    {"hundredths of a second alone", [](DIRTYPE& S) { S.MILLISEC = 199; }, 0, 0, 16, 16},
    {"a creation date holding ']' and '\\'", [](DIRTYPE& S) { SETWORD(S.DIRCREATEDATE, 0x5D5C); },
     0, 0, 16, 16},
    {"DOSBox: a write date and time of 0",
     [](DIRTYPE& S) {
       // A date word of 0 unpacks to 1980 with month 0 and day 0, which is no calendar date.
       SETWORD(S.DIRDATE, 0);
       SETWORD(S.DIRTIME, 0);
     },
     0, 0, 16, 16},
    {"a camera without a clock: 1980-01-01",
     [](DIRTYPE& S) { SETWORD(S.DIRDATE, DATEWORD(1980, 1, 1)); }, 0, 0, 16, 16},
    {"an empty file with cluster 0xFFFFFFFF",
     [](DIRTYPE& S) {
       // The high word is let through only when three things hold: size 0, not a folder, and both
       // cluster words 0xFFFF. The next three cases break one of them each.
       SETLONG(S.FILESIZE, 0);
       SETWORD(S.DIRHICLUSTER, 0xFFFF);
       SETWORD(S.CLUSTER, 0xFFFF);
     },
     0, 0, 16, 16},
    {"a high cluster word on a file with data stays refused",
     [](DIRTYPE& S) {
       // The size is still the 100 of the starting slot.
       SETWORD(S.DIRHICLUSTER, 0xFFFF);
       SETWORD(S.CLUSTER, 0xFFFF);
     },
     0, 0, 0, 0},
    {"a high cluster word on an empty folder stays refused",
     [](DIRTYPE& S) {
       S.ATTRIBUTE = 0x10;
       SETLONG(S.FILESIZE, 0);
       SETWORD(S.DIRHICLUSTER, 0xFFFF);
       SETWORD(S.CLUSTER, 0xFFFF);
     },
     0, 0, 0, 0},
    {"an empty file with another high word stays refused",
     [](DIRTYPE& S) {
       SETLONG(S.FILESIZE, 0);
       SETWORD(S.DIRHICLUSTER, 0xFFFF);
       // The cluster becomes 0xFFFF0007.
       SETWORD(S.CLUSTER, 7);
     },
     0, 0, 0, 0},
    {"a comma in NT stays refused",
     [](DIRTYPE& S) {
       // The stamps alone score 16 under --any-writer, so the 0 is owed to the comma.
       TODAYSSTAMPS(S);
       S.NT = ',';
     },
     0, 0, 0, 0},
    {"a character a name may not hold stays refused",
     [](DIRTYPE& S) {
       TODAYSSTAMPS(S);
       S.FILENAME[2] = ';';
     },
     0, 0, 0, 0},
    {"written at 60 seconds stays refused",
     [](DIRTYPE& S) { SETWORD(S.DIRTIME, TIMEWORD(10, 10, 30)); }, 0, 0, 0, 0},
    {"a NUL stays refused",
     [](DIRTYPE& S) {
       TODAYSSTAMPS(S);
       S.EXT[2] = 0;
     },
     0, 0, 0, 0},
};

// A case with 0, 0, 16, 16 shows that --any-writer admits it and --deleted does not; 0, 16, 0, 16
// shows the reverse.
TEST(DIRSCOREBY16, EachOptionRelaxesItsOwnRulesAndNoOther) {
  CHECKRULESCASES(RULESCASES, PLAINSLOT("README  TXT", 0x20, 5, 100));
}

}  // namespace
