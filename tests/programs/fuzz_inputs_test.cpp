// The fuzzer's inputs as whole-program runs: its seed volumes, walked for each of its fixed
// paths, and every input that ever found a fault (fuzz/regressions), each padded to the volume
// the fuzz target makes of it.

#include <dirent.h>
#include <gtest/gtest.h>

#include "tests/fuzz_paths.h"
#include "tests/program_runner.h"
#include "tests/seed_volumes.h"

namespace {

using FUZZINPUTS = TEMPFOLDERTEST;

// Runs PROGRAM on INPUT for every fixed path; the runner checks each run's invariants.
std::vector<int> WALKALL(const std::string& FOLDER, const char* PROGRAM, std::string INPUT) {
  INPUT.resize(std::max(INPUT.size(), FUZZVOLUMEBYTES), '\0');  // as the fuzz target makes it
  WRITEFILE(FOLDER + "/v.img", INPUT);
  std::vector<int> STATUSES;
  for (const char* PATH : FUZZPATHS) {
    STATUSES.push_back(RUN(PROGRAM, {"--drive", "C=v.img", PATH, "out.bin"}, FOLDER).STATUS);
    unlink((FOLDER + "/out.bin").c_str());
  }
  return STATUSES;
}

TEST_F(FUZZINPUTS, TheSeedsAndEveryInputThatFoundAFault) {
  // README, DOCS\A.TXT, A\B\C\D\F.TXT, the loop, C:DOCS\A.TXT, a folder last, two long names
  // no seed holds (in DOCS, and in the root), an unmapped drive.
  const std::vector<int> WITHLOOP = {0, 0, 0, 0, 0, 1, 1, 1, 65};
  const std::vector<int> WITHOUTLOOP = {0, 0, 0, 1, 0, 1, 1, 1, 65};
  // The seed volumes record 8192 sectors and the fuzz volume holds 2048: fatfetch's root scan
  // for a name that is not there meets the image's end, and says the search may be cut short.
  const std::vector<int> WITHLOOPCUT = {0, 0, 0, 0, 0, 1, 1, 74, 65};
  const std::vector<int> WITHOUTLOOPCUT = {0, 0, 0, 74, 0, 1, 1, 74, 65};
  for (const FATKIND KIND : {FAT32, FAT16, FAT12}) {
    const char* PROGRAM = KIND == FAT32 ? FATFETCHPROGRAM : RECOVERPROGRAM;
    for (const bool LOOP : {true, false}) {
      const VOLUME V = SEEDVOLUME(KIND, LOOP ? 1 : 4, LOOP);
      const std::string FIRST(V.BYTES.begin(),
                              V.BYTES.begin() + std::min<size_t>(V.BYTES.size(), 64 << 10));
      EXPECT_EQ(WALKALL(FOLDER, PROGRAM, FIRST), KIND == FAT32
                                                     ? (LOOP ? WITHLOOPCUT : WITHOUTLOOPCUT)
                                                     : (LOOP ? WITHLOOP : WITHOUTLOOP))
          << "kind " << int(KIND);
    }
  }
  // Inputs that once found a fault: the runner's checks of every run are what they must pass.
  for (const char* EDITION : {"fatfetch", "recover"}) {
    const std::string INPUTS = std::string(SOURCEFOLDER) + "/fuzz/regressions/" + EDITION;
    for (const std::string& NAME : FOLDERNAMES(INPUTS)) {
      if (NAME == ".keep") continue;
      SCOPED_TRACE(INPUTS + "/" + NAME);
      WALKALL(FOLDER, std::string(EDITION) == "fatfetch" ? FATFETCHPROGRAM : RECOVERPROGRAM,
              READFILE(INPUTS + "/" + NAME));
    }
  }
}

}  // namespace
