// --deleted on the one-file command: a path element "?EPORT.TXT" fetches a deleted file, its
// lost first character given back by the long name before it, and a word when another file may
// hold its clusters now.

#include <gtest/gtest.h>

#include "tests/formatter.h"
#include "tests/programs/edition_fixture.h"
#include "tests/stored_values.h"

namespace {

class DELETED : public EDITIONTEST {
 protected:
  /// A deleted file TYPED in D holding DATA, after the deleted long-name run of LONG for the
  /// short name RUNFOR (none when LONG is empty).
  void ADDDELETED(VOLUME& V, DIRECTORY& D, const std::string& TYPED,
                  const std::vector<uint8_t>& DATA, const std::string& LONG = "",
                  const std::string& RUNFOR = "") {
    if (!LONG.empty())
      for (const DIRTYPE& S :
           LONGNAMESLOTS(LONG, STOREDNAME(RUNFOR.empty() ? TYPED : RUNFOR), true))
        ADDSLOT(V, D, S);
    DIRTYPE SLOT = ADDFILE(V, D, TYPED, DATA);
    SLOT.FILENAME[0] = 0xE5;
    PUTSLOTAT(V, SLOTOFFSET(V, D, D.NEXTSLOT - 1), SLOT);
  }
  RUNRESULT FETCHWITH(const std::vector<std::string>& OPTIONS, const std::string& PATH) {
    std::vector<std::string> ARGUMENTS = OPTIONS;
    ARGUMENTS.insert(ARGUMENTS.end(), {"--drive", "C=v.img", PATH, "out.bin"});
    unlink(IN("out.bin").c_str());
    return RUN(GetParam().PROGRAM, ARGUMENTS, FOLDER);
  }
};

TEST_P(DELETED, ADeletedFileComesBackByItsQuestionMarkPath) {
  VOLUME V = NEW();
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  DIRECTORY DOCS = ADDDIRECTORY(V, ROOT, "DOCS");
  const std::vector<uint8_t> REPORT = PATTERN(3000, 1), GONE = PATTERN(700, 2),
                             PLUS = PATTERN(900, 3), LIVE = PATTERN(1200, 4),
                             TOP = PATTERN(2000, 5);
  ADDDELETED(V, DOCS, "REPORT.TXT", REPORT, "Quarterly report of the year.txt");  // three parts
  ADDDELETED(V, DOCS, "GONE.BIN", GONE);
  // A deleted run of another name: its checksum gives a first byte no short name holds.
  ADDDELETED(V, DOCS, "PLUS.TXT", PLUS, "plus.txt", "+LUS.TXT");
  ADDFILE(V, DOCS, "LIVE.TXT", LIVE);
  ADDDELETED(V, ROOT, "TOP.BIN", TOP, "Top.bin");
  // A long name with an escape sequence in it, and a lost first byte of code page 850.
  ADDDELETED(V, DOCS, "EVIL.TXT", GONE, "e\x1B[2Jvil.txt");
  ADDDELETED(V, DOCS, "\xD8LLE.TXT", PLUS, "Ille.txt");
  // A run whose checksum gives 0x05, which stands for a real 0xE5 (a sigma in code page 437).
  ADDDELETED(V, DOCS, "SIGMA.TXT", PLUS, "sigma.txt", "\x05IGMA.TXT");
  WIPEFATS(V);
  SAVEVOLUME(V, IN("v.img"));
  // The listing gives back the same first characters as the one-file copy tells below.
  const RUNRESULT LIST =
      RUN(GetParam().PROGRAM, {"--drive", "C=v.img", "--list", "--deleted", "C:\\DOCS"}, FOLDER);
  // Without --deleted the deleted entries are passed over, and the run says how many.
  const RUNRESULT PLAIN =
      RUN(GetParam().PROGRAM, {"--drive", "C=v.img", "--list", "C:\\DOCS"}, FOLDER);
  EXPECT_NE(PLAIN.ERR.find("6 deleted entries were passed over: --deleted lists them too"),
            std::string::npos)
      << PLAIN.ERR;
  // DOCS fills its one cluster to the last slot: the folder may go on, and the listing says so.
  EXPECT_EQ(LIST.STATUS, 74) << LIST.ERR;
  EXPECT_NE(LIST.ERR.find("C:\\DOCS may go on past cluster"), std::string::npos) << LIST.ERR;
  for (const char* SHOWN : {"\"Quarterly report of the year.txt\"", "\xCF\x83IGMA.TXT"})
    EXPECT_NE(LIST.OUT.find(SHOWN), std::string::npos) << SHOWN << "\n" << LIST.OUT;
  const struct {
    const char* PATH;
    const std::vector<uint8_t>& DATA;
    const char* SAID;  // on stderr, with --deleted
    std::vector<std::string> OPTIONS = {};
  } CASES[] = {
      {"C:\\DOCS\\?EPORT.TXT", REPORT,
       "C:\\DOCS\\?EPORT.TXT is the deleted file REPORT.TXT; its first character R comes from its "
       "long name \"Quarterly report of the year.txt\"\n"},
      {"C:\\DOCS\\?ONE.BIN", GONE,
       "C:\\DOCS\\?ONE.BIN is a deleted file; no long name before it gives back"},
      {"C:\\DOCS\\?LUS.TXT", PLUS,
       "C:\\DOCS\\?LUS.TXT is a deleted file; no long name before it gives back"},
      {"C:\\?OP.BIN", TOP,
       "C:\\?OP.BIN is the deleted file TOP.BIN; its first character T comes from"},
      {"c:\\docs\\live.txt", LIVE,
       nullptr},  // a live file after deleted ones, as without the option
      {"C:\\DOCS\\?VIL.TXT", GONE,
       "is the deleted file EVIL.TXT; its first character E comes from its long "
       "name \"e\\x1B[2Jvil.txt\"\n"},
      {"C:\\DOCS\\?LLE.TXT",
       PLUS,
       "is the deleted file \xC3\x8FLLE.TXT; its first character \xC3\x8F comes",
       {"--codepage", "850"}},
      {"C:\\DOCS\\?LLE.TXT", PLUS,
       "is the deleted file \xE2\x95\xAALLE.TXT; its first character \xE2\x95\xAA"},
      {"C:\\DOCS\\?IGMA.TXT", PLUS,
       "is the deleted file \xCF\x83IGMA.TXT; its first character \xCF\x83 comes"},
  };
  for (const auto& C : CASES) {
    SCOPED_TRACE(C.PATH);
    std::vector<std::string> OPTIONS = C.OPTIONS;
    OPTIONS.push_back("--deleted");
    RUNRESULT R = FETCHWITH(OPTIONS, C.PATH);
    EXPECT_EQ(R.ERR.find('\x1B'), std::string::npos);  // never a raw control code on the terminal
    EXPECT_EQ(R.STATUS, 0) << R.ERR;
    EXPECT_EQ(AFTERREPORT(R), "");
    EXPECT_TRUE(READFILE(IN("out.bin")) == BYTESTEXT(C.DATA));
    if (C.SAID) {
      const std::string SAID = C.SAID[0] == 'C' ? std::string(NAMEOF(GetParam())) + ": " + C.SAID
                                                : std::string(C.PATH) + " " + C.SAID;
      EXPECT_NE(R.ERR.find(SAID), std::string::npos) << R.ERR;
    } else {
      EXPECT_EQ(R.ERR.find("deleted"), std::string::npos) << R.ERR;
    }
    if (!C.SAID) continue;
    // Without the option, "?" is a character like any other, and the deleted slot is passed over.
    R = FETCHWITH({}, C.PATH);
    EXPECT_EQ(R.STATUS, 1);
    const bool SILENTROOT =
        !FAT32EDITION() && std::string(C.PATH).find('\\', 3) == std::string::npos;
    EXPECT_EQ(AFTERREPORT(R), SILENTROOT ? "" : "Can't Find the File\r\n");
    EXPECT_FALSE(FILEEXISTS(IN("out.bin")));
  }
}

// A deleted folder is entered by "?" too, and the deleted file in it fetched.
TEST_P(DELETED, ADeletedFolderIsEnteredByItsQuestionMarkName) {
  VOLUME V = NEW();
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  for (const DIRTYPE& S : LONGNAMESLOTS("Old photos", "OLDPHO~1   ", true)) ADDSLOT(V, ROOT, S);
  DIRECTORY OLD = ADDDIRECTORY(V, ROOT, "OLDPHO~1");
  DIRTYPE GONE = PLAINSLOT("\xE5LDPHO~1   ", DIRECTORYBIT, OLD.CLUSTER, 0);
  PUTSLOTAT(V, SLOTOFFSET(V, ROOT, ROOT.NEXTSLOT - 1), GONE);
  const std::vector<uint8_t> DATA = PATTERN(5000, 6);
  ADDDELETED(V, OLD, "IMG1.JPG", DATA);
  const RUNRESULT R = FETCH(V, "C:\\?LDPHO~1\\?MG1.JPG");  // without the option: nothing
  EXPECT_EQ(R.STATUS, 1);
  const RUNRESULT D = FETCHWITH({"--deleted"}, "C:\\?LDPHO~1\\?MG1.JPG");
  EXPECT_EQ(D.STATUS, 0) << D.ERR;
  EXPECT_TRUE(READFILE(IN("out.bin")) == BYTESTEXT(DATA));
  EXPECT_NE(D.ERR.find(
                "C:\\?LDPHO~1 is the deleted folder OLDPHO~1; its first character O comes from its "
                "long name \"Old photos\""),
            std::string::npos)
      << D.ERR;
  EXPECT_NE(D.ERR.find("C:\\?LDPHO~1\\?MG1.JPG is a deleted file"), std::string::npos) << D.ERR;
}

// A deleted file whose first cluster a live entry of its folder, or a folder, took since: it is
// copied as asked, with a word that the bytes may be another file's.
TEST_P(DELETED, AReusedFirstClusterIsCopiedWithAWarning) {
  for (const bool INROOT : {false, true}) {
    for (const char* TAKER : {"file", "folder", "none"}) {
      SCOPED_TRACE(std::string(TAKER) + (INROOT ? " in the root" : " in a folder"));
      VOLUME V = NEW();
      DIRECTORY ROOT = ROOTDIRECTORY(V);
      DIRECTORY DIR = INROOT ? ROOT : ADDDIRECTORY(V, ROOT, "DIR");
      DIRECTORY& HOME = INROOT ? ROOT : DIR;
      const std::vector<uint8_t> OLD = PATTERN(1500, 7);
      ADDDELETED(V, HOME, "OLD.TXT", OLD);
      const uint64_t GONEAT = SLOTOFFSET(V, HOME, HOME.NEXTSLOT - 1);
      DIRTYPE GONE;
      std::memcpy(&GONE, V.BYTES.data() + GONEAT, sizeof GONE);
      uint32_t TAKEN = WORDVALUE(GONE.CLUSTER);
      if (std::string(TAKER) == "file")
        TAKEN = WORDVALUE(ADDFILE(V, HOME, "NEW.TXT", PATTERN(2500, 8)).CLUSTER);
      if (std::string(TAKER) == "folder") TAKEN = ADDDIRECTORY(V, ROOT, "SUB").CLUSTER;
      SETWORD(GONE.CLUSTER, static_cast<uint16_t>(TAKEN));
      PUTSLOTAT(V, GONEAT, GONE);
      WIPEFATS(V);
      SAVEVOLUME(V, IN("v.img"));
      const RUNRESULT D = FETCHWITH({"--deleted"}, INROOT ? "C:\\?LD.TXT" : "C:\\DIR\\?LD.TXT");
      EXPECT_EQ(D.STATUS, 0) << D.ERR;
      // What its clusters hold now, whoever wrote it.
      EXPECT_TRUE(READFILE(IN("out.bin")) ==
                  READFILE(IN("v.img")).substr(CLUSTEROFFSET(V, TAKEN), 1500));
      if (std::string(TAKER) == "none") { EXPECT_TRUE(READFILE(IN("out.bin")) == BYTESTEXT(OLD)); }
      const std::string FIRSTOF = "the deleted file's first cluster " + std::to_string(TAKEN);
      const std::string LIVENAME = std::string(TAKER) == "file" ? "NEW.TXT" : "SUB";
      if (std::string(TAKER) == "file" || (std::string(TAKER) == "folder" && INROOT)) {
        EXPECT_NE(D.ERR.find(FIRSTOF + " is the first cluster of " + LIVENAME +
                             " in its folder too: its clusters may now hold that entry's data"),
                  std::string::npos)
            << D.ERR;
      } else if (std::string(TAKER) == "folder") {  // a folder elsewhere begins there
        EXPECT_NE(D.ERR.find(FIRSTOF + " holds a folder's entries now"), std::string::npos)
            << D.ERR;
      } else {
        EXPECT_EQ(D.ERR.find("first cluster"), std::string::npos) << D.ERR;
      }
    }
  }
}

BOTHEDITIONS(DELETED);

// Volumes as mkfs.fat formats them and mtools fills them, some files deleted with mdel, both
// FATs zeroed: every deleted contiguous file comes back by its "?" path.
struct DELETEDFORMAT {
  const char* WHAT;
  const char* PROGRAM;
  uint64_t BYTES;
  std::vector<std::string> ARGUMENTS;
  std::vector<std::string> OPTIONS;
};

// A case prints as its name, which the test list shows in place of its number (.../fat16).
std::ostream& operator<<(std::ostream& OUT, const DELETEDFORMAT& C) { return OUT << C.WHAT; }

class DELETEDINTEROP : public TEMPFOLDERTEST,
                       public ::testing::WithParamInterface<DELETEDFORMAT> {};

TEST_P(DELETEDINTEROP, EveryDeletedContiguousFileComesBackByItsQuestionMarkPath) {
  const DELETEDFORMAT& F = GetParam();
  FORMAT(IN("v.img"), F.BYTES, F.ARGUMENTS);
  MMD(IN("v.img"), "::/DOCS");
  MMD(IN("v.img"), "::/DOCS/OLD");
  const struct {
    const char* DOSPATH;
    const char* TYPED;  // the "?" path once deleted; empty for a file that stays
    size_t SIZE;
    char RESTORED;  // the first character its long name gives back; 0 when it has none
  } TREE[] = {
      {"::/Quarterly report.txt", "C:\\?UARTE~1.TXT", 3000, 'Q'},
      {"::/ROOT.BIN", "C:\\?OOT.BIN", 700, 0},
      {"::/DOCS/KEEP.BIN", "", 5000, 0},
      {"::/DOCS/Holiday photo.jpg", "C:\\DOCS\\?OLIDA~1.JPG", 70000, 'H'},
      {"::/DOCS/NOTES.TXT", "C:\\DOCS\\?OTES.TXT", 1, 0},
      {"::/DOCS/OLD/A long name here.dat", "C:\\DOCS\\OLD\\?LONGN~1.DAT", 33000, 'A'},
      {"::/DOCS/OLD/STAYS.TXT", "", 100, 0},
  };
  std::vector<std::vector<uint8_t>> DATA;
  for (const auto& T : TREE) {
    DATA.push_back(PATTERN(T.SIZE, static_cast<uint32_t>(T.SIZE)));
    WRITEFILE(IN("host.bin"), BYTESTEXT(DATA.back()));
    MCOPY(IN("v.img"), IN("host.bin"), T.DOSPATH);
  }
  for (const auto& T : TREE)
    if (*T.TYPED) MDEL(IN("v.img"), T.DOSPATH);
  ZEROFATS(IN("v.img"));
  const std::string NAME = std::string(F.PROGRAM).substr(std::string(F.PROGRAM).rfind('/') + 1);
  for (size_t I = 0; I < DATA.size(); ++I) {
    if (!*TREE[I].TYPED) continue;
    SCOPED_TRACE(TREE[I].TYPED);
    std::vector<std::string> ARGUMENTS = F.OPTIONS;
    ARGUMENTS.insert(ARGUMENTS.end(),
                     {"--deleted", "--drive", "C=v.img", TREE[I].TYPED, "out.bin"});
    const RUNRESULT R = RUN(F.PROGRAM, ARGUMENTS, FOLDER);
    EXPECT_EQ(R.STATUS, 0) << R.ERR;
    EXPECT_TRUE(READFILE(IN("out.bin")) == BYTESTEXT(DATA[I]));
    const std::string SAID =
        NAME + ": " + TREE[I].TYPED +
        (TREE[I].RESTORED ? " is the deleted file " : " is a deleted file; no long name");
    EXPECT_NE(R.ERR.find(SAID), std::string::npos) << R.ERR;
    if (TREE[I].RESTORED) {
      EXPECT_NE(R.ERR.find(std::string("; its first character ") + TREE[I].RESTORED +
                           " comes from its long name"),
                std::string::npos)
          << R.ERR;
    }
    EXPECT_EQ(R.ERR.find("first cluster"), std::string::npos) << R.ERR;  // no later file took them
  }
}

INSTANTIATE_TEST_SUITE_P(
    FORMATS, DELETEDINTEROP,
    ::testing::Values(
        DELETEDFORMAT{
            "fat32", FATFETCHPROGRAM, 40ull << 20, {"-F", "32", "-s", "1", "-i", "1234ABCD"}, {}},
        // mtools writes creation stamps, which recover takes only with --any-writer.
        DELETEDFORMAT{
            "fat16", RECOVERPROGRAM, 64ull << 20, {"-F", "16", "-i", "1234ABCD"}, {"--any-writer"}},
        DELETEDFORMAT{
            "fat12", RECOVERPROGRAM, 1474560, {"-F", "12", "-i", "1234ABCD"}, {"--any-writer"}}));

}  // namespace
