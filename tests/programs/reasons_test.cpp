// Every run says what happened: a copy says what it copied, and a file not found says which
// element stopped the walk and why, on stderr, while stdout stays what it always was.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "tests/programs/edition_fixture.h"
#include "tests/stored_values.h"

namespace {

// Adds a file named SHORT (8.3) with the long name LONG to D.
void ADDLONGFILE(VOLUME& V, DIRECTORY& D, const std::string& SHORT, const std::string& LONG) {
  // Only the 11 stored name bytes of this slot are used: long name slots carry a checksum of their
  // short name, so the parts must be made from the same bytes that the short entry will hold.
  const DIRTYPE SLOT = PLAINSLOT(STOREDNAME(SHORT), 0x20, 0, 0);
  // The parts go in before the file because FAT keeps a long name directly in front of its short
  // entry; an entry added between them would cut the two apart.
  for (const DIRTYPE& PART :
       LONGNAMESLOTS(LONG, std::string(reinterpret_cast<const char*>(SLOT.FILENAME), 11)))
    ADDSLOT(V, D, PART);
  // The real short entry is made here from SHORT again, so both calls must be given the same name
  // or the checksum in the parts would not fit.
  ADDFILE(V, D, SHORT, PATTERN(300, 6));
}

// One row of the table: what to add to the ready-made volume, the path to ask for, and what the
// run must then show. Rows are filled by position, so a new field has to be added to them all.
struct REASONCASE {
  const char* WHAT;
  // The values are bits, tested against the running edition's bit: 3 is 1 + 2, so such a row runs
  // in both.
  int EDITIONS;                                              // 1 fatfetch, 2 recover, 3 both
  // Called when README.TXT, DOCS and DOCS\A.TXT are already in place, so what it adds to a folder
  // stands behind them.
  std::function<void(VOLUME&, DIRECTORY&, DIRECTORY&)> ADD;  // to the volume, its root and \DOCS
  const char* PATH;
  // Compared whole, not searched for, so an explanation that slipped onto stdout would fail the
  // row.
  const char* FATFETCHLINE;  // the stdout after the report, fatfetch
  const char* RECOVERLINE;   // and recover
  // 0 also demands that out.bin exists after the run, and any other value that it does not.
  int STATUS;
  // Looked for one by one, in no set order. Fragments stop before details that hang on the
  // volume's layout, such as the number after "from cluster ".
  std::vector<std::string> WORDS;  // the stderr must hold each ("C:" is the drive)
};

// For rows where the ready-made volume already shows the case.
const auto NOTHING = [](VOLUME&, DIRECTORY&, DIRECTORY&) {};
// For a miss in the root itself the recover column holds "" instead of this line, while stderr
// still gives the reason.
const char* NOTFOUND = "Can't Find the File\r\n";

using REASONS = EDITIONTEST;

TEST_P(REASONS, EachEndSaysOnStderrWhatHappened) {
  const REASONCASE CASES[] = {
      {"a copy says what was copied where, and how much",
       3,
       NOTHING,
       "C:\\DOCS\\A.TXT",
       "",
       "",
       0,
       {"copied C:\\DOCS\\A.TXT to out.bin: 5,000 bytes from cluster "}},
      {"a path that goes on past a file copies the file, and says so",
       3,
       NOTHING,
       "C:\\DOCS\\A.TXT\\X",
       "",
       "",
       0,
       {"copied C:\\DOCS\\A.TXT to out.bin: 5,000 bytes",
        "it is a file, not a folder, so the path's next element X was not looked for"}},
      {"a folder read to its end, in the user's spelling",
       3,
       NOTHING,
       "c:\\docs\\nope.txt",
       NOTFOUND,
       NOTFOUND,
       1,
       {"C:\\docs was read to its end and holds no entry nope.txt (it held 1 entry)"}},
      {"a folder that fills its cluster to the last slot may go on where only the FAT knows",
       3,
       [](VOLUME& V, DIRECTORY&, DIRECTORY& DOCS) {
         FILLSLOTS(V, DOCS, uint32_t((CLUSTEROFFSET(V, 3) - CLUSTEROFFSET(V, 2)) / 32));
       },
       "C:\\DOCS\\NOPE.TXT",
       NOTFOUND,
       NOTFOUND,
       1,
       {"C:\\DOCS was read to its end and holds no entry NOPE.TXT",
        ") was full, with no end mark, so the folder may go on in a cluster that only the FAT "
        "knows: --list 'C:\\' reads the whole data region for its later clusters"}},
      {"a deleted entry of the name",
       3,
       [](VOLUME& V, DIRECTORY&, DIRECTORY& DOCS) {
         DIRTYPE GONE = PLAINSLOT(STOREDNAME("GONE.TXT"), 0x20, 0, 10);
         GONE.FILENAME[0] = 0xE5;
         ADDSLOT(V, DOCS, GONE);
       },
       "C:\\DOCS\\GONE.TXT",
       NOTFOUND,
       NOTFOUND,
       1,
       {"C:\\DOCS holds an entry GONE.TXT, but it was refused: it was deleted"}},
      {"an entry written before 1984",
       3,
       [](VOLUME& V, DIRECTORY&, DIRECTORY& DOCS) {
         DIRTYPE OLD = PLAINSLOT(STOREDNAME("OLD.TXT"), 0x20, 0, 10);
         SETWORD(OLD.DIRDATE, DATEWORD(1983, 5, 5));
         ADDSLOT(V, DOCS, OLD);
       },
       "C:\\DOCS\\OLD.TXT",
       NOTFOUND,
       NOTFOUND,
       1,
       {"refused: it was written before 1984"}},
      {"a refused entry of the name in a folder is not the root's",
       1,
       [](VOLUME& V, DIRECTORY&, DIRECTORY& DOCS) {
         DIRTYPE OLD = PLAINSLOT(STOREDNAME("OLD.TXT"), 0x20, 0, 10);
         SETWORD(OLD.DIRDATE, DATEWORD(1983, 5, 5));
         ADDSLOT(V, DOCS, OLD);
       },
       "C:\\OLD.TXT",
       NOTFOUND,
       NOTFOUND,
       1,
       {"no entry OLD.TXT in the root directory: the whole data region"}},
      {"creation stamps, which recover does not take",
       2,
       [](VOLUME& V, DIRECTORY&, DIRECTORY& DOCS) {
         DIRTYPE NEW = PLAINSLOT(STOREDNAME("NEW.TXT"), 0x20, 0, 10);
         SETWORD(NEW.DIRCREATEDATE, DATEWORD(2020, 5, 5));
         ADDSLOT(V, DOCS, NEW);
       },
       "C:\\DOCS\\NEW.TXT",
       NOTFOUND,
       NOTFOUND,
       1,
       {"refused: it carries creation or access stamps", "--any-writer takes it"}},
      {"a date of 0, as a device without a clock writes it: the option that takes it",
       3,
       [](VOLUME& V, DIRECTORY&, DIRECTORY& DOCS) {
         DIRTYPE DATELESS = PLAINSLOT(STOREDNAME("CAM.JPG"), 0x20, 0, 10);
         SETWORD(DATELESS.DIRDATE, 0);
         SETWORD(DATELESS.DIRTIME, 0);
         ADDSLOT(V, DOCS, DATELESS);
       },
       "C:\\DOCS\\CAM.JPG",
       NOTFOUND,
       NOTFOUND,
       1,
       {"refused: it was written before 1984", "--any-writer takes it"}},
      {"a folder that ends at an entry only --any-writer takes",
       3,
       [](VOLUME& V, DIRECTORY&, DIRECTORY& DOCS) {
         DIRTYPE DATELESS = PLAINSLOT(STOREDNAME("CAM.JPG"), 0x20, 0, 10);
         SETWORD(DATELESS.DIRDATE, 0);
         ADDSLOT(V, DOCS, DATELESS);
         ADDFILE(V, DOCS, "BEHIND.TXT", PATTERN(10, 4));
       },
       "C:\\DOCS\\BEHIND.TXT",
       NOTFOUND,
       NOTFOUND,
       1,
       {"the folder's search stopped at an entry refused only because its stamps are as today's "
        "systems and devices without a clock write them: --any-writer takes it"}},
      {"a folder outside the volume",
       3,
       [](VOLUME& V, DIRECTORY&, DIRECTORY& DOCS) {
         ADDSLOT(V, DOCS, PLAINSLOT(STOREDNAME("FAR"), DIRECTORYBIT, 65000, 0));
       },
       "C:\\DOCS\\FAR\\X.TXT",
       NOTFOUND,
       NOTFOUND,
       1,
       {"C:\\DOCS holds an entry FAR, but it was refused: it is a folder whose first cluster lies "
        "outside the volume (cluster 65,000)"}},
      {"a folder where a file was asked for",
       3,
       NOTHING,
       "C:\\DOCS",
       NOTFOUND,
       NOTFOUND,
       1,
       {"C:\\DOCS is a folder, and a file was asked for"}},
      {"a volume label of the name",
       3,
       [](VOLUME& V, DIRECTORY&, DIRECTORY& DOCS) {
         ADDSLOT(V, DOCS, PLAINSLOT(STOREDNAME("LABEL"), 0x08, 0, 0));
       },
       "C:\\DOCS\\LABEL",
       NOTFOUND,
       NOTFOUND,
       1,
       {"refused: it is a volume label"}},
      {"the root: fatfetch's scan of the data region, recover's root area",
       3,
       NOTHING,
       "C:\\NOPE.TXT",
       NOTFOUND,
       "",
       1,
       {GetParam().KIND == FAT32
            ? "no entry NOPE.TXT in the root directory: the whole data region (3 MiB, 8,"
            : "the root directory was read to its end and holds no entry NOPE.TXT (it held 2 "
              "entries)"}},
      {"a name no short name can be is a long name: the entry it names is copied",
       3,
       [](VOLUME& V, DIRECTORY&, DIRECTORY& DOCS) {
         ADDLONGFILE(V, DOCS, "LONGRE~1.TXT", "LongReport.txt");
       },
       "C:\\DOCS\\LONGREPORT.TXT",
       "",
       "",
       0,
       {"copied C:\\DOCS\\LONGREPORT.TXT to out.bin: 300 bytes"}},
      {"the same in the root",
       3,
       [](VOLUME& V, DIRECTORY& ROOT, DIRECTORY&) {
         ADDLONGFILE(V, ROOT, "LONGRE~1.TXT", "LongReport.txt");
       },
       "C:\\longreport.txt",
       "",
       "",
       0,
       {"copied C:\\longreport.txt to out.bin: 300 bytes"}},
      {"a long name no entry has, and a character no short name holds",
       3,
       NOTHING,
       "C:\\DOCS\\LONG REPORT.TXT",
       NOTFOUND,
       NOTFOUND,
       1,
       {"C:\\DOCS was read to its end and holds no entry LONG REPORT.TXT"}},
      {"a long name equal to another entry's short name: the short name wins",
       3,
       [](VOLUME& V, DIRECTORY&, DIRECTORY& DOCS) {
         ADDLONGFILE(V, DOCS, "AB~1.TXT", "Ab.txt");
         ADDFILE(V, DOCS, "AB.TXT", PATTERN(5, 9));
       },
       "C:\\DOCS\\AB.TXT",
       "",
       "",
       0,
       {"AB.TXT in C:\\DOCS is the short name of one entry and the long name of another: the "
        "short name's entry was taken, as DOS takes it",
        "copied C:\\DOCS\\AB.TXT to out.bin: 5 bytes"}},
      {"the same in the root",
       3,
       [](VOLUME& V, DIRECTORY& ROOT, DIRECTORY&) {
         ADDLONGFILE(V, ROOT, "AB~1.TXT", "Ab.txt");
         ADDFILE(V, ROOT, "AB.TXT", PATTERN(5, 9));
       },
       "C:\\AB.TXT",
       "",
       "",
       0,
       {"is the short name of one entry and the long name of another",
        "copied C:\\AB.TXT to out.bin: 5 bytes"}},
      {"a path whose backslashes the shell took",
       3,
       NOTHING,
       "C:DOCSLONGREPORT.TXT",
       NOTFOUND,
       "",
       1,
       {"can never be a DOS short name",
        "the path holds no backslash: the shell may have taken them, so quote the path"}},
      {"a path with no drive",
       3,
       NOTHING,
       "\\DOCS\\A.TXT",
       "The path names no drive: begin it with the drive letter and a colon, as in C:\\, and map "
       "the drive with --drive C=IMAGE\r\n",
       "The path names no drive: begin it with the drive letter and a colon, as in C:\\, and map "
       "the drive with --drive C=IMAGE\r\n",
       65,
       {"the path '\\DOCS\\A.TXT' does not begin with its drive letter and a colon; write it as in "
        "C:\\DOCS\\A.TXT"}},
      {"a relative path with no drive",
       3,
       NOTHING,
       "DOCS\\A.TXT",
       "Drive D: is not mapped to a volume; map it with --drive D=IMAGE\r\n",
       "Drive D: is not mapped to a volume; map it with --drive D=IMAGE\r\n",
       65,
       {"write it as in C:\\DOCS\\A.TXT"}},
  };
  const int MINE = FAT32EDITION() ? 1 : 2;
  for (const REASONCASE& C : CASES) {
    if (!(C.EDITIONS & MINE)) continue;
    SCOPED_TRACE(C.WHAT);
    VOLUME V = NEW();
    DIRECTORY ROOT = ROOTDIRECTORY(V);
    ADDFILE(V, ROOT, "README.TXT", PATTERN(700, 1));
    DIRECTORY DOCS = ADDDIRECTORY(V, ROOT, "DOCS");
    ADDFILE(V, DOCS, "A.TXT", PATTERN(5000, 2));
    C.ADD(V, ROOT, DOCS);
    unlink(IN("out.bin").c_str());
    const RUNRESULT R = FETCH(V, C.PATH);
    EXPECT_EQ(R.STATUS, C.STATUS);
    EXPECT_EQ(AFTERREPORT(R), FAT32EDITION() ? C.FATFETCHLINE : C.RECOVERLINE);
    for (const std::string& WORDS : C.WORDS)
      EXPECT_NE(R.ERR.find(WORDS), std::string::npos) << "'" << WORDS << "' is not in\n" << R.ERR;
    EXPECT_EQ(R.ERR.rfind(std::string(NAMEOF(GetParam())) + ": ", 0), 0u) << R.ERR;
    EXPECT_EQ(FILEEXISTS(IN("out.bin")), C.STATUS == 0);
  }
}

BOTHEDITIONS(REASONS);

using WORDS = EDITIONTEST;

// The host joins the shell's words into one DOS command tail: a blank inside one word would
// split it. A path holding one (a long name's) is the path, whole, and the word after it the
// output; an output name holding one is the output's name, whole. A host option after the DOS
// words is refused.
TEST_P(WORDS, BlanksInsideAWordAndOptionsAfterTheWords) {
  VOLUME V = NEW();
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  const std::vector<uint8_t> DATA = PATTERN(3000, 3);
  ADDFILE(V, ROOT, "X.TXT", DATA);
  WIPEFATS(V);
  SAVEVOLUME(V, IN("v.img"));
  WRITEFILE(IN("victim"), "the user's own file");
  const std::string NAME = NAMEOF(GetParam());
  const struct {
    const char* WHAT;
    std::vector<std::string> ARGUMENTS;
    int STATUS;
    const char* ERR;      // words of the stderr
    const char* CREATED;  // the file the run makes, or ""
  } CASES[] = {
      {"a path holding a blank is a long name's, and the next word the output",
       {"--drive", "C=v.img", "C:\\X.TXT victim", "out.bin"},
       1,
       "no entry X.TXT victim",
       ""},
      {"a path and an output in one word is a path",
       {"--drive", "C=v.img", "C:\\X.TXT victim"},
       1,
       "no entry X.TXT victim",
       ""},
      {"an output name holding a blank",
       {"--drive", "C=v.img", "C:\\X.TXT", "my copy.txt"},
       0,
       "copied C:\\X.TXT to my copy.txt: 3,000 bytes",
       "my copy.txt"},
      {"a host option after the DOS words",
       {"C:\\X.TXT", "out.bin", "--drive", "C=v.img"},
       64,
       "host options come first: --drive stands after the DOS words",
       ""},
      {"after --, a word like an option is a DOS word",
       {"--drive", "C=v.img", "--", "C:\\X.TXT", "--out"},
       0,
       "to --out",
       "--out"},
  };
  for (const auto& C : CASES) {
    SCOPED_TRACE(C.WHAT);
    const RUNRESULT R = RUN(GetParam().PROGRAM, C.ARGUMENTS, FOLDER);
    EXPECT_EQ(R.STATUS, C.STATUS);
    EXPECT_NE(R.ERR.find(C.ERR), std::string::npos) << R.ERR;
    EXPECT_EQ(READFILE(IN("victim")), "the user's own file");
    std::vector<std::string> EXPECTED = {"v.img", "victim"};
    if (*C.CREATED) EXPECTED.push_back(C.CREATED);
    std::sort(EXPECTED.begin(), EXPECTED.end());
    EXPECT_EQ(FOLDERNAMES(FOLDER), EXPECTED);
    if (*C.CREATED) {
      EXPECT_TRUE(READFILE(IN(C.CREATED)) == BYTESTEXT(DATA));
      unlink(IN(C.CREATED).c_str());
    }
  }
  // A name typed in UTF-8 shows as typed in the error line, not converted twice.
  const RUNRESULT R =
      RUN(GetParam().PROGRAM, {"--drive", "C=v.img", "C:\\X.TXT", "M\xC3\x9CLL/x.bin"}, FOLDER);
  EXPECT_EQ(R.STATUS, 3);
  EXPECT_EQ(
      AFTERREPORT(R),
      "Error 3: path not found (cannot create M\xC3\x9CLL/x.bin: No such file or directory)\r\n");
}

BOTHEDITIONS(WORDS);

}  // namespace
