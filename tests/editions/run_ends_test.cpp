// Where the inventory's walk ends a folder's run, in process: TAKEINVENTORY on small volumes that
// each end a run one way, for fatfetch on FAT32 and for recover on FAT16.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/editions/inventory_runs.h"
#include "tests/fixtures/folders.h"

namespace {

struct RUNENDCASE {
  const char* WHAT;
  RUNEND END;
  uint32_t DSLOTS;  // slots of \D
  bool DCUT;        // \D's run ended at the first slot of a later cluster: it may go on
};

using RUNENDS = INVENTORYTEST;

TEST_F(RUNENDS, EachEndStopsTheRunAndNoClusterIsListedTwice) {
  const RUNENDCASE CASES[] = {
      {"the end slot: the cluster after is no part of \\D", BYENDSLOT, 10, false},
      {"a cluster some run walked already: its entries stand under that run", BYWALKEDRUN, 16,
       true},
      {"another folder's head: its entries stand under it", BYFOLDERHEAD, 16, true},
      {"the volume's end: \\D's full cluster is the last, and nothing lies past it to go on in",
       BYVOLUMEEND, 16, false},
  };
  for (const RUNENDCASE& C : CASES) {
    SCOPED_TRACE(C.WHAT);
    INVENTORY ALL;
    TAKEWHOLEINVENTORY(RUNENDVOLUME(TESTEDKIND, C.END, C.DSLOTS), IN("v.img"), ALL);
    if (HasFatalFailure()) return;
    EXPECT_EQ(HOLDERS(ALL, "N2"), std::vector<std::string>{"D"});
    EXPECT_EQ(HOLDERS(ALL, "N15").size(), C.DSLOTS == 16 ? 1u : 0u);
    const std::vector<std::string> LATE = HOLDERS(ALL, "LATE.TXT");
    if (C.END == BYENDSLOT) {
      // No walked folder reached that cluster: the pass over the data region finds it.
      EXPECT_EQ(LATE.size(), 1u);
      EXPECT_NE(LATE, std::vector<std::string>{"D"});
    } else if (C.END == BYVOLUMEEND) {
      EXPECT_TRUE(LATE.empty());
    } else {
      EXPECT_EQ(LATE, std::vector<std::string>{C.END == BYWALKEDRUN ? "E" : "F"});
    }
    bool DCUT = false;
    for (const CUTFOLDER& CUT : ALL.CUTSHORT)
      DCUT = DCUT || (CUT.FOLDER >= 0 && ALL.ENTRIES[size_t(CUT.FOLDER)].NAME == "D");
    EXPECT_EQ(DCUT, C.DCUT);
  }
}

// Another folder's head ends a run whatever its score, as the one-file search has it: \D fills
// its one cluster, and the next is \F's head, whose "." DOS's rules refuse. That refusal is one
// loss, \F's own (its entry is in the root, its head lost with its "."): \D's run never took
// \F's cluster for its own, so the folder below \D loses nothing.
TEST_F(RUNENDS, AnotherFoldersHeadEndsTheRunWhateverItsScore) {
  const struct {
    const char* PATH;
    uint32_t REFUSED;  // REFUSEDFORWRITER
  } CASES[] = {{"C:\\", 1}, {"C:\\D", 0}, {"C:\\F", 1}};
  for (const auto& C : CASES) {
    SCOPED_TRACE(C.PATH);
    INVENTORY ALL;
    TAKEINVENTORYOF(RUNENDVOLUME(TESTEDKIND, BYREFUSEDHEAD, 16), IN("v.img"), C.PATH, ALL);
    if (HasFatalFailure()) return;
    EXPECT_EQ(ALL.REFUSEDFORWRITER, C.REFUSED);
    // \F's entries were refused with its ".": \D's run did not go on into them.
    EXPECT_TRUE(HOLDERS(ALL, "LATE.TXT").empty());
    if (C.PATH == std::string("C:\\")) {
      bool DCUT = false;  // \D may go on where only the FAT knows, past \F's head
      for (const CUTFOLDER& CUT : ALL.CUTSHORT)
        DCUT = DCUT || (CUT.FOLDER >= 0 && ALL.ENTRIES[size_t(CUT.FOLDER)].NAME == "D");
      EXPECT_TRUE(DCUT);
    }
  }
}

}  // namespace
