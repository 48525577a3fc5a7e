#pragma once
// The fuzzer's seed volumes, from the tests' image writer: a tree that holds what each of the
// fixed paths looks for.

#include "tests/image_writer.h"

/// A volume of KIND (8192 sectors, clusters of SPC sectors) with \README.TXT, \DOCS\A.TXT (after
/// a deleted slot), \A\B\C\D\F.TXT and, WITHLOOP, \LOOP holding itself and F.TXT. Its boot
/// sector, root and folders lie in the first 64 KiB.
VOLUME SEEDVOLUME(const FATKIND& KIND, const uint8_t& SPC, const bool& WITHLOOP);
