// An image cut short (a partial copy of a failing card) is the volume its boot sector says: the
// sectors past the image's end cannot be read, are counted and written as zeros, and one line
// says where the image ends and what is likely cut short. Volumes of the image writer cut with
// truncate, and one that mkfs.fat and mcopy wrote.

#include <unistd.h>

#include "tests/formatter.h"
#include "tests/programs/edition_fixture.h"

namespace {

class CUTIMAGE : public EDITIONTEST {
 protected:
  // v.img: \DOCS over two consecutive clusters (N16 to N19 in its second), then \BIG.BIN, then
  // \LATE\F.TXT; its FATs wiped. Notes where each lies.
  void SetUp() override {
    EDITIONTEST::SetUp();
    BUILD();
  }
  void BUILD() {
    RUN("rm", {"-rf", IN("v.img"), IN("out.bin"), IN("od")}, FOLDER);
    VOLUME V = NEW();
    DIRECTORY ROOT = ROOTDIRECTORY(V);
    DIRECTORY DOCS = ADDDIRECTORY(V, ROOT, "DOCS", 2);
    FILLSLOTS(V, DOCS, 20);
    const DIRTYPE BIG = ADDFILE(V, ROOT, "BIG.BIN", BIGDATA);
    DIRECTORY LATE = ADDDIRECTORY(V, ROOT, "LATE");
    ADDFILE(V, LATE, "F.TXT", PATTERN(300, 5));
    DOCSSECOND = CLUSTEROFFSET(V, DOCS.CLUSTER + 1);
    BIGSTART =
        CLUSTEROFFSET(V, uint32_t(WORDVALUE(BIG.DIRHICLUSTER)) << 16 | WORDVALUE(BIG.CLUSTER));
    LATESTART = CLUSTEROFFSET(V, LATE.CLUSTER);
    VOLUMESECTORS = V.SHAPE.TOTALSECTORS;
    WRITTENEND = (V.BYTES.size() + 511) / 512 * 512;
    WIPEFATS(V);
    SAVEVOLUME(V, IN("v.img"));
  }
  // Cuts v.img at byte AT.
  void CUTAT(const uint64_t& AT) {
    ASSERT_EQ(truncate(IN("v.img").c_str(), static_cast<off_t>(AT)), 0);
  }
  RUNRESULT RUNWITH(const std::vector<std::string>& WORDS) {
    std::vector<std::string> ARGUMENTS = {"--drive", "C=v.img"};
    ARGUMENTS.insert(ARGUMENTS.end(), WORDS.begin(), WORDS.end());
    return RUN(GetParam().PROGRAM, ARGUMENTS, FOLDER);
  }
  // The line a run that met the cut at sector END ends with, for WHAT.
  std::string CUTLINE(const uint64_t& END, const std::string& WHAT) const {
    return "the image of drive C: ends at sector " + GROUPEDTEXT(END) + " while its volume has " +
           GROUPEDTEXT(VOLUMESECTORS) + " sectors, so " + WHAT + " is likely cut short";
  }
  static std::string GROUPEDTEXT(const uint64_t& N) {
    std::string DIGITS = std::to_string(N);
    for (int AT = int(DIGITS.size()) - 3; AT > 0; AT -= 3) DIGITS.insert(size_t(AT), ",");
    return DIGITS;
  }
  const std::vector<uint8_t> BIGDATA = PATTERN(20 * 512, 3);
  uint64_t DOCSSECOND = 0, BIGSTART = 0, LATESTART = 0, WRITTENEND = 0, VOLUMESECTORS = 0;
};

// Each cut where the one-file search or copy needs what was cut: 74 and one line; where it does
// not, the run ends as on the whole image, with no such line.
TEST_P(CUTIMAGE, TheOneFileRunSaysWhereTheImageEnds) {
  const struct {
    const char* WHAT;
    uint64_t CUTAT;  // a byte offset; the last partial sector counts as cut
    const char* PATH;
    int STATUS32, STATUS16;
    const char* CUT32;  // what the line says is cut short; "" for no line
    const char* CUT16;
  } CASES[] = {
      {"the cut in a folder, the name in its second cluster", DOCSSECOND, "C:\\DOCS\\N18", 74, 74,
       "the search", "the search"},
      {"the cut in a folder, the name in its first cluster", DOCSSECOND, "C:\\DOCS\\N5", 0, 0, "",
       ""},
      {"the cut in a file's data, part way into a sector", BIGSTART + 5 * 512 + 100, "C:\\BIG.BIN",
       74, 74, "the copy", "the copy"},
      {"the cut before a folder's cluster", LATESTART, "C:\\LATE\\F.TXT", 74, 74, "the search",
       "the search"},
      // fatfetch scans the data region for a root name; recover's root is its fixed area.
      {"the cut in the root scan's region, a name not there", BIGSTART + 512, "C:\\NOPE.TXT", 74, 1,
       "the search", ""},
      // fatfetch takes a folder's entry of a root name only once the whole region is scanned:
      // when the region was cut, the root's own may have been in what is missing.
      {"the cut past all data, a root name only a folder holds", WRITTENEND + 512, "C:\\N18", 74, 1,
       "the search", ""},
      {"no cut", 0, "C:\\BIG.BIN", 0, 0, "", ""},
  };
  for (const auto& C : CASES) {
    SCOPED_TRACE(C.WHAT);
    BUILD();
    if (C.CUTAT != 0) CUTAT(C.CUTAT);
    const RUNRESULT R = RUNWITH({C.PATH, "out.bin"});
    const bool F32 = FAT32EDITION();
    EXPECT_EQ(R.STATUS, F32 ? C.STATUS32 : C.STATUS16) << R.OUT << R.ERR;
    const std::string CUT = F32 ? C.CUT32 : C.CUT16;
    const uint64_t END = C.CUTAT / 512;
    if (CUT.empty()) {
      EXPECT_EQ(R.ERR.find("ends at sector"), std::string::npos) << R.ERR;
    } else {
      const size_t AT = R.ERR.find(CUTLINE(END, CUT));
      EXPECT_NE(AT, std::string::npos) << R.ERR;
      EXPECT_EQ(R.ERR.find("ends at sector", AT + 40), std::string::npos) << "said once";
    }
    if (std::string(C.PATH) == "C:\\DOCS\\N18") {
      EXPECT_NE(R.ERR.find("C:\\DOCS was read as far as the image holds it and holds no entry "
                           "N18 there (it held 14 entries)"),
                std::string::npos)
          << R.ERR;
    }
    if (std::string(C.PATH) == "C:\\BIG.BIN") {
      std::string EXPECTED = BYTESTEXT(BIGDATA);
      if (C.CUTAT != 0) {
        std::fill(EXPECTED.begin() + long(END * 512 - BIGSTART), EXPECTED.end(), '\0');
        // The zeros are placed exactly: from the image's end to the file's.
        EXPECT_NE(R.ERR.find("zeros stand in for them within bytes " +
                             GROUPEDTEXT(END * 512 - BIGSTART) + " to 10,240 of the file"),
                  std::string::npos)
            << R.ERR;
      }
      EXPECT_TRUE(READFILE(IN("out.bin")) == EXPECTED);
    }
  }
}

// The listing and the copy of everything read the whole data region: on a cut image both end
// 74 with the line, even where only free clusters were cut (orphans may lie there), and the copy
// keeps what the image holds; on the whole image both end 0.
TEST_P(CUTIMAGE, TheListingAndTheCopyOfEverythingSayWhereTheImageEnds) {
  enum { WHOLE, INBIG, INFREESPACE };
  for (const int CUT : {WHOLE, INBIG, INFREESPACE}) {
    SCOPED_TRACE(CUT == WHOLE ? "whole" : CUT == INBIG ? "cut in BIG.BIN" : "cut in free space");
    BUILD();
    const uint64_t END = CUT == INBIG ? (BIGSTART + 5 * 512) / 512 : WRITTENEND / 512 + 1;
    if (CUT != WHOLE) CUTAT(END * 512);
    const RUNRESULT LIST = RUNWITH({"--list", "C:\\"});
    const RUNRESULT COPY = RUNWITH({"--copy-all", "C:\\", "od"});
    EXPECT_EQ(LIST.STATUS, CUT != WHOLE ? 74 : 0) << LIST.ERR;
    EXPECT_EQ(COPY.STATUS, CUT != WHOLE ? 74 : 0) << COPY.ERR;
    EXPECT_NE(LIST.OUT.find("C:\\DOCS\\N18"), std::string::npos);  // before the cut
    EXPECT_EQ(LIST.ERR.find(CUTLINE(END, "the listing")) != std::string::npos, CUT != WHOLE)
        << LIST.ERR;
    EXPECT_EQ(COPY.ERR.find(CUTLINE(END, "the copy")) != std::string::npos, CUT != WHOLE)
        << COPY.ERR;
    std::string EXPECTED = BYTESTEXT(BIGDATA);
    if (CUT == INBIG) std::fill(EXPECTED.begin() + 5 * 512, EXPECTED.end(), '\0');
    EXPECT_TRUE(READFILE(IN("od/BIG.BIN")) == EXPECTED);
  }
}

BOTHEDITIONS(CUTIMAGE);

// A card as mkfs.fat formats it and mcopy fills it, imaged only half way: a file before the cut
// comes back whole (0), one across it with zeros past the cut (74), and a folder past it is
// searched as far as the image goes (74); each run that met the cut says so.
using CUTCARD = TEMPFOLDERTEST;

TEST_F(CUTCARD, AHalfImagedCardIsStillTheVolumeItsBootSectorDescribes) {
  for (const bool F32 : {true, false}) {
    SCOPED_TRACE(F32 ? "fatfetch, FAT32" : "recover, FAT16");
    FORMAT(IN("card.img"), 40ull << 20,
           F32 ? std::vector<std::string>{"-F", "32", "-s", "1", "-i", "1234ABCD"}
               : std::vector<std::string>{"-F", "16", "-s", "4", "-i", "1234ABCD"});
    const std::vector<uint8_t> SMALL = PATTERN(3000, 1), LARGE = PATTERN(30 << 20, 2);
    WRITEFILE(IN("host.bin"), BYTESTEXT(SMALL));
    MCOPY(IN("card.img"), IN("host.bin"), "::/SMALL.TXT");
    WRITEFILE(IN("host.bin"), BYTESTEXT(LARGE));
    MCOPY(IN("card.img"), IN("host.bin"), "::/LARGE.BIN");
    MMD(IN("card.img"), "::/LATE");
    WRITEFILE(IN("host.bin"), BYTESTEXT(SMALL));
    MCOPY(IN("card.img"), IN("host.bin"), "::/LATE/F.TXT");
    unlink(IN("host.bin").c_str());
    if (!F32) ZEROCREATIONSTAMPS(IN("card.img"));  // recover takes entries as DOS writes them
    ZEROFATS(IN("card.img"));
    ASSERT_EQ(truncate(IN("card.img").c_str(), 20 << 20), 0);  // 40,960 sectors of 81,920
    const char* PROGRAM = F32 ? FATFETCHPROGRAM : RECOVERPROGRAM;
    const std::string LINE = "ends at sector 40,960 while its volume has 81,920 sectors, so ";
    const struct {
      const char* PATH;
      int STATUS;
      const char* CUT;  // what the line says is cut short; "" for no line
    } CASES[] = {
        {"C:\\SMALL.TXT", 0, ""},
        {"C:\\LARGE.BIN", 74, "the copy"},
        {"C:\\LATE\\F.TXT", 74, "the search"},
    };
    for (const auto& C : CASES) {
      SCOPED_TRACE(C.PATH);
      unlink(IN("out.bin").c_str());
      const RUNRESULT R = RUN(PROGRAM, {"--drive", "C=card.img", C.PATH, "out.bin"}, FOLDER);
      EXPECT_EQ(R.STATUS, C.STATUS) << R.ERR;
      if (*C.CUT) {
        EXPECT_NE(R.ERR.find(LINE + C.CUT), std::string::npos) << R.ERR;
      } else {
        EXPECT_EQ(R.ERR.find("ends at sector"), std::string::npos) << R.ERR;
        EXPECT_TRUE(READFILE(IN("out.bin")) == BYTESTEXT(SMALL));
      }
      if (std::string(C.PATH) == "C:\\LARGE.BIN") {
        // Its first MiB lies in the image, its last past the cut: that part is zeros.
        const std::string BACK = READFILE(IN("out.bin"));
        ASSERT_EQ(BACK.size(), LARGE.size());
        EXPECT_TRUE(BACK.compare(0, 1 << 20, BYTESTEXT(LARGE), 0, 1 << 20) == 0);
        EXPECT_EQ(BACK.find_first_not_of('\0', BACK.size() - (1 << 20)), std::string::npos);
      }
    }
    const RUNRESULT LIST = RUN(PROGRAM, {"--drive", "C=card.img", "--list", "C:\\"}, FOLDER);
    EXPECT_EQ(LIST.STATUS, 74);
    EXPECT_NE(LIST.OUT.find("C:\\SMALL.TXT"), std::string::npos);
    EXPECT_NE(LIST.ERR.find(LINE + "the listing"), std::string::npos) << LIST.ERR;
  }
}

}  // namespace
