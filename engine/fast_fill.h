// The fill of the count table: every cell from the cells it depends on, row by row
// in fill order, on one thread or tile by tile on several.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/engine.h"
#include "engine/fast_forest.h"
#include "engine/fast_reach.h"
#include "engine/fast_table.h"

namespace fast {

/// The source forests and the columns of reach r in fill order: by their tokens (a
/// stable sort, so the empty forest comes first on both sides).
struct order {
  std::vector<std::uint32_t> rows, cols;
};
order fill_order(const forests& f, const reach& r);

/// The empty count table of reach r: source forests and columns ordered by their
/// tokens (a stable sort, so the empty forest comes first on both sides), in cells
/// of width w.
table make_table(const forests& f, const reach& r, width w);

/// Fills every cell of t with its count: the number of operations of the smallest
/// script between its two forests. Counts depend on the key alone, so the table is
/// the same for every number of threads (0 or 1: this one alone; tables under
/// lim.threaded_from cells always fill on this one). False when t has byte cells and
/// too many counts did not fit them: the table is then incomplete.
bool fill(const reach& r, table& t, unsigned threads, const limits& lim);

}  // namespace fast
