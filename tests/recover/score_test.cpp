#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "dirent/score.h"
#include "dirent/name_rules.h"
#include "tests/image_writer.h"
#include "tests/stored_values.h"

namespace {

struct SCORECASE {
  const char* WHAT;
  std::function<void(DIRTYPE&)> CHANGE;
  uint16_t SCORE;
};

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
      {"an invalid character in the access date", [](DIRTYPE& S) { SETWORD(S.LASTACCESSDATE, 0x5B21); }, 0},
      {"other NT and access date bytes", [](DIRTYPE& S) { S.NT = 0x18; SETWORD(S.LASTACCESSDATE, 0x4A21); }, 16},
      {"the attribute byte is not judged", [](DIRTYPE& S) { S.ATTRIBUTE = ';'; }, 16},
      {"a creation time in MILLISEC", [](DIRTYPE& S) { S.MILLISEC = 1; }, 0},
      {"a creation time", [](DIRTYPE& S) { SETWORD(S.DIRCREATETIME, 0x0100); }, 0},
      {"a creation date", [](DIRTYPE& S) { SETWORD(S.DIRCREATEDATE, 0x0001); }, 0},
      {"a high cluster word", [](DIRTYPE& S) { SETWORD(S.DIRHICLUSTER, 1); }, 0},
      {"written before 1984", [](DIRTYPE& S) { SETWORD(S.DIRDATE, DATEWORD(1983, 12, 31)); }, 0},
      {"written at 60 seconds", [](DIRTYPE& S) { SETWORD(S.DIRTIME, TIMEWORD(10, 10, 30)); }, 0},
      {"hours 25 to 31 are not judged", [](DIRTYPE& S) { SETWORD(S.DIRTIME, TIMEWORD(31, 0, 0)); }, 16},
      {"minutes 60 to 63 are not judged", [](DIRTYPE& S) { SETWORD(S.DIRTIME, TIMEWORD(1, 63, 0)); }, 16},
  };
  for (const SCORECASE& C : CASES) {
    SCOPED_TRACE(C.WHAT);
    DIRTYPE SLOT = PLAINSLOT("README  TXT", 0x20, 5, 100);
    C.CHANGE(SLOT);
    EXPECT_EQ(DIRSCORE(SLOT), C.SCORE);
  }
}

}  // namespace
