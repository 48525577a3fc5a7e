// The list and copy modes' outcomes, and deleted entries (--deleted), on volumes from the image
// writer and from mkfs.fat + mtools.

#include <unistd.h>

#include <cstring>

#include "tests/fixtures/folders.h"
#include "tests/formatter.h"
#include "tests/programs/edition_fixture.h"

namespace {

class LISTING : public EDITIONTEST {
 protected:
  RUNRESULT RUNWITH(const std::vector<std::string>& ARGUMENTS) {
    std::vector<std::string> ALL = {"--drive", "C=v.img"};
    ALL.insert(ALL.end(), ARGUMENTS.begin(), ARGUMENTS.end());
    return RUN(GetParam().PROGRAM, ALL, FOLDER);
  }
};

// A volume that ends three sectors into its last folder's cluster: the listing reads that cluster
// as far as the volume goes, as the one-file walk does, and counts no sector as unreadable.
TEST_P(LISTING, AFolderCutShortByTheVolumesEndIsNoUnreadableSector) {
  VOLUMESHAPE SHAPE;
  SHAPE.SECTORSPERCLUSTER = 8;
  VOLUME V = NEW(SHAPE);
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  DIRECTORY DOCS = ADDDIRECTORY(V, ROOT, "DOCS");
  ADDSLOT(V, DOCS, PLAINSLOT(STOREDNAME("EMPTY.TXT"), 0x20, 0, 0));
  const uint32_t END = uint32_t(CLUSTEROFFSET(V, DOCS.CLUSTER) / 512) + 3;
  PUTLONG(V, 32, 0);
  PUTWORD(V, 19, 0);
  if (END >= 65536 || FAT32EDITION()) PUTLONG(V, 32, END);
  else PUTWORD(V, 19, END);
  WIPEFATS(V);
  SAVEVOLUME(V, IN("v.img"));
  ASSERT_EQ(truncate(IN("v.img").c_str(), off_t(END) * 512), 0);  // the image ends there too
  const RUNRESULT R = RUNWITH({"--list", "C:\\"});
  EXPECT_EQ(R.STATUS, 0) << R.ERR;
  EXPECT_NE(R.OUT.find("C:\\DOCS\\EMPTY.TXT"), std::string::npos) << R.OUT;
  EXPECT_EQ(R.ERR.find("could not be read"), std::string::npos) << R.ERR;
}

struct OUTCOMECASE {
  const char* WHAT;
  std::vector<std::string> ARGUMENTS;
  int STATUS;
  const char* ERR;  // a part of stderr
};

// DOCS\GOOD.TXT is whole; DOCS\LONG.BIN says it is larger than the volume; DOCS\INTO.BIN runs
// into GOOD.TXT's cluster.
TEST_P(LISTING, EachModeEndsWithItsDocumentedStatus) {
  VOLUME V = NEW();
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  DIRECTORY DOCS = ADDDIRECTORY(V, ROOT, "DOCS");
  const DIRTYPE INTO =
      PLAINSLOT("INTO    BIN", 0x20, V.NEXTCLUSTER, 3 * 512 * V.SHAPE.SECTORSPERCLUSTER);
  ALLOCATE(V, 1);
  ADDFILE(V, DOCS, "GOOD.TXT", PATTERN(1000, 1));
  ADDSLOT(V, DOCS, INTO);
  ADDSLOT(V, DOCS, PLAINSLOT("LONG    BIN", 0x20, V.NEXTCLUSTER, 0xFFFFFF00u));
  WIPEFATS(V);
  SAVEVOLUME(V, IN("v.img"));
  const OUTCOMECASE CASES[] = {
      {"a listing of what is there", {"--list", "C:\\"}, 0, ""},
      {"a listing of one folder", {"--list", "--json", "C:\\DOCS"}, 0, ""},
      {"a path that holds nothing", {"--list", "C:\\NOPE"}, 1, "nothing found at C:\\NOPE"},
      {"a copy of a path that holds nothing",
       {"--copy-all", "C:\\DOCS\\NOPE", "out"},
       1,
       "nothing found"},
      {"a drive with no volume", {"--list", "D:\\"}, 65, "Drive D: is not mapped"},
      {"a copy of a whole file",
       {"--copy-all", "C:\\DOCS\\GOOD.TXT", "good"},
       0,
       "copied 1 file (1,000 bytes)"},
      {"a copy with a file past the end and one running into another",
       {"--copy-all", "C:\\DOCS", "docs"},
       74,
       "1 file lies past the volume's end"},
      {"the copy names the file that runs into another",
       {"--copy-all", "C:\\DOCS", "docs2"},
       74,
       "C:\\DOCS\\INTO.BIN: runs into cluster "},
      {"the one-file copy says what the listing says of it",
       {"C:\\DOCS\\INTO.BIN", "into.bin"},
       74,
       "it runs into cluster "},
      {"--list takes a path", {"--list"}, 64, "--list wants one or more paths"},
      {"--copy-all takes a folder", {"--copy-all", "C:\\"}, 64, "--copy-all wants"},
  };
  for (const OUTCOMECASE& C : CASES) {
    SCOPED_TRACE(C.WHAT);
    const RUNRESULT R = RUNWITH(C.ARGUMENTS);
    EXPECT_EQ(R.STATUS, C.STATUS) << R.ERR;
    EXPECT_NE(R.ERR.find(C.ERR), std::string::npos) << R.ERR;
    if (C.ARGUMENTS[0] == "--copy-all") { EXPECT_EQ(R.OUT, ""); }
  }
  EXPECT_TRUE(READFILE(IN("good/GOOD.TXT")) == BYTESTEXT(PATTERN(1000, 1)));
  const RUNRESULT JSON = RUNWITH({"--list", "--json", "C:\\DOCS"});
  EXPECT_NE(
      JSON.OUT.find("\"path\": \"C:\\\\DOCS\\\\LONG.BIN\", \"fetch\": \"C:\\\\DOCS\\\\LONG.BIN\""),
      std::string::npos);
  EXPECT_NE(JSON.OUT.find("\"inside\": false"), std::string::npos) << JSON.OUT;
  EXPECT_NE(JSON.OUT.find("\"overlaps\": " + std::to_string(WORDVALUE(INTO.CLUSTER) + 1)),
            std::string::npos)
      << JSON.OUT;
  EXPECT_EQ(JSON.OUT.rfind("{\"path\": \"C:\\\\DOCS\", ", 0), 0u)
      << "the folder first: " << JSON.OUT;
}

// A folder whose walk ends at a later cluster's first slot may go on where only the FAT knows:
// below a typed path the list and the copy say which folder past which cluster, and end 74;
// the whole volume's walk reads the data region for such clusters and says nothing.
TEST_P(LISTING, AFolderThatMayGoOnIsSaidAndEndsIncomplete) {
  struct CUTCASE {
    const char* WHAT;
    int NEXT;  // what follows DCIM\PHOTOS's full cluster: 0 zeros, 1 another folder's head,
               // -1 nothing (PHOTOS ends within its cluster)
  };
  const CUTCASE CASES[] = {{"the next cluster is empty", 0},
                           {"the next cluster is another folder's head", 1},
                           {"the folder ends inside its cluster", -1}};
  for (const CUTCASE& C : CASES) {
    SCOPED_TRACE(C.WHAT);
    VOLUME V = NEW();
    DIRECTORY ROOT = ROOTDIRECTORY(V);
    DIRECTORY DCIM = ADDDIRECTORY(V, ROOT, "DCIM");
    DIRECTORY PHOTOS = ADDDIRECTORY(V, DCIM, "PHOTOS");
    const uint32_t SLOTS = V.SHAPE.SECTORSPERCLUSTER * 16;
    if (C.NEXT >= 0) FILLSLOTS(V, PHOTOS, SLOTS);
    if (C.NEXT == 1) ADDDIRECTORY(V, DCIM, "OTHER");  // right after PHOTOS's cluster
    WIPEFATS(V);
    SAVEVOLUME(V, IN("v.img"));
    const std::string LINE = "C:\\DCIM\\PHOTOS may go on past cluster " +
                             std::to_string(PHOTOS.CLUSTER) + ": that cluster was full";
    const int STATUS = C.NEXT >= 0 ? 74 : 0;
    for (const std::vector<std::string>& WORDS :
         {std::vector<std::string>{"--list", "C:\\DCIM"},
          std::vector<std::string>{"--copy-all", "C:\\DCIM", "out" + std::to_string(C.NEXT)}}) {
      const RUNRESULT R = RUNWITH(WORDS);
      EXPECT_EQ(R.STATUS, STATUS) << WORDS[0] << ": " << R.ERR;
      EXPECT_EQ(R.ERR.find(LINE) != std::string::npos, C.NEXT >= 0) << R.ERR;
      if (C.NEXT >= 0) {
        EXPECT_NE(R.ERR.find("--list 'C:\\' reads the whole data region"), std::string::npos);
      }
      EXPECT_EQ(R.ERR.find("DCIM may go on"), std::string::npos) << R.ERR;
    }
    const RUNRESULT WHOLE = RUNWITH({"--list", "C:\\"});
    EXPECT_EQ(WHOLE.STATUS, 0) << WHOLE.ERR;
    EXPECT_EQ(WHOLE.ERR.find("may go on"), std::string::npos) << WHOLE.ERR;
  }
}

// An element names an entry by its long name too: a short name that another entry's long name
// spells, in an earlier cluster of the folder, may fetch that other entry, so the listing
// promises no path for it; every path it does give fetches its own bytes.
TEST_P(LISTING, AShortNameAnotherEntrysLongNameSpellsGetsNoFetchPath) {
  VOLUME V = NEW();
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  DIRECTORY DOCS = ADDDIRECTORY(V, ROOT, "DOCS", 2);
  for (const DIRTYPE& PART : LONGNAMESLOTS("ab.txt", STOREDNAME("AB~1.TXT")))
    ADDSLOT(V, DOCS, PART);
  ADDFILE(V, DOCS, "AB~1.TXT", PATTERN(300, 1));
  FILLSLOTS(V, DOCS, V.SHAPE.SECTORSPERCLUSTER * 16);  // AB.TXT in the folder's second cluster
  ADDFILE(V, DOCS, "AB.TXT", PATTERN(400, 2));
  ADDFILE(V, DOCS, "CD.TXT", PATTERN(500, 3));
  WIPEFATS(V);
  SAVEVOLUME(V, IN("v.img"));
  const RUNRESULT R = RUNWITH({"--list", "--json", "C:\\DOCS"});
  EXPECT_EQ(R.STATUS, 0) << R.ERR;
  EXPECT_NE(R.OUT.find("\"path\": \"C:\\\\DOCS\\\\AB.TXT\", \"fetch\": null"), std::string::npos)
      << R.OUT;
  EXPECT_NE(R.OUT.find("\"path\": \"C:\\\\DOCS\\\\CD.TXT\", \"fetch\": \"C:\\\\DOCS\\\\CD.TXT\""),
            std::string::npos)
      << R.OUT;
}

// A typed path below the root resolves as the one-file command reads it: where an element is
// one entry's long name and a later entry's short name in the same cluster, the short name's
// entry is the one listed and copied, and stderr says so, as it does for the one-file copy.
TEST_P(LISTING, ATypedPathTakesTheShortNameOverAnotherEntrysLongNameAsTheCopyDoes) {
  VOLUME V = NEW();
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  DIRECTORY DOCS = ADDDIRECTORY(V, ROOT, "DOCS", 1);
  for (const DIRTYPE& PART : LONGNAMESLOTS("AB.TXT", STOREDNAME("AB~1.TXT")))
    ADDSLOT(V, DOCS, PART);
  ADDFILE(V, DOCS, "AB~1.TXT", PATTERN(300, 1));
  ADDFILE(V, DOCS, "AB.TXT", PATTERN(400, 2));
  WIPEFATS(V);
  SAVEVOLUME(V, IN("v.img"));
  const RUNRESULT ONE = RUNWITH({"C:\\DOCS\\AB.TXT", "one.bin"});
  EXPECT_EQ(ONE.STATUS, 0) << ONE.ERR;
  EXPECT_TRUE(READFILE(IN("one.bin")) == BYTESTEXT(PATTERN(400, 2)));
  const RUNRESULT LIST = RUNWITH({"--list", "--json", "C:\\DOCS\\AB.TXT"});
  EXPECT_EQ(LIST.STATUS, 0) << LIST.ERR;
  EXPECT_NE(LIST.OUT.find("\"size\": 400"), std::string::npos) << LIST.OUT;
  EXPECT_EQ(LIST.OUT.find("\"size\": 300"), std::string::npos) << LIST.OUT;
  EXPECT_NE(LIST.ERR.find("is the short name of one entry and the long name of another"),
            std::string::npos)
      << LIST.ERR;
  const RUNRESULT COPY = RUNWITH({"--copy-all", "C:\\DOCS\\AB.TXT", "out"});
  EXPECT_EQ(COPY.STATUS, 0) << COPY.ERR;
  EXPECT_TRUE(READFILE(IN("out/AB.TXT")) == BYTESTEXT(PATTERN(400, 2)));
}

// A deleted file whose first cluster a live file took: listed as overwritten, left out of the bulk
// copy (and said so), copied when asked for by its own path.
TEST_P(LISTING, ADeletedFileWhoseClusterWasReusedIsCopiedOnlyByItsPath) {
  VOLUME V = NEW();
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  DIRECTORY DOCS = ADDDIRECTORY(V, ROOT, "DOCS");
  const DIRTYPE NOW = ADDFILE(V, DOCS, "NOW.TXT", PATTERN(600, 1));
  DIRTYPE GONE = PLAINSLOT("REUSED  TXT", 0x20, 0, 600);
  GONE.CLUSTER = NOW.CLUSTER;
  GONE.DIRHICLUSTER = NOW.DIRHICLUSTER;
  GONE.FILENAME[0] = 0xE5;
  ADDSLOT(V, DOCS, GONE);
  DIRTYPE WHOLE = ADDFILE(V, DOCS, "WHOLE.TXT", PATTERN(700, 2));
  WIPEFATS(V);
  WHOLE.FILENAME[0] = 0xE5;  // deleted after the fact: its clusters are its own still
  PUTSLOTAT(V, SLOTOFFSET(V, DOCS, DOCS.NEXTSLOT - 1), WHOLE);
  SAVEVOLUME(V, IN("v.img"));

  const RUNRESULT PLAIN = RUNWITH({"--list", "--json", "C:\\"});
  EXPECT_EQ(PLAIN.OUT.find("deleted"), std::string::npos) << "without --deleted nothing changes";
  const RUNRESULT LIST = RUNWITH({"--deleted", "--list", "--json", "C:\\"});
  // Its '?' path fetches it, with --deleted: the first slot of that name in its folder.
  EXPECT_NE(LIST.OUT.find(
                "\"path\": \"C:\\\\DOCS\\\\?EUSED.TXT\", \"fetch\": \"C:\\\\DOCS\\\\?EUSED.TXT\", "
                "\"short\": \"?EUSED.TXT\""),
            std::string::npos)
      << LIST.OUT;
  EXPECT_NE(LIST.OUT.find("\"state\": \"deleted\""), std::string::npos);
  EXPECT_NE(LIST.OUT.find("\"overwritten\": true"), std::string::npos) << LIST.OUT;
  EXPECT_NE(LIST.OUT.find("\"overwritten\": false"), std::string::npos) << LIST.OUT;

  const RUNRESULT BULK = RUNWITH({"--deleted", "--copy-all", "C:\\", "all"});
  EXPECT_EQ(BULK.STATUS, 0) << BULK.ERR;
  EXPECT_NE(BULK.ERR.find("1 deleted file skipped: a cluster of it is another entry's now"),
            std::string::npos)
      << BULK.ERR;
  EXPECT_FALSE(FILEEXISTS(IN("all/DOCS/_EUSED.TXT")));
  EXPECT_TRUE(READFILE(IN("all/DOCS/_HOLE.TXT")) == BYTESTEXT(PATTERN(700, 2)));
  const RUNRESULT ONE = RUNWITH({"--deleted", "--copy-all", "C:\\DOCS\\?EUSED.TXT", "one"});
  EXPECT_EQ(ONE.STATUS, 0) << ONE.ERR;  // the inventory of one path knows no other entry
  EXPECT_TRUE(READFILE(IN("one/_EUSED.TXT")) == BYTESTEXT(PATTERN(600, 1)));
  // Each deleted entry's fetch path gives, with --deleted, the bytes of the entry: the bulk copy's
  // for the one it wrote, and its own clusters' (another file's now) for the overwritten one.
  const struct {
    const char* FETCH;
    std::string BYTES;
  } FETCHES[] = {{"C:\\DOCS\\?HOLE.TXT", READFILE(IN("all/DOCS/_HOLE.TXT"))},
                 {"C:\\DOCS\\?EUSED.TXT", BYTESTEXT(PATTERN(600, 1))}};
  for (const auto& F : FETCHES) {
    SCOPED_TRACE(F.FETCH);
    EXPECT_NE(LIST.OUT.find(std::string("\"fetch\": \"") + "C:\\\\DOCS\\\\" + (F.FETCH + 8) + "\""),
              std::string::npos)
        << LIST.OUT;
    const RUNRESULT FETCHED = RUNWITH({"--deleted", F.FETCH, "fetched.bin"});
    EXPECT_EQ(FETCHED.STATUS, 0) << FETCHED.ERR;
    EXPECT_TRUE(READFILE(IN("fetched.bin")) == F.BYTES);
    unlink(IN("fetched.bin").c_str());
  }
}

BOTHEDITIONS(LISTING);

// fatfetch: the root grew into a cluster after DIR1, whose README.TXT the root scan meets first.
// The scan sets DIR1's aside and takes the root's own, outside every folder it knows: so the
// listing gives that one, an orphan now, C:\README.TXT, and OTHER.TXT beside it C:\OTHER.TXT;
// each fetch path gives that very entry's bytes.
TEST_F(TEMPFOLDERTEST, ANamesakeIsFetchedByTheRootScanWhereTheScansRuleTakesIt) {
  VOLUMESHAPE SHAPE;
  VOLUME V = NEWVOLUME(SHAPE);
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  DIRECTORY DIR1 = ADDDIRECTORY(V, ROOT, "DIR1");
  ADDFILE(V, DIR1, "README.TXT", PATTERN(900, 1));
  DIRECTORY LATER = LATERCLUSTER(V, ROOT);  // the root's later cluster: no "." slot, far from 2
  ADDFILE(V, LATER, "README.TXT", PATTERN(800, 2));
  ADDFILE(V, LATER, "OTHER.TXT", PATTERN(700, 3));
  WIPEFATS(V);
  SAVEVOLUME(V, IN("v.img"));
  const RUNRESULT LIST =
      RUN(FATFETCHPROGRAM, {"--drive", "C=v.img", "--list", "--json", "C:\\"}, FOLDER);
  ASSERT_EQ(LIST.STATUS, 0) << LIST.ERR;
  const std::string FOUND = "C:\\\\FOUND.000\\\\DIR" + std::to_string(LATER.CLUSTER) + "\\\\";
  struct SEEN {
    const char* WHAT;
    std::string PATH, FETCH;  // as JSON writes them
    int SEED, SIZE;           // the bytes the fetch path gives: PATTERN(SIZE, SEED)
  };
  const SEEN CASES[] = {
      {"DIR1's file by its folder", "C:\\\\DIR1\\\\README.TXT", "\"C:\\\\DIR1\\\\README.TXT\"", 1,
       900},
      {"the namesake in the root's later cluster by the root scan", FOUND + "README.TXT",
       "\"C:\\\\README.TXT\"", 2, 800},
      {"its neighbour by the root scan", FOUND + "OTHER.TXT", "\"C:\\\\OTHER.TXT\"", 3, 700},
  };
  for (const SEEN& C : CASES) {
    SCOPED_TRACE(C.WHAT);
    EXPECT_NE(LIST.OUT.find("{\"path\": \"" + C.PATH + "\", \"fetch\": " + C.FETCH + ","),
              std::string::npos)
        << LIST.OUT;
    std::string TYPED = C.FETCH.substr(1, C.FETCH.size() - 2);
    for (size_t AT = 0; (AT = TYPED.find("\\\\", AT)) != std::string::npos; ++AT)
      TYPED.erase(AT, 1);
    const RUNRESULT ONE = RUN(FATFETCHPROGRAM, {"--drive", "C=v.img", TYPED, "one.bin"}, FOLDER);
    EXPECT_EQ(ONE.STATUS, 0);
    EXPECT_TRUE(READFILE(IN("one.bin")) == BYTESTEXT(PATTERN(size_t(C.SIZE), uint32_t(C.SEED))));
  }
}

// fatfetch: the root holds a deleted README.TXT and then a live one. With --deleted the one-file
// command takes the deleted slot for C:\README.TXT (its lost first letter may be an R), so a
// listing with --deleted gives the live one no path; without --deleted it does, and that path
// gives the live one's bytes.
TEST_F(TEMPFOLDERTEST, ADeletedNamesakeTheRootScanWouldTakeFirstLeavesTheLiveOneNoPath) {
  VOLUMESHAPE SHAPE;
  VOLUME V = NEWVOLUME(SHAPE);
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  DIRTYPE GONE = ADDFILE(V, ROOT, "README.TXT", PATTERN(300, 1));
  ADDFILE(V, ROOT, "README.TXT", PATTERN(400, 2));
  WIPEFATS(V);
  GONE.FILENAME[0] = 0xE5;
  PUTSLOTAT(V, SLOTOFFSET(V, ROOT, 0), GONE);
  SAVEVOLUME(V, IN("v.img"));
  const std::string LIVE = "{\"path\": \"C:\\\\README.TXT\", \"fetch\": ";
  const RUNRESULT WITH =
      RUN(FATFETCHPROGRAM, {"--drive", "C=v.img", "--deleted", "--list", "--json", "C:\\"}, FOLDER);
  EXPECT_NE(WITH.OUT.find(LIVE + "null"), std::string::npos) << WITH.OUT;
  const RUNRESULT TAKEN = RUN(
      FATFETCHPROGRAM, {"--drive", "C=v.img", "--deleted", "C:\\README.TXT", "one.bin"}, FOLDER);
  EXPECT_TRUE(READFILE(IN("one.bin")) == BYTESTEXT(PATTERN(300, 1))) << TAKEN.ERR;
  const RUNRESULT WITHOUT =
      RUN(FATFETCHPROGRAM, {"--drive", "C=v.img", "--list", "--json", "C:\\"}, FOLDER);
  EXPECT_NE(WITHOUT.OUT.find(LIVE + "\"C:\\\\README.TXT\""), std::string::npos) << WITHOUT.OUT;
  const RUNRESULT ONE =
      RUN(FATFETCHPROGRAM, {"--drive", "C=v.img", "C:\\README.TXT", "live.bin"}, FOLDER);
  EXPECT_EQ(ONE.STATUS, 0) << ONE.ERR;
  EXPECT_TRUE(READFILE(IN("live.bin")) == BYTESTEXT(PATTERN(400, 2)));
}

// fatfetch: a lost folder holds ONLY.TXT, a name the walk never met, and a cluster of no folder
// holds a plausible slot of that name too (a lower-case name beside it makes it no folder's).
// The root scan cannot tell the two apart (66), so the lost folder's entry gets no path: the
// pass keeps only such a cluster's names' traces, and they say the name may stand there.
TEST_F(TEMPFOLDERTEST, ALostFoldersEntryGetsNoPathWhereANamesakeLiesOutsideEveryFolder) {
  VOLUMESHAPE SHAPE;
  VOLUME V = NEWVOLUME(SHAPE);
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  DIRECTORY LOST = ADDDIRECTORY(V, ROOT, "LOST");
  ADDFILE(V, LOST, "ONLY.TXT", PATTERN(500, 1));
  const uint32_t JUNK = ALLOCATE(V, 1);
  PUTSLOTAT(V, CLUSTEROFFSET(V, JUNK), PLAINSLOT("ONLY    TXT", 0x20, 0, 0));
  PUTSLOTAT(V, CLUSTEROFFSET(V, JUNK) + 32, PLAINSLOT("junk    txt", 0x20, 0, 0));
  WIPEFATS(V);
  DIRTYPE GONE = PLAINSLOT("LOST       ", 0x10, LOST.CLUSTER, 0);  // the folder's entry deleted
  GONE.FILENAME[0] = 0xE5;
  PUTSLOTAT(V, SLOTOFFSET(V, ROOT, 0), GONE);
  SAVEVOLUME(V, IN("v.img"));
  const RUNRESULT ONE =
      RUN(FATFETCHPROGRAM, {"--drive", "C=v.img", "C:\\ONLY.TXT", "one.bin"}, FOLDER);
  EXPECT_EQ(ONE.STATUS, 66) << ONE.ERR;
  const RUNRESULT LIST =
      RUN(FATFETCHPROGRAM, {"--drive", "C=v.img", "--list", "--json", "C:\\"}, FOLDER);
  const std::string ENTRY = "\\ONLY.TXT\", \"fetch\": ";
  const size_t AT = LIST.OUT.find(ENTRY);
  ASSERT_NE(AT, std::string::npos) << LIST.OUT;
  EXPECT_EQ(LIST.OUT.substr(AT + ENTRY.size(), 4), "null") << LIST.OUT;
}

// mdel leaves a deleted file's slot, long name and clusters: with --deleted it is listed by its
// '?' path, its lost first letter restored from the long name, and copied back byte-exact.
TEST_F(TEMPFOLDERTEST, ADeletedFileComesBackWithItsLongNameAndFirstLetter) {
  const std::string IMAGE = IN("v.img");
  FORMAT(IMAGE, 40ull << 20, {"-F", "32", "-s", "1", "-i", "1234ABCD"});
  MMD(IMAGE, "::/DOCS");
  const std::string DATA = BYTESTEXT(PATTERN(5000, 9));
  WRITEFILE(IN("host.bin"), DATA);
  MCOPY(IMAGE, IN("host.bin"), "::/DOCS/Quarterly report.txt");
  MCOPY(IMAGE, IN("host.bin"), "::/DOCS/KEEP.TXT");
  MDEL(IMAGE, "::/DOCS/Quarterly report.txt");
  ZEROFATS(IMAGE);
  const RUNRESULT LIST =
      RUN(FATFETCHPROGRAM, {"--drive", "C=v.img", "--deleted", "--list", "--json", "C:\\"}, FOLDER);
  EXPECT_NE(
      LIST.OUT.find(
          "\"path\": \"C:\\\\DOCS\\\\?UARTE~1.TXT\", \"fetch\": \"C:\\\\DOCS\\\\?UARTE~1.TXT\", "
          "\"short\": \"QUARTE~1.TXT\", "
          "\"long\": \"Quarterly report.txt\""),
      std::string::npos)
      << LIST.OUT;
  const RUNRESULT HUMAN =
      RUN(FATFETCHPROGRAM, {"--drive", "C=v.img", "--deleted", "--list", "C:\\DOCS"}, FOLDER);
  EXPECT_NE(
      HUMAN.OUT.find(
          "C:\\DOCS\\?UARTE~1.TXT  \"Quarterly report.txt\"  [deleted; restored QUARTE~1.TXT"),
      std::string::npos)
      << HUMAN.OUT;
  const RUNRESULT COPY = RUN(
      FATFETCHPROGRAM, {"--drive", "C=v.img", "--deleted", "--copy-all", "C:\\", "out"}, FOLDER);
  EXPECT_EQ(COPY.STATUS, 0) << COPY.ERR;
  EXPECT_NE(COPY.ERR.find("1 of them deleted"), std::string::npos) << COPY.ERR;
  EXPECT_TRUE(READFILE(IN("out/DOCS/Quarterly report.txt")) == DATA);
  EXPECT_TRUE(READFILE(IN("out/DOCS/KEEP.TXT")) == DATA);
  // Its fetch path needs --deleted, and then gives the bytes the bulk copy wrote.
  const RUNRESULT ONE =
      RUN(FATFETCHPROGRAM, {"--drive", "C=v.img", "--deleted", "C:\\DOCS\\?UARTE~1.TXT", "one.bin"},
          FOLDER);
  EXPECT_EQ(ONE.STATUS, 0) << ONE.ERR;
  EXPECT_TRUE(READFILE(IN("one.bin")) == READFILE(IN("out/DOCS/Quarterly report.txt")));
  const RUNRESULT PLAIN =
      RUN(FATFETCHPROGRAM, {"--drive", "C=v.img", "C:\\DOCS\\?UARTE~1.TXT", "plain.bin"}, FOLDER);
  EXPECT_EQ(PLAIN.STATUS, 1) << "without --deleted the deleted slot is passed over";
}

}  // namespace

// Without the FAT a folder's later cluster holds no "." entry: it is placed in the folder whose
// last cluster ended in the middle of a long name it finishes, when it is the only one that does;
// a chain of such proofs places a grown folder whole, in every mode. Without a proof, or with two
// clusters that could finish the name, it stays an orphan and the folder is said to go on.
TEST_P(LISTING, AFoldersLaterClusterIsPlacedByTheLongNameItFinishes) {
  struct PLACECASE {
    const char* WHAT;
    int DECOY;  // 0 none; 1 a second cluster that finishes the name too; 2 a checksum that fails
  };
  const PLACECASE CASES[] = {{"one cluster finishes each cut name", 0},
                             {"two clusters could finish the first name", 1},
                             {"the cluster's short slot is not the name's", 2}};
  for (const PLACECASE& C : CASES) {
    SCOPED_TRACE(C.WHAT);
    VOLUME V = NEW();
    DIRECTORY ROOT = ROOTDIRECTORY(V);
    DIRECTORY DOCS = ADDDIRECTORY(V, ROOT, "DOCS");
    DIRECTORY SECOND = CUTINALONGNAME(V, DOCS, "Quarterly report 2026.txt", "QUARTE~1.TXT");
    ADDFILE(V, SECOND, C.DECOY == 2 ? "QUARTE~2.TXT" : "QUARTE~1.TXT", PATTERN(700, 1));
    // Two of the name's four parts in SECOND, two in THIRD: the parts' numbers go on there.
    DIRECTORY THIRD =
        CUTINALONGNAME(V, SECOND, "Holiday photos of June.jpg by the lake", "HOLIDA~1.JPG", 2);
    ADDFILE(V, THIRD, "HOLIDA~1.JPG", PATTERN(800, 2));
    ADDFILE(V, THIRD, "LAST.TXT", PATTERN(900, 3));
    if (C.DECOY == 1) {
      DIRECTORY TWIN = LATERCLUSTER(V, DOCS);
      ADDFILE(V, TWIN, "QUARTE~1.TXT", PATTERN(600, 4));
    }
    WIPEFATS(V);
    SAVEVOLUME(V, IN("v.img"));
    const RUNRESULT LIST = RUNWITH({"--list", "C:\\DOCS"});
    const RUNRESULT WHOLE = RUNWITH({"--list", "C:\\"});
    const RUNRESULT COPY = RUNWITH({"--copy-all", "C:\\DOCS", "docs" + std::to_string(C.DECOY)});
    if (C.DECOY == 0) {
      EXPECT_EQ(LIST.STATUS, 0) << LIST.ERR;
      for (const char* NAME : {"C:\\DOCS\\QUARTE~1.TXT  \"Quarterly report 2026.txt\"",
                               "C:\\DOCS\\HOLIDA~1.JPG  \"Holiday photos of June.jpg by the lake\"",
                               "C:\\DOCS\\LAST.TXT"}) {
        EXPECT_NE(LIST.OUT.find(NAME), std::string::npos) << NAME << "\n" << LIST.OUT;
        EXPECT_NE(WHOLE.OUT.find(NAME), std::string::npos) << NAME << "\n" << WHOLE.OUT;
      }
      EXPECT_EQ(WHOLE.OUT.find("FOUND.000"), std::string::npos) << WHOLE.OUT;
      EXPECT_EQ(LIST.ERR.find("may go on"), std::string::npos) << LIST.ERR;
      EXPECT_EQ(COPY.STATUS, 0) << COPY.ERR;
      EXPECT_TRUE(READFILE(IN("docs0/Holiday photos of June.jpg by the lake")) ==
                  BYTESTEXT(PATTERN(800, 2)));
      EXPECT_TRUE(READFILE(IN("docs0/LAST.TXT")) == BYTESTEXT(PATTERN(900, 3)));
    } else {
      EXPECT_EQ(LIST.STATUS, 74) << LIST.ERR;
      EXPECT_NE(LIST.ERR.find("C:\\DOCS may go on past cluster"), std::string::npos) << LIST.ERR;
      EXPECT_EQ(LIST.OUT.find("C:\\DOCS\\LAST.TXT"), std::string::npos) << LIST.OUT;
      EXPECT_NE(WHOLE.OUT.find("C:\\FOUND.000\\"), std::string::npos) << WHOLE.OUT;
      EXPECT_EQ(COPY.STATUS, 74) << COPY.ERR;
    }
  }
}
