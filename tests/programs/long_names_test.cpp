// Paths as people know them: an element names an entry by its long name too, ignoring case, with
// blanks, slashes and letters of any script, in every mode; on volumes mtools writes.

#include <gtest/gtest.h>

#include "tests/formatter.h"
#include "tests/programs/edition_fixture.h"

namespace {

struct LONGFORMAT {
  const char* WHAT;
  const char* PROGRAM;
  uint64_t BYTES;
  std::vector<std::string> ARGUMENTS;
};

class LONGNAMES : public TEMPFOLDERTEST, public ::testing::WithParamInterface<LONGFORMAT> {
 protected:
  RUNRESULT RUNWITH(const std::vector<std::string>& WORDS) {
    // mtools stores creation and access stamps, which recover's DOS rules refuse.
    std::vector<std::string> ALL = {"--any-writer", "--drive", "C=v.img"};
    ALL.insert(ALL.end(), WORDS.begin(), WORDS.end());
    return RUN(GetParam().PROGRAM, ALL, FOLDER);
  }
};

TEST_P(LONGNAMES, AnEntryIsNamedByItsLongNameInEveryMode) {
  FORMAT(IN("v.img"), GetParam().BYTES, GetParam().ARGUMENTS);
  MMD(IN("v.img"), "::/DCIM");
  MMD(IN("v.img"), "::/DCIM/100CANON");
  const struct {
    const char* DOSPATH;  // as mtools writes it
    const char* TYPED;    // as a person types it
  } FILES[] = {
      {"::/DCIM/100CANON/Grandma birthday.jpg", "C:\\DCIM\\100CANON\\grandma BIRTHDAY.JPG"},
      {"::/DCIM/Sunset-Panorama.jpg", "C:/dcim/Sunset-Panorama.jpg"},
      {"::/Italy trip 035.jpg", "C:\\Italy trip 035.jpg"},
      {"::/Ünïcode café.txt", "C:\\ÜNÏCODE CAFÉ.TXT"},
      {"::/DCIM/Ελληνικά.txt", "C:\\DCIM\\ελληνικά.TXT"},
  };
  std::vector<std::string> DATA;
  for (const auto& F : FILES) {
    DATA.push_back(BYTESTEXT(PATTERN(700 + DATA.size() * 300, uint32_t(DATA.size() + 1))));
    WRITEFILE(IN("host.bin"), DATA.back());
    MCOPY(IN("v.img"), IN("host.bin"), F.DOSPATH);
  }
  for (size_t I = 0; I < DATA.size(); ++I) {
    SCOPED_TRACE(FILES[I].TYPED);
    unlink(IN("out.bin").c_str());
    RUNRESULT R = RUNWITH({FILES[I].TYPED, "out.bin"});
    EXPECT_EQ(R.STATUS, 0) << R.ERR;
    EXPECT_EQ(READFILE(IN("out.bin")), DATA[I]);
    R = RUNWITH({"--list", "--json", FILES[I].TYPED});
    EXPECT_EQ(R.STATUS, 0) << R.ERR;
    EXPECT_NE(R.OUT.find("\"size\": " + std::to_string(DATA[I].size())), std::string::npos)
        << R.OUT;
    const std::string OUTDIR = "copy" + std::to_string(I);
    R = RUNWITH({"--copy-all", FILES[I].TYPED, OUTDIR});
    EXPECT_EQ(R.STATUS, 0) << R.ERR;
    const std::string DOSPATH = FILES[I].DOSPATH;
    EXPECT_EQ(READFILE(IN(OUTDIR + "/" + DOSPATH.substr(DOSPATH.rfind('/') + 1))), DATA[I]);
  }
  // A folder by a long name of another case, listed and copied whole.
  RUNRESULT R = RUNWITH({"--copy-all", "C:\\dcim", "all"});
  EXPECT_EQ(R.STATUS, 0) << R.ERR;
  EXPECT_EQ(READFILE(IN("all/100CANON/Grandma birthday.jpg")), DATA[0]);
  // A long name that is nowhere.
  R = RUNWITH({"C:\\DCIM\\Grandma birthday.jpg", "out.bin"});
  EXPECT_EQ(R.STATUS, 1) << R.ERR;
  EXPECT_NE(R.ERR.find("holds no entry Grandma birthday.jpg"), std::string::npos) << R.ERR;
}

// A short name of one case is stored in capitals with byte 12 saying which part is lower case:
// the listing and the bulk copy show it as it was written; JSON keeps "short" as stored.
TEST_P(LONGNAMES, ShortNamesKeepTheCaseTheirWriterGaveThem) {
  FORMAT(IN("v.img"), GetParam().BYTES, GetParam().ARGUMENTS);
  const struct {
    const char* WRITTEN;
    const char* STORED;
  } FILES[] = {{"scan0001.jpg", "SCAN0001.JPG"},
               {"README.txt", "README.TXT"},
               {"photo.JPG", "PHOTO.JPG"},
               {"KEEP.TXT", "KEEP.TXT"}};
  for (const auto& F : FILES) {
    WRITEFILE(IN("host.bin"), F.WRITTEN);
    MCOPY(IN("v.img"), IN("host.bin"), std::string("::/") + F.WRITTEN);
  }
  const RUNRESULT HUMAN = RUNWITH({"--list", "C:\\"});
  const RUNRESULT JSON = RUNWITH({"--list", "--json", "C:\\"});
  RUNRESULT COPY = RUNWITH({"--copy-all", "C:\\", "out"});
  EXPECT_EQ(COPY.STATUS, 0) << COPY.ERR;
  for (const auto& F : FILES) {
    SCOPED_TRACE(F.WRITTEN);
    EXPECT_NE(HUMAN.OUT.find(std::string("  C:\\") + F.WRITTEN + "\n"), std::string::npos)
        << HUMAN.OUT;
    EXPECT_NE(JSON.OUT.find(std::string("\"short\": \"") + F.STORED +
                            "\", \"long\": null, \"name\": \"" + F.WRITTEN + "\""),
              std::string::npos)
        << JSON.OUT;
    EXPECT_EQ(READFILE(IN(std::string("out/") + F.WRITTEN)), F.WRITTEN);
    unlink(IN("got.bin").c_str());
    const RUNRESULT ONE = RUNWITH({std::string("C:\\") + F.WRITTEN, "got.bin"});
    EXPECT_EQ(READFILE(IN("got.bin")), F.WRITTEN) << ONE.ERR;
  }
}

// With --deleted, a deleted entry is named by its name as a person knows it: its short name with
// the first character its long name gives back (or any, when none can), or its long name.
TEST_P(LONGNAMES, ADeletedFileIsNamedAsAPersonKnowsIt) {
  FORMAT(IN("v.img"), GetParam().BYTES, GetParam().ARGUMENTS);
  MMD(IN("v.img"), "::/MISC");
  const char* WRITTEN[] = {"MVI_0002.MOV", "Movie two.mov", "Report.txt", "AAA.TXT", "BAA.TXT"};
  std::vector<std::string> DATA;
  for (const char* NAME : WRITTEN) {
    DATA.push_back(BYTESTEXT(PATTERN(600 + DATA.size() * 100, uint32_t(DATA.size() + 7))));
    WRITEFILE(IN("host.bin"), DATA.back());
    MCOPY(IN("v.img"), IN("host.bin"), std::string("::/MISC/") + NAME);
  }
  for (const char* NAME : WRITTEN) MDEL(IN("v.img"), std::string("::/MISC/") + NAME);
  const struct {
    const char* TYPED;
    int STATUS;
    int COPIED;  // index into DATA, -1: nothing
  } CASES[] = {
      {"C:\\MISC\\MVI_0002.MOV", 0, 0},   // no long name: the first character cannot be known
      {"C:\\MISC\\?VI_0002.MOV", 0, 0},   // as before
      {"C:\\MISC\\movie TWO.mov", 0, 1},  // the deleted long name
      {"C:\\MISC\\REPORT.TXT", 0, 2},     // the long name gives back R
      {"C:\\MISC\\XEPORT.TXT", 1, -1},    // and so no other letter
      {"C:\\MISC\\?AA.TXT", 66, 3},       // two deleted entries: the first, ambiguous
      {"C:\\MISC\\CAA.TXT", 66, 3},
  };
  for (const auto& C : CASES) {
    SCOPED_TRACE(C.TYPED);
    unlink(IN("out.bin").c_str());
    const RUNRESULT R = RUNWITH({"--deleted", C.TYPED, "out.bin"});
    EXPECT_EQ(R.STATUS, C.STATUS) << R.ERR;
    if (C.COPIED >= 0) {
      EXPECT_EQ(READFILE(IN("out.bin")), DATA[size_t(C.COPIED)]);
    } else {
      EXPECT_FALSE(FILEEXISTS(IN("out.bin")));
    }
    if (C.STATUS == 66) {
      EXPECT_NE(R.ERR.find("two deleted entries of C:\\MISC match"), std::string::npos) << R.ERR;
    }
  }
  // Without --deleted the name is refused, as before.
  const RUNRESULT R = RUNWITH({"C:\\MISC\\MVI_0002.MOV", "out.bin"});
  EXPECT_EQ(R.STATUS, 1) << R.ERR;
}

INSTANTIATE_TEST_SUITE_P(
    FORMATS, LONGNAMES,
    ::testing::Values(LONGFORMAT{"fat32", FATFETCHPROGRAM, 40ull << 20, {"-F", "32", "-s", "1"}},
                      LONGFORMAT{"fat16", RECOVERPROGRAM, 16ull << 20, {"-F", "16"}}),
    [](const ::testing::TestParamInfo<LONGFORMAT>& I) { return std::string(I.param.WHAT); });

}  // namespace
