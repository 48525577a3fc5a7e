// The host layer names the program in its messages; the shared code's tests run as neither.
#include "platform/edition.h"

const EDITIONFACTS EDITION = {"common_tests", "the shared code's tests", "FAT"};
