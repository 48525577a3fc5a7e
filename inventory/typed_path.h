#pragma once
// The path the user typed: resolved as the one-file walk resolves it, by the root scan's own
// choice and the folder search's own verdict on each slot.

#include <cstdint>

#include "inventory/walk_state.h"
#include "recovery/path_parser.h"

/// Resolves the COUNT elements of a typed path (ELEMENTS[1] to [COUNT]); the entry it names becomes
/// W.ALL's top (TOP, TOPPATH), fetched as typed when it is live. False when the one-file walk
/// finds nothing there.
bool RESOLVETYPEDPATH(WALKSTATE& W, const PATHLIST& ELEMENTS, const int16_t& COUNT);
