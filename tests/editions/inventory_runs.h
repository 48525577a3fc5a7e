#pragma once
// The inventory in process, and the one-file command as a user runs it, on a volume of the image
// writer, for the edition the test executable is built with (TESTEDKIND).

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "dirent/name_rules.h"
#include "inventory/walk.h"
#include "platform/drive_table.h"
#include "tests/image_writer.h"
#include "tests/program_runner.h"

/// Saves V, FATs wiped, as IMAGE, maps drive C: to it and takes the inventory of PATH (with fetch
/// paths) into ALL. The edition's volume globals stay set, for ROOTSCANTAKES.
inline void TAKEINVENTORYOF(VOLUME V, const std::string& IMAGE, const std::string& PATH,
                            INVENTORY& ALL) {
  WIPEFATS(V);
  SAVEVOLUME(V, IMAGE);
  FORGETDRIVES();
  BUILDINVALID();
  std::string PROBLEM;
  ASSERT_TRUE(MAPDRIVE("C=" + IMAGE, PROBLEM)) << PROBLEM;
  std::string SOURCE = PATH;
  VOLUMELAYOUT LAYOUT;
  ASSERT_EQ(TAKEINVENTORY(SOURCE, false, true, ALL, LAYOUT, PROBLEM), WALKED) << PROBLEM;
}

/// The same for the whole volume, C:\\.
inline void TAKEWHOLEINVENTORY(VOLUME V, const std::string& IMAGE, INVENTORY& ALL) {
  TAKEINVENTORYOF(V, IMAGE, "C:\\", ALL);
}

/// A test of the inventory in process: drive C: is forgotten after it, so that the tests after it
/// (and the programs they start in child processes) map their own.
class INVENTORYTEST : public TEMPFOLDERTEST {
 protected:
  void TearDown() override {
    FORGETDRIVES();
    TEMPFOLDERTEST::TearDown();
  }
};

/// What the one-file command did with a path.
struct ONEFILERUN {
  int STATUS = -1;
  std::string COPIED;  // the output file ("" when none was written)
  std::string ERR;
};

/// Runs the edition's program in FOLDER for PATH on the image v.img there, into one.bin: the
/// one-file command as a user runs it. (A process of its own: the copy's notes of the entries it
/// met outlive a run, so a run in this process would inherit those of the walks before it.)
inline ONEFILERUN ONEFILE(const std::string& FOLDER, const std::string& PATH) {
  const std::string OUTPUT = FOLDER + "/one.bin";
  unlink(OUTPUT.c_str());
  const RUNRESULT R = RUN(TESTEDKIND == FAT32 ? FATFETCHPROGRAM : RECOVERPROGRAM,
                          {"--drive", "C=v.img", PATH, "one.bin"}, FOLDER);
  ONEFILERUN ONE;
  ONE.STATUS = R.STATUS;
  ONE.COPIED = READFILE(OUTPUT);
  ONE.ERR = R.ERR;
  return ONE;
}

/// The folders that hold an entry of NAME, by their names ("" for the root), as walked.
inline std::vector<std::string> HOLDERS(const INVENTORY& ALL, const std::string& NAME) {
  std::vector<std::string> FOLDERS;
  for (const ENTRYRECORD& E : ALL.ENTRIES)
    if (E.NAME == NAME) FOLDERS.push_back(E.PARENT < 0 ? "" : ALL.ENTRIES[size_t(E.PARENT)].NAME);
  return FOLDERS;
}
