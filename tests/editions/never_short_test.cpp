// The rules that end a search at once and that say why a slot was refused, checked against the
// edition's own score: they may never disagree with it.

#include <gtest/gtest.h>

#include <cstring>

#include "dirent/name_rules.h"
#include "dirent/score.h"
#include "dirent/slot_name.h"
#include "recovery/outcome.h"
#include "tests/image_writer.h"

namespace {

// The slot's name as the walk compares it with a path element.
std::string TYPEDFORM(const DIRTYPE& SLOT) {
  std::string BASE(reinterpret_cast<const char*>(SLOT.FILENAME), 8),
      EXT(reinterpret_cast<const char*>(SLOT.EXT), 3);
  while (!BASE.empty() && BASE.back() == ' ') BASE.pop_back();
  while (!EXT.empty() && EXT.back() == ' ') EXT.pop_back();
  return EXT.empty() ? BASE : BASE + "." + EXT;
}

// Soundness: a name that some accepted slot types as is never called impossible. Slots are drawn
// from the bytes that make names odd: dots, blanks, a refused character, a code page letter.
TEST(NEVERASHORTNAME, NeverRefusesANameSomeAcceptedSlotHas) {
  BUILDINVALID();
  const uint8_t ALPHABET[] = {'A', 'B', '.', ' ', '+', 0x8E, '~', '1'};
  uint32_t STATE = 12345;
  int ACCEPTED = 0;
  for (int ROUND = 0; ROUND < 200000; ++ROUND) {
    DIRTYPE SLOT = PLAINSLOT("", 0x20, 5, 10);
    uint8_t NAME11[11];
    for (uint8_t& BYTE : NAME11) {
      STATE = STATE * 1103515245u + 12345u;
      BYTE = ALPHABET[(STATE >> 16) % sizeof ALPHABET];
    }
    std::memcpy(SLOT.FILENAME, NAME11, 8);
    std::memcpy(SLOT.EXT, NAME11 + 8, 3);
    if (DIRSCORE(SLOT) <= 2) continue;
    ++ACCEPTED;
    const std::string NAME = TYPEDFORM(SLOT);
    ASSERT_TRUE(TYPEDNAMEIS(SLOT, NAME));
    ASSERT_EQ(NEVERASHORTNAME(NAME), "") << "'" << NAME << "' is the name of an accepted slot";
  }
  EXPECT_GT(ACCEPTED, 10000);
}

TEST(NEVERASHORTNAME, TheNamesNoSlotHasAndWhy) {
  BUILDINVALID();
  const struct {
    const char* NAME;
    const char* WHY;  // words the reason holds; "" when a slot can have the name
  } CASES[] = {
      {"README.TXT", ""},
      {"A.TEXT", ""},  // stored as the 8-byte name "A.TEXT" with no extension
      {"A.B.C", ""},   // the name "A.B", the extension "C"
      {".TXT", ""},    // a blank name with an extension
      {"12345678.123", ""},
      {"ABCDEFGHI", "longer than the 8 characters"},
      {"ABCDEFGHI.TXT", "before the dot is longer than 8"},
      {"ABCDEFG.TEXT", "extension is longer than 3"},
      {"ABCDEFGH.T.X", ""},  // a dot in the extension: "T.X"
      {"A\x01.TXT", ""},     // the score does not refuse a control byte
      {"AB.CDEFGH.IJKL", "no name of up to 8"},
      {"A+B.TXT", "'+'"},
      {"A\"B", "'\"'"},
  };
  for (const auto& C : CASES) {
    SCOPED_TRACE(C.NAME);
    const std::string WHY = NEVERASHORTNAME(C.NAME);
    if (*C.WHY == '\0') EXPECT_EQ(WHY, "");
    else EXPECT_NE(WHY.find(C.WHY), std::string::npos) << WHY;
  }
}

// FIRSTREFUSAL names a rule exactly when the score refuses the slot, for random slots and for
// a plain one with one field changed at a time.
TEST(FIRSTREFUSAL, RefusesExactlyTheSlotsTheScoreRefuses) {
  BUILDINVALID();
  uint32_t STATE = 777;
  for (int ROUND = 0; ROUND < 200000; ++ROUND) {
    DIRTYPE SLOT = PLAINSLOT("FILE    TXT", 0x20, 5, 10);
    uint8_t* BYTES = reinterpret_cast<uint8_t*>(&SLOT);
    for (int CHANGE = 0; CHANGE < 1 + ROUND % 3; ++CHANGE) {
      STATE = STATE * 1103515245u + 12345u;
      BYTES[(STATE >> 8) % 32] = static_cast<uint8_t>(STATE >> 24);
    }
    ASSERT_EQ(DIRSCORE(SLOT) > 2, FIRSTREFUSAL(SLOT) == NOREFUSAL) << "round " << ROUND;
  }
  DIRTYPE GONE = PLAINSLOT("FILE    TXT", 0x20, 5, 10);
  GONE.FILENAME[0] = DELETEDMARK;
  EXPECT_EQ(FIRSTREFUSAL(GONE), REFUSEDDELETED);
  DIRTYPE OLD = PLAINSLOT("FILE    TXT", 0x20, 5, 10);
  SETWORD(OLD.DIRDATE, uint16_t(3 << 9 | 1 << 5 | 1));  // 1983
  EXPECT_EQ(FIRSTREFUSAL(OLD), REFUSEDEARLYDATE);
  EXPECT_TRUE(ANYWRITERRELAXES(FIRSTREFUSAL(OLD)));
}

// A byte above its bound in REFUSEDABOVE makes the score 0 under every set of rules, whatever
// the other bytes: slots a few random bytes away from a plain one (accepted or not), each with
// one byte set above its bound. A bound itself is a value some accepted slot holds.
TEST(REFUSEDABOVE, AByteAboveItsBoundIsRefusedUnderEveryRule) {
  BUILDINVALID();
  const SCORERULES RULES[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  uint32_t STATE = 4242;
  int BOUNDED = 0;
  for (int I = 0; I < 32; ++I) {
    if (REFUSEDABOVE[I] == 255) continue;
    ++BOUNDED;
    DIRTYPE PLAIN = PLAINSLOT("FILE    TXT", 0x20, 5, 10);
    reinterpret_cast<uint8_t*>(&PLAIN)[I] = REFUSEDABOVE[I];
    if (I >= 12)
      reinterpret_cast<uint8_t*>(&PLAIN)[I - 1] = 0;  // the stamp word's other fields valid
    EXPECT_GT(DIRSCOREBY(PLAIN, RULES[0]), 2) << "byte " << I << " at its bound";
    for (int ROUND = 0; ROUND < 20000; ++ROUND) {
      DIRTYPE SLOT = PLAINSLOT("FILE    TXT", 0x20, 5, 10);
      uint8_t* BYTES = reinterpret_cast<uint8_t*>(&SLOT);
      if (ROUND % 2) BYTES[0] = DELETEDMARK;
      for (int CHANGE = 0; CHANGE < ROUND % 4; ++CHANGE) {
        STATE = STATE * 1103515245u + 12345u;
        BYTES[(STATE >> 8) % 32] = static_cast<uint8_t>(STATE >> 24);
      }
      STATE = STATE * 1103515245u + 12345u;
      BYTES[I] =
          static_cast<uint8_t>(REFUSEDABOVE[I] + 1 + (STATE >> 16) % (255 - REFUSEDABOVE[I]));
      for (const SCORERULES& R : RULES) {
        ASSERT_EQ(DIRSCOREBY(SLOT, R), 0)
            << "byte " << I << " = " << int(BYTES[I]) << ", round " << ROUND;
      }
    }
  }
  if (TESTEDKIND == FAT32) {
    EXPECT_EQ(BOUNDED, 3);  // the fine time, and the hours of both times
  }
}

}  // namespace
