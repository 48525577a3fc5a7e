#pragma once
// The typed-name filter, for the fetch paths: the pass over the data region notes every plausible
// slot whose name could be typed, with its name's hash, in the root scan's order, so that the
// slots of one name the scan would meet can be put together (recovery/root_placement.h). It
// passes every slot the scan accepts for a typed name, and a few more (a hash shared by two
// names): the scan's rule over more slots never promises what it does over fewer.

#include <cstdint>
#include <string>
#include <vector>

#include "inventory/pass_look.h"

/// A slot met by the pass whose name goes into the filter: where it is, and its name's hash.
struct CANDIDATE {
  uint64_t POSITION;  // 16 x sector + slot, the root scan's order
  uint64_t HASH;      // TYPEDNAMEHASH of its typed name
};

/// The slots among COUNT consecutive ones from BYTES (the first at root-scan position FIRST) whose
/// name could be typed and that score as plausible, as candidates at the end of FOUND, in order.
/// PASSED is the caller's room for the first look's results. Reads only LOOK and the slots.
void FILTERSLOTS(const PASSLOOK& LOOK, const uint8_t* BYTES, const uint32_t& COUNT,
                 const uint64_t& FIRST, std::vector<uint32_t>& PASSED,
                 std::vector<CANDIDATE>& FOUND);

/// The hash of the typed name NAME, the same as the pass gives a slot of that name.
uint64_t TYPEDNAMEHASH(const std::string& NAME);
