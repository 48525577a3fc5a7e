// --any-writer: entries as today's systems and clockless devices write them; and --codepage 850
// for names stored in code page 850.

#include <gtest/gtest.h>

#include <functional>

#include "tests/formatter.h"
#include "tests/programs/edition_fixture.h"
#include "tests/stored_values.h"

namespace {

class ANYWRITER : public EDITIONTEST {
 protected:
  RUNRESULT FETCHWITH(const std::vector<std::string>& OPTIONS, const std::string& PATH,
                      const std::string& OUTPUT = "out.bin") {
    std::vector<std::string> ARGUMENTS = OPTIONS;
    ARGUMENTS.insert(ARGUMENTS.end(), {"--drive", "C=v.img", PATH, OUTPUT});
    unlink(IN(OUTPUT).c_str());
    return RUN(GetParam().PROGRAM, ARGUMENTS, FOLDER);
  }
};

// The folder's slot in the root and the file's slot in it both carry what the writer wrote.
TEST_P(ANYWRITER, EntriesOfTodaysWritersAndClocklessDevicesAreTakenWithTheOption) {
  const struct {
    const char* WHAT;
    std::function<void(DIRTYPE&)> CHANGE;
    bool FOLDERTOO;      // the folder's slot carries it as well
    bool FATFETCHTAKES;  // without the option (and with --dos-rules)
    bool RECOVERTAKES;   // without the option: the folder's slot in the root says the writer
    bool DOSRULESTAKE;   // recover with --dos-rules
    bool OPTIONTAKES;
  } CASES[] = {
      {"DOSBox: a write date and time of 0",
       [](DIRTYPE& S) {
         SETWORD(S.DIRDATE, 0);
         SETWORD(S.DIRTIME, 0);
       },
       true, false, false, false, true},
      {"a camera without a clock: 1980-01-01",
       [](DIRTYPE& S) { SETWORD(S.DIRDATE, DATEWORD(1980, 1, 1)); }, true, false, false, false,
       true},
      {"today's creation and access stamps",
       [](DIRTYPE& S) {
         S.MILLISEC = 100;
         SETWORD(S.DIRCREATETIME, TIMEWORD(12, 0, 0));
         SETWORD(S.DIRCREATEDATE, DATEWORD(2026, 12, 22));
         SETWORD(S.LASTACCESSDATE, DATEWORD(2026, 12, 22));
       },
       true, true, true, false, true},
      {"an empty file with cluster 0xFFFFFFFF",
       [](DIRTYPE& S) {
         SETLONG(S.FILESIZE, 0);
         SETWORD(S.DIRHICLUSTER, 0xFFFF);
         SETWORD(S.CLUSTER, 0xFFFF);
       },
       false, true, false, false, true},
      {"every other rule as it is: a character a name may not hold",
       [](DIRTYPE& S) {
         SETWORD(S.DIRDATE, 0);
         S.NT = 0;
         S.FILENAME[1] = 0;
       },
       false, false, false, false, false},
  };
  for (const auto& C : CASES) {
    SCOPED_TRACE(C.WHAT);
    VOLUME V = NEW();
    DIRECTORY ROOT = ROOTDIRECTORY(V);
    DIRECTORY D = ADDDIRECTORY(V, ROOT, "CARD");
    const std::vector<uint8_t> DATA = PATTERN(4000, 9);
    DIRTYPE FILE = ADDFILE(V, D, "F.TXT", DATA);
    C.CHANGE(FILE);
    PUTSLOTAT(V, SLOTOFFSET(V, D, D.NEXTSLOT - 1), FILE);
    if (C.FOLDERTOO) {
      DIRTYPE FOLDERSLOT = PLAINSLOT("CARD", DIRECTORYBIT, D.CLUSTER, 0);
      C.CHANGE(FOLDERSLOT);
      PUTSLOTAT(V, SLOTOFFSET(V, ROOT, ROOT.NEXTSLOT - 1), FOLDERSLOT);
    }
    WIPEFATS(V);
    SAVEVOLUME(V, IN("v.img"));
    const std::string EXPECTED = LONGVALUE(FILE.FILESIZE) == 0 ? "" : BYTESTEXT(DATA);
    const bool TAKEN = FAT32EDITION() ? C.FATFETCHTAKES : C.RECOVERTAKES;
    const bool TODAYS = C.RECOVERTAKES != C.DOSRULESTAKE;  // the root's slot carries stamps
    RUNRESULT R = FETCHWITH({}, "C:\\CARD\\F.TXT");
    EXPECT_EQ(R.STATUS, TAKEN ? 0 : 1);
    if (TAKEN) {
      EXPECT_TRUE(READFILE(IN("out.bin")) == EXPECTED);
    } else {
      EXPECT_FALSE(FILEEXISTS(IN("out.bin")));
    }
    EXPECT_EQ(R.ERR.find("was written by a system after DOS") != std::string::npos, TODAYS)
        << R.ERR;
    const bool DOSTAKES = FAT32EDITION() ? C.FATFETCHTAKES : C.DOSRULESTAKE;
    R = FETCHWITH({"--dos-rules"}, "C:\\CARD\\F.TXT");
    EXPECT_EQ(R.STATUS, DOSTAKES ? 0 : 1) << R.ERR;
    EXPECT_EQ(R.ERR.find("after DOS"), std::string::npos) << R.ERR;
    R = FETCHWITH({"--any-writer"}, "C:\\CARD\\F.TXT");
    EXPECT_EQ(R.STATUS, C.OPTIONTAKES ? 0 : 1) << R.ERR;
    EXPECT_EQ(AFTERREPORT(R), C.OPTIONTAKES ? "" : "Can't Find the File\r\n");
    if (C.OPTIONTAKES) { EXPECT_TRUE(READFILE(IN("out.bin")) == EXPECTED); }
  }
}

// Windows in Western Europe and mtools store short names in code page 850: a capital I with
// diaeresis as 0xD8, which is a box glyph in 437.
TEST_P(ANYWRITER, CodePage850NamesAreFoundAsTyped) {
  VOLUME V = NEW();
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  DIRECTORY D = ADDDIRECTORY(V, ROOT, "NA\xD8VE");
  const std::vector<uint8_t> DATA = PATTERN(1000, 10);
  ADDFILE(V, D,
          "\x9D"
          "L.TXT",
          DATA);  // a capital O with stroke, 0x9D in 850 only
  WIPEFATS(V);
  SAVEVOLUME(V, IN("v.img"));
  const std::string TYPED = "C:\\NA\xC3\x8FVE\\\xC3\x98L.TXT";
  RUNRESULT R = FETCHWITH({"--codepage", "850"}, TYPED, "\xC3\x8F.bin");
  EXPECT_EQ(R.STATUS, 0) << R.ERR;
  EXPECT_TRUE(READFILE(IN("\xC3\x8F.bin")) == BYTESTEXT(DATA));  // the output keeps its UTF-8 name
  R = FETCHWITH({}, TYPED);
  EXPECT_EQ(R.STATUS, 1);
  EXPECT_EQ(FOLDERNAMES(FOLDER), (std::vector<std::string>{"v.img", "\xC3\x8F.bin"}));
  // A line about a name not there spells it as typed, in the code page asked for.
  R = FETCHWITH({"--codepage", "850"}, "C:\\NA\xC3\x8FVE\\N\xC3\xB8.TXT");
  EXPECT_EQ(R.STATUS, 1);
  EXPECT_NE(R.ERR.find("holds no entry N\xC3\xB8.TXT"), std::string::npos) << R.ERR;
}

BOTHEDITIONS(ANYWRITER);

// FAT16 and FAT12 volumes that mtools wrote with a clock in December 2026, both FATs zeroed: the
// root's entries carry creation and access stamps, so recover takes everything by today's rules
// in every mode and says why once; with --dos-rules it finds nothing, as DOS's rules refuse them.
struct TODAYFORMAT {
  const char* WHAT;
  uint64_t BYTES;
  std::vector<std::string> ARGUMENTS;
};

// A case prints as its name, which the test list shows in place of its number (.../fat16).
std::ostream& operator<<(std::ostream& OUT, const TODAYFORMAT& C) { return OUT << C.WHAT; }

class TODAYINTEROP : public TEMPFOLDERTEST, public ::testing::WithParamInterface<TODAYFORMAT> {
 protected:
  const std::string TODAYSLINE =
      "recover: drive C: was written by a system after DOS (its root entries carry creation or "
      "access stamps): its entries are judged as --any-writer judges them; --dos-rules keeps "
      "DOS's rules\n";
};

TEST_P(TODAYINTEROP, RecoverTakesTodaysEntriesByDefaultAndNotByDosRules) {
  FORMAT(IN("v.img"), GetParam().BYTES, GetParam().ARGUMENTS);
  MMD(IN("v.img"), "::/DCIM", IN2026);
  MMD(IN("v.img"), "::/DCIM/100PHOTO", IN2026);
  const struct {
    const char* DOSPATH;
    const char* TYPED;
    size_t SIZE;
  } TREE[] = {
      {"::/README.TXT", "C:\\README.TXT", 1000},
      {"::/DCIM/100PHOTO/IMG_0001.JPG", "C:\\DCIM\\100PHOTO\\IMG_0001.JPG", 90000},
      {"::/DCIM/100PHOTO/A long name.jpg", "C:\\DCIM\\100PHOTO\\ALONGN~1.JPG", 3300},
      {"::/DCIM/EMPTY.TXT", "C:\\DCIM\\EMPTY.TXT", 0},
  };
  std::vector<std::vector<uint8_t>> DATA;
  for (const auto& F : TREE) {
    DATA.push_back(PATTERN(F.SIZE, static_cast<uint32_t>(F.SIZE)));
    WRITEFILE(IN("host.bin"), BYTESTEXT(DATA.back()));
    MCOPY(IN("v.img"), IN("host.bin"), F.DOSPATH, IN2026);
  }
  ZEROFATS(IN("v.img"));
  for (size_t I = 0; I < DATA.size(); ++I) {
    SCOPED_TRACE(TREE[I].TYPED);
    RUNRESULT R = RUN(RECOVERPROGRAM, {"--drive", "C=v.img", TREE[I].TYPED, "out.bin"}, FOLDER);
    EXPECT_EQ(R.STATUS, 0) << R.ERR;
    EXPECT_TRUE(READFILE(IN("out.bin")) == BYTESTEXT(DATA[I]));
    EXPECT_NE(R.ERR.find(TODAYSLINE), std::string::npos) << R.ERR;
    unlink(IN("out.bin").c_str());
    R = RUN(RECOVERPROGRAM, {"--dos-rules", "--drive", "C=v.img", TREE[I].TYPED, "out.bin"},
            FOLDER);
    EXPECT_EQ(R.STATUS, 1);  // every root entry is passed over: a silent end, as before
    EXPECT_EQ(R.OUT.substr(R.OUT.size() - 61), std::string(59, '-') + "\r\n");
    EXPECT_FALSE(FILEEXISTS(IN("out.bin")));
    EXPECT_NE(R.ERR.find("it carries creation or access stamps"), std::string::npos) << R.ERR;
    EXPECT_NE(R.ERR.find("--any-writer takes it"), std::string::npos) << R.ERR;
    R = RUN(RECOVERPROGRAM, {"--any-writer", "--drive", "C=v.img", TREE[I].TYPED, "out.bin"},
            FOLDER);
    EXPECT_EQ(R.STATUS, 0) << R.ERR;
    EXPECT_TRUE(READFILE(IN("out.bin")) == BYTESTEXT(DATA[I]));
    unlink(IN("out.bin").c_str());
  }
  // A name not there, with the option: the folder's entries are counted by the run's rules.
  RUNRESULT NOPE = RUN(
      RECOVERPROGRAM,
      {"--any-writer", "--drive", "C=v.img", "C:\\DCIM\\100PHOTO\\NOPE.JPG", "out.bin"}, FOLDER);
  EXPECT_EQ(NOPE.STATUS, 1);
  EXPECT_NE(NOPE.ERR.find("holds no entry NOPE.JPG (it held 2 entries)"), std::string::npos)
      << NOPE.ERR;
  EXPECT_EQ(NOPE.ERR.find("--any-writer"), std::string::npos) << NOPE.ERR;
  // The listing by DOS's rules lists nothing and says why; by default and with --any-writer,
  // every entry; the bulk copy by default copies every file.
  RUNRESULT R = RUN(RECOVERPROGRAM, {"--dos-rules", "--drive", "C=v.img", "--list", "C:\\"}, FOLDER);
  EXPECT_EQ(R.STATUS, 1);
  EXPECT_EQ(R.OUT, "");
  const std::string LEFTOUT =
      " only for stamps as today's systems and devices without a clock write them: --any-writer "
      "takes them too";
  EXPECT_NE(R.ERR.find("2 entries were left out, with all they hold," + LEFTOUT), std::string::npos)
      << R.ERR;
  for (const bool DEFAULT : {true, false}) {
    std::vector<std::string> LIST = {"--drive", "C=v.img", "--list", "C:\\"};
    if (!DEFAULT) LIST.insert(LIST.begin(), "--any-writer");
    R = RUN(RECOVERPROGRAM, LIST, FOLDER);
    EXPECT_EQ(R.STATUS, 0) << R.ERR;
    for (const auto& F : TREE) EXPECT_NE(R.OUT.find(F.TYPED), std::string::npos) << R.OUT;
    EXPECT_EQ(R.ERR.find("only for stamps"), std::string::npos) << R.ERR;
    EXPECT_EQ(R.ERR.find(TODAYSLINE) != std::string::npos, DEFAULT) << R.ERR;
  }
  R = RUN(RECOVERPROGRAM, {"--drive", "C=v.img", "--copy-all", "C:\\", "out"}, FOLDER);
  EXPECT_EQ(R.STATUS, 0) << R.ERR;
  EXPECT_TRUE(READFILE(IN("out/DCIM/100PHOTO/A long name.jpg")) == BYTESTEXT(DATA[2]))
      << R.ERR;
  // After a quick format the old folders are found only by the pass over the data region: by
  // DOS's rules the heads it passed over for their stamps are counted too. The new root holds
  // mkfs.fat's label, stamped as today's writers stamp it: by default the old folders come back.
  std::vector<std::string> AGAIN = GetParam().ARGUMENTS;
  AGAIN.push_back(IN("v.img"));
  ASSERT_EQ(RUN("mkfs.fat", AGAIN, FOLDER).STATUS, 0);
  R = RUN(RECOVERPROGRAM, {"--dos-rules", "--drive", "C=v.img", "--list", "C:\\"}, FOLDER);
  EXPECT_EQ(R.STATUS, 1);
  EXPECT_NE(R.ERR.find("nothing found at C:\\"), std::string::npos) << R.ERR;
  EXPECT_NE(R.ERR.find("1 entry was left out, with all it holds, only for stamps"),
            std::string::npos)
      << R.ERR;  // DCIM: what it holds is not counted again
  R = RUN(RECOVERPROGRAM, {"--drive", "C=v.img", "--list", "C:\\"}, FOLDER);
  EXPECT_EQ(R.STATUS, 0) << R.ERR;
  EXPECT_NE(R.OUT.find("\\100PHOTO"), std::string::npos) << R.OUT;
}

INSTANTIATE_TEST_SUITE_P(
    FORMATS, TODAYINTEROP,
    ::testing::Values(
        TODAYFORMAT{"fat16", 64ull << 20, {"-F", "16", "-i", "1234ABCD", "-n", "CARD"}},
        TODAYFORMAT{"fat12", 1474560, {"-F", "12", "-i", "1234ABCD", "-n", "FLOPPY"}}));

}  // namespace
