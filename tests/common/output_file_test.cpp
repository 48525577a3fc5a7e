#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "platform/drive_table.h"
#include "platform/host_options.h"
#include "platform/output_file.h"
#include "tests/image_writer.h"
#include "tests/program_runner.h"

namespace {

class OUTPUTFILE : public TEMPFOLDERTEST {
 protected:
  void SetUp() override {
    TEMPFOLDERTEST::SetUp();
    FORGETDRIVES();
    READHOSTOPTIONS({});
  }
  // Drives go first, so that no mapping of an image in the test's folder is carried into the next
  // test.
  void TearDown() override {
    FORGETDRIVES();
    TEMPFOLDERTEST::TearDown();
  }
  // TEXT must not be empty: a count of zero cuts the file instead of adding to it. A failed ASSERT
  // leaves only PUT, and the calling test goes on.
  static void PUT(const uint16_t& HANDLE, const std::string& TEXT) {
    uint32_t WRITTEN = 0;
    ASSERT_EQ(FILEWRITE(HANDLE, reinterpret_cast<const uint8_t&>(TEXT[0]),
                        static_cast<uint32_t>(TEXT.size()), WRITTEN),
              0);
    ASSERT_EQ(WRITTEN, TEXT.size());
  }
};

// The first open replaces three of sixteen bytes and keeps the other thirteen. The second writes
// two bytes, and the zero-byte write then ends the file at that position, leaving "ab". WRITTEN
// starts at 1 to show that the call sets it to 0.
TEST_F(OUTPUTFILE, OpensWithoutEmptyingAndAZeroByteWriteCuts) {
  WRITEFILE(IN("out.bin"), "0123456789ABCDEF");
  uint16_t HANDLE = 0;
  ASSERT_EQ(FILEOPEN(IN("out.bin"), HANDLE), 0);
  PUT(HANDLE, "xyz");
  FILECLOSE(HANDLE);
  EXPECT_EQ(READFILE(IN("out.bin")), "xyz3456789ABCDEF");
  ASSERT_EQ(FILEOPEN(IN("out.bin"), HANDLE), 0);
  PUT(HANDLE, "ab");
  uint32_t WRITTEN = 1;
  const uint8_t NOTHING = 0;
  EXPECT_EQ(FILEWRITE(HANDLE, NOTHING, 0, WRITTEN), 0);
  EXPECT_EQ(WRITTEN, 0u);
  FILECLOSE(HANDLE);
  EXPECT_EQ(READFILE(IN("out.bin")), "ab");
}

TEST_F(OUTPUTFILE, FailuresTakeTheDOSNumbers) {
  mkdir(IN("folder").c_str(), 0755);
  uint16_t HANDLE = 0;
  // Opening a missing file gives 2 and must not create it, while creating in a missing folder
  // gives 3. The empty name follows the same split: 2 from open, 3 from create.
  EXPECT_EQ(FILEOPEN(IN("missing.bin"), HANDLE), 2);
  EXPECT_FALSE(FILEEXISTS(IN("missing.bin")));
  EXPECT_EQ(FILECREATE(IN("nofolder/out.bin"), HANDLE), 3);
  EXPECT_NE(FILEPROBLEM().find("nofolder/out.bin"), std::string::npos) << FILEPROBLEM();
  EXPECT_EQ(FILEOPEN(IN("folder"), HANDLE), 5);
  EXPECT_EQ(FILEOPEN("", HANDLE), 2);
  EXPECT_EQ(FILECREATE("", HANDLE), 3);
  // A file that may be read but not written, opened by a user.
  WRITEFILE(IN("readonly.bin"), "keep");
  chmod(IN("readonly.bin").c_str(), 0444);
  // Other users need to pass through the folder, so that the 5 comes from the file's own mode
  // 0444.
  chmod(FOLDER.c_str(), 0755);
  EXPECT_EQ(INCHILD(
                [&] {
                  uint16_t H = 0;
                  return int(FILEOPEN(IN("readonly.bin"), H));
                },
                true),
            5);
  EXPECT_EQ(READFILE(IN("readonly.bin")), "keep");
}

TEST_F(OUTPUTFILE, TheImageOfAMappedDriveIsNeverOpened) {
  VOLUMESHAPE SHAPE;
  SAVEVOLUME(NEWVOLUME(SHAPE), IN("volume.img"));
  const std::string BEFORE = READFILE(IN("volume.img"));
  ASSERT_EQ(symlink(IN("volume.img").c_str(), IN("alias.img").c_str()), 0);
  ASSERT_EQ(link(IN("volume.img").c_str(), IN("hardlink.img").c_str()), 0);
  std::string PROBLEM;
  ASSERT_TRUE(MAPDRIVE("D=" + IN("volume.img"), PROBLEM)) << PROBLEM;
  for (const char* NAME : {"volume.img", "alias.img", "hardlink.img"}) {
    uint16_t HANDLE = 0;
    EXPECT_EQ(FILEOPEN(IN(NAME), HANDLE), 5) << NAME;
    EXPECT_NE(FILEPROBLEM().find("volume of drive D:"), std::string::npos) << FILEPROBLEM();
    EXPECT_EQ(FILECREATE(IN(NAME), HANDLE), 5) << NAME;
  }
  EXPECT_EQ(READFILE(IN("volume.img")), BEFORE);
}

TEST_F(OUTPUTFILE, AFullDiskIsAShortWrite) {
  uint16_t HANDLE = 0;
  ASSERT_EQ(FILEOPEN("/dev/full", HANDLE), 0);
  const std::string DATA(100, 'x');
  // The starting value 99 shows that the count is really set to 0 when the device takes nothing.
  uint32_t WRITTEN = 99;
  EXPECT_EQ(FILEWRITE(HANDLE, reinterpret_cast<const uint8_t&>(DATA[0]), 100, WRITTEN), 0);
  EXPECT_EQ(WRITTEN, 0u);
  FILECLOSE(HANDLE);

  // A file size limit stops a write part way: what fit stays, the rest is a short write.
  EXPECT_EQ(INCHILD(
                [&] {
                  // The limit holds for the whole process, and an ordinary user cannot raise a
                  // lowered hard limit again, so it is set in the child. Of 4096 bytes 1000 fit.
                  // The result 2 means the create failed, 1 a wrong error or count.
                  const rlimit LIMIT = {1000, 1000};
                  setrlimit(RLIMIT_FSIZE, &LIMIT);
                  uint16_t H = 0;
                  const std::string MORE(4096, 'y');
                  uint32_t W = 0;
                  if (FILECREATE(IN("limited.bin"), H) != 0) return 2;
                  const uint16_t ERROR =
                      FILEWRITE(H, reinterpret_cast<const uint8_t&>(MORE[0]), 4096, W);
                  return ERROR == 0 && W == 1000 ? 0 : 1;
                },
                false),
            0);
  EXPECT_EQ(READFILE(IN("limited.bin")), std::string(1000, 'y'));
}

TEST_F(OUTPUTFILE, TheOutputIsOpenedUnderTheUsersOwnSpelling) {
  READHOSTOPTIONS({"C:\\X", "M\xC3\xBCll.txt"});  // as typed in a UTF-8 terminal: Müll.txt
  // The typed spelling is tied to the upper-cased name, so creating the latter makes the file
  // Müll.txt. The DOS byte 0x81 is ü, stored as C3 BC in UTF-8; 0x9A below is Ü, stored as C3 9C.
  SETTYPEDOUTPUT(IN("M\x81ll.txt"), "UPPER-CASED FORM");
  uint16_t HANDLE = 0;
  ASSERT_EQ(FILECREATE("UPPER-CASED FORM", HANDLE), 0) << FILEPROBLEM();
  FILECLOSE(HANDLE);
  // Any other DOS name is opened as it is, in UTF-8 like the command line.
  ASSERT_EQ(FILECREATE(IN("\x9A.TXT"), HANDLE), 0) << FILEPROBLEM();
  FILECLOSE(HANDLE);
  EXPECT_EQ(FOLDERNAMES(FOLDER), (std::vector<std::string>{"M\xC3\xBC"
                                                           "ll.txt",
                                                           "\xC3\x9C.TXT"}));
}

}  // namespace
