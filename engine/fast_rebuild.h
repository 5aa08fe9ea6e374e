// Rebuilding the script of the top request from the cells the winners lead to.
#pragma once

#include <cstdint>

#include "engine/fast_reach.h"
#include "engine/fast_first.h"
#include "model/records.h"

namespace fast {

/// The script and anchors of the top request (source s, target d), from the cells w
/// walked down from it. src and dst are the top-level token forests.
anchored rebuild(forests& f, const reach& r, const walked& w, std::uint32_t s, std::uint32_t d,
                 const forest& src, const forest& dst);

/// The depth of a cell's first request: its target root's.
std::int32_t first_depth(const reach& r, const walked_cell& c);

/// All nodes of two equal forests paired in order: the anchors when nothing changes.
void match_equal(const forest& src, const forest& dst, std::vector<anchor>& out);

}  // namespace fast
