// Makes the entries of a FAT12 or FAT16 image as plain DOS writes them (creation stamps zero), so
// that recover takes the entries mtools wrote.

#include <cstdio>
#include <string>

#include "platform/exit_status.h"
#include "tests/plain_stamps.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: plain-dos-stamps IMAGE\n");
    return USAGEERROR;
  }
  std::string PROBLEM;
  if (MAKEPLAINDOSSTAMPS(argv[1], PROBLEM)) return 0;
  std::fprintf(stderr, "plain-dos-stamps: %s\n", PROBLEM.c_str());
  return 1;
}
