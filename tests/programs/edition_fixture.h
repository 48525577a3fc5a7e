#pragma once
// Whole-program tests that hold for both editions: each runs fatfetch on a FAT32 volume and
// recover on a FAT16 volume built the same way by the image writer.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/image_writer.h"
#include "tests/program_runner.h"
#include "tests/volume_runs.h"

struct EDITIONCASE {
  const char* PROGRAM;
  FATKIND KIND;
};

/// The program's name, as its messages give it.
inline const char* NAMEOF(const EDITIONCASE& E) { return E.KIND == FAT32 ? "fatfetch" : "recover"; }

inline std::ostream& operator<<(std::ostream& OUT, const EDITIONCASE& E) {
  return OUT << (E.KIND == FAT32 ? "fatfetch" : E.KIND == FAT16 ? "recover16" : "recover12");
}

class EDITIONTEST : public TEMPFOLDERTEST, public ::testing::WithParamInterface<EDITIONCASE> {
 protected:
  /// A volume of this edition's kind; the other fields as given.
  VOLUME NEW(VOLUMESHAPE SHAPE = VOLUMESHAPE()) const {
    SHAPE.KIND = GetParam().KIND;
    if (SHAPE.KIND != FAT32 && SHAPE.TOTALSECTORS == 0 && SHAPE.KIND == FAT16)
      SHAPE.TOTALSECTORS = 8192;
    return NEWVOLUME(SHAPE);
  }
  /// Saves V as v.img (FATs wiped) and runs this edition's program for PATH into OUTPUT.
  RUNRESULT FETCH(VOLUME V, const std::string& PATH, const std::string& OUTPUT = "out.bin") {
    return ::FETCH(GetParam().PROGRAM, V, FOLDER, PATH, OUTPUT);
  }
  bool FAT32EDITION() const { return GetParam().KIND == FAT32; }
};

#define BOTHEDITIONS(SUITE)                                                                      \
  INSTANTIATE_TEST_SUITE_P(                                                                      \
      EDITIONS, SUITE,                                                                           \
      ::testing::Values(EDITIONCASE{FATFETCHPROGRAM, FAT32}, EDITIONCASE{RECOVERPROGRAM, FAT16}, \
                        EDITIONCASE{RECOVERPROGRAM, FAT12}))
