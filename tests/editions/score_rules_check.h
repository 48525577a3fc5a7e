#pragma once
// One table of entries judged under each set of rules, run against the score of the edition the
// test binary links: the same check for both editions, their own cases and intact entry.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>

#include "dirent/name_rules.h"
#include "dirent/score.h"

// An intact entry changed by CHANGE, and its score under the system's rules, --deleted,
// --any-writer, and both.
struct RULESCASE {
  const char* WHAT;
  std::function<void(DIRTYPE&)> CHANGE;
  uint16_t STRICT, DELETED, ANYWRITER, BOTH;
};

// Each case of CASES, applied to INTACT: DIRSCOREBY under each set of rules, DIRSCORE under the
// run's rules, and whether only --any-writer's rules refuse it.
template <size_t N>
void CHECKRULESCASES(const RULESCASE (&CASES)[N], const DIRTYPE& INTACT) {
  BUILDINVALID();
  for (const RULESCASE& C : CASES) {
    SCOPED_TRACE(C.WHAT);
    DIRTYPE SLOT = INTACT;
    C.CHANGE(SLOT);
    EXPECT_EQ(DIRSCOREBY(SLOT, SCORERULES{false, false}), C.STRICT);
    EXPECT_EQ(DIRSCOREBY(SLOT, SCORERULES{true, false}), C.DELETED);
    EXPECT_EQ(DIRSCOREBY(SLOT, SCORERULES{false, true}), C.ANYWRITER);
    EXPECT_EQ(DIRSCOREBY(SLOT, SCORERULES{true, true}), C.BOTH);
    SCORING = SCORERULES{true, true};
    EXPECT_EQ(DIRSCORE(SLOT), C.BOTH);  // DIRSCORE judges by the run's rules
    SCORING = SCORERULES();
    EXPECT_EQ(DIRSCORE(SLOT), C.STRICT);
    // An entry refused only by what --any-writer relaxes, with and without --deleted.
    EXPECT_EQ(ACCEPTEDONLYWITHANYWRITER(SLOT, SCORERULES{false, false}),
              C.STRICT <= 2 && C.ANYWRITER > 2);
    EXPECT_EQ(ACCEPTEDONLYWITHANYWRITER(SLOT, SCORERULES{true, false}),
              C.DELETED <= 2 && C.BOTH > 2);
  }
}
