// The FAT read where it proves a chain: grown folders and fragmented files as mkfs.fat and mtools
// leave them, with the FATs sound, one copy zeroed or broken, both zeroed, and --no-fat.

#include <gtest/gtest.h>

#include "tests/formatter.h"
#include "tests/image_writer.h"
#include "tests/program_runner.h"
#include "tests/programs/edition_fixture.h"

namespace {

class FATCHAINS : public TEMPFOLDERTEST {
 protected:
  void PUT(const std::string& DOSPATH, const std::vector<uint8_t>& DATA) {
    WRITEFILE(IN("host.bin"), BYTESTEXT(DATA));
    MCOPY(IN("v.img"), IN("host.bin"), DOSPATH);
  }
  // Where entry CLUSTER of FAT copy K lies in the image (FAT32 or FAT16).
  uint64_t ENTRYAT(const uint32_t& K, const uint32_t& CLUSTER) {
    const std::vector<uint8_t> B = SECTORAT(IN("v.img"), 0);
    const uint64_t RESERVED = B[14] | B[15] << 8;
    uint64_t FATSIZE = B[22] | B[23] << 8;
    const bool BIG = FATSIZE == 0;
    if (BIG) FATSIZE = B[36] | B[37] << 8 | B[38] << 16 | uint64_t(B[39]) << 24;
    return (RESERVED + K * FATSIZE) * 512 + CLUSTER * (BIG ? 4u : 2u);
  }
  uint32_t ENTRY(const uint32_t& K, const uint32_t& CLUSTER) {
    const uint64_t AT = ENTRYAT(K, CLUSTER);
    const std::vector<uint8_t> S = SECTORAT(IN("v.img"), AT / 512);
    const size_t I = AT % 512;
    return S[I] | S[I + 1] << 8 |
           (BIG32() ? uint32_t(S[I + 2]) << 16 | uint32_t(S[I + 3]) << 24 : 0);
  }
  void SETENTRY(const uint32_t& K, const uint32_t& CLUSTER, const uint32_t& VALUE) {
    std::vector<uint8_t> BYTES = {uint8_t(VALUE), uint8_t(VALUE >> 8)};
    if (BIG32()) BYTES.insert(BYTES.end(), {uint8_t(VALUE >> 16), uint8_t(VALUE >> 24)});
    PUTBYTESAT(IN("v.img"), ENTRYAT(K, CLUSTER), BYTES);
  }
  void ZEROCOPY(const uint32_t& K) {
    const uint64_t FROM = ENTRYAT(K, 0), TO = ENTRYAT(K + 1, 0);
    PUTBYTESAT(IN("v.img"), FROM, std::vector<uint8_t>(size_t(TO - FROM), 0));
  }
  bool BIG32() { return SECTORAT(IN("v.img"), 0)[22] == 0 && SECTORAT(IN("v.img"), 0)[23] == 0; }
  // The chain of CLUSTER in copy K, by the image's own bytes.
  std::vector<uint32_t> CHAIN(const uint32_t& K, uint32_t CLUSTER) {
    std::vector<uint32_t> C;
    const uint32_t END = BIG32() ? 0x0FFFFFF8u : 0xFFF8u;
    while (CLUSTER >= 2 && CLUSTER < END && C.size() < 100000) {
      C.push_back(CLUSTER);
      CLUSTER = ENTRY(K, CLUSTER) & 0x0FFFFFFFu;
    }
    return C;
  }
  // A nearly full volume on which BIG.BIN (8,000 bytes) lies in three pieces: small files
  // written, the rest filled, every other small one deleted, then the bigger one written.
  std::vector<uint8_t> FRAGMENTED(const char* PROGRAM) {
    const bool FAT32 = std::string(PROGRAM) == FATFETCHPROGRAM;
    FORMAT(IN("v.img"), FAT32 ? 40ull << 20 : 8ull << 20,
           {"-F", FAT32 ? "32" : "16", "-s", "1", "-i", "1234ABCD"});
    for (int N = 1; N <= 6; ++N)
      PUT("::/S" + std::to_string(N) + ".BIN", PATTERN(3000, uint32_t(N)));
    const RUNRESULT DIR = RUN("mdir", {"-i", IN("v.img"), "::/"}, FOLDER, {"MTOOLS_SKIP_CHECK=1"});
    const size_t AT = DIR.OUT.find(" bytes free");
    std::string DIGITS;
    for (size_t I = DIR.OUT.rfind('\n', AT) + 1; I < AT; ++I)
      if (DIR.OUT[I] >= '0' && DIR.OUT[I] <= '9') DIGITS += DIR.OUT[I];
    PUT("::/FILL.BIN", std::vector<uint8_t>(std::stoull(DIGITS) - 2048, 0x5A));
    for (int N = 1; N <= 5; N += 2) MDEL(IN("v.img"), "::/S" + std::to_string(N) + ".BIN");
    const std::vector<uint8_t> BIG = PATTERN(8000, 77);
    PUT("::/BIG.BIN", BIG);
    if (!FAT32) ZEROCREATIONSTAMPS(IN("v.img"));  // as plain DOS writes them, which recover reads
    return BIG;
  }
  uint32_t FIRSTOF(const char* PROGRAM, const std::string& NAME) {
    const RUNRESULT R =
        RUN(PROGRAM, {"--drive", "C=v.img", "--list", "--json", "C:\\" + NAME}, FOLDER);
    const size_t AT = R.OUT.find("\"cluster\": ");
    return AT == std::string::npos ? 0 : uint32_t(std::stoul(R.OUT.substr(AT + 11)));
  }
};

// The camera card: 175 photos in a folder whose clusters are not next to each other (each grew
// after photos were written), the FAT sound. Every photo comes back in its folder, exit 0.
TEST_F(FATCHAINS, AGrownFolderComesBackWholeWhenTheFATIsSound) {
  FORMAT(IN("v.img"), 160ull << 20, {"-F", "32", "-s", "4", "-i", "1234ABCD", "-n", "CANON"});
  MMD(IN("v.img"), "::/DCIM");
  MMD(IN("v.img"), "::/DCIM/100CANON");
  std::vector<std::vector<uint8_t>> PHOTOS;
  for (int N = 1; N <= 175; ++N) {
    PHOTOS.push_back(PATTERN(3000 + 7 * size_t(N), uint32_t(N)));
    char NAME[32];
    std::snprintf(NAME, sizeof NAME, "::/DCIM/100CANON/IMG_%04d.JPG", N);
    PUT(NAME, PHOTOS.back());
  }
  const uint32_t FOLDERCLUSTER = FIRSTOF(FATFETCHPROGRAM, "DCIM\\100CANON");
  const std::vector<uint32_t> GROWN = CHAIN(0, FOLDERCLUSTER);
  ASSERT_GE(GROWN.size(), 3u);
  EXPECT_NE(GROWN[1], GROWN[0] + 1);  // the fixture shows the fault: a later cluster elsewhere
  const RUNRESULT COPY =
      RUN(FATFETCHPROGRAM, {"--drive", "C=v.img", "--copy-all", "C:\\DCIM", "out"}, FOLDER);
  EXPECT_EQ(COPY.STATUS, 0) << COPY.ERR;
  EXPECT_NE(COPY.ERR.find("copied 175 files"), std::string::npos) << COPY.ERR;
  for (int N = 1; N <= 175; ++N) {
    char NAME[32];
    std::snprintf(NAME, sizeof NAME, "out/100CANON/IMG_%04d.JPG", N);
    EXPECT_EQ(READFILE(IN(NAME)), BYTESTEXT(PHOTOS[size_t(N) - 1])) << NAME;
  }
  const RUNRESULT LIST =
      RUN(FATFETCHPROGRAM, {"--drive", "C=v.img", "--list", "C:\\DCIM\\100CANON"}, FOLDER);
  EXPECT_EQ(LIST.STATUS, 0) << LIST.ERR;
  EXPECT_EQ(std::count(LIST.OUT.begin(), LIST.OUT.end(), '\n'), 176);
  // The last photo, in the folder's last cluster, by the one-file command.
  const RUNRESULT ONE =
      RUN(FATFETCHPROGRAM, {"--drive", "C=v.img", "C:\\DCIM\\100CANON\\IMG_0175.JPG", "one.jpg"},
          FOLDER);
  EXPECT_EQ(ONE.STATUS, 0) << ONE.ERR;
  EXPECT_EQ(READFILE(IN("one.jpg")), BYTESTEXT(PHOTOS.back()));
  // With --no-fat the folder is read as today: its later clusters are not found from it.
  const RUNRESULT STALE = RUN(
      FATFETCHPROGRAM,
      {"--drive", "C=v.img", "--no-fat", "C:\\DCIM\\100CANON\\IMG_0175.JPG", "one.jpg"}, FOLDER);
  EXPECT_EQ(STALE.STATUS, 1) << STALE.ERR;
}

// A fragmented file by the state of the FATs: by its chain wherever one copy proves it, else
// consecutively; a chain broken in every copy is said (stderr, 74, the listing).
TEST_F(FATCHAINS, AFragmentedFileByTheStateOfTheFATs) {
  enum FATSTATE {
    SOUND,
    FIRSTZEROED,
    SECONDZEROED,
    BOTHZEROED,
    NOFAT,
    INTOANOTHER,
    LOOP,
    FREELINK,
    BROKENINONE
  };
  const struct {
    const char* WHAT;
    FATSTATE STATE;
    int STATUS;  // of the one-file copy and the bulk copy
    bool EXACT;  // the file's bytes come back
    const char* CHAINKEY;
    const char* WORD;  // on the one-file copy's stderr
  } CASES[] = {
      {"both FATs sound", SOUND, 0, true, "fat", "in 3 pieces"},
      {"FAT 1 zeroed", FIRSTZEROED, 0, true, "fat", "the two FATs differ"},
      {"FAT 2 zeroed", SECONDZEROED, 0, true, "fat", "the two FATs differ"},
      {"a link into another file's chain in FAT 1 only", BROKENINONE, 0, true, "fat",
       "whole in FAT 2 and not in FAT 1"},
      {"both FATs zeroed", BOTHZEROED, 74, false, "consecutive", "runs past"},
      {"--no-fat", NOFAT, 74, false, "consecutive", "runs past"},
      {"a link into another file's chain in both", INTOANOTHER, 74, false, "consecutive",
       "linked to from two places"},
      {"a loop in both", LOOP, 74, false, "consecutive", "links to its first cluster"},
      {"a free link in both", FREELINK, 74, false, "consecutive", "of its chain is free"},
  };
  const std::vector<uint8_t> BIG = FRAGMENTED(FATFETCHPROGRAM);
  const std::string PRISTINE = READFILE(IN("v.img"));
  const uint32_t FIRST = FIRSTOF(FATFETCHPROGRAM, "BIG.BIN");
  const std::vector<uint32_t> PIECES = CHAIN(0, FIRST);
  ASSERT_EQ(PIECES.size(), 16u);
  const std::vector<uint32_t> OTHER = CHAIN(0, FIRSTOF(FATFETCHPROGRAM, "S2.BIN"));
  ASSERT_GE(OTHER.size(), 2u);
  for (const auto& C : CASES) {
    SCOPED_TRACE(C.WHAT);
    WRITEFILE(IN("v.img"), PRISTINE);
    for (uint32_t K = 0; K < 2; ++K) {
      const bool HERE = C.STATE != BROKENINONE || K == 0;
      if (C.STATE == BOTHZEROED || (C.STATE == FIRSTZEROED && K == 0) ||
          (C.STATE == SECONDZEROED && K == 1))
        ZEROCOPY(K);
      if ((C.STATE == INTOANOTHER || C.STATE == BROKENINONE) && HERE)
        SETENTRY(K, PIECES[7], OTHER[1]);
      if (C.STATE == LOOP) SETENTRY(K, PIECES.back(), FIRST);
      if (C.STATE == FREELINK) SETENTRY(K, PIECES[9], 0);
    }
    std::vector<std::string> HOST = {"--drive", "C=v.img"};
    if (C.STATE == NOFAT) HOST.push_back("--no-fat");
    std::vector<std::string> ARGS = HOST;
    ARGS.insert(ARGS.end(), {"C:\\BIG.BIN", "big.bin"});
    const RUNRESULT ONE = RUN(FATFETCHPROGRAM, ARGS, FOLDER);
    EXPECT_EQ(ONE.STATUS, C.STATUS) << ONE.ERR;
    EXPECT_EQ(READFILE(IN("big.bin")) == BYTESTEXT(BIG), C.EXACT);
    EXPECT_NE(ONE.ERR.find(C.WORD), std::string::npos) << ONE.ERR;
    const bool BROKEN = C.STATE == INTOANOTHER || C.STATE == LOOP || C.STATE == FREELINK;
    EXPECT_EQ(ONE.ERR.find("the FAT's chain for it is broken") != std::string::npos, BROKEN)
        << ONE.ERR;
    ARGS = HOST;
    ARGS.insert(ARGS.end(), {"--list", "--json", "C:\\BIG.BIN"});
    const RUNRESULT JSON = RUN(FATFETCHPROGRAM, ARGS, FOLDER);
    EXPECT_NE(JSON.OUT.find(std::string("\"chain\": \"") + C.CHAINKEY + "\""), std::string::npos)
        << JSON.OUT;
    ARGS = HOST;
    ARGS.insert(ARGS.end(), {"--list", "C:\\"});
    const RUNRESULT LIST = RUN(FATFETCHPROGRAM, ARGS, FOLDER);
    const size_t LINE = LIST.OUT.find("C:\\BIG.BIN");
    ASSERT_NE(LINE, std::string::npos) << LIST.OUT;
    EXPECT_EQ(LIST.OUT.substr(LINE, LIST.OUT.find('\n', LINE) - LINE).find("FAT chain broken") !=
                  std::string::npos,
              BROKEN);
    ARGS = HOST;
    ARGS.insert(ARGS.end(), {"--copy-all", "C:\\", "all" + std::to_string(int(C.STATE))});
    const RUNRESULT ALL = RUN(FATFETCHPROGRAM, ARGS, FOLDER);
    EXPECT_EQ(READFILE(IN("all" + std::to_string(int(C.STATE)) + "/BIG.BIN")),
              READFILE(IN("big.bin")));
    if (C.STATUS == 0) EXPECT_EQ(ALL.STATUS, 0) << ALL.ERR;
    else EXPECT_EQ(ALL.STATUS, 74) << ALL.ERR;
  }
}

// A folder and the root both grew into later clusters, each holding a NAME.BIN: the folder's
// first. Without the FAT nothing tells which is the root's (66, the folder's taken); with it the
// root's proved chain is read first, and the folder's later cluster is the folder's.
TEST_F(FATCHAINS, ProvedChainsDecideANamesakeInLaterClusters) {
  FORMAT(IN("v.img"), 40ull << 20, {"-F", "32", "-s", "1", "-i", "1234ABCD", "-n", "GROWN"});
  MMD(IN("v.img"), "::/D1");
  for (int N = 1; N <= 14; ++N) PUT("::/D1/F" + std::to_string(N) + ".BIN", PATTERN(300, 5));
  for (int N = 1; N <= 14; ++N) PUT("::/R" + std::to_string(N) + ".BIN", PATTERN(300, 6));
  const std::vector<uint8_t> INFOLDER = PATTERN(900, 1), INROOT = PATTERN(1100, 2);
  PUT("::/D1/NAME.BIN", INFOLDER);
  PUT("::/NAME.BIN", INROOT);
  const std::vector<uint32_t> ROOT = CHAIN(0, 2), D1 = CHAIN(0, FIRSTOF(FATFETCHPROGRAM, "D1"));
  ASSERT_EQ(ROOT.size(), 2u);
  ASSERT_EQ(D1.size(), 2u);
  ASSERT_GT(ROOT[1], D1[1]);  // the folder's later cluster comes first
  ASSERT_NE(D1[1], D1[0] + 1);
  const RUNRESULT STALE =
      RUN(FATFETCHPROGRAM, {"--drive", "C=v.img", "--no-fat", "C:\\NAME.BIN", "n.bin"}, FOLDER);
  EXPECT_EQ(STALE.STATUS, 66) << STALE.ERR;
  const RUNRESULT ONE =
      RUN(FATFETCHPROGRAM, {"--drive", "C=v.img", "C:\\NAME.BIN", "n.bin"}, FOLDER);
  EXPECT_EQ(ONE.STATUS, 0) << ONE.ERR;
  EXPECT_EQ(READFILE(IN("n.bin")), BYTESTEXT(INROOT));
  const RUNRESULT LIST =
      RUN(FATFETCHPROGRAM, {"--drive", "C=v.img", "--list", "--json", "C:\\"}, FOLDER);
  EXPECT_NE(LIST.OUT.find(R"({"path": "C:\\NAME.BIN", "fetch": "C:\\NAME.BIN")"), std::string::npos)
      << LIST.OUT;
  EXPECT_NE(LIST.OUT.find(R"({"path": "C:\\D1\\NAME.BIN", "fetch": "C:\\D1\\NAME.BIN")"),
            std::string::npos)
      << LIST.OUT;
  EXPECT_EQ(LIST.OUT.find("FOUND.000"), std::string::npos) << LIST.OUT;
}

// recover reads FAT16's chains the same way.
TEST_F(FATCHAINS, AFragmentedFileOnFAT16ComesBackByItsChain) {
  const std::vector<uint8_t> BIG = FRAGMENTED(RECOVERPROGRAM);
  const std::vector<uint32_t> PIECES = CHAIN(0, FIRSTOF(RECOVERPROGRAM, "BIG.BIN"));
  ASSERT_EQ(PIECES.size(), 16u);
  EXPECT_NE(PIECES.back(), PIECES[0] + 15);
  const RUNRESULT ONE =
      RUN(RECOVERPROGRAM, {"--drive", "C=v.img", "C:\\BIG.BIN", "big.bin"}, FOLDER);
  EXPECT_EQ(ONE.STATUS, 0) << ONE.ERR;
  EXPECT_EQ(READFILE(IN("big.bin")), BYTESTEXT(BIG));
  const RUNRESULT ALL =
      RUN(RECOVERPROGRAM, {"--drive", "C=v.img", "--copy-all", "C:\\", "all"}, FOLDER);
  EXPECT_EQ(ALL.STATUS, 0) << ALL.ERR;
  EXPECT_EQ(READFILE(IN("all/BIG.BIN")), BYTESTEXT(BIG));
}

// The edges, on volumes of our image writer: a file in three clusters out of order, its chain
// cut short or run long against its size; a deleted file whose later cluster is a live file's.
class CHAINEDGES : public EDITIONTEST {
 protected:
  RUNRESULT RUNWITH(const std::vector<std::string>& ARGUMENTS) {
    std::vector<std::string> ALL = {"--drive", "C=v.img"};
    ALL.insert(ALL.end(), ARGUMENTS.begin(), ARGUMENTS.end());
    return RUN(GetParam().PROGRAM, ALL, FOLDER);
  }
};

TEST_P(CHAINEDGES, APiecedFileByItsChainAndItsSize) {
  enum SHAPE { SOUND, WIPED, SHORTCHAIN, LONGCHAIN };
  const struct {
    const char* WHAT;
    SHAPE FAULT;
    int STATUS;
    bool EXACT;
    const char* CHAINKEY;
    const char* WORD;  // a part of the one-file copy's stderr
  } CASES[] = {
      {"the chain proves the pieces", SOUND, 0, true, "fat", "in 2 pieces"},
      {"the FATs wiped: consecutive, into the next file", WIPED, 74, false, "consecutive",
       "it runs into cluster"},
      {"the size needs a cluster more than the chain", SHORTCHAIN, 74, false, "consecutive",
       "ends after 3 of the 4 clusters"},
      {"the chain holds a cluster more than the size", LONGCHAIN, 74, false, "consecutive",
       "more than the 2 clusters"},
  };
  for (const auto& C : CASES) {
    SCOPED_TRACE(C.WHAT);
    VOLUME V = NEW();
    DIRECTORY ROOT = ROOTDIRECTORY(V);
    DIRECTORY DOCS = ADDDIRECTORY(V, ROOT, "DOCS");
    const uint32_t CLUSTERBYTES = 512u * V.SHAPE.SECTORSPERCLUSTER;
    const uint32_t AT = V.NEXTCLUSTER;
    V.NEXTCLUSTER += 3;
    const size_t CLUSTERS = C.FAULT == LONGCHAIN ? 2 : 3;
    const std::vector<uint8_t> DATA = PATTERN(CLUSTERS * CLUSTERBYTES - 100, 9);
    DIRTYPE SLOT = ADDPIECEDFILE(V, DOCS, "P.BIN", DATA, {AT + 2, AT, AT + 1});
    if (C.FAULT == SHORTCHAIN) {
      PUTLONG(V, SLOTOFFSET(V, DOCS, DOCS.NEXTSLOT - 1) + 28, 4 * CLUSTERBYTES - 100);
      SLOT.FILESIZE = {};
    }
    ADDFILE(V, DOCS, "AFTER.BIN", PATTERN(700, 3));
    WRITEFATS(V);
    if (C.FAULT == WIPED) WIPEFATS(V);
    SAVEVOLUME(V, IN("v.img"));
    const RUNRESULT ONE = RUNWITH({"C:\\DOCS\\P.BIN", "p.bin"});
    EXPECT_EQ(ONE.STATUS, C.STATUS) << ONE.ERR;
    EXPECT_NE(ONE.ERR.find(C.WORD), std::string::npos) << ONE.ERR;
    if (C.FAULT != SHORTCHAIN) {
      EXPECT_EQ(READFILE(IN("p.bin")) == BYTESTEXT(DATA), C.EXACT);
    }
    const RUNRESULT JSON = RUNWITH({"--list", "--json", "C:\\DOCS\\P.BIN"});
    EXPECT_NE(JSON.OUT.find(std::string("\"chain\": \"") + C.CHAINKEY + "\""), std::string::npos)
        << JSON.OUT;
    const std::string OUTDIR = "all" + std::to_string(int(C.FAULT));
    const RUNRESULT ALL = RUNWITH({"--copy-all", "C:\\DOCS", OUTDIR});
    EXPECT_EQ(ALL.STATUS, C.STATUS == 0 ? 0 : 74) << ALL.ERR;
    EXPECT_EQ(READFILE(IN(OUTDIR + "/P.BIN")), READFILE(IN("p.bin")));  // the same bytes
  }
}

TEST_P(CHAINEDGES, ADeletedFileWhoseLaterClusterIsALiveFilesIsOverwritten) {
  VOLUME V = NEW();
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  DIRECTORY DOCS = ADDDIRECTORY(V, ROOT, "DOCS");
  const uint32_t CLUSTERBYTES = 512u * V.SHAPE.SECTORSPERCLUSTER;
  const uint32_t GONE = V.NEXTCLUSTER++;  // freed by the deletion, and not taken again
  ADDSLOT(V, DOCS, PLAINSLOT("\xE5ONE    BIN", 0x20, GONE, 3 * CLUSTERBYTES));
  ADDFILE(V, DOCS, "LIVE.BIN", PATTERN(2 * CLUSTERBYTES, 4));  // in GONE + 1 and GONE + 2
  WRITEFATS(V);
  SAVEVOLUME(V, IN("v.img"));
  const RUNRESULT JSON = RUNWITH({"--deleted", "--list", "--json", "C:\\DOCS"});
  EXPECT_NE(JSON.OUT.find("\"overwritten\": true"), std::string::npos) << JSON.OUT;
  const RUNRESULT ONE = RUNWITH({"--deleted", "C:\\DOCS\\?ONE.BIN", "one.bin"});
  EXPECT_EQ(ONE.STATUS, 74) << ONE.ERR;
  EXPECT_NE(ONE.ERR.find("to a chain now"), std::string::npos) << ONE.ERR;
}

BOTHEDITIONS(CHAINEDGES);

}  // namespace
