#pragma once
// The typed-name filter, for the fetch paths: every plausible slot whose name could be typed is
// remembered in a filter of fixed size as the pass over the data region meets it, in the root
// scan's order; a slot whose name the filter may already hold is written down (HITS): a slot of
// the same typed name may have come before it, so the root scan may not reach it first. The
// filter never misses a name it holds, so a slot not written down is the first of its name for
// certain.

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "inventory/pass_look.h"

/// A slot met by the pass whose name goes into the filter: where it is, and its name's hash.
struct CANDIDATE {
  uint64_t POSITION;  // 16 x sector + slot, the root scan's order
  uint64_t HASH;      // TYPEDNAMEHASH of its typed name
};

/// The filter's bits: FILTERWORDS 64-bit words, three bits of one word a name.
struct NAMEFILTER {
  std::vector<uint64_t> WORDS;
};

/// Makes FILTER empty, at its full size (8 MiB).
void PREPAREFILTER(NAMEFILTER& FILTER);

/// Leaves FILTER without its memory.
void DROPFILTER(NAMEFILTER& FILTER);

/// The slots among COUNT consecutive ones from BYTES (the first at root-scan position FIRST) whose
/// name could be typed and that score as plausible, as candidates at the end of FOUND, in order.
/// PASSED is the caller's room for the first look's results. Reads only LOOK and the slots.
void FILTERSLOTS(const PASSLOOK& LOOK, const uint8_t* BYTES, const uint32_t& COUNT,
                 const uint64_t& FIRST, std::vector<uint32_t>& PASSED,
                 std::vector<CANDIDATE>& FOUND);

/// Puts the candidates FOUND into FILTER, in their order, and forgets them: the position of each
/// whose name the filter may hold already goes onto HITS, and its hash into DUPLICATES.
void FILTERCANDIDATES(NAMEFILTER& FILTER, std::vector<CANDIDATE>& FOUND,
                      std::vector<uint64_t>& HITS, std::unordered_set<uint64_t>& DUPLICATES);

/// The hash of the typed name NAME, the same as the pass gives a slot of that name.
uint64_t TYPEDNAMEHASH(const std::string& NAME);
