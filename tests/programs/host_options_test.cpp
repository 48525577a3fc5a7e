/*
 * Runs the two programs, fatfetch and recover, through the same command lines and checks what they
 * must have in common: exit status, the exact split between stdout and stderr, and which files are
 * left behind. The fixture takes the program's path as the test parameter, so each test body runs
 * once per program. Where a test needs a volume, it saves the image in the temporary folder before
 * the run and names it relative to that folder.
 */
#include <gtest/gtest.h>

#include "tests/image_writer.h"
#include "tests/program_runner.h"
#include "tests/volume_runs.h"

namespace {

// Compared byte for byte with what follows BANNER on stdout, so the spelling and the CR LF endings
// are part of the expected result.
const std::string DOSHELP =
    "Syntax RECOVER RecoverFileName OutFileName\r\n\r\n"
    "Use Full Path Including Drive and driectory and Filename\r\n\r\n";

// Both programs share the start-up, the command line and the host options.
class BOTHPROGRAMS : public TEMPFOLDERTEST, public ::testing::WithParamInterface<const char*> {
 protected:
  RUNRESULT RUNIT(const std::vector<std::string>& ARGUMENTS) {
    return RUN(GetParam(), ARGUMENTS, FOLDER);
  }
  std::string NAME() const {
    const std::string PATH = GetParam();
    // A path such as /build/recover gives recover. With no slash, rfind returns npos, and adding 1
    // wraps to 0, which keeps the whole string.
    return PATH.substr(PATH.rfind('/') + 1);
  }
};

TEST_P(BOTHPROGRAMS, NoWordsOrAHelpSwitchPrintTheBannerAndTheDOSHelp) {
  // The empty list is a run with no words at all; the last case shows that -h still asks for help
  // after --.
  for (const std::vector<std::string>& WORDS :
       std::vector<std::vector<std::string>>{{}, {"/?"}, {"/h"}, {"-H"}, {"-?"}, {"--", "-h"}}) {
    const RUNRESULT R = RUNIT(WORDS);
    EXPECT_EQ(R.STATUS, 0);
    EXPECT_EQ(R.OUT, BANNER + DOSHELP);
    EXPECT_EQ(
        R.ERR,
        NAME() +
            ": this is the DOS help; --help shows the host options, such as --drive C=IMAGE\n");
  }
  EXPECT_TRUE(FOLDERNAMES(FOLDER).empty());
}

TEST_P(BOTHPROGRAMS, HostHelpAndVersionComeWithoutTheBanner) {
  const RUNRESULT HELP = RUNIT({"--help"});
  EXPECT_EQ(HELP.STATUS, 0);
  // Searching backwards from position 0 can only match at the start, so this is a prefix test.
  EXPECT_EQ(HELP.OUT.rfind("Usage: " + NAME() + " [--drive X=IMAGE[@N]]", 0), 0u) << HELP.OUT;
  // The host options and statuses on about one screen of a terminal.
  EXPECT_LT(std::count(HELP.OUT.begin(), HELP.OUT.end(), '\n'), 45);
  for (const char* MENTIONED :
       {"--drive X=PATH@N", "partition N of the MBR or GPT disk", "--version", "64 usage error",
        "74 copied", "Example:", "--deleted", "C:\\DOCS\\?EPORT.TXT", "may hold its clusters",
        "--any-writer", "--codepage 850", "--list", "--copy-all", "73 some not written"})
    EXPECT_NE(HELP.OUT.find(MENTIONED), std::string::npos) << MENTIONED;
  const RUNRESULT VERSION = RUNIT({"--version"});
  EXPECT_EQ(VERSION.STATUS, 0);
  EXPECT_EQ(VERSION.OUT.rfind(NAME() + " 1.0.0\nCopies one file off a FAT", 0), 0u) << VERSION.OUT;
}

TEST_P(BOTHPROGRAMS, AHostUsageErrorIsOneLineOnStderrAndStatus64) {
  VOLUMESHAPE SHAPE;
  // With a real image in place, C=v.img@3 fails for its partition number and not for a missing
  // file.
  SAVEVOLUME(NEWVOLUME(SHAPE), IN("v.img"));
  const std::vector<std::vector<std::string>> BAD = {
      {"--drive"},
      {"--drive", "7=v.img", "C:\\A.TXT", "OUT"},
      {"--drive", "C=missing.img", "C:\\A.TXT", "OUT"},
      {"--drive", "C=v.img@3", "C:\\A.TXT", "OUT"},
      {"--drive", "C=.", "C:\\A.TXT", "OUT"},
      {"--drive", "C=/dev/null", "C:\\A.TXT", "OUT"},
      {"--bogus", "C:\\A.TXT", "OUT"},
  };
  for (const std::vector<std::string>& WORDS : BAD) {
    const RUNRESULT R = RUNIT(WORDS);
    // The first case has a single word, so WORDS[1] is read only after the size check.
    EXPECT_EQ(R.STATUS, 64) << WORDS[0] << " " << (WORDS.size() > 1 ? WORDS[1] : "");
    EXPECT_EQ(R.OUT, "");
    EXPECT_EQ(R.ERR.rfind(NAME() + ": ", 0), 0u) << R.ERR;
    EXPECT_EQ(std::count(R.ERR.begin(), R.ERR.end(), '\n'), 1) << R.ERR;
  }
  // Comparing the whole folder also proves that no refused run created OUT.
  EXPECT_EQ(FOLDERNAMES(FOLDER), std::vector<std::string>{"v.img"});
}

TEST_P(BOTHPROGRAMS, AnUnmappedDriveEndsAfterTheReportSayingHowToMapIt) {
  const RUNRESULT R = RUNIT({"D:\\A.TXT", "OUT"});
  // The command line itself is valid, so the status is 65, not 64, and the message goes to stdout
  // with the report.
  EXPECT_EQ(R.STATUS, 65);
  EXPECT_NE(R.OUT.find("Boot Sector for Drive D\r\n"), std::string::npos);
  EXPECT_NE(R.OUT.find("Drive D: is not mapped to a volume; map it with --drive D=IMAGE\r\n"),
            std::string::npos)
      << R.OUT;
  EXPECT_TRUE(FOLDERNAMES(FOLDER).empty());
}

TEST_P(BOTHPROGRAMS, APathOfMoreThanTwentyElementsIsRefused) {
  VOLUMESHAPE SHAPE;
  SHAPE.KIND = NAME() == "recover" ? FAT16 : FAT32;
  SAVEVOLUME(NEWVOLUME(SHAPE), IN("v.img"));
  std::string PATH = "C:";
  // One element over the limit of twenty; the drive is not counted, as the expected "21 elements"
  // shows.
  for (int K = 0; K < 21; ++K) PATH += "\\D";
  const RUNRESULT R = RUNIT({"--drive", "C=v.img", PATH, "OUT"});
  EXPECT_EQ(R.STATUS, 64);
  EXPECT_NE(R.ERR.find("21 elements"), std::string::npos) << R.ERR;
  EXPECT_FALSE(FILEEXISTS(IN("OUT")));
}

INSTANTIATE_TEST_SUITE_P(PROGRAMS, BOTHPROGRAMS,
                         ::testing::Values(FATFETCHPROGRAM, RECOVERPROGRAM));

}  // namespace
