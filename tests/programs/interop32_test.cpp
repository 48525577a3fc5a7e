// fatfetch on volumes as mkfs.fat formats them and mtools fills them, with both FATs zeroed.

#include <gtest/gtest.h>

#include "tests/formatter.h"
#include "tests/image_writer.h"
#include "tests/program_runner.h"

namespace {

struct TREEFILE {
  std::string DOSPATH;  // for mtools
  std::string TYPED;    // for fatfetch
  size_t SIZE;
};

class INTEROP32 : public TEMPFOLDERTEST, public ::testing::WithParamInterface<int> {
 protected:
  void PUT(const std::string& DOSPATH, const std::vector<uint8_t>& DATA) {
    WRITEFILE(IN("host.bin"), BYTESTEXT(DATA));
    MCOPY(IN("v.img"), IN("host.bin"), DOSPATH);
  }
  void EXPECTFETCHED(const std::string& TYPED, const std::vector<uint8_t>& DATA) {
    const RUNRESULT R = RUN(FATFETCHPROGRAM, {"--drive", "C=v.img", TYPED, "out.bin"}, FOLDER);
    EXPECT_EQ(R.STATUS, 0) << TYPED << "\n" << R.OUT;
    EXPECT_EQ(R.OUT.substr(R.OUT.size() - 61), std::string(59, '-') + "\r\n")
        << TYPED;  // nothing after the report
    EXPECT_TRUE(READFILE(IN("out.bin")) == BYTESTEXT(DATA)) << TYPED;
  }
};

// Files at depths 1 to 4, with a long-name file and a deleted file in front of the deepest.
TEST_P(INTEROP32, EveryContiguousFileComesBackWithBothFATsZeroed) {
  const int CLUSTER = GetParam();
  const uint64_t SIZE = CLUSTER == 1 ? 40ull << 20 : CLUSTER == 8 ? 300ull << 20 : 2200ull << 20;
  FORMAT(IN("v.img"), SIZE,
         {"-F", "32", "-s", std::to_string(CLUSTER), "-i", "1234ABCD", "-n", "INTEROP"});
  MMD(IN("v.img"), "::/D1");
  MMD(IN("v.img"), "::/D1/D2");
  MMD(IN("v.img"), "::/D1/D2/D3");
  const TREEFILE TREE[] = {
      {"::/ROOT.BIN", "C:\\ROOT.BIN", 1},
      {"::/D1/ONE.BIN", "C:\\D1\\ONE.BIN", 70000},
      {"::/D1/D2/TWO.BIN", "C:\\D1\\D2\\TWO.BIN", 700},
      {"::/D1/D2/D3/GONE.BIN", "", 5000},
      {"::/D1/D2/D3/A long name.bin", "C:\\D1\\D2\\D3\\ALONGN~1.BIN", 33000},
      {"::/D1/D2/D3/THREE.BIN", "C:\\D1\\D2\\D3\\THREE.BIN", 300000},
  };
  std::vector<std::vector<uint8_t>> DATA;
  for (const TREEFILE& F : TREE) {
    DATA.push_back(PATTERN(F.SIZE, static_cast<uint32_t>(F.SIZE)));
    PUT(F.DOSPATH, DATA.back());
  }
  MDEL(IN("v.img"), "::/D1/D2/D3/GONE.BIN");
  ZEROFATS(IN("v.img"));
  for (size_t I = 0; I < DATA.size(); ++I)
    if (!TREE[I].TYPED.empty()) EXPECTFETCHED(TREE[I].TYPED, DATA[I]);

  // A name that is not there: the root scan reads the data region to the volume's end.
  const RUNRESULT R =
      RUN(FATFETCHPROGRAM, {"--drive", "C=v.img", "C:\\NOT\\THERE.BIN", "out.bin"}, FOLDER);
  EXPECT_EQ(R.STATUS, 1);
  EXPECT_EQ(R.OUT.substr(R.OUT.size() - 21), "Can't Find the File\r\n");
}

INSTANTIATE_TEST_SUITE_P(CLUSTERSIZES, INTEROP32, ::testing::Values(1, 8, 64));

// The root directory of 512-byte clusters grows, after other files were written, into a cluster
// that is not next to its first. The scan reads on through the data region and still finds it,
// with both FATs zeroed; a tool that follows the FAT has lost it.
TEST_F(INTEROP32, ARootEntryInALaterRootClusterIsStillFound) {
  FORMAT(IN("v.img"), 40ull << 20, {"-F", "32", "-s", "1", "-i", "1234ABCD", "-n", "GROWN"});
  std::vector<uint8_t> LAST;
  for (int N = 1; N <= 39; ++N) {
    LAST = PATTERN(600 + N, static_cast<uint32_t>(N));
    PUT("::/FILE" + std::to_string(N) + ".BIN", LAST);
  }
  const std::vector<uint8_t> BOOT = SECTORAT(IN("v.img"), 0);
  ZEROFATS(IN("v.img"));
  const RUNRESULT LOST = RUN("mcopy", {"-n", "-i", IN("v.img"), "::/FILE39.BIN", IN("mcopy.bin")},
                             FOLDER, {"MTOOLS_SKIP_CHECK=1"});
  EXPECT_NE(READFILE(IN("mcopy.bin")), BYTESTEXT(LAST));
  EXPECTFETCHED("C:\\FILE39.BIN", LAST);
  EXPECT_EQ(BOOT[13], 1);
}

}  // namespace
