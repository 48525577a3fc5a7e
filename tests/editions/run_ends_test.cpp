// Where the inventory's walk ends a folder's run, in process: TAKEINVENTORY on small volumes that
// each end a run one way, for fatfetch on FAT32 and for recover on FAT16.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dirent/name_rules.h"
#include "inventory/walk.h"
#include "platform/host.h"
#include "tests/image_writer.h"
#include "tests/program_runner.h"

namespace {

// How the cluster after \D's one full cluster of slots (N0 to N15) begins.
enum AFTERD : uint8_t {
  ENDSLOT,     // \D holds fewer slots: its end slot ends it
  WALKEDRUN,   // a run walked already: \E's entry, before \D's, names that cluster
  FOLDERHEAD,  // another folder's head: \F, with its "." and ".."
};

struct RUNENDCASE {
  const char* WHAT;
  AFTERD AFTER;
  uint32_t DSLOTS;  // slots of \D
  bool DCUT;        // \D's run ended at the first slot of a later cluster: it may go on
};

class RUNENDS : public TEMPFOLDERTEST {
 protected:
  // The volume of C, with LATE.TXT in the cluster after \D's first; the inventory of C:\ in ALL.
  void WALK(const RUNENDCASE& C) {
    VOLUMESHAPE SHAPE;
    SHAPE.KIND = TESTEDKIND;
    VOLUME V = NEWVOLUME(SHAPE);
    DIRECTORY ROOT = ROOTDIRECTORY(V);
    const uint32_t SLOTSPERCLUSTER = 512 / 32;
    DIRECTORY D;
    D.CLUSTER = ALLOCATE(V, 1);
    const uint32_t NEXT = D.CLUSTER + 1;
    if (C.AFTER == WALKEDRUN) {
      ALLOCATE(V, 1);
      DIRECTORY E;
      E.CLUSTER = NEXT;
      ADDSLOT(V, E, PLAINSLOT(STOREDNAME("LATE.TXT"), 0x20, 0, 0));
      ADDSLOT(V, ROOT, PLAINSLOT(STOREDNAME("E"), 0x10, NEXT, 0));
    }
    ADDSLOT(V, ROOT, PLAINSLOT(STOREDNAME("D"), 0x10, D.CLUSTER, 0));
    ASSERT_LE(C.DSLOTS, SLOTSPERCLUSTER);
    FILLSLOTS(V, D, C.DSLOTS);
    if (C.AFTER == FOLDERHEAD) {
      DIRECTORY F = ADDDIRECTORY(V, ROOT, "F");
      ASSERT_EQ(F.CLUSTER, NEXT);
      ADDSLOT(V, F, PLAINSLOT(STOREDNAME("LATE.TXT"), 0x20, 0, 0));
    }
    if (C.AFTER == ENDSLOT) {  // the cluster after \D's holds what a full \D would run on into
      DIRECTORY LATER;
      LATER.CLUSTER = ALLOCATE(V, 1);
      ASSERT_EQ(LATER.CLUSTER, NEXT);
      ADDSLOT(V, LATER, PLAINSLOT(STOREDNAME("LATE.TXT"), 0x20, 0, 0));
    }
    WIPEFATS(V);
    SAVEVOLUME(V, IN("v.img"));
    FORGETDRIVES();
    BUILDINVALID();
    std::string PROBLEM;
    ASSERT_TRUE(MAPDRIVE("C=" + IN("v.img"), PROBLEM)) << PROBLEM;
    std::string SOURCE = "C:\\";
    VOLUMELAYOUT LAYOUT;
    ASSERT_EQ(TAKEINVENTORY(SOURCE, false, true, ALL, LAYOUT, PROBLEM), WALKED) << PROBLEM;
  }
  // The folders that hold an entry of NAME, by their names ("" for the root), as walked.
  std::vector<std::string> HOLDERS(const std::string& NAME) const {
    std::vector<std::string> FOLDERS;
    for (const ENTRYRECORD& E : ALL.ENTRIES)
      if (E.NAME == NAME) FOLDERS.push_back(E.PARENT < 0 ? "" : ALL.ENTRIES[size_t(E.PARENT)].NAME);
    return FOLDERS;
  }
  INVENTORY ALL;
};

TEST_F(RUNENDS, EachEndStopsTheRunAndNoClusterIsListedTwice) {
  const RUNENDCASE CASES[] = {
      {"the end slot: the cluster after is no part of \\D", ENDSLOT, 10, false},
      {"a cluster some run walked already: its entries stand under that run", WALKEDRUN, 16, true},
      {"another folder's head: its entries stand under it", FOLDERHEAD, 16, true},
  };
  for (const RUNENDCASE& C : CASES) {
    SCOPED_TRACE(C.WHAT);
    ALL = INVENTORY();
    WALK(C);
    if (HasFatalFailure()) return;
    EXPECT_EQ(HOLDERS("N2"), std::vector<std::string>{"D"});
    const std::vector<std::string> LATE = HOLDERS("LATE.TXT");
    if (C.AFTER == ENDSLOT) {
      // No walked folder reached that cluster: the pass over the data region finds it.
      EXPECT_EQ(LATE.size(), 1u);
      EXPECT_NE(LATE, std::vector<std::string>{"D"});
    } else {
      EXPECT_EQ(LATE, std::vector<std::string>{C.AFTER == WALKEDRUN ? "E" : "F"});
    }
    bool DCUT = false;
    for (const CUTFOLDER& CUT : ALL.CUTSHORT)
      DCUT = DCUT || (CUT.FOLDER >= 0 && ALL.ENTRIES[size_t(CUT.FOLDER)].NAME == "D");
    EXPECT_EQ(DCUT, C.DCUT);
  }
}

}  // namespace
