// exfatfetch on volumes real writers made: mkfs.exfat for empty volumes, exfat-fuse on a loop
// device for trees (a folder that grows, long and non-ASCII names, files of 0 bytes, a fragmented
// file), The Sleuth Kit's fls as an oracle of the names; then damaged as users meet it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "tests/program_runner.h"

namespace {

class EXFATWRITERS : public TEMPFOLDERTEST {
 protected:
  RUNRESULT SH(const std::string& SCRIPT) { return RUN("/bin/sh", {"-c", SCRIPT}, FOLDER, {}, 240); }
  RUNRESULT X(const std::vector<std::string>& ARGUMENTS) {
    return RUN(EXFATFETCHPROGRAM, ARGUMENTS, FOLDER, {}, 120);
  }
  /// Writes the tree into card.img through exfat-fuse on a loop device; false (the test skips)
  /// where this machine cannot mount one.
  bool WRITECARD(std::string& WHY) {
    if (geteuid() != 0) {
      WHY = "mounting a loop device needs root";
      return false;
    }
    const RUNRESULT R = SH(
        "set -e; truncate -s 24M card.img; mkfs.exfat -c 4096 card.img >/dev/null;"
        "mkdir -p tree/DCIM/100CANON 'tree/Grandma birthday' tree/empty;"
        "i=1; while [ $i -le 300 ]; do head -c $((i * 37)) /dev/urandom > tree/DCIM/100CANON/IMG_$i.JPG;"
        "  i=$((i + 1)); done;"
        ": > tree/zero.bin; echo hi > 'tree/Grandma birthday/Ünïcødé   fïlé..txt';"
        "head -c 300 /dev/urandom > \"tree/$(printf 'L%.0s' $(seq 200)).txt\";"
        "L=$(losetup -f --show card.img) || exit 3; mkdir m;"
        "mount.exfat-fuse $L m 2>/dev/null || { losetup -d $L; exit 3; };"
        "cp -r tree/. m/;"
        "i=1; while [ $i -le 60 ]; do head -c 100000 /dev/urandom > m/fill$i.bin; i=$((i + 1)); done;"
        "i=1; while [ $i -le 60 ]; do rm m/fill$i.bin; i=$((i + 2)); done;"
        "head -c 1200000 /dev/urandom > tree/big.bin; cp tree/big.bin m/big.bin;"
        "rm 'm/DCIM/100CANON/IMG_7.JPG'; cp 'tree/DCIM/100CANON/IMG_7.JPG' gone7.jpg;"
        "rm 'tree/DCIM/100CANON/IMG_7.JPG';"
        "i=2; while [ $i -le 60 ]; do cp m/fill$i.bin tree/; i=$((i + 2)); done;"
        "umount m; losetup -d $L");
    if (R.STATUS == 3) {
      WHY = "this machine cannot mount an exFAT loop device (no loop device or no fuse)";
      return false;
    }
    EXPECT_EQ(R.STATUS, 0) << R.ERR;
    return R.STATUS == 0;
  }
  /// Copies everything off IMAGE into OUTDIR and compares it with the tree written.
  void COPYMATCHES(const std::string& IMAGE, const std::vector<std::string>& MORE, const int& STATUS,
                   const std::string& SAYS) {
    std::vector<std::string> A = {"--drive", "C=" + IMAGE, "--copy-all"};
    A.insert(A.end(), MORE.begin(), MORE.end());
    A.insert(A.end(), {"C:\\", "od-" + IMAGE});
    const RUNRESULT R = X(A);
    EXPECT_EQ(R.STATUS, STATUS) << R.ERR;
    EXPECT_NE(R.ERR.find(SAYS), std::string::npos) << R.ERR;
    const RUNRESULT D = SH("diff -r tree od-" + IMAGE);
    EXPECT_EQ(D.STATUS, STATUS == 74 ? 1 : 0) << D.OUT;
    if (STATUS == 74) {
      EXPECT_NE(D.OUT.find("big.bin"), std::string::npos) << D.OUT;
    }
  }
};

TEST_F(EXFATWRITERS, AnEmptyVolumeOfMkfsHoldsNothing) {
  ASSERT_EQ(SH("truncate -s 8M e.img && mkfs.exfat e.img >/dev/null").STATUS, 0);
  const RUNRESULT R = X({"--drive", "C=e.img", "--list", "C:\\"});
  EXPECT_EQ(R.STATUS, 1) << R.ERR;
  EXPECT_EQ(R.OUT, "");
  EXPECT_EQ(R.ERR.find("up-case"), std::string::npos) << R.ERR;  // mkfs's table is read
}

TEST_F(EXFATWRITERS, ATreeWrittenByExfatFuseComesBackWholeAndAsDamageLeavesIt) {
  std::string WHY;
  if (!WRITECARD(WHY)) GTEST_SKIP() << WHY;
  // The names The Sleuth Kit lists are the names listed.
  const RUNRESULT F = SH("fls -r -p card.img | grep -v '\\$' | grep -v '^[rd]/[rd] \\*' | wc -l");
  const RUNRESULT L = X({"--drive", "C=card.img", "--list", "C:\\"});
  EXPECT_EQ(L.STATUS, 0) << L.ERR;
  EXPECT_EQ(std::to_string(std::count(L.OUT.begin(), L.OUT.end(), '\n')) + "\n", F.OUT) << L.OUT;
  COPYMATCHES("card.img", {}, 0, "copied 333 files");
  // The FAT zeroed: the fragmented file alone needed it.
  ASSERT_EQ(SH("cp card.img nofat.img && python3 -c \"import struct,sys;"
               "b=bytearray(open('nofat.img','rb').read());o,l=struct.unpack_from('<II',b,80);"
               "b[o*512:(o+l)*512]=bytes(l*512);open('nofat.img','wb').write(b)\"").STATUS, 0);
  COPYMATCHES("nofat.img", {}, 74, "FAT chain could not be trusted");
  // The main boot region zeroed: the backup reads it all.
  ASSERT_EQ(SH("cp card.img noboot.img && dd if=/dev/zero of=noboot.img bs=512 count=12 "
               "conv=notrunc 2>/dev/null").STATUS, 0);
  COPYMATCHES("noboot.img", {}, 0, "the backup boot region at sector 12 was used");
  // The bitmap zeroed: never read.
  ASSERT_EQ(SH("cp card.img nobitmap.img && python3 -c \"import struct;"
               "b=bytearray(open('nobitmap.img','rb').read());h,r=struct.unpack_from('<II',b,88)[0],0;"
               "sh=b[109];c=struct.unpack_from('<I',b,96)[0];"
               "a=(h+(2-2)*(1<<sh))*512;b[a:a+4096]=bytes(4096);open('nobitmap.img','wb').write(b)\"")
                .STATUS, 0);
  COPYMATCHES("nobitmap.img", {}, 0, "copied 333 files");
  // A file removed through the mount comes back by its name with --deleted.
  RUNRESULT R = X({"--drive", "C=card.img", "--deleted", "C:\\DCIM\\100CANON\\img_7.jpg", "g.jpg"});
  EXPECT_EQ(R.STATUS, 0) << R.ERR;
  EXPECT_EQ(READFILE(IN("g.jpg")), READFILE(IN("gone7.jpg")));
  // A quick format: the old tree comes back under FOUND.000 with its names.
  ASSERT_EQ(SH("cp card.img qf.img && mkfs.exfat -c 4096 qf.img >/dev/null").STATUS, 0);
  R = X({"--drive", "C=qf.img", "--list", "C:\\"});
  EXPECT_EQ(R.STATUS, 0) << R.ERR;
  // 100CANON grew into clusters apart from its first: a set a cluster's end cuts proves where it
  // goes on; a later cluster no such set leads to stands in FOUND.000 as a folder of its own.
  // Every photo is there, with its name.
  EXPECT_NE(R.OUT.find("\\100CANON  [orphan]"), std::string::npos) << R.OUT.substr(0, 2000);
  R = X({"--drive", "C=qf.img", "--copy-all", "C:\\", "od-qf"});
  const RUNRESULT D = SH("cd od-qf/FOUND.000 && find . -name 'IMG_*' | while read f; do "
                         "cmp -s \"$f\" ../../tree/DCIM/100CANON/$(basename \"$f\") || echo $f; done; "
                         "find . -name 'IMG_*' | wc -l");
  EXPECT_EQ(D.OUT, "299\n");
}

TEST_F(EXFATWRITERS, PartitionsOfAnMbrOrGptDiskAreFound) {
  const char* TABLES[] = {"label: dos\nstart=2048, size=16384, type=7\n",
                          "label: gpt\nstart=2048, size=16384, type=EBD0A0A2-B9E5-4433-87C0-68B6B72699C7\n"};
  for (const char* TABLE : TABLES) {
    SCOPED_TRACE(TABLE);
    ASSERT_EQ(SH(std::string("rm -f d.img; truncate -s 12M d.img && printf '") + TABLE +
                 "' | sfdisk -q d.img >/dev/null && mkfs.exfat --offset 1048576 d.img 16384 >/dev/null 2>&1"
                 " || { dd if=/dev/zero of=p.img bs=512 count=16384 2>/dev/null && mkfs.exfat p.img >/dev/null &&"
                 " dd if=p.img of=d.img bs=512 seek=2048 conv=notrunc 2>/dev/null; }").STATUS, 0);
    for (const char* DRIVE : {"C=d.img", "C=d.img@1"}) {
      const RUNRESULT R = X({"--drive", DRIVE, "--list", "C:\\"});
      EXPECT_EQ(R.STATUS, 1) << R.ERR;  // an empty volume, found
      EXPECT_NE(R.ERR.find("holds no entry"), std::string::npos) << R.ERR;
    }
  }
}

}  // namespace
