// The kernel's transfers of both editions, as strace sees them: every read into and every write
// out of a buffer of the programs starts on a page boundary, where the kernel's copy runs at
// full speed on every processor; a buffer placed by the allocator starts a few bytes into a page.

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "tests/programs/edition_fixture.h"

namespace {

using KERNELTRANSFERS = EDITIONTEST;

struct TRANSFER {
  std::string LINE;
  uint64_t ADDRESS;
  uint64_t BYTES;
};

// The reads of a drive and the writes to a file in a strace log of raw arguments, as
// "pread64(0x3, 0x7f.., 0x100000, 0x2000) = 0x100000" and "write(0x4, 0x7f.., 0x1388) = 0x1388";
// not the writes to stdout and stderr.
std::vector<TRANSFER> TRANSFERSIN(const std::string& LOG) {
  std::vector<TRANSFER> FOUND;
  std::istringstream LINES(LOG);
  std::string LINE;
  while (std::getline(LINES, LINE)) {
    const size_t OPEN = LINE.find('(');
    if (OPEN == std::string::npos) continue;
    const std::string CALL =
        LINE.substr(LINE.rfind(' ', OPEN) + 1, OPEN - LINE.rfind(' ', OPEN) - 1);
    if (CALL != "pread64" && CALL != "write") continue;
    std::istringstream ARGUMENTS(LINE.substr(OPEN + 1));
    std::string DESCRIPTOR, ADDRESS, BYTES;
    std::getline(ARGUMENTS, DESCRIPTOR, ',');
    std::getline(ARGUMENTS, ADDRESS, ',');
    std::getline(ARGUMENTS, BYTES, CALL == "write" ? ')' : ',');
    if (std::stoull(DESCRIPTOR, nullptr, 16) <= 2) continue;
    FOUND.push_back({LINE, std::stoull(ADDRESS, nullptr, 16), std::stoull(BYTES, nullptr, 16)});
  }
  return FOUND;
}

TEST_P(KERNELTRANSFERS, EveryReadAndWriteOfAPageOrMoreStartsOnAPageBoundary) {
  const RUNRESULT PROBE = RUN("strace", {"-qq", "-o", IN("probe.log"), "true"}, FOLDER);
  if (PROBE.STATUS != 0) GTEST_SKIP() << "strace cannot trace here (" << PROBE.ERR << ")";
  // Clusters of 4 KiB, a file that takes a whole copy chunk and a tail, two folders deep; on
  // FAT32 also a missing name, which reads the whole data region in the scan's long runs.
  VOLUMESHAPE SHAPE;
  SHAPE.SECTORSPERCLUSTER = 8;
  SHAPE.TOTALSECTORS = GetParam().KIND == FAT12 ? 2880 : 16384;
  VOLUME V = NEW(SHAPE);
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  DIRECTORY DIR = ADDDIRECTORY(V, ROOT, "DIR");
  DIRECTORY DEEP = ADDDIRECTORY(V, DIR, "DEEP");
  const std::vector<uint8_t> DATA = PATTERN(1048576 + 5000, 7);
  ADDFILE(V, DEEP, "FILE.BIN", DATA);
  WIPEFATS(V);
  SAVEVOLUME(V, IN("v.img"));
  const struct {
    const char* WHAT;
    const char* PATH;
    int STATUS;
  } CASES[] = {
      {"a copy two folders deep", "C:\\DIR\\DEEP\\FILE.BIN", 0},
      {"a name that is not there", "C:\\NOT.TXT", 1},
  };
  for (const auto& C : CASES) {
    SCOPED_TRACE(C.WHAT);
    if (C.STATUS == 1 && !FAT32EDITION()) continue;  // recover reads only its fixed root then
    const RUNRESULT R =
        RUN("strace",
            {"-f", "-qq", "-o", IN("trace.log"), "-e", "trace=pread64,write", "-e",
             "raw=pread64,write", GetParam().PROGRAM, "--drive", "C=v.img", C.PATH, "out.bin"},
            FOLDER, {"ASAN_OPTIONS=exitcode=86:detect_leaks=0"});  // no leak check under ptrace
    ASSERT_EQ(R.STATUS, C.STATUS) << R.ERR;
    if (C.STATUS == 0) { EXPECT_EQ(READFILE(IN("out.bin")), BYTESTEXT(DATA)); }
    uint64_t LARGE = 0;
    for (const TRANSFER& T : TRANSFERSIN(READFILE(IN("trace.log")))) {
      if (T.BYTES < 4096) continue;  // the drive table's sector
      ++LARGE;
      EXPECT_EQ(T.ADDRESS % 4096, 0u) << T.LINE;
    }
    // The window's fills and the copy's chunk, or the scan's runs, at the least.
    EXPECT_GE(LARGE, 3u);
  }
}

BOTHEDITIONS(KERNELTRANSFERS);

}  // namespace
