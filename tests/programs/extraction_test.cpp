// The extraction of both editions: exact bytes and size, unreadable sectors, the output file.

#include <grp.h>
#include <gtest/gtest.h>

#include "tests/programs/edition_fixture.h"

namespace {

using EXTRACTION = EDITIONTEST;

// Sizes at every boundary of the chunked copy, each over an older, longer file of the same name.
TEST_P(EXTRACTION, CopiesExactlyTheFilesBytesAndCutsAnOlderLongerFile) {
  for (const size_t SIZE :
       {0, 1, 100, 511, 512, 513, 16384, 16385, 32768, 100000, 1048576, 1049000}) {
    SCOPED_TRACE(SIZE);
    VOLUMESHAPE SHAPE;
    SHAPE.TOTALSECTORS = GetParam().KIND == FAT12 ? 2880 : 8192;
    VOLUME V = NEW(SHAPE);
    if (SIZE > uint64_t(SHAPE.TOTALSECTORS - 100) * 512) continue;  // larger than a floppy
    DIRECTORY ROOT = ROOTDIRECTORY(V);
    DIRECTORY D = ADDDIRECTORY(V, ROOT, "DIR");
    ADDFILE(V, D, "BEFORE.BIN", PATTERN(1000, 1));
    const std::vector<uint8_t> DATA = PATTERN(SIZE, static_cast<uint32_t>(SIZE));
    ADDFILE(V, D, "FILE.BIN", DATA);
    ADDFILE(V, D, "AFTER.BIN", PATTERN(1000, 2));
    WRITEFILE(IN("out.bin"), std::string(1 << 20, '\xEE'));
    const RUNRESULT R = FETCH(V, "C:\\DIR\\FILE.BIN");
    EXPECT_EQ(R.STATUS, 0);
    EXPECT_EQ(AFTERREPORT(R), "");
    EXPECT_EQ(READFILE(IN("out.bin")), BYTESTEXT(DATA));
  }
}

TEST_P(EXTRACTION, AnEmptyFileGivesAnEmptyOutput) {
  VOLUME V = NEW();
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  ADDFILE(V, ROOT, "EMPTY.TXT", {});
  WRITEFILE(IN("out.bin"), "older content");
  const RUNRESULT R = FETCH(V, "C:\\EMPTY.TXT");
  EXPECT_EQ(R.STATUS, 0);
  EXPECT_TRUE(FILEEXISTS(IN("out.bin")));
  EXPECT_EQ(READFILE(IN("out.bin")), "");
}

// An image cut off in the middle of the wanted file: what is there is copied, the rest is zeros,
// counted, and the run says so.
TEST_P(EXTRACTION, SectorsPastTheEndOfATruncatedImageAreWrittenAsZerosAndCounted) {
  VOLUME V = NEW();
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  DIRECTORY D = ADDDIRECTORY(V, ROOT, "DIR");
  const std::vector<uint8_t> DATA = PATTERN(40000, 3);
  const DIRTYPE SLOT = ADDFILE(V, D, "F.BIN", DATA);
  const uint64_t START =
      CLUSTEROFFSET(V, uint32_t(WORDVALUE(SLOT.DIRHICLUSTER)) << 16 | WORDVALUE(SLOT.CLUSTER));
  const uint64_t KEPT = 10 * 512 + 100;  // ten whole sectors and part of the eleventh
  WIPEFATS(V);
  SAVEVOLUME(V, IN("v.img"));
  ASSERT_EQ(truncate(IN("v.img").c_str(), static_cast<off_t>(START + KEPT)), 0);
  const RUNRESULT R =
      RUN(GetParam().PROGRAM, {"--drive", "C=v.img", "C:\\DIR\\F.BIN", "out.bin"}, FOLDER);
  EXPECT_EQ(R.STATUS, 74);
  const uint64_t LOST = (40000 + 511) / 512 - 10;
  EXPECT_EQ(AFTERREPORT(R),
            std::to_string(LOST) + " sectors could not be read and were written as zeros\r\n");
  std::string EXPECTED = BYTESTEXT(DATA).substr(0, 10 * 512);
  EXPECTED.resize(DATA.size(), '\0');
  EXPECT_EQ(READFILE(IN("out.bin")), EXPECTED);
}

TEST_P(EXTRACTION, AnOutputThatCannotBeWrittenIsAnErrorStop) {
  VOLUME V = NEW();
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  ADDFILE(V, ROOT, "F.BIN", PATTERN(5000, 4));
  mkdir(IN("folder").c_str(), 0755);
  const struct {
    std::string OUTPUT;
    int STATUS;
    const char* LINE;
  } CASES[] = {
      {"nofolder/out.bin", 3,
       "Error 3: path not found (cannot create nofolder/out.bin: No such file or directory)"},
      {"folder", 5, "Error 5: access denied (cannot open folder: Is a directory)"},
      {"v.img", 5, "Error 5: access denied (v.img is the volume of drive C:, which is only read)"},
      {"/dev/full", 61, "Error 61: disk full (writing the output file: No space left on device)"},
      {"", 3, "Error 3: path not found (no output file was named)"},
  };
  WIPEFATS(V);
  SAVEVOLUME(V, IN("v.img"));
  const std::string IMAGE = READFILE(IN("v.img"));
  for (const auto& C : CASES) {
    const RUNRESULT R =
        RUN(GetParam().PROGRAM, {"--drive", "C=v.img", "C:\\F.BIN", C.OUTPUT}, FOLDER);
    EXPECT_EQ(R.STATUS, C.STATUS) << C.OUTPUT;
    EXPECT_EQ(AFTERREPORT(R), std::string(C.LINE) + "\r\n");
  }
  EXPECT_EQ(READFILE(IN("v.img")), IMAGE);
  EXPECT_EQ(FOLDERNAMES(FOLDER), (std::vector<std::string>{"folder", "v.img"}));
  EXPECT_TRUE(FOLDERNAMES(IN("folder")).empty());
}

// A disk that takes only part of a write: the copy stops with error stop 61 and what was written
// before stays, the file's own first bytes.
TEST_P(EXTRACTION, AShortWriteEndsWithErrorStop61AndKeepsWhatWasWritten) {
  VOLUME V = NEW();
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  const std::vector<uint8_t> DATA = PATTERN(300000, 5);
  ADDFILE(V, ROOT, "F.BIN", DATA);
  WIPEFATS(V);
  SAVEVOLUME(V, IN("v.img"));
  const RUNRESULT R = RUN(
      "prlimit",
      {"--fsize=100000", GetParam().PROGRAM, "--drive", "C=v.img", "C:\\F.BIN", "out.bin"}, FOLDER);
  EXPECT_EQ(R.STATUS, 61);
  EXPECT_EQ(AFTERREPORT(R), "Error 61: disk full (writing the output file: File too large)\r\n");
  EXPECT_EQ(READFILE(IN("out.bin")), BYTESTEXT(DATA).substr(0, 100000));
}

// What a user without root meets: an output file that may be read but not written, and an image
// that may not be read.
TEST_P(EXTRACTION, FilePermissionsHoldForTheOutputAndTheImage) {
  VOLUME V = NEW();
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  ADDFILE(V, ROOT, "F.BIN", PATTERN(3000, 6));
  WIPEFATS(V);
  SAVEVOLUME(V, IN("v.img"));
  SAVEVOLUME(V, IN("locked.img"));
  chmod(IN("locked.img").c_str(), 0);
  WRITEFILE(IN("readonly.bin"), "keep this");
  chmod(IN("readonly.bin").c_str(), 0444);
  chmod(FOLDER.c_str(), 0755);
  // Root reads and writes every file: the run then drops to an ordinary user first.
  auto RUNASUSER = [&](const std::vector<std::string>& WORDS) {
    if (geteuid() != 0) return RUN(GetParam().PROGRAM, WORDS, FOLDER);
    std::vector<std::string> ALL = {"--reuid=65534", "--regid=65534", "--clear-groups",
                                    GetParam().PROGRAM};
    ALL.insert(ALL.end(), WORDS.begin(), WORDS.end());
    return RUN("setpriv", ALL, FOLDER);
  };
  const RUNRESULT READONLY = RUNASUSER({"--drive", "C=v.img", "C:\\F.BIN", "readonly.bin"});
  EXPECT_EQ(READONLY.STATUS, 5);
  EXPECT_EQ(AFTERREPORT(READONLY),
            "Error 5: access denied (cannot open readonly.bin: Permission denied)\r\n");
  EXPECT_EQ(READFILE(IN("readonly.bin")), "keep this");
  const RUNRESULT LOCKED = RUNASUSER({"--drive", "C=locked.img", "C:\\F.BIN", "out.bin"});
  EXPECT_EQ(LOCKED.STATUS, 77);
  EXPECT_EQ(LOCKED.ERR, std::string(NAMEOF(GetParam())) +
                            ": cannot open locked.img: Permission denied; run as root or as a "
                            "user who may read it\n");
  EXPECT_FALSE(FILEEXISTS(IN("out.bin")));
}

// A card reader's device that an ordinary user may not read, as udev leaves one (brw-rw---- root
// disk), or that only root may read: 77 and the next step, the group only where the group may
// read it; in the group, the same user reads the card. A loop device stands for the card.
TEST_P(EXTRACTION, ADeviceTheUserMayNotReadEnds77WithTheNextStep) {
  if (geteuid() != 0) GTEST_SKIP() << "a loop device and another user need root";
  const group* DISK = getgrnam("disk");
  if (!DISK) GTEST_SKIP() << "this system has no group disk";
  if (RUN("setpriv", {"--version"}, "").STATUS != 0)
    GTEST_SKIP() << "setpriv (util-linux), which runs the program as another user, is missing";
  const gid_t DISKGROUP = DISK->gr_gid;
  VOLUME V = NEW();
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  ADDFILE(V, ROOT, "F.BIN", PATTERN(3000, 7));
  WIPEFATS(V);
  SAVEVOLUME(V, IN("card.img"));
  const RUNRESULT ATTACHED = RUN("losetup", {"-f", "--show", IN("card.img")}, "");
  if (ATTACHED.STATUS != 0 || ATTACHED.OUT.empty())
    GTEST_SKIP() << "losetup cannot attach a loop device here";
  const std::string DEVICE = ATTACHED.OUT.substr(0, ATTACHED.OUT.find('\n'));
  struct stat BEFORE {};
  ASSERT_EQ(stat(DEVICE.c_str(), &BEFORE), 0);
  // The device node is put back as it was, and the loop device detached, however the test ends.
  struct RESTORE {
    const std::string& DEVICE;
    const struct stat& BEFORE;
    ~RESTORE() {
      EXPECT_EQ(chown(DEVICE.c_str(), BEFORE.st_uid, BEFORE.st_gid), 0);
      EXPECT_EQ(chmod(DEVICE.c_str(), BEFORE.st_mode & 07777), 0);
      RUN("losetup", {"-d", DEVICE}, "");
    }
  } PUTBACK{DEVICE, BEFORE};
  ASSERT_EQ(chown(DEVICE.c_str(), 0, DISKGROUP), 0);
  const std::string NAME = NAMEOF(GetParam());
  const std::string IMAGING = "or image the device first with ddrescue (sudo ddrescue " + DEVICE +
                              " card.img card.map) and read card.img\n";
  auto RUNAS = [&](const std::string& GROUPS) {
    return RUN("setpriv",
               {"--reuid=65534", "--regid=65534", GROUPS, GetParam().PROGRAM, "--drive",
                "C=" + DEVICE, "C:\\F.BIN", "out.bin"},
               FOLDER);
  };
  chmod(FOLDER.c_str(), 0777);
  ASSERT_EQ(chmod(DEVICE.c_str(), 0660), 0);
  const RUNRESULT GROUPREADS = RUNAS("--clear-groups");
  EXPECT_EQ(GROUPREADS.STATUS, 77);
  EXPECT_EQ(GROUPREADS.ERR, NAME + ": cannot open " + DEVICE +
                                ": Permission denied; run as root or as a member of the group "
                                "disk, " +
                                IMAGING);
  EXPECT_FALSE(FILEEXISTS(IN("out.bin")));
  const RUNRESULT MEMBER = RUNAS("--groups=" + std::to_string(DISKGROUP));
  EXPECT_EQ(MEMBER.STATUS, 0) << MEMBER.ERR;
  EXPECT_EQ(READFILE(IN("out.bin")), BYTESTEXT(PATTERN(3000, 7)));
  ASSERT_EQ(chmod(DEVICE.c_str(), 0600), 0);
  const RUNRESULT ROOTREADS = RUNAS("--clear-groups");
  EXPECT_EQ(ROOTREADS.STATUS, 77);
  EXPECT_EQ(ROOTREADS.ERR,
            NAME + ": cannot open " + DEVICE + ": Permission denied; run as root, " + IMAGING);
}

BOTHEDITIONS(EXTRACTION);

// Files of 65536 whole sectors and more, which a 16-bit count would cut short.
TEST_F(TEMPFOLDERTEST, AFileOver32MiBIsCopiedInFull) {
  for (const FATKIND KIND : {FAT32, FAT16}) {
    VOLUMESHAPE SHAPE;
    SHAPE.KIND = KIND;
    SHAPE.SECTORSPERCLUSTER = 64;
    SHAPE.TOTALSECTORS = 72000;
    VOLUME V = NEWVOLUME(SHAPE);
    DIRECTORY ROOT = ROOTDIRECTORY(V);
    const std::vector<uint8_t> DATA = PATTERN(33554432 + 777, 5);
    ADDFILE(V, ROOT, "HUGE.BIN", DATA);
    WIPEFATS(V);
    SAVEVOLUME(V, IN("v.img"));
    const RUNRESULT R = RUN(KIND == FAT32 ? FATFETCHPROGRAM : RECOVERPROGRAM,
                            {"--drive", "C=v.img", "C:\\HUGE.BIN", "out.bin"}, FOLDER);
    EXPECT_EQ(R.STATUS, 0);
    EXPECT_TRUE(READFILE(IN("out.bin")) == BYTESTEXT(DATA)) << "FAT kind " << int(KIND);
  }
}

}  // namespace
