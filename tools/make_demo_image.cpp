// Writes the demo's two volumes with the tests' image writer: demo.img (FAT32) and demo16.img
// (FAT16), each with a few folders and files, its FATs wiped afterwards, and the files' originals
// beside them, to compare the recovered copies with.

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "platform/exit_status.h"
#include "tests/image_writer.h"

static void SAVE(const std::string& PATH, const std::vector<uint8_t>& DATA) {
  FILE* OUT = std::fopen(PATH.c_str(), "wb");
  if (!OUT || std::fwrite(DATA.data(), 1, DATA.size(), OUT) != DATA.size()) {
    std::fprintf(stderr, "make-demo-image: cannot write %s\n", PATH.c_str());
    std::exit(1);
  }
  std::fclose(OUT);
}

static std::vector<uint8_t> TEXT(const std::string& WORDS) {
  return std::vector<uint8_t>(WORDS.begin(), WORDS.end());
}

// A photo-sized file that starts like a JPEG.
static std::vector<uint8_t> PHOTO(const uint32_t& SEED) {
  std::vector<uint8_t> DATA = PATTERN(300000 + SEED * 777, SEED);
  const uint8_t START[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00};
  std::copy(START, START + sizeof START, DATA.begin());
  return DATA;
}

static void FILL(VOLUME& V, const std::string& ORIGINALS) {
  DIRECTORY ROOT = ROOTDIRECTORY(V);
  ADDSLOT(V, ROOT, PLAINSLOT("DEMO       ", 0x08, 0, 0));  // the volume label
  DIRECTORY DOCS = ADDDIRECTORY(V, ROOT, "DOCS");
  const std::vector<uint8_t> README = TEXT(
      "This file was recovered without the FAT.\r\n"
      "The program read the boot sector, found DOCS in the root directory by its entry's\r\n"
      "plausibility, and copied this file's consecutive sectors.\r\n");
  ADDFILE(V, DOCS, "README.TXT", README);
  SAVE(ORIGINALS + "/README.TXT", README);
  DIRECTORY DCIM = ADDDIRECTORY(V, ROOT, "DCIM");
  DIRECTORY PHOTOS = ADDDIRECTORY(V, DCIM, "100PHOTO", 2);
  ADDFILE(V, PHOTOS, "IMG_0000.JPG", PHOTO(1));
  // A deleted photo and a long name stand before the one the demo recovers.
  DIRTYPE GONE = ADDFILE(V, PHOTOS, "IMG_9999.JPG", PHOTO(2));
  GONE.FILENAME[0] = 0xE5;
  PUTSLOTAT(V, SLOTOFFSET(V, PHOTOS, PHOTOS.NEXTSLOT - 1), GONE);
  const DIRTYPE LONGNAME = PLAINSLOT(std::string("A\0B\0C\0D\0E\0F", 11), 0x0F, 0, 0xFFFFFFFF);
  ADDSLOT(V, PHOTOS, LONGNAME);
  const std::vector<uint8_t> WANTED = PHOTO(3);
  ADDFILE(V, PHOTOS, "IMG_0001.JPG", WANTED);
  SAVE(ORIGINALS + "/IMG_0001.JPG", WANTED);
  WRITEFATS(V);
  WIPEFATS(V);  // both copies: a tool that follows the FAT finds nothing now
}

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make-demo-image IMAGEFOLDER ORIGINALSFOLDER\n");
    return USAGEERROR;
  }
  const std::string IMAGES = argv[1], ORIGINALS = argv[2];
  mkdir(ORIGINALS.c_str(), 0755);
  VOLUMESHAPE SHAPE32;
  SHAPE32.TOTALSECTORS = 32768;
  SHAPE32.SECTORSPERCLUSTER = 8;
  SHAPE32.LABEL = "DEMO";
  VOLUME FAT32VOLUME = NEWVOLUME(SHAPE32);
  FILL(FAT32VOLUME, ORIGINALS);
  SAVEVOLUME(FAT32VOLUME, IMAGES + "/demo.img");

  VOLUMESHAPE SHAPE16;
  SHAPE16.KIND = FAT16;
  SHAPE16.TOTALSECTORS = 16384;
  SHAPE16.SECTORSPERCLUSTER = 4;
  SHAPE16.LABEL = "DEMO16";
  VOLUME FAT16VOLUME = NEWVOLUME(SHAPE16);
  FILL(FAT16VOLUME, ORIGINALS);
  SAVEVOLUME(FAT16VOLUME, IMAGES + "/demo16.img");
  return 0;
}
