// Rebuilding the script of the top request from the filled result table.
#pragma once

#include <cstdint>

#include "engine/fast_reach.h"
#include "engine/fast_table.h"
#include "model/records.h"

namespace fast {

/// The script and anchors of the request (source s, target d, bounds top), walking the
/// winners down from it. src and dst are the top-level token forests.
anchored rebuild(forests& f, const reach& r, const table& t, std::uint32_t s, std::uint32_t d,
                 line_bounds top, const forest& src, const forest& dst);

/// All nodes of two equal forests paired in order: the anchors when nothing changes.
void match_equal(const forest& src, const forest& dst, std::vector<anchor>& out);

}  // namespace fast
