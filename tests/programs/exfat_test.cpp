// exfatfetch on volumes our exFAT writer builds byte by byte: the boot region and its backup,
// entry sets and the rules that pass a broken one over, clusters by NoFatChain, by a trusted
// chain or consecutive with a word, names through the up-case table, deleted sets, the heap pass
// for lost directories, and hostile fields.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "tests/exfat_writer.h"
#include "tests/image_writer.h"
#include "tests/program_runner.h"

namespace {

class EXFATFETCH : public TEMPFOLDERTEST {
 protected:
  RUNRESULT X(const std::vector<std::string>& ARGUMENTS) {
    return RUN(EXFATFETCHPROGRAM, ARGUMENTS, FOLDER, {}, 60);
  }
  RUNRESULT FETCHX(EXFATIMAGE& V, const std::string& PATH, const std::vector<std::string>& MORE = {}) {
    SAVEEXFAT(V, IN("v.img"));
    std::vector<std::string> A = MORE;
    A.insert(A.end(), {"--drive", "C=v.img", PATH, "out.bin"});
    unlink(IN("out.bin").c_str());
    return X(A);
  }
  RUNRESULT LISTX(EXFATIMAGE& V, const std::string& PATH, const std::vector<std::string>& MORE = {}) {
    SAVEEXFAT(V, IN("v.img"));
    std::vector<std::string> A = {"--drive", "C=v.img", "--list", "--json"};
    A.insert(A.end(), MORE.begin(), MORE.end());
    A.push_back(PATH);
    return X(A);
  }
  std::string OUT() { return READFILE(IN("out.bin")); }
};

std::string TEXT(const std::vector<uint8_t>& B) { return std::string(B.begin(), B.end()); }

// Entries FROM to TO - 1 of the directory at CLUSTER made unused (type 0x01), not the end mark.
void UNUSED(EXFATIMAGE& V, const uint32_t& CLUSTER, const uint32_t& FROM, const uint32_t& TO) {
  for (uint32_t I = FROM; I < TO; ++I) PUTENTRIES(V, CLUSTER, I, std::vector<uint8_t>(1, 0x01));
}

TEST_F(EXFATFETCH, TheBootRegionIsTakenByItsChecksumElseTheBackupElseTheSoundBootSector) {
  const std::vector<uint8_t> DATA = PATTERN(10000, 1);
  struct CASE {
    const char* WHAT;
    int BREAK;  // 0 none, 1 main checksum, 2 main zeroed, 3 main checksum and backup zeroed,
                // 4 both zeroed, 5 a shift field out of range in both
    int STATUS;
    const char* SAYS;
  } CASES[] = {
      {"intact", 0, 0, ""},
      {"main checksum broken", 1, 0, "the backup boot region at sector 12 was used"},
      {"main region zeroed", 2, 0, "the backup boot region at sector 12 was used"},
      {"main checksum broken, backup gone", 3, 0, "the main boot sector's fields, which are sound"},
      {"both gone", 4, 65, "holds no usable exFAT volume"},
      {"sector shift 13", 5, 65, "is not 9 to 12"},
  };
  for (const CASE& C : CASES) {
    SCOPED_TRACE(C.WHAT);
    EXFATIMAGE V = NEWEXFAT();
    ADDEXFATFILE(V, u"a.bin", DATA);
    SEALEXFAT(V);
    if (C.BREAK == 1 || C.BREAK == 3) V.BYTES[200] ^= 1;  // boot code: the sum alone notices
    if (C.BREAK == 2 || C.BREAK == 4) std::memset(&V.BYTES[0], 0, 12 * 512);
    if (C.BREAK >= 3) std::memset(&V.BYTES[12 * 512], 0, 12 * 512);
    if (C.BREAK == 5) V.BYTES[108] = V.BYTES[12 * 512 + 108] = 13;
    SAVEEXFAT(V, IN("v.img"), false);
    const RUNRESULT S = X({"--drive", "C=v.img", "C:\\a.bin", "out.bin"});
    EXPECT_EQ(S.STATUS, C.STATUS) << S.ERR;
    EXPECT_NE(S.ERR.find(C.SAYS), std::string::npos) << S.ERR;
    EXPECT_EQ(S.OUT, "");
    if (C.STATUS == 0) {
      EXPECT_EQ(OUT(), TEXT(DATA));
    }
  }
}

TEST_F(EXFATFETCH, AFatVolumeIsNamedWithTheProgramThatReadsIt) {
  VOLUMESHAPE SHAPE;
  SHAPE.KIND = FAT32;
  VOLUME V = NEWVOLUME(SHAPE);
  SAVEVOLUME(V, IN("fat.img"));
  const RUNRESULT R = X({"--drive", "C=fat.img", "--list", "C:\\"});
  EXPECT_EQ(R.STATUS, 65);
  EXPECT_NE(R.ERR.find("fatfetch reads it"), std::string::npos) << R.ERR;
}

TEST_F(EXFATFETCH, NamesMatchThroughTheUpCaseTableInAnyCaseAndBeyondTheBasicPlane) {
  EXFATIMAGE V = NEWEXFAT();
  const std::vector<uint8_t> A = PATTERN(5000, 2), B = PATTERN(300, 3), C = PATTERN(70, 4);
  uint32_t ENTRY = 0;
  const uint32_t DIR = ADDEXFATDIRECTORY(V, u"Été photos", 1);
  ADDEXFATFILE(V, u"Smile \U0001F600 .. two.dots.jpg", A, DIR, &ENTRY);
  std::u16string LONG(255, u'x');
  LONG[0] = u'L';
  ADDEXFATFILE(V, LONG, B, DIR, &ENTRY);
  ADDEXFATFILE(V, u"plain.txt", C, DIR, &ENTRY);
  struct CASE {
    const char* PATH;
    const std::vector<uint8_t>* DATA;
  } CASES[] = {
      {"C:\\été PHOTOS\\smile \xF0\x9F\x98\x80 .. TWO.DOTS.JPG", &A},
      {"c:/ÉTÉ photos/SMILE \xF0\x9F\x98\x80 .. two.dots.jpg", &A},
      {"C:\\Été photos\\PLAIN.TXT", &C},
  };
  for (const CASE& K : CASES) {
    SCOPED_TRACE(K.PATH);
    const RUNRESULT R = FETCHX(V, K.PATH);
    EXPECT_EQ(R.STATUS, 0) << R.ERR;
    EXPECT_EQ(OUT(), TEXT(*K.DATA));
  }
  std::string LONGPATH = "C:\\ÉTÉ PHOTOS\\l" + std::string(254, 'X');
  const RUNRESULT R = FETCHX(V, LONGPATH);
  EXPECT_EQ(R.STATUS, 0) << R.ERR;
  EXPECT_EQ(OUT(), TEXT(B));
  const RUNRESULT L = LISTX(V, "C:\\");
  EXPECT_NE(L.OUT.find("\"name\": \"Smile \xF0\x9F\x98\x80 .. two.dots.jpg\", \"kind\": \"file\""),
            std::string::npos) << L.OUT;
  EXPECT_NE(L.OUT.find("\"short\": null"), std::string::npos);
  EXPECT_NE(L.OUT.find("\"modified\": \"2025-02-15T13:33:20.57+01:00\""), std::string::npos) << L.OUT;
}

TEST_F(EXFATFETCH, AMissingUpCaseTableFallsBackToAsciiWithAWord) {
  EXFATIMAGE V = NEWEXFAT();
  const std::vector<uint8_t> A = PATTERN(900, 5);
  ADDEXFATFILE(V, u"Report.TXT", A);
  ADDEXFATFILE(V, u"été.txt", A);
  V.BYTES[V.CLUSTERBYTE(V.ROOTCLUSTER) + 32] = 0x02;  // the table's entry, unused now
  RUNRESULT R = FETCHX(V, "C:\\REPORT.txt");
  EXPECT_EQ(R.STATUS, 0) << R.ERR;
  EXPECT_NE(R.ERR.find("up-case table is damaged"), std::string::npos) << R.ERR;
  EXPECT_EQ(OUT(), TEXT(A));
  R = FETCHX(V, "C:\\été.TXT");  // é still matches itself; É would not without the table
  EXPECT_EQ(R.STATUS, 0) << R.ERR;
  R = FETCHX(V, "C:\\ÉTÉ.TXT");
  EXPECT_EQ(R.STATUS, 1) << R.ERR;
}

TEST_F(EXFATFETCH, BrokenSetsArePassedOverAndCounted) {
  struct CASE {
    const char* WHAT;
    uint32_t OFFSET;  // byte of the set to change
    uint8_t VALUE;
    const char* RULE;
  } CASES[] = {
      {"a changed byte: the checksum", 40, 0x33, "SetChecksum"},
      {"SecondaryCount 1", 1, 1, "SecondaryCount 1 is not 2 to 18"},
      {"SecondaryCount past the directory", 1, 18, "past the directory's end"},
      {"NameLength past the name entries", 35, 40, "does not fit its name entries"},
  };
  for (const CASE& C : CASES) {
    SCOPED_TRACE(C.WHAT);
    EXFATIMAGE V = NEWEXFAT(64);
    const std::vector<uint8_t> A = PATTERN(100, 6), B = PATTERN(200, 7);
    // The last entries of the root's one cluster: a set there with 18 secondaries runs past.
    UNUSED(V, V.ROOTCLUSTER, 2, 4096 / 32 - 6);
    V.ROOTNEXT = 4096 / 32 - 3 - 3;
    ADDEXFATFILE(V, u"keep.bin", A);
    const uint32_t AT = V.ROOTNEXT;
    ADDEXFATFILE(V, u"bad.bin", B);
    uint8_t* SET = &V.BYTES[V.CLUSTERBYTE(V.ROOTCLUSTER) + uint64_t(AT) * 32];
    SET[C.OFFSET] = C.VALUE;
    if (C.OFFSET != 40) {  // the rule, not the checksum, must refuse it
      std::vector<uint8_t> E(SET, SET + 32 * (1 + std::min<uint8_t>(SET[1], 2)));
      SET[2] = static_cast<uint8_t>(EXFATSETSUM(E) & 0xFF);
      SET[3] = static_cast<uint8_t>(EXFATSETSUM(E) >> 8);
    }
    const RUNRESULT L = LISTX(V, "C:\\");
    EXPECT_EQ(L.STATUS, 74) << L.ERR;
    EXPECT_NE(L.OUT.find("keep.bin"), std::string::npos);
    EXPECT_EQ(L.OUT.find("bad.bin"), std::string::npos);
    EXPECT_NE(L.ERR.find("1 entry set failed a rule"), std::string::npos) << L.ERR;
    EXPECT_NE(L.ERR.find(C.RULE), std::string::npos) << L.ERR;
    const RUNRESULT R = FETCHX(V, "C:\\keep.bin");
    EXPECT_EQ(R.STATUS, 0) << R.ERR;
  }
}

TEST_F(EXFATFETCH, ASetAcrossAClusterEndIsReadWhole) {
  EXFATIMAGE V = NEWEXFAT();
  const uint32_t DIR = ADDEXFATDIRECTORY(V, u"two", 2);
  const std::vector<uint8_t> A = PATTERN(3000, 8);
  uint32_t ENTRY = 4096 / 32 - 2;  // file and stream in the first cluster, the names in the next
  UNUSED(V, DIR, 0, ENTRY);
  ADDEXFATFILE(V, u"across the end of a cluster.bin", A, DIR, &ENTRY);
  const RUNRESULT R = FETCHX(V, "C:\\two\\across the end of a cluster.bin");
  EXPECT_EQ(R.STATUS, 0) << R.ERR;
  EXPECT_EQ(OUT(), TEXT(A));
}

TEST_F(EXFATFETCH, BytesPastValidDataLengthAreZeros) {
  EXFATIMAGE V = NEWEXFAT();
  const std::vector<uint8_t> A = PATTERN(10000, 9);
  EXFATSET S;
  S.NAME = u"half.bin";
  S.DATALENGTH = A.size();
  S.VALIDLENGTH = 4500;
  S.FIRSTCLUSTER = TAKECLUSTERS(V, 3, false);
  PUTDATA(V, S.FIRSTCLUSTER, A);
  PUTENTRIES(V, V.ROOTCLUSTER, V.ROOTNEXT, SETBYTES(S));
  const RUNRESULT R = FETCHX(V, "C:\\half.bin");
  EXPECT_EQ(R.STATUS, 0) << R.ERR;
  std::string WANT = TEXT(A);
  std::fill(WANT.begin() + 4500, WANT.end(), '\0');
  EXPECT_EQ(OUT(), WANT);
  EXPECT_NE(R.ERR.find("past its valid data length"), std::string::npos) << R.ERR;
}

TEST_F(EXFATFETCH, AChainIsFollowedWhenTrustedElseConsecutiveClustersWithAWord) {
  const std::vector<uint8_t> A = PATTERN(3 * 4096, 10);
  struct CASE {
    const char* WHAT;
    int FAULT;  // 0 sound, 1 a loop, 2 a free link, 3 a link out of the heap, 4 too long,
                // 5 --no-fat, 6 another chain's cluster
    int STATUS;
    const char* SAYS;
  } CASES[] = {
      {"sound, out of order", 0, 0, "by its FAT chain"},
      {"a loop", 1, 74, "comes back to cluster"},
      {"a free link", 2, 74, "is free in the FAT"},
      {"a link outside the heap", 3, 74, "outside the heap"},
      {"a chain longer than its size", 4, 74, "goes on past the 3 clusters"},
      {"--no-fat", 5, 74, "--no-fat"},
      {"into another trusted chain", 6, 74, "shares cluster"},
  };
  for (const CASE& C : CASES) {
    SCOPED_TRACE(C.WHAT);
    EXFATIMAGE V = NEWEXFAT();
    const uint32_t OTHER = TAKECLUSTERS(V, 2, true, {20, 21});
    PUTDATA(V, OTHER, PATTERN(5000, 11));
    EXFATSET O;
    O.NAME = u"other.bin";
    O.NOFATCHAIN = false;
    O.DATALENGTH = 5000;
    O.FIRSTCLUSTER = OTHER;
    PUTENTRIES(V, V.ROOTCLUSTER, V.ROOTNEXT, SETBYTES(O));
    V.ROOTNEXT += 3;
    EXFATSET S;
    S.NAME = u"frag.bin";
    S.NOFATCHAIN = false;
    S.DATALENGTH = A.size();
    S.FIRSTCLUSTER = TAKECLUSTERS(V, 3, true, {10, 14, 12});
    PUTDATA(V, S.FIRSTCLUSTER, A);
    if (C.FAULT == 1) SETFATENTRY(V, 14, 10);
    if (C.FAULT == 2) SETFATENTRY(V, 14, 0);
    if (C.FAULT == 3) SETFATENTRY(V, 14, 5000);
    if (C.FAULT == 4) SETFATENTRY(V, 12, 13), SETFATENTRY(V, 13, 0xFFFFFFFF);
    if (C.FAULT == 6) SETFATENTRY(V, 14, 21);
    PUTENTRIES(V, V.ROOTCLUSTER, V.ROOTNEXT, SETBYTES(S));
    const RUNRESULT R = FETCHX(V, "C:\\frag.bin", C.FAULT == 5 ? std::vector<std::string>{"--no-fat"}
                                                                : std::vector<std::string>{});
    EXPECT_EQ(R.STATUS, C.STATUS) << R.ERR;
    EXPECT_NE(R.ERR.find(C.SAYS), std::string::npos) << R.ERR;
    std::string CONSECUTIVE;
    for (uint32_t K = 10; K < 13; ++K)
      CONSECUTIVE += std::string(V.BYTES.begin() + static_cast<long>(V.CLUSTERBYTE(K)),
                                 V.BYTES.begin() + static_cast<long>(V.CLUSTERBYTE(K + 1)));
    EXPECT_EQ(OUT(), C.FAULT == 0 ? TEXT(A) : CONSECUTIVE);
    const RUNRESULT L = LISTX(V, "C:\\frag.bin", C.FAULT == 5 ? std::vector<std::string>{"--no-fat"}
                                                             : std::vector<std::string>{});
    EXPECT_NE(L.OUT.find(C.FAULT == 0 ? "\"chain\": \"fat\"" : "\"chain\": \"consecutive\""),
              std::string::npos) << L.OUT;
  }
}

TEST_F(EXFATFETCH, HostileFieldsEndWithALineNeverACrashOrAHang) {
  struct CASE {
    const char* WHAT;
    uint32_t FIRST;
    uint64_t LENGTH;
    bool DIRECTORY;
    int STATUS;
    const char* SAYS;
  } CASES[] = {
      {"cluster 0 with a size", 0, 5000, false, 74, "past the cluster heap"},
      {"cluster 1", 1, 5000, false, 74, "past the cluster heap"},
      {"cluster past the heap", 99999, 5000, false, 74, "past the cluster heap"},
      {"DataLength past the volume", 10, 1ull << 40, false, 74, "more than the cluster heap holds"},
  };
  for (const CASE& C : CASES) {
    SCOPED_TRACE(C.WHAT);
    EXFATIMAGE V = NEWEXFAT(64);
    EXFATSET S;
    S.NAME = u"h.bin";
    S.FIRSTCLUSTER = C.FIRST;
    S.DATALENGTH = C.LENGTH;
    S.VALIDLENGTH = std::min<uint64_t>(C.LENGTH, 20000);
    PUTENTRIES(V, V.ROOTCLUSTER, V.ROOTNEXT, SETBYTES(S));
    const RUNRESULT R = FETCHX(V, "C:\\h.bin");
    EXPECT_EQ(R.STATUS, C.STATUS) << R.ERR;
    EXPECT_NE(R.ERR.find(C.SAYS), std::string::npos) << R.ERR;
  }
  // Directories naming each other, and one naming itself: read once each.
  EXFATIMAGE V = NEWEXFAT(64);
  const uint32_t A = ADDEXFATDIRECTORY(V, u"a");
  uint32_t AE = 0;
  const uint32_t B = ADDEXFATDIRECTORY(V, u"b", 1, A, &AE);
  EXFATSET BACK;
  BACK.NAME = u"back to a";
  BACK.DIRECTORY = true;
  BACK.FIRSTCLUSTER = A;
  BACK.DATALENGTH = 4096;
  PUTENTRIES(V, B, 0, SETBYTES(BACK));
  BACK.NAME = u"itself";
  BACK.FIRSTCLUSTER = B;
  PUTENTRIES(V, B, 3, SETBYTES(BACK));
  const RUNRESULT L = LISTX(V, "C:\\");
  EXPECT_EQ(L.STATUS, 0) << L.ERR;
  EXPECT_NE(L.ERR.find("a loop"), std::string::npos) << L.ERR;
  EXPECT_NE(L.OUT.find("C:\\\\a\\\\b\\\\back to a"), std::string::npos) << L.OUT;
}

TEST_F(EXFATFETCH, ADeletedSetComesBackByItsWholeNameWithDeleted) {
  EXFATIMAGE V = NEWEXFAT();
  const std::vector<uint8_t> GONE = PATTERN(6000, 12), LIVE = PATTERN(4096, 13);
  EXFATSET S;
  S.NAME = u"Holiday video.mp4";
  S.DELETED = true;
  S.DATALENGTH = GONE.size();
  S.FIRSTCLUSTER = TAKECLUSTERS(V, 2, false);
  PUTDATA(V, S.FIRSTCLUSTER, GONE);
  PUTENTRIES(V, V.ROOTCLUSTER, V.ROOTNEXT, SETBYTES(S));
  V.ROOTNEXT += 4;
  S.NAME = u"old.bin";  // its second cluster is a live file's now
  S.FIRSTCLUSTER = TAKECLUSTERS(V, 1, false);
  S.DATALENGTH = 8192;
  PUTENTRIES(V, V.ROOTCLUSTER, V.ROOTNEXT, SETBYTES(S));
  V.ROOTNEXT += 3;
  ADDEXFATFILE(V, u"new.bin", LIVE);
  RUNRESULT R = FETCHX(V, "C:\\holiday VIDEO.mp4");
  EXPECT_EQ(R.STATUS, 1) << R.ERR;
  EXPECT_NE(R.ERR.find("only as a deleted entry: add --deleted"), std::string::npos) << R.ERR;
  R = FETCHX(V, "C:\\holiday VIDEO.mp4", {"--deleted"});
  EXPECT_EQ(R.STATUS, 0) << R.ERR;
  EXPECT_EQ(OUT(), TEXT(GONE));
  R = FETCHX(V, "C:\\old.bin", {"--deleted"});
  EXPECT_EQ(R.STATUS, 74) << R.ERR;
  EXPECT_NE(R.ERR.find("a live entry holds some of its clusters now"), std::string::npos);
  const RUNRESULT L = LISTX(V, "C:\\", {"--deleted"});
  EXPECT_NE(L.OUT.find("\"name\": \"Holiday video.mp4\", \"kind\": \"file\", \"state\": \"deleted\""),
            std::string::npos) << L.OUT;
  EXPECT_NE(L.OUT.find("\"state\": \"deleted\", \"size\": 8192"), std::string::npos);
  EXPECT_NE(L.OUT.find("\"overwritten\": true"), std::string::npos);
  const RUNRESULT C = X({"--drive", "C=v.img", "--copy-all", "--deleted", "C:\\", "od"});
  EXPECT_EQ(C.STATUS, 0) << C.ERR;
  EXPECT_EQ(FOLDERNAMES(IN("od")), (std::vector<std::string>{"Holiday video.mp4", "new.bin"}));
  EXPECT_NE(C.ERR.find("1 deleted file skipped"), std::string::npos) << C.ERR;
}

TEST_F(EXFATFETCH, LostDirectoriesComeBackUnderTheirNamesOrFoundDir) {
  EXFATIMAGE V = NEWEXFAT();
  const uint32_t DCIM = ADDEXFATDIRECTORY(V, u"DCIM");
  uint32_t DE = 0;
  const uint32_t CANON = ADDEXFATDIRECTORY(V, u"100CANON", 1, DCIM, &DE);
  uint32_t CE = 0;
  const std::vector<uint8_t> P = PATTERN(20000, 14);
  ADDEXFATFILE(V, u"IMG_0001.JPG", P, CANON, &CE);
  // A quick format: the root is new and empty, DCIM's set is gone with the old root.
  std::memset(&V.BYTES[V.CLUSTERBYTE(V.ROOTCLUSTER) + 64], 0, 4096 - 64);
  const RUNRESULT L = LISTX(V, "C:\\");
  EXPECT_EQ(L.STATUS, 0) << L.ERR;
  const std::string TOP = "C:\\\\FOUND.000\\\\DIR" + std::to_string(DCIM);
  EXPECT_NE(L.OUT.find("\"path\": \"" + TOP + "\\\\100CANON\\\\IMG_0001.JPG\""), std::string::npos)
      << L.OUT;
  EXPECT_NE(L.OUT.find("\"state\": \"orphan\""), std::string::npos);
  RUNRESULT R = FETCHX(V, "C:\\FOUND.000\\DIR" + std::to_string(DCIM) + "\\100canon\\img_0001.jpg");
  EXPECT_EQ(R.STATUS, 0) << R.ERR;
  EXPECT_EQ(OUT(), TEXT(P));
  const RUNRESULT C = X({"--drive", "C=v.img", "--copy-all", "C:\\", "od"});
  EXPECT_EQ(C.STATUS, 0) << C.ERR;
  EXPECT_EQ(READFILE(IN("od/FOUND.000/DIR" + std::to_string(DCIM) + "/100CANON/IMG_0001.JPG")), TEXT(P));
  struct stat FACTS {};
  ASSERT_EQ(stat(IN("od/FOUND.000/DIR" + std::to_string(DCIM) + "/100CANON/IMG_0001.JPG").c_str(), &FACTS), 0);
  // 2025-02-15 13:33:20.57 at UTC+01:00
  EXPECT_EQ(FACTS.st_mtim.tv_sec, 1739626400 - 3600);
  EXPECT_EQ(FACTS.st_mtim.tv_nsec, 570000000);
}

TEST_F(EXFATFETCH, TheHeapPassSkipsTheHolesOfASparseImageAndFindsWhatLiesBehindThem) {
  // 32 MiB of clusters, all but a few of them a hole of the image file: whole rounds of the pass,
  // and shares of a round, in the hole.
  EXFATIMAGE V = NEWEXFAT(8192);
  V.NEXTCLUSTER = 7000;
  const uint32_t FAR = ADDEXFATDIRECTORY(V, u"far away");
  uint32_t AT = 0;
  const std::vector<uint8_t> P = PATTERN(9000, 16);
  ADDEXFATFILE(V, u"behind the hole.bin", P, FAR, &AT);
  std::memset(&V.BYTES[V.CLUSTERBYTE(V.ROOTCLUSTER) + 64], 0, 4096 - 64);  // the root lost
  const RUNRESULT L = LISTX(V, "C:\\");
  EXPECT_EQ(L.STATUS, 0) << L.ERR;
  EXPECT_NE(L.OUT.find("C:\\\\FOUND.000\\\\DIR" + std::to_string(FAR) + "\\\\behind the hole.bin"),
            std::string::npos) << L.OUT;
  const RUNRESULT R = FETCHX(V, "C:\\FOUND.000\\DIR" + std::to_string(FAR) + "\\behind the hole.bin");
  EXPECT_EQ(R.STATUS, 0) << R.ERR;
  EXPECT_EQ(OUT(), TEXT(P));
}

TEST_F(EXFATFETCH, NamesakesTheFirstLiveEntryWinsAndTwoOfAKindAreAmbiguous) {
  EXFATIMAGE V = NEWEXFAT();
  const std::vector<uint8_t> FIRST = PATTERN(300, 20), SECOND = PATTERN(400, 21), GONE = PATTERN(500, 22);
  EXFATSET D;
  D.NAME = u"photo.jpg";
  D.DELETED = true;
  D.DATALENGTH = GONE.size();
  D.FIRSTCLUSTER = TAKECLUSTERS(V, 1, false);
  PUTDATA(V, D.FIRSTCLUSTER, GONE);
  PUTENTRIES(V, V.ROOTCLUSTER, V.ROOTNEXT, SETBYTES(D));
  V.ROOTNEXT += 3;
  ADDEXFATFILE(V, u"Photo.JPG", FIRST);
  ADDEXFATFILE(V, u"solo.txt", SECOND);
  D.NAME = u"gone twice.txt";
  PUTENTRIES(V, V.ROOTCLUSTER, V.ROOTNEXT, SETBYTES(D));
  V.ROOTNEXT += 3;
  PUTENTRIES(V, V.ROOTCLUSTER, V.ROOTNEXT, SETBYTES(D));
  V.ROOTNEXT += 3;
  struct CASE {
    const char* PATH;
    int STATUS;
    const std::vector<uint8_t>* DATA;
  } CASES[] = {
      {"C:\\PHOTO.jpg", 0, &FIRST},        // the live one, a deleted namesake before it
      {"C:\\gone twice.txt", 66, &GONE},  // two deleted ones: the first, and the word
  };
  for (const CASE& C : CASES) {
    SCOPED_TRACE(C.PATH);
    const RUNRESULT R = FETCHX(V, C.PATH, {"--deleted"});
    EXPECT_EQ(R.STATUS, C.STATUS) << R.ERR;
    EXPECT_EQ(OUT(), TEXT(*C.DATA));
  }
  ADDEXFATFILE(V, u"SOLO.TXT", FIRST);  // two live entries of one name under the up-case table
  const RUNRESULT R = FETCHX(V, "C:\\solo.txt");
  EXPECT_EQ(R.STATUS, 66) << R.ERR;
  EXPECT_EQ(OUT(), TEXT(SECOND));
  const RUNRESULT L = LISTX(V, "C:\\", {"--deleted"});
  EXPECT_NE(L.OUT.find("\"path\": \"C:\\\\SOLO.TXT\", \"fetch\": null"), std::string::npos) << L.OUT;
}

TEST_F(EXFATFETCH, TheWordsOfAProgramOfToday) {
  EXFATIMAGE V = NEWEXFAT();
  const std::vector<uint8_t> A = PATTERN(777, 15);
  ADDEXFATFILE(V, u"a b.txt", A);
  SAVEEXFAT(V, IN("v.img"));
  RUNRESULT R = X({"--drive", "C=v.img", "C:\\a b.txt", "-"});
  EXPECT_EQ(R.STATUS, 0) << R.ERR;
  EXPECT_EQ(R.OUT, TEXT(A));  // stdout holds the file's bytes alone
  struct CASE {
    std::vector<std::string> WORDS;
    int STATUS;
    const char* SAYS;
  } CASES[] = {
      {{"--drive", "C=v.img", "a.txt", "o"}, 64, "names no drive"},
      {{"--drive", "C=v.img", "--any-writer", "C:\\a", "o"}, 64, "for the short names of FAT"},
      {{"--drive", "C=v.img", "C:\\a"}, 64, "exactly two words"},
      {{"--drive", "C=v.img", "--list"}, 64, "one or more paths"},
      {{"--drive", "C=v.img", "D:\\a", "o"}, 65, "not mapped"},
      {{"--drive", "C=v.img", "C:\\nothing", "o"}, 1, "holds no entry nothing"},
      {{"--help"}, 0, ""},
  };
  for (const CASE& C : CASES) {
    SCOPED_TRACE(C.WORDS.back());
    R = X(C.WORDS);
    EXPECT_EQ(R.STATUS, C.STATUS) << R.ERR;
    EXPECT_NE(R.ERR.find(C.SAYS), std::string::npos) << R.ERR;
  }
  R = X({"--help"});
  EXPECT_NE(R.OUT.find("--no-fat"), std::string::npos);
  EXPECT_EQ(R.OUT.find("DOS"), std::string::npos);
}

}  // namespace
