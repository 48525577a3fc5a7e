// What recover does differently: the fixed root area, entries as plain DOS writes them, 16-bit
// cluster numbers; and FAT16 and FAT12 volumes as mkfs.fat and mtools write them.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "tests/formatter.h"
#include "tests/image_writer.h"
#include "tests/program_runner.h"
#include "tests/stored_values.h"
#include "tests/volume_runs.h"

namespace {

class RECOVER : public TEMPFOLDERTEST {
 protected:
  RUNRESULT FETCH(VOLUME V, const std::string& PATH) {
    return ::FETCH(RECOVERPROGRAM, V, FOLDER, PATH);
  }
  static VOLUMESHAPE FAT16SHAPE() {
    VOLUMESHAPE S;
    S.KIND = FAT16;
    return S;
  }
};

// 500 entries: the root's last sector is partly filled, and still part of the root.
TEST_F(RECOVER, TheRootAreaIsReadToItsLastPartlyFilledSector) {
  for (const uint16_t ENTRIES : std::vector<uint16_t>{512, 500, 17}) {
    SCOPED_TRACE(ENTRIES);
    VOLUMESHAPE SHAPE = FAT16SHAPE();
    SHAPE.ROOTDIRENTRIES = ENTRIES;
    VOLUME V = NEWVOLUME(SHAPE);
    DIRECTORY ROOT = ROOTDIRECTORY(V);
    FILLSLOTS(V, ROOT, ENTRIES - 1u);
    const std::vector<uint8_t> DATA = PATTERN(3000, ENTRIES);
    ADDFILE(V, ROOT, "LAST.BIN", DATA);  // the root's last slot; its data in cluster 2, right after
    const RUNRESULT R = FETCH(V, "C:\\LAST.BIN");
    EXPECT_EQ(R.STATUS, 0);
    EXPECT_EQ(READFILE(IN("out.bin")), BYTESTEXT(DATA));
  }
}

// The scan reads the fixed root area and nothing beyond it, and a miss ends without a message.
TEST_F(RECOVER, TheRootScanNeverLooksPastTheRootArea) {
  VOLUME V = NEWVOLUME(FAT16SHAPE());
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  ADDFILE(V, ROOT, "HERE.TXT", PATTERN(10, 1));
  PUTSLOTAT(V, CLUSTEROFFSET(V, 2) + 64, PLAINSLOT("BEYOND  TXT", 0x20, 3, 10));
  const RUNRESULT R = FETCH(V, "C:\\BEYOND.TXT");
  EXPECT_EQ(R.STATUS, 1);
  EXPECT_EQ(AFTERREPORT(R), "");
  EXPECT_FALSE(FILEEXISTS(IN("out.bin")));
}

TEST_F(RECOVER, ReservedSectorsAreTakenAsRecorded) {
  VOLUMESHAPE SHAPE = FAT16SHAPE();
  SHAPE.RESERVEDSECTORS = 4;
  VOLUME V = NEWVOLUME(SHAPE);
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  DIRECTORY D = ADDDIRECTORY(V, ROOT, "DIR");
  const std::vector<uint8_t> DATA = PATTERN(5000, 2);
  ADDFILE(V, D, "F.BIN", DATA);
  const RUNRESULT R = FETCH(V, "C:\\DIR\\F.BIN");
  EXPECT_EQ(R.STATUS, 0);
  EXPECT_EQ(READFILE(IN("out.bin")), BYTESTEXT(DATA));
}

// Entries with creation stamps are not what plain DOS writes: they end a subdirectory, and are
// passed over in the root; entries with lower-case names are, and go on.
TEST_F(RECOVER, CreationStampsEndTheSearchWhereLowerCaseNamesDoNot) {
  struct CASE {
    const char* WHAT;
    std::function<void(DIRTYPE&)> CHANGE;
    bool FOUND;
  } CASES[] = {
      {"a lower-case name", [](DIRTYPE& S) { std::memcpy(S.FILENAME, "lower   txt", 11); }, true},
      {"a creation time", [](DIRTYPE& S) { SETWORD(S.DIRCREATETIME, TIMEWORD(1, 2, 3)); }, false},
      {"a creation date", [](DIRTYPE& S) { SETWORD(S.DIRCREATEDATE, DATEWORD(1995, 1, 1)); },
       false},
      {"hundredths of a second", [](DIRTYPE& S) { S.MILLISEC = 50; }, false},
      {"a comma in NT", [](DIRTYPE& S) { S.NT = ','; }, false},
  };
  for (const CASE& C : CASES) {
    SCOPED_TRACE(C.WHAT);
    VOLUME V = NEWVOLUME(FAT16SHAPE());
    DIRECTORY ROOT = ROOTDIRECTORY(V);
    DIRECTORY D = ADDDIRECTORY(V, ROOT, "DIR");
    DIRTYPE ODD = PLAINSLOT("OTHER   TXT", 0x20, 0, 0);
    C.CHANGE(ODD);
    ADDSLOT(V, D, ODD);
    const std::vector<uint8_t> DATA = PATTERN(900, 3);
    ADDFILE(V, D, "F.TXT", DATA);
    const RUNRESULT R = FETCH(V, "C:\\DIR\\F.TXT");
    EXPECT_EQ(R.STATUS, C.FOUND ? 0 : 1);
    EXPECT_EQ(AFTERREPORT(R), C.FOUND ? "" : "Can't Find the File\r\n");
  }
  // A "." slot that carries stamps ends the search at once.
  VOLUME V = NEWVOLUME(FAT16SHAPE());
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  DIRECTORY D = ADDDIRECTORY(V, ROOT, "DIR");
  DIRTYPE DOT = PLAINSLOT(".", DIRECTORYBIT, D.CLUSTER, 0);
  SETWORD(DOT.DIRCREATEDATE, DATEWORD(2001, 1, 1));
  PUTSLOTAT(V, SLOTOFFSET(V, D, 0), DOT);
  ADDFILE(V, D, "F.TXT", PATTERN(10, 4));
  EXPECT_EQ(AFTERREPORT(FETCH(V, "C:\\DIR\\F.TXT")), "Can't Find the File\r\n");
}

// A search that reaches cluster 65535 goes on with cluster 0, which lies two clusters in front
// of the data region: in the last two sectors of the root directory area here.
TEST_F(RECOVER, ClusterNumbersWrapFrom65535To0) {
  VOLUMESHAPE SHAPE = FAT16SHAPE();
  SHAPE.TOTALSECTORS = 67000;  // every cluster up to 65535 lies inside the volume
  VOLUME V = NEWVOLUME(SHAPE);
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  ADDSLOT(V, ROOT, PLAINSLOT("TOP        ", DIRECTORYBIT, 65535, 0));
  for (uint32_t SLOT = 0; SLOT < 16; ++SLOT)
    PUTSLOTAT(V, CLUSTEROFFSET(V, 65535) + 32 * SLOT,
              PLAINSLOT(STOREDNAME("F" + std::to_string(SLOT)), 0x20, 0, 0));
  const std::vector<uint8_t> DATA = PATTERN(700, 5);
  const uint32_t ROOTLAST2 = V.DATASTART - 2;
  PUTSLOTAT(V, uint64_t(ROOTLAST2) * 512, PLAINSLOT("WRAPPED BIN", 0x20, 100, 700));
  PUTBYTES(V, CLUSTEROFFSET(V, 100), DATA);
  const RUNRESULT R = FETCH(V, "C:\\TOP\\WRAPPED.BIN");
  EXPECT_EQ(R.STATUS, 0) << AFTERREPORT(R);
  EXPECT_EQ(READFILE(IN("out.bin")), BYTESTEXT(DATA));
}

// When every cluster number lies inside the volume, the search goes round them all once, then
// ends.
TEST_F(RECOVER, ASearchEndsAfterOneTurnOfAllClusterNumbers) {
  VOLUMESHAPE SHAPE = FAT16SHAPE();
  SHAPE.TOTALSECTORS = 67000;
  SHAPE.ROOTDIRENTRIES = 32;  // clusters 0 and 1 are the root's two sectors
  VOLUME V = NEWVOLUME(SHAPE);
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  ADDSLOT(V, ROOT, PLAINSLOT("ROUND      ", DIRECTORYBIT, 2, 0));
  // Every sector from the root area to the volume's end holds plausible slots of other names.
  const DIRTYPE FILLER = PLAINSLOT("FILLER  TXT", 0x20, 0, 0);
  for (uint64_t AT = uint64_t(V.ROOTSTART) * 512 + 32; AT < uint64_t(SHAPE.TOTALSECTORS) * 512;
       AT += 32)
    PUTSLOTAT(V, AT, FILLER);
  const RUNRESULT R = FETCH(V, "C:\\ROUND\\F.TXT");
  EXPECT_EQ(R.STATUS, 1);
  EXPECT_EQ(AFTERREPORT(R), "Can't Find the File\r\n");
}

// Volumes as the world writes them, made as plain DOS writes its entries: creation stamps zero.
struct FORMATCASE {
  const char* WHAT;
  uint64_t BYTES;
  std::vector<std::string> ARGUMENTS;
};

// A case prints as its name, which the test list shows in place of its number (.../fat16).
std::ostream& operator<<(std::ostream& OUT, const FORMATCASE& C) { return OUT << C.WHAT; }

class INTEROP16 : public TEMPFOLDERTEST, public ::testing::WithParamInterface<FORMATCASE> {};

TEST_P(INTEROP16, EveryContiguousFileComesBackWithStampsAndFATsZeroed) {
  FORMAT(IN("v.img"), GetParam().BYTES, GetParam().ARGUMENTS);
  MMD(IN("v.img"), "::/D1");
  MMD(IN("v.img"), "::/D1/D2");
  MMD(IN("v.img"), "::/D1/D2/D3");
  const struct {
    const char* DOSPATH;
    const char* TYPED;
    size_t SIZE;
  } TREE[] = {
      {"::/ROOT.BIN", "C:\\ROOT.BIN", 1000},
      {"::/D1/ONE.BIN", "C:\\D1\\ONE.BIN", 70000},
      {"::/D1/D2/TWO.BIN", "C:\\D1\\D2\\TWO.BIN", 512},
      {"::/D1/D2/D3/GONE.BIN", "", 5000},
      {"::/D1/D2/D3/A long name.bin", "C:\\D1\\D2\\D3\\ALONGN~1.BIN", 3300},
      {"::/D1/D2/D3/THREE.BIN", "C:\\D1\\D2\\D3\\THREE.BIN", 200000},
  };
  std::vector<std::vector<uint8_t>> DATA;
  for (const auto& F : TREE) {
    DATA.push_back(PATTERN(F.SIZE, static_cast<uint32_t>(F.SIZE)));
    WRITEFILE(IN("host.bin"), BYTESTEXT(DATA.back()));
    MCOPY(IN("v.img"), IN("host.bin"), F.DOSPATH);
  }
  MDEL(IN("v.img"), "::/D1/D2/D3/GONE.BIN");
  ZEROCREATIONSTAMPS(IN("v.img"));
  ZEROFATS(IN("v.img"));
  for (size_t I = 0; I < DATA.size(); ++I) {
    if (*TREE[I].TYPED == '\0') continue;
    const RUNRESULT R =
        RUN(RECOVERPROGRAM, {"--drive", "C=v.img", TREE[I].TYPED, "out.bin"}, FOLDER);
    EXPECT_EQ(R.STATUS, 0) << TREE[I].TYPED << "\n" << R.OUT;
    EXPECT_TRUE(READFILE(IN("out.bin")) == BYTESTEXT(DATA[I])) << TREE[I].TYPED;
    // Stamps as plain DOS leaves them: DOS's rules, and no line about the writer.
    EXPECT_EQ(R.ERR.find("after DOS"), std::string::npos) << R.ERR;
  }
}

INSTANTIATE_TEST_SUITE_P(
    FORMATS, INTEROP16,
    ::testing::Values(
        FORMATCASE{"fat16", 64ull << 20, {"-F", "16", "-i", "1234ABCD", "-n", "SIXTEEN"}},
        FORMATCASE{"fat16big", 64ull << 20, {"-F", "16", "-s", "16", "-i", "1234ABCD"}},
        FORMATCASE{"fat12", 1474560, {"-F", "12", "-i", "1234ABCD", "-n", "FLOPPY"}}));

// Entries as mtools writes them, creation stamps and all: the root's entries carry them, so
// recover judges the volume by today's rules and says so; --dos-rules keeps DOS's, which refuse
// them.
TEST_F(RECOVER, EntriesWithCreationStampsAreFoundByDefaultAndRefusedByDosRules) {
  FORMAT(IN("v.img"), 64ull << 20, {"-F", "16", "-i", "1234ABCD"});
  MMD(IN("v.img"), "::/DIR");
  WRITEFILE(IN("host.bin"), "data");
  MCOPY(IN("v.img"), IN("host.bin"), "::/DIR/F.BIN");
  RUNRESULT R = RUN(RECOVERPROGRAM, {"--drive", "C=v.img", "C:\\DIR\\F.BIN", "out.bin"}, FOLDER);
  EXPECT_EQ(R.STATUS, 0) << R.ERR;
  EXPECT_EQ(READFILE(IN("out.bin")), "data");
  EXPECT_NE(R.ERR.find("recover: drive C: was written by a system after DOS"), std::string::npos)
      << R.ERR;
  EXPECT_EQ(R.OUT.find("after DOS"), std::string::npos);  // stdout stays as the system prints it
  unlink(IN("out.bin").c_str());
  R = RUN(RECOVERPROGRAM, {"--dos-rules", "--drive", "C=v.img", "C:\\DIR\\F.BIN", "out.bin"},
          FOLDER);
  EXPECT_EQ(R.STATUS, 1);
  EXPECT_EQ(AFTERREPORT(R), "");  // DIR itself is passed over in the root: a silent end
  EXPECT_EQ(R.ERR.find("after DOS"), std::string::npos) << R.ERR;
  R = RUN(RECOVERPROGRAM,
          {"--dos-rules", "--any-writer", "--drive", "C=v.img", "C:\\DIR\\F.BIN", "out.bin"},
          FOLDER);
  EXPECT_EQ(R.STATUS, 64);
  EXPECT_NE(R.ERR.find("cannot be asked for together"), std::string::npos) << R.ERR;
}

}  // namespace
