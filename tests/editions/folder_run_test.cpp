// The reader of a folder's run, in process, on small volumes that each end a run one way, for
// fatfetch on FAT32 and for recover on FAT16; and the root scan's choice among the slots of a
// name, on lists of slots as the scan meets them.

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "dirent/name_rules.h"
#include "dirent/score.h"
#include "dirent/slot_name.h"
#include "disk/stored_numbers.h"
#include "platform/drive_table.h"
#include "recovery/folder_run.h"
#include "recovery/root_placement.h"
#include "recovery/volume_layout.h"
#include "tests/image_writer.h"
#include "tests/program_runner.h"

namespace {

// What follows \D's first cluster, whose slots are N0 up to DSLOTS - 1.
enum AFTERD : uint8_t {
  NOTHINGAFTER,  // a cluster of zeros
  LATESLOTS,     // a cluster of plausible slots that no folder's head begins
  HEADAFTER,    // \F's head, with its "." and ".."
  REFUSEDHEADAFTER,   // \F's head, its "." dated 0, which the score refuses (no --any-writer)
};

struct RUNCASE {
  const char* WHAT;
  uint32_t DSLOTS;  // slots of \D's first cluster (16 fill it)
  AFTERD AFTER;
  bool CHAINED;       // \D holds its two clusters by a FAT chain (the FATs kept)
  bool WALKED;        // the cluster after \D's first was read by a run walked before
  bool ATVOLUMEEND;   // \D's one cluster is the volume's last
  WHYRUNENDS END;     // why the run ends
  uint64_t CLUSTERS;  // clusters yielded
  uint32_t ENDSAT;    // the end slot's number in the last cluster yielded (16: none)
  bool FULLCLUSTER;   // ENDEDATFULLCLUSTER
};

class FOLDERRUNS : public TEMPFOLDERTEST {
 protected:
  // Drive C: is forgotten after each test, so that the tests after it map their own.
  void TearDown() override {
    FORGETDRIVES();
    TEMPFOLDERTEST::TearDown();
  }
  // Builds the volume of C and opens it; D receives \D's first cluster.
  void OPEN(const RUNCASE& C, uint32_t& D) {
    SCORING = SCORERULES();  // the system's own rules: a "." dated 0 is refused
    VOLUMESHAPE SHAPE;
    SHAPE.KIND = TESTEDKIND;
    SHAPE.TOTALSECTORS = 8192;  // FAT16: clusters enough that its FATs are 16-bit ones
    VOLUME V = NEWVOLUME(SHAPE);
    DIRECTORY ROOT = ROOTDIRECTORY(V);
    DIRECTORY DIR;
    if (C.ATVOLUMEEND) {
      DIR.CLUSTER = V.SHAPE.TOTALSECTORS - 1 - V.DATASTART + 2;  // one sector a cluster
    } else {
      DIR.CLUSTER = ALLOCATE(V, C.CHAINED ? 2 : 1);
      DIR.CLUSTERS = C.CHAINED ? 2 : 1;
    }
    D = DIR.CLUSTER;
    ADDSLOT(V, ROOT, PLAINSLOT(STOREDNAME("D"), 0x10, DIR.CLUSTER, 0));
    FILLSLOTS(V, DIR, C.DSLOTS);
    if (C.CHAINED) FILLSLOTS(V, DIR, 32);  // its second cluster full too
    DIRECTORY LATER;
    if (C.AFTER == LATESLOTS || C.CHAINED) {
      LATER.CLUSTER = ALLOCATE(V, 1);
      ADDSLOT(V, LATER, PLAINSLOT(STOREDNAME("LATE.TXT"), 0x20, 0, 0));
    }
    if (C.AFTER == HEADAFTER || C.AFTER == REFUSEDHEADAFTER) {
      DIRECTORY F = ADDDIRECTORY(V, ROOT, "F");
      ASSERT_EQ(F.CLUSTER, DIR.CLUSTER + 1);
      if (C.AFTER == REFUSEDHEADAFTER) {
        DIRTYPE DOT = PLAINSLOT(".          ", 0x10, F.CLUSTER, 0);
        SETWORD(DOT.DIRDATE, 0);
        PUTSLOTAT(V, CLUSTEROFFSET(V, F.CLUSTER), DOT);
      }
      ADDSLOT(V, F, PLAINSLOT(STOREDNAME("LATE.TXT"), 0x20, 0, 0));
    }
    if (C.CHAINED) WRITEFATS(V);
    else WIPEFATS(V);
    VOLUMELAYOUT LAYOUT;
    OPENSAVED(V, LAYOUT);
  }
  // Saves V as v.img, maps drive C: to it and opens its LAYOUT, the edition's globals set.
  void OPENSAVED(const VOLUME& V, VOLUMELAYOUT& LAYOUT) {
    SAVEVOLUME(V, IN("v.img"));
    FORGETDRIVES();
    BUILDINVALID();
    std::string PROBLEM;
    ASSERT_TRUE(MAPDRIVE("C=" + IN("v.img"), PROBLEM)) << PROBLEM;
    std::string SOURCE = "C:\\";
    ASSERT_TRUE(OPENLAYOUT(SOURCE, LAYOUT, PROBLEM)) << PROBLEM;
  }
};

TEST_F(FOLDERRUNS, EachEndStopsTheRunWhereItsRuleSays) {
  const RUNCASE CASES[] = {
      {"the end slot in the first cluster", 10, LATESLOTS, false, false, false, ENDSLOTMET, 1, 10,
       false},
      {"the first slot of a later cluster: the one before was full", 16, NOTHINGAFTER, false, false,
       false, ENDSLOTMET, 2, 0, true},
      {"a later cluster of plausible slots goes on the run", 16, LATESLOTS, false, false, false,
       ENDSLOTMET, 2, 1, false},
      {"another folder's head", 16, HEADAFTER, false, false, false, NEXTFOLDERHEAD, 1, 16, true},
      {"another folder's head, its \".\" refused by the score: still that folder's", 16,
       REFUSEDHEADAFTER, false, false, false, NEXTFOLDERHEAD, 1, 16, true},
      {"a cluster a run walked before has read", 16, LATESLOTS, false, true, false, WALKEDBEFORE, 1,
       16, true},
      {"the volume's end", 16, NOTHINGAFTER, false, false, true, VOLUMEENDS, 1, 16, false},
      {"the proved chain's end: the plausible cluster after it is not read", 16, LATESLOTS, true,
       false, false, CHAINENDS, 2, 32, false},
  };
  for (const RUNCASE& C : CASES) {
    SCOPED_TRACE(C.WHAT);
    uint32_t D = 0;
    OPEN(C, D);
    if (HasFatalFailure()) return;
    RUNCURSOR RUN;
    OPENFOLDERRUN(RUN, D);
    const std::unordered_set<uint32_t> WALKED = {D + 1};
    if (C.WALKED) RUN.WALKED = &WALKED;
    std::vector<uint32_t> YIELDED;
    uint32_t ENDSAT = 0;
    while (NEXTRUNCLUSTER(RUN)) {
      YIELDED.push_back(RUN.CLUSTER);
      ENDSAT = RUN.ENDSAT;
    }
    EXPECT_EQ(RUN.END, C.END);
    EXPECT_EQ(RUN.READ, C.CLUSTERS);
    ASSERT_EQ(YIELDED.size(), C.CLUSTERS);
    for (size_t I = 0; I < YIELDED.size(); ++I) EXPECT_EQ(YIELDED[I], D + I);
    EXPECT_EQ(ENDSAT, C.CHAINED ? 16u : C.ENDSAT);  // a cluster holds 16 slots here
    if (C.END == NEXTFOLDERHEAD || C.END == WALKEDBEFORE) { EXPECT_EQ(RUN.CLUSTER, D + 1); }
    EXPECT_EQ(ENDEDATFULLCLUSTER(RUN), C.FULLCLUSTER);
    // Slot by slot: every slot in front of the end slot, in order, and no other.
    RUNCURSOR SLOTS;
    OPENFOLDERRUN(SLOTS, D);
    if (C.WALKED) SLOTS.WALKED = &WALKED;
    std::vector<std::string> NAMES;
    DIRTYPE SLOT;
    while (NEXTRUNSLOT(SLOTS, SLOT)) NAMES.push_back(TYPEDNAME(SLOT));
    EXPECT_EQ(SLOTS.END, C.END);
    const size_t WANTED = C.CHAINED ? 32 : 16 * (C.CLUSTERS - 1) + C.ENDSAT;
    ASSERT_EQ(NAMES.size(), WANTED);
    if (WANTED > 3) { EXPECT_EQ(NAMES[3], "N3"); }
    if (C.AFTER == LATESLOTS && C.CLUSTERS == 2 && !C.CHAINED) {
      EXPECT_EQ(NAMES.back(), "LATE.TXT");
    }
  }
}

TEST_F(FOLDERRUNS, AFolderOutsideTheVolumeYieldsNothing) {
  const RUNCASE C = {"", 10, NOTHINGAFTER, false, false, false, VOLUMEENDS, 0, 0, false};
  uint32_t D = 0;
  OPEN(C, D);
  if (HasFatalFailure()) return;
  RUNCURSOR RUN;
  OPENFOLDERRUN(RUN, 65520);  // far past the volume's last cluster
  EXPECT_FALSE(NEXTRUNCLUSTER(RUN));
  EXPECT_EQ(RUN.END, VOLUMEENDS);
  EXPECT_EQ(RUN.READ, 0u);
}

// The root's run by the edition's layout: FAT32's ends at its end slot like any folder's, the
// fixed root area of FAT16 is read to its last slot, past an implausible one.
TEST_F(FOLDERRUNS, TheRootsRunIsTheEditionsOwn) {
  SCORING = SCORERULES();
  VOLUMESHAPE SHAPE;
  SHAPE.KIND = TESTEDKIND;
  VOLUME V = NEWVOLUME(SHAPE);
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  ADDSLOT(V, ROOT, PLAINSLOT(STOREDNAME("A.TXT"), 0x20, 0, 0));
  DIRTYPE BAD = PLAINSLOT(STOREDNAME("BAD.TXT"), 0x20, 0, 0);
  SETWORD(BAD.DIRDATE, 0);  // before 1984: refused by the score
  ADDSLOT(V, ROOT, BAD);
  ADDSLOT(V, ROOT, PLAINSLOT(STOREDNAME("AFTER.TXT"), 0x20, 0, 0));
  WIPEFATS(V);
  VOLUMELAYOUT LAYOUT;
  OPENSAVED(V, LAYOUT);
  if (HasFatalFailure()) return;
  RUNCURSOR RUN;
  OPENROOTRUN(RUN);
  std::vector<std::string> NAMES;
  DIRTYPE SLOT;
  while (NEXTRUNSLOT(RUN, SLOT))
    if (SLOT.FILENAME[0] != 0) NAMES.push_back(TYPEDNAME(SLOT));
  if (TESTEDKIND == FAT32) {
    EXPECT_EQ(NAMES, std::vector<std::string>{"A.TXT"});
    EXPECT_EQ(RUN.END, ENDSLOTMET);
    EXPECT_EQ(RUN.ENDSAT, 1u);
  } else {
    EXPECT_EQ(NAMES, (std::vector<std::string>{"A.TXT", "BAD.TXT", "AFTER.TXT"}));
    EXPECT_EQ(RUN.END, AREAENDS);
    EXPECT_EQ(RUN.READ, LAYOUT.ROOTSECTORS);
  }
}

// ---- The root scan's choice --------------------------------------------------------------------

// A slot of the name for a list: NAME's short slot (its first byte marks which), where it lies.
NAMEDSLOT MET(const char& WHICH, const uint32_t& CLUSTER, const RUNKIND& WHERE,
              const ROOTPLACE& PLACE, const bool& BYLONGNAME = false,
              const bool& AFTERROOTRUN = false) {
  NAMEDSLOT M;
  M.SLOT = PLAINSLOT(std::string(1, WHICH) + "          ", 0x20, 0, 0);
  M.BYTE = uint64_t(CLUSTER) * 512;
  M.CLUSTER = CLUSTER;
  M.WHERE = WHERE;
  M.PLACE = PLACE;
  M.BYLONGNAME = BYLONGNAME;
  M.AFTERROOTRUN = AFTERROOTRUN;
  return M;
}

struct CHOICECASE {
  const char* WHAT;
  std::vector<NAMEDSLOT> SLOTS;
  bool FOUND;
  char TAKEN;  // the first byte of the slot taken
  ROOTPLACE PLACE;
  size_t CANDIDATES;
};

TEST(ROOTCHOICES, TheScanTakesBySlotsPlaces) {
  const CHOICECASE CASES[] = {
      {"a short name in the root's run, at once, though a folder's came first",
       {MET('F', 9, FOLDERRUN, INFOLDER), MET('R', 2, ROOTRUN, INROOT),
        MET('U', 20, NORUN, UNPLACED)},
       true,
       'R',
       INROOT,
       1},
      {"a long name in the root's run is held: a short name later in the run wins",
       {MET('L', 2, ROOTRUN, INROOT, true), MET('S', 3, ROOTRUN, INROOT)},
       true,
       'S',
       INROOT,
       1},
      {"the held long name is taken where the root's run ends",
       {MET('L', 2, ROOTRUN, INROOT, true), MET('S', 40, NORUN, INROOT, false, true)},
       true,
       'L',
       INROOT,
       1},
      {"one placed in the root by its cluster's folder entries is taken at once",
       {MET('F', 9, FOLDERRUN, INFOLDER), MET('E', 30, NORUN, INROOT)},
       true,
       'E',
       INROOT,
       1},
      {"one outside every folder wins over a folder's",
       {MET('F', 9, FOLDERRUN, INFOLDER), MET('U', 20, NORUN, UNPLACED)},
       true,
       'U',
       UNPLACED,
       1},
      {"two outside every folder, in two clusters: the first, ambiguous",
       {MET('U', 20, NORUN, UNPLACED), MET('V', 21, ORPHANRUN, UNPLACED)},
       true,
       'U',
       UNPLACED,
       2},
      {"only folders' slots: the first of them",
       {MET('F', 9, FOLDERRUN, INFOLDER), MET('G', 12, FOLDERRUN, INFOLDER)},
       true,
       'F',
       INFOLDER,
       2},
      {"a long name elsewhere counts only where no short name stands",
       {MET('L', 20, NORUN, UNPLACED, true), MET('F', 9, FOLDERRUN, INFOLDER)},
       true,
       'F',
       INFOLDER,
       1},
      {"a long name placed in the root by folder entries alone is not held: set aside",
       {MET('L', 30, NORUN, INROOT, true), MET('F', 9, FOLDERRUN, INFOLDER)},
       true,
       'F',
       INFOLDER,
       1},
      {"a long name elsewhere, alone",
       {MET('L', 20, NORUN, UNPLACED, true)},
       true,
       'L',
       UNPLACED,
       1},
      {"none", {}, false, 0, INFOLDER, 1},
  };
  for (const CHOICECASE& C : CASES) {
    SCOPED_TRACE(C.WHAT);
    const ROOTCHOICE CHOICE = ROOTSCANCHOOSES(C.SLOTS);
    EXPECT_EQ(CHOICE.FOUND, C.FOUND);
    if (!C.FOUND) continue;
    EXPECT_EQ(CHOICE.SLOT.FILENAME[0], uint8_t(C.TAKEN));
    EXPECT_EQ(CHOICE.PLACE, C.PLACE);
    EXPECT_EQ(CHOICE.CANDIDATES, C.CANDIDATES);
  }
}

}  // namespace
