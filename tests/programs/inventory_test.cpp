// --list and --copy-all on volumes as mkfs.fat formats them and mtools fills them, with both FATs
// zeroed and after a quick format (mkfs.fat again, same geometry): every contiguous file is
// listed with its long name and copied byte-exact, and every fetch path the listing gives
// fetches, with the one-file command, exactly the bytes the bulk copy wrote for that entry.

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

#include "tests/formatter.h"
#include "tests/image_writer.h"
#include "tests/program_runner.h"

namespace {

// One line of a JSON listing, parsed by Python's json module (so the line must be JSON).
struct LISTED {
  std::string PATH, FETCH, SHORT, LONG, KIND, STATE;
  uint64_t SIZE = 0, CLUSTER = 0;
  bool HASFETCH = false, HASLONG = false, HASSHORT = false, OVERWRITTEN = false;
};

std::vector<LISTED> PARSELISTING(const std::string& FOLDER, const std::string& JSONLINES) {
  WRITEFILE(FOLDER + "/listing.json", JSONLINES);
  static const char* SCRIPT =
      "import json,sys\n"
      "for line in open(sys.argv[1], encoding='utf-8'):\n"
      "  o = json.loads(line)\n"
      "  assert list(o)[:13] == "
      "['path','fetch','short','long','name','kind','state','size','cluster',"
      "'attributes','modified','inside','overlaps'], list(o)\n"
      "  f = lambda v: '\\x1e' if v is None else str(v)\n"
      "  print('\\x1f'.join(f(o[k]) for k in "
      "['path','fetch','short','long','kind','state','size','cluster'])"
      " + '\\x1f' + str(o.get('overwritten', False)))\n";
  const RUNRESULT R = RUN("python3", {"-c", SCRIPT, FOLDER + "/listing.json"}, FOLDER);
  EXPECT_EQ(R.STATUS, 0) << "the listing is not JSON line by line: " << R.ERR;
  std::vector<LISTED> ALL;
  size_t AT = 0;
  while (AT < R.OUT.size()) {
    const size_t END = R.OUT.find('\n', AT);
    std::vector<std::string> F;
    std::string LINE = R.OUT.substr(AT, END - AT), PART;
    for (const char C : LINE) {
      if (C == '\x1f') {
        F.push_back(PART);
        PART.clear();
      } else PART += C;
    }
    F.push_back(PART);
    AT = END + 1;
    if (F.size() != 9) {
      ADD_FAILURE() << LINE;
      continue;
    }
    LISTED L;
    L.PATH = F[0];
    L.HASFETCH = F[1] != "\x1e";
    L.FETCH = F[1];
    L.HASSHORT = F[2] != "\x1e";
    L.SHORT = F[2];
    L.HASLONG = F[3] != "\x1e";
    L.LONG = F[3];
    L.KIND = F[4];
    L.STATE = F[5];
    L.SIZE = std::stoull(F[6]);
    L.CLUSTER = std::stoull(F[7]);
    L.OVERWRITTEN = F[8] == "True";
    ALL.push_back(L);
  }
  return ALL;
}

// Where --copy-all OUTDIR puts the entry at PATH: each element by the name of the entry that
// stands there (its long name, else its short name).
std::string COPYPLACE(const std::vector<LISTED>& ALL, const std::string& OUTDIR,
                      const std::string& PATH) {
  std::map<std::string, std::string> HOSTNAMES;
  for (const LISTED& L : ALL)
    HOSTNAMES[L.PATH] = L.HASLONG ? L.LONG : L.PATH.substr(L.PATH.rfind('\\') + 1);
  std::string PLACE = OUTDIR, SOFAR = PATH.substr(0, 2);
  size_t AT = 3;
  while (AT <= PATH.size()) {
    const size_t END = std::min(PATH.find('\\', AT), PATH.size());
    SOFAR += "\\" + PATH.substr(AT, END - AT);
    const auto NAME = HOSTNAMES.find(SOFAR);
    PLACE += "/" + (NAME == HOSTNAMES.end() ? PATH.substr(AT, END - AT) : NAME->second);
    AT = END + 1;
  }
  return PLACE;
}

struct TREEFILE {
  const char* DOSPATH;  // for mtools
  size_t SIZE;
  bool INROOT;  // its slot is in the root: a quick format clears it
};

// A card as a camera and a computer leave it: folders, long names, a folder that grew after other
// files were written (its later slots in a cluster the walk cannot follow), and namesakes.
const TREEFILE TREE[] = {
    {"::/DCIM/100CANON/IMG_0001.JPG", 70000, false},
    {"::/DCIM/100CANON/IMG_0002.JPG", 1, false},
    {"::/DCIM/100CANON/Holiday at the sea.jpg", 33000, false},
    {"::/DOCS/A long name.txt", 3000, false},
    {"::/DOCS/README.TXT", 700, false},
    {"::/README.TXT", 800, true},
    {"::/Read me first.txt", 900, true},
    {"::/EMPTY.BIN", 0, true},
};

struct INTEROPCASE {
  const char* WHAT;
  const char* PROGRAM;
  bool FAT32;
  bool QUICKFORMAT;  // else both FATs zeroed
  size_t FETCHES;    // listed files with a fetch path, at least: recover's root scan reads only the
                     // fixed root, so its orphans have none
  size_t DELETEDFETCHES;  // deleted files with a fetch path: the photo's (its folder's path); the
                          // note lies in DOCS's later cluster, an orphan run no path reaches;
                          // recover's default rules take neither deleted slot here
};

std::ostream& operator<<(std::ostream& OUT, const INTEROPCASE& C) { return OUT << C.WHAT; }

class INVENTORYINTEROP : public TEMPFOLDERTEST,
                         public ::testing::WithParamInterface<INTEROPCASE> {};

TEST_P(INVENTORYINTEROP, EveryContiguousFileIsListedAndCopiedAndEveryFetchPathFetchesIt) {
  const INTEROPCASE& C = GetParam();
  const std::string IMAGE = IN("v.img");
  const std::vector<std::string> GEOMETRY =
      C.FAT32 ? std::vector<std::string>{"-F", "32", "-s", "1", "-i", "1234ABCD"}
              : std::vector<std::string>{"-F", "16", "-s", "1", "-r", "512", "-i", "1234ABCD"};
  const uint64_t BYTES = C.FAT32 ? 40ull << 20 : 16ull << 20;
  FORMAT(IMAGE, BYTES, GEOMETRY);
  MMD(IMAGE, "::/DCIM");
  MMD(IMAGE, "::/DCIM/100CANON");
  MMD(IMAGE, "::/DOCS");
  std::map<std::string, std::string> CONTENT;  // by long name (the last element of the mtools path)
  std::map<std::string, bool> EXPECTED;
  uint32_t SEED = 1;
  for (const TREEFILE& F : TREE) {
    const std::string DATA = BYTESTEXT(PATTERN(F.SIZE, SEED++));
    WRITEFILE(IN("host.bin"), DATA);
    MCOPY(IMAGE, IN("host.bin"), F.DOSPATH);
    const std::string NAME = std::string(F.DOSPATH).substr(std::string(F.DOSPATH).rfind('/') + 1);
    CONTENT[NAME] = DATA;
    EXPECTED[NAME] = !(C.QUICKFORMAT && F.INROOT);
  }
  // DOCS grows after the camera's files: its later slots lie in a cluster after them.
  for (int N = 1; N <= 40; ++N) {
    const std::string NAME = "Note number " + std::to_string(N) + ".txt";
    const std::string DATA = BYTESTEXT(PATTERN(100 + N, SEED++));
    WRITEFILE(IN("host.bin"), DATA);
    MCOPY(IMAGE, IN("host.bin"), "::/DOCS/" + NAME);
    CONTENT[NAME] = DATA;
    EXPECTED[NAME] = true;
  }
  // Two files deleted last: their slots, long names and clusters stay (listed with --deleted only).
  std::map<std::string, std::string> GONE;
  for (const char* DOSPATH : {"::/DOCS/Gone note.txt", "::/DCIM/100CANON/Gone photo.jpg"}) {
    const std::string DATA = BYTESTEXT(PATTERN(1500, SEED++));
    WRITEFILE(IN("host.bin"), DATA);
    MCOPY(IMAGE, IN("host.bin"), DOSPATH);
    GONE[std::string(DOSPATH).substr(std::string(DOSPATH).rfind('/') + 1)] = DATA;
  }
  for (const auto& [NAME, DATA] : GONE)
    MDEL(IMAGE, (NAME == "Gone note.txt" ? "::/DOCS/" : "::/DCIM/100CANON/") + NAME);
  if (!C.FAT32) ZEROCREATIONSTAMPS(IMAGE);  // recover takes entries as plain DOS writes them
  // Which files are contiguous, by the FAT, before it goes.
  const RUNRESULT CHAINS = RUN("mshowfat", {"-i", IMAGE, "::/DCIM/100CANON/*", "::/DOCS/*", "::/*"},
                               FOLDER, {"MTOOLS_SKIP_CHECK=1"});
  for (auto& [NAME, WANTED] : EXPECTED) {
    const size_t AT = CHAINS.OUT.find("/" + NAME + " <");
    if (AT == std::string::npos) continue;  // an empty file has no chain
    const std::string CHAIN = CHAINS.OUT.substr(AT, CHAINS.OUT.find('\n', AT) - AT);
    if (CHAIN.find(',') != std::string::npos) WANTED = false;
  }
  if (C.QUICKFORMAT) {
    const RUNRESULT AGAIN = RUN(
        "mkfs.fat",
        [&] {
          auto A = GEOMETRY;
          A.push_back(IMAGE);
          return A;
        }(),
        FOLDER);
    ASSERT_EQ(AGAIN.STATUS, 0) << AGAIN.ERR;
  } else {
    ZEROFATS(IMAGE);
  }

  const RUNRESULT LISTING =
      RUN(C.PROGRAM, {"--drive", "C=v.img", "--list", "--json", "C:\\"}, FOLDER);
  ASSERT_EQ(LISTING.STATUS, 0) << LISTING.ERR;
  const std::vector<LISTED> ALL = PARSELISTING(FOLDER, LISTING.OUT);
  const RUNRESULT COPY =
      RUN(C.PROGRAM, {"--drive", "C=v.img", "--copy-all", "C:\\", "out"}, FOLDER);
  EXPECT_TRUE(COPY.STATUS == 0 || COPY.STATUS == 74) << COPY.ERR;
  EXPECT_EQ(COPY.OUT, "");

  // Every contiguous file: listed with its long name, copied byte-exact under it.
  std::set<std::string> LISTEDNAMES;
  for (const LISTED& L : ALL)
    if (L.KIND == "file") LISTEDNAMES.insert(L.HASLONG ? L.LONG : L.SHORT);
  for (const auto& [NAME, WANTED] : EXPECTED) {
    if (!WANTED) continue;
    SCOPED_TRACE(NAME);
    EXPECT_TRUE(LISTEDNAMES.count(NAME)) << "not listed";
    bool COPIED = false;
    for (const LISTED& L : ALL)
      if (L.KIND == "file" && (L.HASLONG ? L.LONG : L.SHORT) == NAME)
        COPIED = COPIED || READFILE(COPYPLACE(ALL, IN("out"), L.PATH)) == CONTENT.at(NAME);
    EXPECT_TRUE(COPIED) << "not copied byte-exact under its name";
  }
  // Every fetch path fetches the very bytes the bulk copy wrote for its entry.
  size_t FETCHED = 0;
  for (const LISTED& L : ALL) {
    if (L.KIND != "file" || !L.HASFETCH) continue;
    SCOPED_TRACE(L.PATH + " by " + L.FETCH);
    const RUNRESULT ONE = RUN(C.PROGRAM, {"--drive", "C=v.img", L.FETCH, "one.bin"}, FOLDER);
    EXPECT_TRUE(ONE.STATUS == 0 || ONE.STATUS == 74) << ONE.OUT;
    EXPECT_TRUE(READFILE(IN("one.bin")) == READFILE(COPYPLACE(ALL, IN("out"), L.PATH)));
    unlink(IN("one.bin").c_str());
    ++FETCHED;
  }
  EXPECT_GE(FETCHED, C.FETCHES);

  // With --deleted the deleted files are listed and copied too, and every fetch path, given to
  // the one-file command with --deleted, fetches the bytes the bulk copy wrote for its entry.
  const RUNRESULT WITHDELETED =
      RUN(C.PROGRAM, {"--drive", "C=v.img", "--deleted", "--list", "--json", "C:\\"}, FOLDER);
  ASSERT_EQ(WITHDELETED.STATUS, 0) << WITHDELETED.ERR;
  const std::vector<LISTED> EVERY = PARSELISTING(FOLDER, WITHDELETED.OUT);
  const RUNRESULT COPYDELETED =
      RUN(C.PROGRAM, {"--drive", "C=v.img", "--deleted", "--copy-all", "C:\\", "dout"}, FOLDER);
  EXPECT_TRUE(COPYDELETED.STATUS == 0 || COPYDELETED.STATUS == 74) << COPYDELETED.ERR;
  size_t DELETEDFETCHED = 0;
  for (const LISTED& L : EVERY) {
    if (L.KIND != "file" || !L.HASFETCH) continue;
    SCOPED_TRACE(L.PATH + " by " + L.FETCH + " with --deleted");
    const RUNRESULT ONE =
        RUN(C.PROGRAM, {"--drive", "C=v.img", "--deleted", L.FETCH, "one.bin"}, FOLDER);
    EXPECT_TRUE(ONE.STATUS == 0 || ONE.STATUS == 74) << ONE.OUT;
    EXPECT_TRUE(READFILE(IN("one.bin")) == READFILE(COPYPLACE(EVERY, IN("dout"), L.PATH)));
    unlink(IN("one.bin").c_str());
    if (L.STATE != "deleted") continue;
    ++DELETEDFETCHED;
    EXPECT_TRUE(GONE.count(L.LONG) &&
                READFILE(COPYPLACE(EVERY, IN("dout"), L.PATH)) == GONE.at(L.LONG))
        << L.LONG;
  }
  EXPECT_EQ(DELETEDFETCHED, C.DELETEDFETCHES);
}

INSTANTIATE_TEST_SUITE_P(
    VOLUMES, INVENTORYINTEROP,
    ::testing::Values(INTEROPCASE{"fatfetch_FATs_zeroed", FATFETCHPROGRAM, true, false, 48, 1},
                      INTEROPCASE{"fatfetch_quick_format", FATFETCHPROGRAM, true, true, 45, 1},
                      INTEROPCASE{"recover_FATs_zeroed", RECOVERPROGRAM, false, false, 11, 0},
                      INTEROPCASE{"recover_quick_format", RECOVERPROGRAM, false, true, 0, 0}));

}  // namespace
