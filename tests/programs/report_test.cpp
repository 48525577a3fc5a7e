/*
 * Checks the boot sector report that fatfetch and recover print before they look for the path they
 * were given. Each test puts an image into its own folder, runs a program there with a drive
 * letter mapped to that image, and compares the captured output, its CR LF line ends included. The
 * expected text is written out by hand, except for the formatter's volume, where it is built from
 * the image's first sector. The image must be saved before the run, since the program opens it by
 * name.
 */
#include <gtest/gtest.h>

#include "disk/stored_numbers.h"
#include "tests/formatter.h"
#include "tests/image_writer.h"
#include "tests/program_runner.h"
#include "tests/volume_runs.h"

namespace {

// Closes the report, so a test that joins it to further text also pins what comes directly after.
const std::string RULE = std::string(59, '-') + "\r\n";

using REPORTTEST = TEMPFOLDERTEST;

// The report of a volume from our own writer, every byte of it; C:\ then ends silently.
TEST_F(REPORTTEST, FatfetchPrintsTheNineteenLinesByteForByte) {
  VOLUMESHAPE SHAPE;
  // Numbers are shown to seven significant digits: 0x12345678 is 305419896, printed as
  // 3.054199E+8.
  SHAPE.SERIALNO = 0x12345678;
  // Eight digits, so one too many for plain form: 16771797 rounds to 1.677180E+7, and the closing
  // zero is dropped to give 1.67718E+7.
  SHAPE.HIDDENSECTORS = 16771797;
  SAVEVOLUME(NEWVOLUME(SHAPE), IN("v.img"));
  const RUNRESULT R = RUN(FATFETCHPROGRAM, {"--drive", "C=v.img", "C:\\", "OUT"}, FOLDER);
  EXPECT_EQ(R.STATUS, 1);
  // The whole output is compared, so even one extra message after the rule fails here.
  EXPECT_EQ(R.OUT, BANNER +
                       "Boot Sector for Drive C\r\n"
                       "========================\r\n"
                       "Boot Sector Volume Label = TESTVOLUME \r\n"
                       "Serial number            =  3.054199E+8 \r\n"
                       "OEM Identifier           = MSWIN4.1\r\n"
                       "File system              = FAT32   \r\n"
                       "Partion Size             =  8192 \r\n"
                       "Media descriptor         =  248 \r\n"
                       "Bytes/Sector             =  512 \r\n"
                       "Sectors/Cluster          =  1 \r\n"
                       "Reserved Sectors         =  32 \r\n"
                       "Number of Fats           =  2 \r\n"
                       "Root Directory Enteries  =  0 \r\n"
                       "Sectors/Fat              =  0 \r\n"
                       "Sectors/Tract            =  63 \r\n"
                       "Number of Heads          =  255 \r\n"
                       "Hiden sectors            =  1.67718E+7 \r\n"
                       "\r\n" +
                       RULE);
  EXPECT_EQ(FOLDERNAMES(FOLDER), std::vector<std::string>{"v.img"});
}

TEST_F(REPORTTEST, RecoverReadsTheLabelSerialAndTypeFromTheirFAT16Places) {
  VOLUMESHAPE SHAPE;
  SHAPE.KIND = FAT16;
  SHAPE.SERIALNO = 0;
  // Ten characters in an eleven-byte field: the padding blank shows before the line end.
  SHAPE.LABEL = "SMALL DISK";
  SAVEVOLUME(NEWVOLUME(SHAPE), IN("v.img"));
  // The drive is given in lower case here, and the report must still name it A.
  const RUNRESULT R = RUN(RECOVERPROGRAM, {"--drive", "a=v.img", "a:\\", "OUT"}, FOLDER);
  EXPECT_EQ(R.STATUS, 1);
  const std::string REPORT = R.OUT.substr(BANNER.size());
  // Stops before the media line; the two FAT16 values that matter further down are looked up
  // singly.
  EXPECT_EQ(REPORT.substr(0, REPORT.find("Media")),
            "Boot Sector for Drive A\r\n"
            "========================\r\n"
            "Boot Sector Volume Label = SMALL DISK \r\n"
            "Serial number            =  0 \r\n"
            "OEM Identifier           = MSWIN4.1\r\n"
            "File system              = FAT16   \r\n"
            "Partion Size             =  0 \r\n");  // the count is in SMALLTOTALSECTORS
  EXPECT_NE(REPORT.find("Root Directory Enteries  =  512 \r\n"), std::string::npos);
  EXPECT_NE(REPORT.find("Sectors/Fat              =  16 \r\n"), std::string::npos);
}

// A failed boot sector read still prints all 19 lines, every number 0, the texts' zero bytes as
// blanks, as the DOS screen shows them.
TEST_F(REPORTTEST, AnAllZeroBootSectorIsReportedThenRefused) {
  WRITEFILE(IN("zero.img"), std::string(64 * 512, '\0'));
  for (const char* PROGRAM : {FATFETCHPROGRAM, RECOVERPROGRAM}) {
    const RUNRESULT R = RUN(PROGRAM, {"--drive", "C=zero.img", "C:\\A.TXT", "OUT"}, FOLDER);
    EXPECT_EQ(R.STATUS, 65);
    EXPECT_NE(R.OUT.find("Boot Sector Volume Label = " + std::string(11, ' ') + "\r\n"),
              std::string::npos);
    EXPECT_NE(R.OUT.find("Partion Size             =  0 \r\n"), std::string::npos);
    // Joining the rule to the refusal shows that the report was finished first and nothing came
    // between. The text stops at "FAT" because the two programs name different kinds after it.
    EXPECT_NE(R.OUT.find(RULE + "Drive C: holds no usable FAT"), std::string::npos) << R.OUT;
    EXPECT_NE(R.OUT.find("all zero bytes"), std::string::npos);
    EXPECT_FALSE(FILEEXISTS(IN("OUT")));
  }
}

// Control codes from a hostile volume's label never reach the terminal as such.
TEST_F(REPORTTEST, ControlCodesInTheBootSectorAreShownAsGlyphs) {
  VOLUMESHAPE SHAPE;
  // ESC ] 0 ; text BEL is the sequence that sets a terminal's window title.
  SHAPE.LABEL = "\x1B]0;owned\x07";
  SAVEVOLUME(NEWVOLUME(SHAPE), IN("v.img"));
  const RUNRESULT R = RUN(FATFETCHPROGRAM, {"--drive", "C=v.img", "C:\\", "OUT"}, FOLDER);
  EXPECT_EQ(R.OUT.find('\x1B'), std::string::npos);
  EXPECT_EQ(R.OUT.find('\x07'), std::string::npos);
  // The UTF-8 forms of the left arrow and the bullet, which code page 437 shows for 1B and 07.
  EXPECT_NE(R.OUT.find("Label = \xE2\x86\x90]0;owned\xE2\x80\xA2"), std::string::npos);
}

// The report of what mkfs.fat writes agrees with the boot sector's own bytes, on a volume image
// and on a whole-disk image that holds the volume in partition 1 at 1 MiB.
TEST_F(REPORTTEST, FatfetchReportsWhatTheFormatterWrote) {
  FORMAT(IN("fat32.img"), 40ull << 20, {"-F", "32", "-n", "DEMO", "-i", "12345678"});
  // Sector 2048 times 512 bytes is the 1 MiB start; 0x0C is the MBR type of a FAT32 partition.
  EMBEDINDISK(IN("fat32.img"), IN("disk.img"), 2048, 0x0C);
  const std::vector<uint8_t> B = SECTORAT(IN("fat32.img"), 0);
  // Plain digits match the report only while a value has at most seven of them; a longer one would
  // be printed in E form.
  auto WORD = [&](const int& AT) { return std::to_string(WORDVALUE(B[AT])); };
  auto LONG = [&](const int& AT) { return std::to_string(LONGVALUE(B[AT])); };
  const std::string EXPECTED =
      "Boot Sector for Drive C\r\n========================\r\n"
      "Boot Sector Volume Label = DEMO       \r\n"
      "Serial number            =  3.054199E+8 \r\n"
      "OEM Identifier           = mkfs.fat\r\n"
      "File system              = FAT32   \r\n"
      "Partion Size             =  " +
      LONG(32) +
      " \r\n"
      "Media descriptor         =  248 \r\n"
      "Bytes/Sector             =  512 \r\n"
      "Sectors/Cluster          =  " +
      std::to_string(B[13]) +
      " \r\n"
      "Reserved Sectors         =  " +
      WORD(14) +
      " \r\n"
      "Number of Fats           =  2 \r\n"
      "Root Directory Enteries  =  0 \r\n"
      "Sectors/Fat              =  0 \r\n"
      "Sectors/Tract            =  " +
      WORD(24) +
      " \r\n"
      "Number of Heads          =  " +
      WORD(26) +
      " \r\n"
      "Hiden sectors            =  " +
      LONG(28) + " \r\n\r\n" + RULE;
  // A fixed number beside values taken from the image itself: 40 MiB / 512 = 81920 sectors.
  EXPECT_EQ(LONG(32), "81920");
  for (const char* IMAGE : {"C=fat32.img", "C=disk.img"}) {
    const RUNRESULT R = RUN(FATFETCHPROGRAM, {"--drive", IMAGE, "C:\\README.TXT", "out"}, FOLDER);
    // Only the report's length is compared, so the outcome of the search for README.TXT does not
    // matter here.
    EXPECT_EQ(R.OUT.substr(BANNER.size(), EXPECTED.size()), EXPECTED) << IMAGE;
  }
}

}  // namespace
