// Never the wrong file: a slot of the name in another directory than the path's, a folder read
// on into its neighbour, sectors outside the volume's data region.

#include <gtest/gtest.h>

#include <functional>

#include "tests/fixtures/folders.h"
#include "tests/formatter.h"
#include "tests/programs/edition_fixture.h"

namespace {

using NAMESAKE = TEMPFOLDERTEST;

// A root directory cluster of its own at the next free cluster, as the root grows into one.
DIRECTORY LATERROOTCLUSTER(VOLUME& V) { return LATERCLUSTER(V, ROOTDIRECTORY(V)); }

// Fills D with plausible empty files up to SLOTS slots: a full cluster has no end slot.
void FILLTO(VOLUME& V, DIRECTORY& D, const uint32_t& SLOTS) {
  while (D.NEXTSLOT < SLOTS)
    ADDSLOT(V, D, PLAINSLOT(STOREDNAME("F" + std::to_string(D.NEXTSLOT)), 0x20, 0, 0));
}

const std::vector<uint8_t> FOLDERS = PATTERN(700, 1), ROOTS = PATTERN(900, 2);

struct ROOTCASE {
  const char* WHAT;
  std::function<void(VOLUME&)> BUILD;  // on a FAT32 volume of 512-byte clusters
  const std::vector<uint8_t>* COPIED;  // the file that comes out
  int STATUS;
  const char* ERR;     // words the stderr must hold ("" for none beyond the copy line)
  const char* NOTERR;  // words it must not hold
};

TEST_F(NAMESAKE, TheRootsOwnEntryWinsOverAFoldersOfTheSameName) {
  const ROOTCASE CASES[] = {
      {"the root fills its first cluster, then DIR1\\README.TXT, then the root's own",
       [](VOLUME& V) {
         DIRECTORY ROOT = ROOTDIRECTORY(V);
         FILLTO(V, ROOT, 15);
         DIRECTORY DIR1 = ADDDIRECTORY(V, ROOT, "DIR1");  // the root's 16th slot
         ADDFILE(V, DIR1, "README.TXT", FOLDERS);
         DIRECTORY LATER = LATERROOTCLUSTER(V);
         ADDFILE(V, LATER, "README.TXT", ROOTS);
       },
       &ROOTS, 0, "copied C:\\README.TXT", "ambiguous"},
      {"the root grows into a later cluster for DIR1, made before it, then into another for its "
       "own README.TXT: DIR1 is named by a cluster placed in the root",
       [](VOLUME& V) {
         DIRECTORY ROOT = ROOTDIRECTORY(V);
         FILLTO(V, ROOT, 15);
         DIRECTORY DIR1 = ADDDIRECTORY(V, ROOT, "DIR1");
         ADDFILE(V, DIR1, "README.TXT", FOLDERS);
         // DIR1's entry moves to the root's second cluster, after DIR1's own.
         const DIRTYPE NAMER = PLAINSLOT(STOREDNAME("DIR1"), DIRECTORYBIT, DIR1.CLUSTER, 0);
         PUTSLOTAT(V, SLOTOFFSET(V, ROOT, 15), PLAINSLOT(STOREDNAME("F15"), 0x20, 0, 0));
         DIRECTORY SECOND = LATERROOTCLUSTER(V);
         ADDSLOT(V, SECOND, NAMER);
         FILLTO(V, SECOND, 16);
         DIRECTORY THIRD = LATERROOTCLUSTER(V);
         ADDFILE(V, THIRD, "README.TXT", ROOTS);
       },
       &ROOTS, 0, "copied C:\\README.TXT", "ambiguous"},
      {"only a folder holds the name: it is taken, and the run says whose it is",
       [](VOLUME& V) {
         DIRECTORY ROOT = ROOTDIRECTORY(V);
         DIRECTORY DIR1 = ADDDIRECTORY(V, ROOT, "DIR1");
         ADDFILE(V, DIR1, "README.TXT", FOLDERS);
       },
       &FOLDERS, 0, "which is a folder's, not the root's own", "ambiguous"},
      {"a folder's later cluster and the root's: nothing tells them apart",
       [](VOLUME& V) {
         DIRECTORY DATA2;
         GROWNFOLDER(V, DATA2);
         ADDFILE(V, DATA2, "README.TXT", FOLDERS);
         DIRECTORY LATER = LATERROOTCLUSTER(V);
         ADDFILE(V, LATER, "README.TXT", ROOTS);
       },
       &FOLDERS, 66, "the path was ambiguous: entries C:\\README.TXT lie in clusters", ""},
      {"a long name elsewhere never outranks a short name: a folder's detached cluster holds "
       "readme.txt by its long name",
       [](VOLUME& V) {
         DIRECTORY DATA2;
         GROWNFOLDER(V, DATA2);
         for (const DIRTYPE& PART : LONGNAMESLOTS("readme.txt", STOREDNAME("README~1.TXT")))
           ADDSLOT(V, DATA2, PART);
         ADDFILE(V, DATA2, "README~1.TXT", FOLDERS);
         DIRECTORY LATER = LATERROOTCLUSTER(V);
         ADDFILE(V, LATER, "README.TXT", ROOTS);
       },
       &ROOTS, 0, "copied C:\\README.TXT", "ambiguous"},
      {"a folder entry whose '..' names another folder places its cluster there",
       [](VOLUME& V) {
         DIRECTORY DATA2;
         const DIRECTORY DATA = GROWNFOLDER(V, DATA2);
         ADDFILE(V, DATA2, "README.TXT", FOLDERS);
         DIRECTORY SUB = ADDDIRECTORY(V, DATA2, "SUB");
         PUTSLOTAT(V, SLOTOFFSET(V, SUB, 1), PLAINSLOT("..", DIRECTORYBIT, DATA.CLUSTER, 0));
         DIRECTORY LATER = LATERROOTCLUSTER(V);
         ADDFILE(V, LATER, "README.TXT", ROOTS);
       },
       &ROOTS, 0, "copied C:\\README.TXT", "ambiguous"},
      {"a folder entry whose '..' names the root places its cluster in the root",
       [](VOLUME& V) {
         DIRECTORY DATA2;
         GROWNFOLDER(V, DATA2);
         ADDFILE(V, DATA2, "README.TXT", FOLDERS);
         DIRECTORY LATER = LATERROOTCLUSTER(V);
         ADDFILE(V, LATER, "README.TXT", ROOTS);
         DIRECTORY NEWER = ADDDIRECTORY(V, LATER, "NEWER");
         PUTSLOTAT(V, SLOTOFFSET(V, NEWER, 1), PLAINSLOT("..", DIRECTORYBIT, 0, 0));  // the root
       },
       &ROOTS, 0, "copied C:\\README.TXT", "ambiguous"},
      {"after a quick format: an old folder the empty root does not name is no live folder",
       [](VOLUME& V) {
         DIRECTORY ROOT = ROOTDIRECTORY(V);
         DIRECTORY OLD = ADDDIRECTORY(V, ROOT, "OLD");
         FILLTO(V, OLD, 16);                     // full: its run would go on into the next cluster
         DIRECTORY LATER = LATERROOTCLUSTER(V);  // the old root's later cluster, right after it
         ADDFILE(V, LATER, "README.TXT", ROOTS);
         ADDSLOT(V, LATER, PLAINSLOT(STOREDNAME("OLD"), DIRECTORYBIT, OLD.CLUSTER, 0));
         PUTBYTES(V, SLOTOFFSET(V, ROOT, 0),
                  std::vector<uint8_t>(512, 0));  // the format's empty root
       },
       &ROOTS, 0, "copied C:\\README.TXT", "folder's"},
  };
  for (const ROOTCASE& C : CASES) {
    SCOPED_TRACE(C.WHAT);
    VOLUME V = NEWVOLUME(VOLUMESHAPE());
    C.BUILD(V);
    WIPEFATS(V);
    SAVEVOLUME(V, IN("v.img"));
    unlink(IN("out.bin").c_str());
    const RUNRESULT R =
        RUN(FATFETCHPROGRAM, {"--drive", "C=v.img", "C:\\README.TXT", "out.bin"}, FOLDER);
    EXPECT_EQ(R.STATUS, C.STATUS) << R.ERR;
    EXPECT_TRUE(READFILE(IN("out.bin")) == BYTESTEXT(*C.COPIED));
    EXPECT_EQ(R.OUT.substr(R.OUT.size() - 61), std::string(59, '-') + "\r\n");  // stdout as ever
    EXPECT_NE(R.ERR.find(C.ERR), std::string::npos) << R.ERR;
    if (*C.NOTERR) { EXPECT_EQ(R.ERR.find(C.NOTERR), std::string::npos) << R.ERR; }
  }
}

// The same on volumes as mkfs.fat and mtools write them, with both FATs zeroed.
TEST_F(NAMESAKE, OnARealVolumeTheRootsOwnEntryAndAFoldersAreTold) {
  FORMAT(IN("v.img"), 40ull << 20, {"-F", "32", "-s", "1", "-i", "1234ABCD", "-n", "NAMESAKE"});
  const auto PUT = [&](const std::string& DOSPATH, const std::vector<uint8_t>& DATA) {
    WRITEFILE(IN("host.bin"), BYTESTEXT(DATA));
    MCOPY(IN("v.img"), IN("host.bin"), DOSPATH);
  };
  for (int N = 1; N <= 14; ++N)
    PUT("::/FILE" + std::to_string(N) + ".BIN", PATTERN(100, N));  // label + 14
  MMD(IN("v.img"), "::/DIR1");  // the 16th slot of the root's first cluster
  PUT("::/DIR1/README.TXT", FOLDERS);
  PUT("::/README.TXT", ROOTS);  // the root grows into a later cluster
  // And a folder made right after another: DIR2's first cluster follows DIR1's.
  MMD(IN("v.img"), "::/SUB1");
  MMD(IN("v.img"), "::/SUB2");
  for (int N = 1; N <= 14; ++N) PUT("::/SUB1/S" + std::to_string(N) + ".BIN", PATTERN(10, N));
  PUT("::/SUB1/X.TXT", FOLDERS);  // in SUB1's second cluster, after SUB2's
  PUT("::/SUB2/X.TXT", ROOTS);
  ZEROFATS(IN("v.img"));
  RUNRESULT R = RUN(FATFETCHPROGRAM, {"--drive", "C=v.img", "C:\\README.TXT", "out.bin"}, FOLDER);
  EXPECT_EQ(R.STATUS, 0) << R.ERR;
  EXPECT_TRUE(READFILE(IN("out.bin")) == BYTESTEXT(ROOTS));
  R = RUN(FATFETCHPROGRAM, {"--drive", "C=v.img", "C:\\DIR1\\README.TXT", "out.bin"}, FOLDER);
  EXPECT_EQ(R.STATUS, 0) << R.ERR;
  EXPECT_TRUE(READFILE(IN("out.bin")) == BYTESTEXT(FOLDERS));
  unlink(IN("out.bin").c_str());
  R = RUN(FATFETCHPROGRAM, {"--drive", "C=v.img", "C:\\SUB1\\X.TXT", "out.bin"}, FOLDER);
  EXPECT_EQ(R.STATUS, 1) << R.ERR;  // never SUB2's X.TXT
  EXPECT_FALSE(FILEEXISTS(IN("out.bin")));
  EXPECT_NE(R.ERR.find("where another folder begins"), std::string::npos) << R.ERR;
  R = RUN(FATFETCHPROGRAM, {"--drive", "C=v.img", "C:\\SUB2\\X.TXT", "out.bin"}, FOLDER);
  EXPECT_EQ(R.STATUS, 0) << R.ERR;
  EXPECT_TRUE(READFILE(IN("out.bin")) == BYTESTEXT(ROOTS));
}

// mtools makes a folder's cluster before the root's later cluster that names it: the folder is
// live all the same, and the root's own entry in a third cluster is the only candidate.
TEST_F(NAMESAKE, OnARealVolumeAFolderNamedFromTheRootsLaterClusterIsLive) {
  FORMAT(IN("v.img"), 40ull << 20, {"-F", "32", "-s", "1", "-i", "1234ABCD", "-n", "NAMESAKE"});
  const auto PUT = [&](const std::string& DOSPATH, const std::vector<uint8_t>& DATA) {
    WRITEFILE(IN("host.bin"), BYTESTEXT(DATA));
    MCOPY(IN("v.img"), IN("host.bin"), DOSPATH);
  };
  for (int N = 1; N <= 15; ++N) PUT("::/F" + std::to_string(N) + ".BIN", PATTERN(10, N));
  MMD(IN("v.img"), "::/DIR1");  // the root's second cluster, after DIR1's own
  PUT("::/DIR1/README.TXT", FOLDERS);
  for (int N = 1; N <= 15; ++N) PUT("::/G" + std::to_string(N) + ".BIN", PATTERN(10, N));
  PUT("::/README.TXT", ROOTS);  // the root's third cluster
  ZEROFATS(IN("v.img"));
  const RUNRESULT R =
      RUN(FATFETCHPROGRAM, {"--drive", "C=v.img", "C:\\README.TXT", "out.bin"}, FOLDER);
  EXPECT_EQ(R.STATUS, 0) << R.ERR;
  EXPECT_TRUE(READFILE(IN("out.bin")) == BYTESTEXT(ROOTS));
}

// A quick format leaves the old tree: an old folder's file still comes back by its old path.
TEST_F(NAMESAKE, AfterAQuickFormatTheOldFoldersFilesAreFound) {
  const std::vector<std::string> FORMATTING = {"-F", "32",       "-s", "1",
                                               "-i", "1234ABCD", "-n", "CARD"};
  FORMAT(IN("v.img"), 40ull << 20, FORMATTING);
  for (int N = 1; N <= 15; ++N) {
    WRITEFILE(IN("host.bin"), BYTESTEXT(PATTERN(100, N)));
    MCOPY(IN("v.img"), IN("host.bin"), "::/FILE" + std::to_string(N) + ".BIN");
  }
  MMD(IN("v.img"), "::/DCIM");  // in the root's later cluster: the format does not clear it
  MMD(IN("v.img"), "::/DCIM/100PHOTO");
  const std::vector<uint8_t> PHOTO = PATTERN(300000, 9);
  WRITEFILE(IN("host.bin"), BYTESTEXT(PHOTO));
  MCOPY(IN("v.img"), IN("host.bin"), "::/DCIM/100PHOTO/IMG_0001.JPG");
  std::vector<std::string> AGAIN = FORMATTING;
  AGAIN.push_back(IN("v.img"));
  ASSERT_EQ(RUN("mkfs.fat", AGAIN, FOLDER).STATUS, 0);  // in place: the quick format
  const RUNRESULT R =
      RUN(FATFETCHPROGRAM, {"--drive", "C=v.img", "C:\\DCIM\\100PHOTO\\IMG_0001.JPG", "out.bin"},
          FOLDER);
  EXPECT_EQ(R.STATUS, 0) << R.ERR;
  EXPECT_TRUE(READFILE(IN("out.bin")) == BYTESTEXT(PHOTO));
}

using FOLDERNEIGHBOUR = EDITIONTEST;

// DIR2 made right after DIR1: DIR1's search reads on into DIR2's first cluster, a directory's
// head, and ends there; DIR2's X.TXT is never passed off as DIR1's.
TEST_P(FOLDERNEIGHBOUR, ASearchEndsAtAnotherDirectorysHead) {
  VOLUME V = NEW();
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  DIRECTORY DIR1 = ADDDIRECTORY(V, ROOT, "DIR1");
  DIRECTORY DIR2 = ADDDIRECTORY(V, ROOT, "DIR2");
  FILLTO(V, DIR1, 16);  // full: no end slot in its first cluster
  ADDFILE(V, DIR2, "X.TXT", PATTERN(500, 4));
  const RUNRESULT R = FETCH(V, "C:\\DIR1\\X.TXT");
  EXPECT_EQ(R.STATUS, 1);
  EXPECT_EQ(AFTERREPORT(R), "Can't Find the File\r\n");
  EXPECT_NE(R.ERR.find("C:\\DIR1 was read up to cluster " + std::to_string(DIR2.CLUSTER) +
                       ", where another folder begins"),
            std::string::npos)
      << R.ERR;
  EXPECT_FALSE(FILEEXISTS(IN("out.bin")));
  EXPECT_EQ(FETCH(V, "C:\\DIR2\\X.TXT").STATUS, 0);
}

BOTHEDITIONS(FOLDERNEIGHBOUR);

using OUTSIDE = EDITIONTEST;

// Sectors outside the data region are no file's: never read, written as zeros, counted, and
// the run says why. A cluster past the end never wraps round to a sector inside the volume.
TEST_P(OUTSIDE, SectorsOutsideTheDataRegionAreZerosCountedAndTold) {
  const bool BIG = FAT32EDITION();
  VOLUMESHAPE SHAPE;
  SHAPE.SECTORSPERCLUSTER = 2;
  const struct {
    const char* WHAT;
    uint32_t CLUSTER;
    uint32_t SIZE;
    uint32_t ZEROS;     // sectors written as zeros
    uint32_t READFROM;  // the file's byte from which its bytes are the volume's (SIZE: none)
    const char* ERR;
  } CASES[] = {
      {"cluster 0", 0, 3000, 4, 2048,
       "names cluster 0, which lies in front of the data region: the first 2,048 bytes"},
      {"cluster 1", 1, 700, 2, 700,
       "names cluster 1, which lies in front of the data region: the first 700 bytes"},
      {"past the volume's end", BIG ? 60000u : 65000u, 5000, 10, 5000,
       "the file runs past the volume's end (sector 8,192) at byte 0"},
      {"past the end, kept modulo 2^32 it would be cluster 102", BIG ? 0x80000066u : 65535u, 5000,
       10, 5000, "runs past the volume's end"},
  };
  for (const auto& C : CASES) {
    SCOPED_TRACE(C.WHAT);
    SHAPE.TOTALSECTORS = 8192;
    VOLUME V = NEW(SHAPE);
    DIRECTORY ROOT = ROOTDIRECTORY(V);
    ADDSLOT(V, ROOT, PLAINSLOT("ODD     BIN", 0x20, C.CLUSTER, C.SIZE));
    const std::vector<uint8_t> DATA = PATTERN(8 * 512, 5);  // clusters 2 on (past the root's)
    PUTBYTES(V, CLUSTEROFFSET(V, BIG ? 3 : 2), DATA);
    PUTBYTES(V, CLUSTEROFFSET(V, 102), DATA);  // where the wrapped-round sector would be
    unlink(IN("out.bin").c_str());
    const RUNRESULT R = FETCH(V, "C:\\ODD.BIN");
    EXPECT_EQ(R.STATUS, 74);
    EXPECT_EQ(AFTERREPORT(R),
              std::to_string(C.ZEROS) + " sectors could not be read and were written as zeros\r\n");
    const std::string OUT = READFILE(IN("out.bin"));
    ASSERT_EQ(OUT.size(), C.SIZE);
    EXPECT_TRUE(OUT.substr(0, C.READFROM) == std::string(C.READFROM, '\0'));
    EXPECT_NE(R.ERR.find(C.ERR), std::string::npos) << R.ERR;
    EXPECT_NE(R.ERR.find("copied C:\\ODD.BIN to out.bin: " +
                         std::string(C.SIZE == 700    ? "700"
                                     : C.SIZE == 3000 ? "3,000"
                                                      : "5,000") +
                         " bytes from cluster "),
              std::string::npos)
        << R.ERR;
  }
}

BOTHEDITIONS(OUTSIDE);

// The listing of a path resolves its first element as the one-file walk does: the root's own
// DOCS, not a folder's DOCS met first in the data region; and every fetch path it prints fetches.
TEST_F(NAMESAKE, TheListingOfAPathTakesTheFolderTheOneFileWalkTakes) {
  VOLUME V = NEWVOLUME(VOLUMESHAPE());
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  FILLTO(V, ROOT, 15);
  DIRECTORY A = ADDDIRECTORY(V, ROOT, "A");  // the root's 16th slot
  DIRECTORY INNERDOCS = ADDDIRECTORY(V, A, "DOCS");
  ADDFILE(V, INNERDOCS, "INNER.TXT", FOLDERS);
  DIRECTORY LATER = LATERROOTCLUSTER(V);
  DIRECTORY DOCS = ADDDIRECTORY(V, LATER, "DOCS");
  PUTSLOTAT(V, SLOTOFFSET(V, DOCS, 1), PLAINSLOT("..", DIRECTORYBIT, 0, 0));  // in the root
  ADDFILE(V, DOCS, "OUTER.TXT", ROOTS);
  WIPEFATS(V);
  SAVEVOLUME(V, IN("v.img"));
  const RUNRESULT LIST =
      RUN(FATFETCHPROGRAM, {"--drive", "C=v.img", "--list", "--json", "C:\\DOCS"}, FOLDER);
  EXPECT_EQ(LIST.STATUS, 0) << LIST.ERR;
  EXPECT_NE(LIST.OUT.find("C:\\\\DOCS\\\\OUTER.TXT"), std::string::npos) << LIST.OUT;
  EXPECT_EQ(LIST.OUT.find("INNER.TXT"), std::string::npos) << LIST.OUT;
  const RUNRESULT ONE =
      RUN(FATFETCHPROGRAM, {"--drive", "C=v.img", "C:\\DOCS\\OUTER.TXT", "out.bin"}, FOLDER);
  EXPECT_EQ(ONE.STATUS, 0) << ONE.ERR;
  EXPECT_TRUE(READFILE(IN("out.bin")) == BYTESTEXT(ROOTS));
}

}  // namespace
