// The inventory's own rules, in process, on the fixtures named by their faults: a later cluster
// reachable two ways, the order of the orphans, and namesakes in each placement, with the fetch
// path the listing gives each checked against what the one-file command copies. For fatfetch on
// FAT32 and for recover on FAT16.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inventory/record.h"
#include "recovery/driver.h"
#include "tests/editions/inventory_runs.h"
#include "tests/fixtures/folders.h"

namespace {

using INVENTORYRULES = INVENTORYTEST;

// \D runs on into the cluster after its first, which \E's entry names too, or which the pass over
// the data region meets as a run no entry names: whichever way reaches it first lists its entries,
// once. \E, read after \D, holds nothing of it; a lost folder's run, read after every live one,
// ends where it meets the cluster \E walked.
TEST_F(INVENTORYRULES, ALaterClusterReachableTwoWaysIsListedOnce) {
  const struct {
    const char* WHAT;
    TWOWAYS WAY;
    const char* HOLDER;  // the folder LATE.TXT stands in
  } CASES[] = {
      {"\\D's run, then \\E's entry", RUNTHENENTRY, "D"},
      {"\\D's run, then the pass", RUNTHENPASS, "D"},
      {"\\E's entry, then a lost folder's run", ENTRYTHENORPHAN, "E"},
  };
  for (const auto& C : CASES) {
    SCOPED_TRACE(C.WHAT);
    INVENTORY ALL;
    TAKEWHOLEINVENTORY(TWOWAYSVOLUME(TESTEDKIND, C.WAY), IN("v.img"), ALL);
    if (HasFatalFailure()) return;
    EXPECT_EQ(HOLDERS(ALL, "LATE.TXT"), std::vector<std::string>{C.HOLDER});
    EXPECT_EQ(HOLDERS(ALL, "N2").size(), 1u);
    size_t FOUND = 0;
    for (const ENTRYRECORD& E : ALL.ENTRIES) FOUND += E.FOUNDFOLDER;
    EXPECT_EQ(FOUND, C.WAY == ENTRYTHENORPHAN ? 1u : 0u);
    EXPECT_EQ(ALL.ORDER.size(), ALL.ENTRIES.size());
  }
}

// The found folders, at the top after the live entries: first the heads whose ".." names no
// orphan head (in the data region's order), then the runs with no "." entry, then the heads
// whose parent is an orphan head; a found folder takes the name of an entry found elsewhere that
// names its cluster. Each one's entries stand under it.
TEST_F(INVENTORYRULES, OrphansAreListedHeadsFirstThenFragmentsThenTheHeadsOfOrphans) {
  ORPHANLAYOUT AT;
  INVENTORY ALL;
  TAKEWHOLEINVENTORY(ORPHANVOLUME(TESTEDKIND, AT), IN("v.img"), ALL);
  if (HasFatalFailure()) return;
  std::vector<std::string> PATHS;
  for (const int32_t I : ALL.ORDER) PATHS.push_back(ENTRYPATH(ALL, ALL.ENTRIES[size_t(I)]));
  const std::string FOUND = "C:\\FOUND.000\\";
  const std::string FRAGMENT = FOUND + "DIR" + std::to_string(AT.FRAGMENT);
  const std::string OTHER = FOUND + "DIR" + std::to_string(AT.OTHER);
  const std::string CHILD = FOUND + "DIR" + std::to_string(AT.CHILD);
  const std::vector<std::string> EXPECTED = {
      FOUND + "PICS",      FOUND + "PICS\\ONE.TXT", OTHER, OTHER + "\\FOUR.TXT",  FRAGMENT,
      FRAGMENT + "\\PICS", FRAGMENT + "\\TWO.TXT",  CHILD, CHILD + "\\THREE.TXT",
  };
  EXPECT_EQ(PATHS, EXPECTED);
  for (const ENTRYRECORD& E : ALL.ENTRIES) EXPECT_EQ(E.STATE, ORPHANENTRY) << E.NAME;
}

// What the listing and the one-file command make of the README.TXT files of one placement, each
// known by its size: the fetch path the listing gives it ("" for none), for each edition.
struct NAMESAKEFETCH {
  uint32_t SIZE;
  const char* FAT32FETCH;
  const char* FAT16FETCH;
};

// What C:\README.TXT gives: the size of the file it copies (0: none), and the exit status.
struct ROOTSCANCOPY {
  uint32_t SIZE;
  int STATUS;
};

struct NAMESAKECASE {
  const char* WHAT;
  NAMESAKEPLACE PLACE;
  std::vector<NAMESAKEFETCH> FETCHES;  // README.TXT and OTHER.TXT
  ROOTSCANCOPY FAT32COPY, FAT16COPY;
};

// The slot the root scan takes for ELEMENT, by its size; 0 when it takes none.
uint32_t ROOTSCANSIZE(const std::string& ELEMENT) {
  DIRTYPE SLOT;
  uint64_t BYTE = 0;
  return ROOTSCANTAKES(ELEMENT, SLOT, BYTE) ? LONGVALUE(SLOT.FILESIZE) : 0;
}

// The listing never promises a path that copies another file: every fetch path it gives copies its
// own entry's bytes, whole and with nothing doubtful, and an entry the root scan may not take for
// certain gets none. C:\README.TXT copies what the root scan's rule takes: the root's own, placed
// in the root by its first cluster or by a folder's "..", else the one outside every folder, else
// the first of a folder's (66 where nothing tells a folder's later cluster from the root's).
// recover's root is its fixed area alone.
TEST_F(INVENTORYRULES, ANamesakesFetchPathCopiesThatVeryFileInEachPlacement) {
  const char *D1 = "C:\\DIR1\\README.TXT", *RD = "C:\\README.TXT", *OT = "C:\\OTHER.TXT",
             *D1OT = "C:\\DIR1\\OTHER.TXT";
  const NAMESAKECASE CASES[] = {
      {"the root's own, then a folder's",
       ROOTTHENFOLDER,
       {{900, RD, RD}, {800, D1, D1}, {600, D1OT, D1OT}},
       {900, 0},
       {900, 0}},
      {"a folder's, then the root's own in a later cluster nothing places",
       FOLDERTHENROOTLATER,
       {{900, D1, D1}, {800, RD, ""}, {600, OT, ""}},
       {800, 0},
       {0, 1}},
      {"a folder's, then the root's own in a later cluster a folder's '..' places",
       FOLDERTHENROOTPLACED,
       {{900, D1, D1}, {800, RD, ""}, {600, OT, ""}},
       {800, 0},
       {0, 1}},
      {"a lost folder's, then the root's own in a later cluster nothing places",
       ORPHANTHENROOTLATER,
       {{900, "", ""}, {800, "", ""}, {600, OT, ""}},
       {900, 66},
       {0, 1}},
      {"a lost folder's, then the root's own in a later cluster a folder's '..' places",
       ORPHANTHENROOTPLACED,
       {{900, "", ""}, {800, RD, ""}, {600, OT, ""}},
       {800, 0},
       {0, 1}},
      {"two in one folder",
       TWOINONEFOLDER,
       {{900, D1, D1}, {800, "", ""}, {600, D1OT, D1OT}},
       {900, 0},
       {0, 1}},
      {"a grown folder's later cluster, then the root's: nothing tells them apart",
       GROWNTHENROOTLATER,
       {{900, "", ""}, {800, "", ""}, {600, OT, ""}},
       {900, 66},
       {0, 1}},
  };
  const bool BIG = TESTEDKIND == FAT32;
  for (const NAMESAKECASE& C : CASES) {
    SCOPED_TRACE(C.WHAT);
    INVENTORY ALL;
    TAKEWHOLEINVENTORY(NAMESAKEVOLUME(TESTEDKIND, C.PLACE), IN("v.img"), ALL);
    if (HasFatalFailure()) return;
    const ROOTSCANCOPY& COPY = BIG ? C.FAT32COPY : C.FAT16COPY;
    EXPECT_EQ(ROOTSCANSIZE("README.TXT"), COPY.SIZE);
    const ONEFILERUN ROOTS = ONEFILE(FOLDER, "C:\\README.TXT");
    EXPECT_EQ(ROOTS.STATUS, COPY.STATUS) << ROOTS.ERR;
    EXPECT_TRUE(ROOTS.COPIED == (COPY.SIZE ? BYTESTEXT(NAMESAKEBYTES(COPY.SIZE)) : ""));
    for (const NAMESAKEFETCH& F : C.FETCHES) {
      SCOPED_TRACE(F.SIZE);
      const ENTRYRECORD* ENTRY = nullptr;
      for (const ENTRYRECORD& E : ALL.ENTRIES)
        if (!E.ISDIR && E.SIZE == F.SIZE) ENTRY = &E;
      ASSERT_NE(ENTRY, nullptr);
      std::string FETCH;
      if (!ENTRYFETCH(ALL, *ENTRY, FETCH)) FETCH.clear();
      EXPECT_EQ(FETCH, BIG ? F.FAT32FETCH : F.FAT16FETCH) << ENTRYPATH(ALL, *ENTRY);
      if (FETCH.empty()) continue;
      // The listing's promise, held against the one-file command itself.
      const ONEFILERUN ONE = ONEFILE(FOLDER, FETCH);
      EXPECT_EQ(ONE.STATUS, 0) << ONE.ERR;
      EXPECT_TRUE(ONE.COPIED == BYTESTEXT(NAMESAKEBYTES(F.SIZE))) << FETCH << ": " << ONE.ERR;
      if (FETCH.find('\\', 3) == std::string::npos) {
        EXPECT_EQ(ROOTSCANSIZE(FETCH.substr(3)), F.SIZE) << FETCH;
      }
    }
  }
}

}  // namespace
