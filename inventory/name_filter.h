#pragma once
// The typed-name filter, for the fetch paths: the pass over the data region finds every plausible
// slot whose name could be typed, with its name's hash, in the root scan's order. Those of the
// names the walk met, and every one of a folder's cluster, are noted one by one, so that the
// slots of one name the scan would meet can be put together (recovery/root_placement.h); it
// passes every slot the scan accepts for a typed name and a few more (a hash shared by two
// names), and the scan's rule over more slots never promises what it does over fewer. Every
// other one goes into a filter of fixed size, which tells whether a name may have a slot there:
// it never misses a name it holds.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "inventory/pass_look.h"

/// A slot met by the pass whose name goes into the filter: where it is, and its name's hash.
struct CANDIDATE {
  uint64_t POSITION;  // 16 x sector + slot, the root scan's order
  uint64_t HASH;      // TYPEDNAMEHASH of its typed name
};

/// Gives a filter's words back (they come from calloc).
struct FILTERFREE {
  void operator()(uint64_t* WORDS) const;
};

/// The filter's bits: FILTERWORDS 64-bit words, three bits of one word a name.
struct NAMEFILTER {
  std::unique_ptr<uint64_t[], FILTERFREE> WORDS;
};

/// Makes FILTER empty, at its full size (8 MiB), its pages made resident only as they are used.
void PREPAREFILTER(NAMEFILTER& FILTER);

/// Leaves FILTER without its memory.
void DROPFILTER(NAMEFILTER& FILTER);

/// The slots among COUNT consecutive ones from BYTES (the first at root-scan position FIRST) whose
/// name could be typed and that score as plausible, as candidates at the end of FOUND, in order.
/// PASSED is the caller's room for the first look's results. Reads only LOOK and the slots.
void FILTERSLOTS(const PASSLOOK& LOOK, const uint8_t* BYTES, const uint32_t& COUNT,
                 const uint64_t& FIRST, std::vector<uint32_t>& PASSED,
                 std::vector<CANDIDATE>& FOUND);

/// Puts the candidates FOUND into FILTER, in their order, and forgets them.
void FILTERCANDIDATES(NAMEFILTER& FILTER, std::vector<CANDIDATE>& FOUND);

/// Whether FILTER may hold the name whose hash is HASH: false when no candidate had it.
bool FILTERMAYHOLD(const NAMEFILTER& FILTER, const uint64_t& HASH);

/// The hash of the typed name NAME, the same as the pass gives a slot of that name.
uint64_t TYPEDNAMEHASH(const std::string& NAME);

/// The hash of the name a deleted slot that NAME may name stands under: its "?" form, the first
/// character lost.
uint64_t DELETEDNAMEHASH(const std::string& NAME);
