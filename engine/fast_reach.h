// The forests one comparison can reach, numbered densely from 0 (the empty forest),
// with every move of the recursion precomputed, so that the fill and the rebuild walk
// only index arrays. Source forests carry lines; target forests carry depths, and the
// result table has one column per distinct target token forest.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/engine.h"
#include "engine/fast_forest.h"

namespace fast {

struct reach {
  // Source forests.
  std::vector<id> s_id;  // identity in forests
  std::vector<std::uint32_t> s_left, s_kids, s_reduced;  // left part, root's children, root deleted
  std::vector<id> s_plain, s_label;
  std::vector<std::int32_t> s_first, s_rootline, s_last;  // first line, root's line, last line
  // Target forests (with depths).
  std::vector<id> d_id;
  std::vector<std::uint32_t> d_left, d_kids, d_insert;  // left part, paired children, root inserted
  std::vector<id> d_plain, d_label;
  std::vector<std::int32_t> d_depth;  // depth of the rightmost root
  std::vector<std::uint32_t> d_col;   // column of the result table
  // Columns: one target forest per column, and its token forest.
  std::vector<std::uint32_t> col_rep;
  std::vector<id> col_plain;
  /// Rough bytes held by the forests and these arrays.
  std::size_t bytes = 0;
};

/// Everything reachable from source s and target d. Throws too_large when memory_limit
/// (0: none) is passed on the way.
reach reachable(forests& f, id s, id d, std::size_t memory_limit);

}  // namespace fast

namespace fast {

/// Line bounds are named by where they come from: 0 is the top request's; for source
/// forest s, left_bounds(s) are its pairing's left-part bounds (first line, root's
/// line) and kids_bounds(s) those of its pairing's children and of its delete (root's
/// line, last line).
inline std::uint32_t left_bounds(std::uint32_t s) { return 1 + 2 * s; }
inline std::uint32_t kids_bounds(std::uint32_t s) { return 2 + 2 * s; }

struct line_bounds {
  std::int32_t lo, hi;
};
inline line_bounds bounds_of(const reach& r, std::uint32_t b, line_bounds top) {
  if (b == 0) return top;
  std::uint32_t s = (b - 1) / 2;
  if (b % 2) return {r.s_first[s], r.s_rootline[s]};
  return {r.s_rootline[s], r.s_last[s]};
}

}  // namespace fast
