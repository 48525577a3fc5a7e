/*
 * Pins the score of a directory slot: by default one point for each of its 11 name bytes from the
 * blank to the grave accent, or 0 outright when a judged field breaks a rule. Cases start from a
 * fresh GOOD() slot, change it and compare the result. The DIRSCORE tests use the run's default
 * rules, while the last test hands its table to CHECKRULESCASES, which tries --deleted and
 * --any-writer apart and together.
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

// An intact upper-case entry written in 1995, with a creation stamp: it scores 11.
DIRTYPE GOOD() {
  DIRTYPE S = PLAINSLOT("README  TXT", 0x20, 5, 100);
  // The last argument counts two-second units, so this is 9:15:06. The creation fields are filled
  // with valid values, so a case that spoils one of them tests that field alone.
  SETWORD(S.DIRCREATETIME, TIMEWORD(9, 15, 3));
  SETWORD(S.DIRCREATEDATE, DATEWORD(1995, 6, 1));
  S.MILLISEC = 150;
  return S;
}

struct SCORECASE {
  const char* WHAT;
  std::function<void(DIRTYPE&)> CHANGE;
  uint16_t SCORE;
};

TEST(DIRSCORE, AKnownGoodSlotWithOneFieldChanged) {
  BUILDINVALID();
  // Limits are tried on both sides: stored seconds of 29 (58) pass and 30 (60) fail, hour 24
  // passes and 25 fails. The write date is judged by its year alone, which is why month 13 with
  // day 0 passes in 1999 but a sound date in 1983 does not.
  const SCORECASE CASES[] = {
      {"an intact upper-case entry", [](DIRTYPE&) {}, 11},
      {"lower case scores its two blanks",
       [](DIRTYPE& S) { std::memcpy(S.FILENAME, "readme  txt", 11); }, 2},
      {"the dot entry", [](DIRTYPE& S) { std::memcpy(S.FILENAME, ".          ", 11); }, 11},
      {"the dot-dot entry", [](DIRTYPE& S) { std::memcpy(S.FILENAME, "..         ", 11); }, 11},
      {"an all-zero slot", [](DIRTYPE& S) { std::memset(&S, 0, sizeof S); }, 0},
      {"deleted", [](DIRTYPE& S) { S.FILENAME[0] = 0xE5; }, 0},
      {"first byte 0x05", [](DIRTYPE& S) { S.FILENAME[0] = 0x05; }, 0},
      {"an invalid character in the name", [](DIRTYPE& S) { S.FILENAME[3] = '+'; }, 0},
      {"an invalid character in the extension", [](DIRTYPE& S) { S.EXT[2] = '"'; }, 0},
      {"a NUL in the name", [](DIRTYPE& S) { S.FILENAME[5] = 0; }, 0},
      {"MILLISEC 200 passes", [](DIRTYPE& S) { S.MILLISEC = 200; }, 11},
      {"MILLISEC 201", [](DIRTYPE& S) { S.MILLISEC = 201; }, 0},
      {"written 1983-12-31", [](DIRTYPE& S) { SETWORD(S.DIRDATE, DATEWORD(1983, 12, 31)); }, 0},
      {"written 1984-01-01", [](DIRTYPE& S) { SETWORD(S.DIRDATE, DATEWORD(1984, 1, 1)); }, 11},
      {"a write date word of 0", [](DIRTYPE& S) { SETWORD(S.DIRDATE, 0); }, 0},
      {"month 0, 13 and day 0 are not judged",
       [](DIRTYPE& S) { SETWORD(S.DIRDATE, DATEWORD(1999, 13, 0)); }, 11},
      {"written at 58 seconds", [](DIRTYPE& S) { SETWORD(S.DIRTIME, TIMEWORD(10, 10, 29)); }, 11},
      {"written at 60 seconds", [](DIRTYPE& S) { SETWORD(S.DIRTIME, TIMEWORD(10, 10, 30)); }, 0},
      {"written at minute 59", [](DIRTYPE& S) { SETWORD(S.DIRTIME, TIMEWORD(10, 59, 0)); }, 11},
      {"written at minute 60", [](DIRTYPE& S) { SETWORD(S.DIRTIME, TIMEWORD(10, 60, 0)); }, 0},
      {"written at hour 24", [](DIRTYPE& S) { SETWORD(S.DIRTIME, TIMEWORD(24, 0, 0)); }, 11},
      {"written at hour 25", [](DIRTYPE& S) { SETWORD(S.DIRTIME, TIMEWORD(25, 0, 0)); }, 0},
      {"created at 60 seconds", [](DIRTYPE& S) { SETWORD(S.DIRCREATETIME, TIMEWORD(1, 1, 30)); },
       0},
      {"created at minute 60", [](DIRTYPE& S) { SETWORD(S.DIRCREATETIME, TIMEWORD(1, 60, 1)); }, 0},
      {"created at hour 24", [](DIRTYPE& S) { SETWORD(S.DIRCREATETIME, TIMEWORD(24, 0, 0)); }, 11},
      {"created at hour 25", [](DIRTYPE& S) { SETWORD(S.DIRCREATETIME, TIMEWORD(25, 0, 0)); }, 0},
      {"the creation date is not judged", [](DIRTYPE& S) { SETWORD(S.DIRCREATEDATE, 0xFFFF); }, 11},
      {"no creation stamp at all",
       [](DIRTYPE& S) {
         // A time word of 0 is midnight, within the limits, so a slot without a creation stamp
         // loses nothing.
         SETWORD(S.DIRCREATETIME, 0);
         SETWORD(S.DIRCREATEDATE, 0);
       },
       11},
      {"NT, access date and high cluster are not judged",
       [](DIRTYPE& S) {
         // The comma and 0x5B, the left bracket, are refused inside a name. Put in these fields
         // they must do no harm, which shows that the character check stays within the name and
         // extension.
         S.NT = ',';
         SETWORD(S.LASTACCESSDATE, 0x5B5B);
         SETWORD(S.DIRHICLUSTER, 7);
       },
       11},
      {"control codes and lower case score nothing but reject nothing",
       [](DIRTYPE& S) {
         // The literal is split because a hex escape takes in all hex digits after it, and the "a"
         // would join \x1F. The copy of 11 bytes runs on from FILENAME into EXT.
         std::memcpy(S.FILENAME,
                     "\x01\x02\x1F"
                     "abcdefgh",
                     11);
       },
       0},
      {"codes from 97 up add nothing",
       [](DIRTYPE& S) {
         // 0x80 and 0xFF earn no point but don't refuse the slot: 11 - 2 = 9.
         std::memcpy(S.FILENAME,
                     "\x80\xFF"
                     "EADME TXT",
                     11);
       },
       9},
      {"the grave accent is the last that counts",
       [](DIRTYPE& S) {
         // The grave accent is code 96 and still counts; "a" is 97 and does not, so one point is
         // lost.
         S.FILENAME[1] = '`';
         S.FILENAME[2] = 'a';
       },
       10},
  };
  for (const SCORECASE& C : CASES) {
    SCOPED_TRACE(C.WHAT);
    DIRTYPE SLOT = GOOD();
    C.CHANGE(SLOT);
    EXPECT_EQ(DIRSCORE(SLOT), C.SCORE);
  }
}

TEST(DIRSCORE, EachOfTheThirteenInvalidCharactersRejects) {
  BUILDINVALID();
  for (const char BAD : std::string("+=|\\[]:;,<>/\"")) {
    DIRTYPE SLOT = GOOD();
    // Byte 7 is a padding blank in GOOD(), the last byte of the name, so the check has to reach
    // past the visible letters.
    SLOT.FILENAME[7] = static_cast<uint8_t>(BAD);
    EXPECT_EQ(DIRSCORE(SLOT), 0) << BAD;
  }
}

// Each case under the system's rules, --deleted, --any-writer, and both.
const RULESCASE RULESCASES[] = {
    {"an intact entry", [](DIRTYPE&) {}, 11, 11, 11, 11},
    {"deleted: the lost first byte counts as a letter", [](DIRTYPE& S) { S.FILENAME[0] = 0xE5; }, 0,
     11, 0, 11},
    {"deleted, in lower case",
     [](DIRTYPE& S) {
       // Under --deleted the lost first byte counts one and the two blanks two. That makes 3, just
       // above the 2 up to which CHECKRULESCASES takes a slot as refused.
       std::memcpy(S.FILENAME,
                   "\xE5"
                   "eadme  txt",
                   11);
     },
     0, 3, 0, 3},
    {"deleted with a character a name may not hold",
     [](DIRTYPE& S) {
       // --deleted excuses the first byte only; the rest of the name is still checked.
       S.FILENAME[0] = 0xE5;
       S.FILENAME[3] = '+';
     },
     0, 0, 0, 0},
    {"deleted and written 1980-01-01",
     [](DIRTYPE& S) {
       // Two rules are broken at once and each option lifts one of them, so the slot scores only
       // when both are on.
       S.FILENAME[0] = 0xE5;
       SETWORD(S.DIRDATE, DATEWORD(1980, 1, 1));
     },
     0, 0, 0, 11},
    {"0x05 stays refused", [](DIRTYPE& S) { S.FILENAME[0] = 0x05; }, 0, 0, 0, 0},
    {"DOSBox: a write date and time of 0",
     [](DIRTYPE& S) {
       // A date word of 0 has the year field of 1980, which --any-writer lets through; the zero
       // month and day are not judged, and a zero time is midnight.
       SETWORD(S.DIRDATE, 0);
       SETWORD(S.DIRTIME, 0);
     },
     0, 0, 11, 11},
    {"a camera without a clock: 1980-01-01",
     [](DIRTYPE& S) { SETWORD(S.DIRDATE, DATEWORD(1980, 1, 1)); }, 0, 0, 11, 11},
    {"written 1983-12-31", [](DIRTYPE& S) { SETWORD(S.DIRDATE, DATEWORD(1983, 12, 31)); }, 0, 0, 11,
     11},
    {"an empty file with cluster 0xFFFFFFFF was never held against it",
     [](DIRTYPE& S) {
       SETLONG(S.FILESIZE, 0);
       SETWORD(S.DIRHICLUSTER, 0xFFFF);
       SETWORD(S.CLUSTER, 0xFFFF);
     },
     11, 11, 11, 11},
    {"written at 60 seconds stays refused",
     [](DIRTYPE& S) { SETWORD(S.DIRTIME, TIMEWORD(10, 10, 30)); }, 0, 0, 0, 0},
    {"written at hour 25 stays refused", [](DIRTYPE& S) { SETWORD(S.DIRTIME, TIMEWORD(25, 0, 0)); },
     0, 0, 0, 0},
    {"created at minute 60 stays refused",
     [](DIRTYPE& S) { SETWORD(S.DIRCREATETIME, TIMEWORD(1, 60, 1)); }, 0, 0, 0, 0},
    {"MILLISEC 201 stays refused", [](DIRTYPE& S) { S.MILLISEC = 201; }, 0, 0, 0, 0},
    {"a character a name may not hold stays refused", [](DIRTYPE& S) { S.EXT[1] = '|'; }, 0, 0, 0,
     0},
    {"a NUL stays refused",
     [](DIRTYPE& S) {
       // The zero date alone would pass under --any-writer, so the 0 in that column comes from the
       // NUL.
       S.FILENAME[4] = 0;
       SETWORD(S.DIRDATE, 0);
     },
     0, 0, 0, 0},
};

// The check sets the global SCORING for each case and puts the default rules back, so the DIRSCORE
// tests give the same results whether they run before or after it.
TEST(DIRSCOREBY, EachOptionRelaxesItsOwnRulesAndNoOther) { CHECKRULESCASES(RULESCASES, GOOD()); }

}  // namespace
