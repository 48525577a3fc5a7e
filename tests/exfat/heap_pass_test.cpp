// exfatfetch's pass over the cluster heap, minus main: what it finds on several processors is what
// it finds on one, to the order, sets across a share's end and a folder that goes on in another
// share among the cases.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "disk/partition_table.h"
#include "exfat/tree.h"
#include "platform/drive_table.h"
#include "platform/round_crew.h"
#include "tests/exfat_writer.h"
#include "tests/image_writer.h"
#include "tests/program_runner.h"

namespace {

class HEAPPASS : public TEMPFOLDERTEST {
 protected:
  // The listing order of the whole volume as paths, the pass on PROCESSORS processors.
  std::vector<std::string> PATHS(const unsigned& PROCESSORS) {
    CREWPROCESSORS = PROCESSORS;
    FORGETDRIVES();
    std::string PROBLEM;
    EXPECT_TRUE(MAPDRIVE("C=" + IN("v.img"), PROBLEM, FINDEXFATVOLUME)) << PROBLEM;
    EXFATTREE TREE;
    std::vector<std::string> NOTES;
    EXPECT_TRUE(WALKVOLUME(3, false, true, TREE, NOTES, PROBLEM)) << PROBLEM;
    PASSOVERHEAP(TREE, true);
    std::vector<int32_t> ORDER;
    TREEORDER(TREE, -1, ORDER);
    std::vector<std::string> OUT;
    for (const int32_t& N : ORDER) {
      std::string PATH;
      for (int32_t AT = N; AT >= 0; AT = TREE.NODES[size_t(AT)].PARENT)
        PATH = "\\" + TREE.NODES[size_t(AT)].NAME + PATH;
      OUT.push_back(PATH);
    }
    CREWPROCESSORS = 0;
    FORGETDRIVES();
    return OUT;
  }
};

TEST_F(HEAPPASS, SeveralProcessorsFindWhatOneFinds) {
  // 4 KiB clusters: a share is 256 of them. Folders whose sets lie in many shares, one whose set
  // the end of share 0 cuts, one that goes on in a cluster of a later share.
  EXFATIMAGE V = NEWEXFAT(2048);
  const uint32_t TOP = ADDEXFATDIRECTORY(V, u"old root");
  uint32_t AT = 0;
  for (int I = 0; I < 6; ++I) {
    V.NEXTCLUSTER = 40 + 300 * I;
    const uint32_t DIR = ADDEXFATDIRECTORY(V, u"folder " + std::u16string(1, char16_t(u'a' + I)), 1, TOP, &AT);
    uint32_t IN = 0;
    for (int F = 0; F < 5; ++F)
      ADDEXFATFILE(V, u"file " + std::u16string(1, char16_t(u'0' + F)) + u".bin", PATTERN(100, F), DIR, &IN);
  }
  // A set across the end of cluster 257, the last of share 0 (of the folder "wide" below).
  uint32_t EDGE = 4096 / 32 - 2;
  for (uint32_t I = 0; I < EDGE; ++I) PUTENTRIES(V, 257, I, std::vector<uint8_t>(1, 0x01));
  V.NEXTCLUSTER = 600;
  ADDEXFATFILE(V, u"across the share's end.bin", PATTERN(50, 9), 257, &EDGE);
  // A folder whose second cluster is far away: the set its first cluster's end cuts goes on there.
  EXFATSET FAR;
  FAR.NAME = u"grown folder";
  FAR.DIRECTORY = true;
  FAR.NOFATCHAIN = false;
  FAR.DATALENGTH = 8192;
  FAR.FIRSTCLUSTER = 1000;
  PUTENTRIES(V, TOP, AT, SETBYTES(FAR));
  AT += 3;
  uint32_t FARAT = 4096 / 32 - 2;
  for (uint32_t I = 0; I < FARAT; ++I) PUTENTRIES(V, 1000, I, std::vector<uint8_t>(1, 0x01));
  EXFATSET CUT;
  CUT.NAME = u"the set that proves it.txt";
  const std::vector<uint8_t> E = SETBYTES(CUT);
  PUTENTRIES(V, 1000, FARAT, std::vector<uint8_t>(E.begin(), E.begin() + 64));
  PUTENTRIES(V, 1700, 0, std::vector<uint8_t>(E.begin() + 64, E.end()));
  ADDEXFATFILE(V, u"after it.txt", PATTERN(10, 3), 1700, &(FARAT = 2));
  // A folder of four clusters across the end of share 0, a file's set in each; and a folder no
  // set names, in the last share.
  V.NEXTCLUSTER = 255;
  const uint32_t WIDE = ADDEXFATDIRECTORY(V, u"wide", 4, TOP, &AT);
  for (uint32_t C = 0; C < 4; ++C) {
    uint32_t W = 10;  // behind the set across the share's end, in cluster 258
    V.NEXTCLUSTER = 800 + C;
    ADDEXFATFILE(V, u"in cluster " + std::u16string(1, char16_t(u'0' + C)), PATTERN(20, C), WIDE + C, &W);
  }
  uint32_t LOST = 0;
  V.NEXTCLUSTER = 900;
  ADDEXFATFILE(V, u"lost.txt", PATTERN(30, 7), 1900, &LOST);
  // The quick format: the root holds nothing now.
  std::memset(&V.BYTES[V.CLUSTERBYTE(V.ROOTCLUSTER) + 64], 0, 4096 - 64);
  SAVEEXFAT(V, IN("v.img"));
  const std::vector<std::string> ONE = PATHS(1);
  for (const unsigned PROCESSORS : {2u, 3u, 4u}) EXPECT_EQ(PATHS(PROCESSORS), ONE) << PROCESSORS;
  const auto HAS = [&ONE](const std::string& P) {
    return std::find(ONE.begin(), ONE.end(), P) != ONE.end();
  };
  const std::string OLD = "\\DIR" + std::to_string(TOP) + "\\";
  EXPECT_TRUE(HAS(OLD + "folder f\\file 4.bin"));
  EXPECT_TRUE(HAS(OLD + "grown folder\\the set that proves it.txt"));
  EXPECT_TRUE(HAS(OLD + "grown folder\\after it.txt"));
  EXPECT_TRUE(HAS(OLD + "wide\\across the share's end.bin"));
  EXPECT_TRUE(HAS(OLD + "wide\\in cluster 3"));
  EXPECT_TRUE(HAS("\\DIR1900\\lost.txt"));
}

}  // namespace
