#pragma once
// The root scan's first look at a sector of the data region: what in it may matter, found without
// examining a slot, so that the scan examines few sectors at all. A processor with 16-byte vector
// registers looks at the sixteen slots at once; the slot-by-slot form is the rule itself, which
// the fast one must agree with on every sector (tests/common/first_look_test.cpp).

#include <cstdint>

constexpr uint8_t MAYBENAME = 1;    // a slot's first byte is one the name may begin with
constexpr uint8_t MAYBEHEAD = 2;    // the first byte of slot 0 is "." (a folder's head, maybe)
constexpr uint8_t MAYBEFOLDER = 4;  // a slot has the directory bit and a size of 0 (a folder
                                    // entry, maybe)
constexpr uint8_t MAYBELONG = 8;    // a slot has the attribute 0x0F and zeros at bytes 12, 26 and
                                    // 27 (a long-name part, maybe); looked for only when asked

/// What the look is for: the first bytes a slot of the name may have, and whether long-name
/// parts are of interest.
struct LOOKINGFOR {
  uint8_t WANTED[3];
  bool LONGPARTS;
};

/// The flags above of SECTOR, by the fastest form this build has.
uint8_t FIRSTLOOK(const uint8_t (&SECTOR)[512], const LOOKINGFOR& FOR);

/// The same, one slot at a time: the reference.
uint8_t FIRSTLOOKBYSLOT(const uint8_t (&SECTOR)[512], const LOOKINGFOR& FOR);

/// MAYBEHEAD and MAYBEFOLDER of SECTOR alone, whatever the name: FIRSTLOOK's two flags, with no
/// branch a slot (for a look at every sector of a region).
uint8_t FOLDERLOOK(const uint8_t (&SECTOR)[512]);
