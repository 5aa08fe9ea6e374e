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

struct line_bounds {
  std::int32_t lo, hi;
};

struct reach {
  // Source forests.
  std::vector<id> s_id;                                  // identity in forests
  std::vector<std::uint32_t> s_left, s_kids, s_reduced;  // left part, root's children, root deleted
  std::vector<id> s_plain, s_label;
  std::vector<std::int32_t> s_first, s_rootline, s_last;  // first line, root's line, last line
  // Target forests (with depths).
  std::vector<id> d_id;
  std::vector<std::uint32_t> d_left, d_kids, d_insert;  // left part, paired children, root inserted
  std::vector<id> d_plain, d_label;
  std::vector<std::int32_t> d_depth;     // depth of the rightmost root
  std::vector<std::uint32_t> d_col;      // column of the result table
  std::vector<std::uint32_t> d_variant;  // which of its column's target forests it is
  // Columns: their target forests (the first one represents the column), and their
  // token forest.
  std::vector<std::uint32_t> col_start, col_targets;
  std::vector<id> col_plain;
  std::uint32_t col_rep(std::uint32_t col) const { return col_targets[col_start[col]]; }
  std::size_t columns() const { return col_plain.size(); }
  // Line bounds: per source forest, the distinct bounds its requests can come with, and
  // per source forest p, which of its left part's, children's and reduced forest's
  // bounds its own requests hand on.
  std::vector<std::uint32_t> bounds_start;
  std::vector<line_bounds> bounds;
  std::vector<std::uint32_t> p_left_bounds, p_kids_bounds, p_reduced_bounds;
  std::uint32_t top_bounds = 0;
  line_bounds bounds_at(std::uint32_t s, std::uint32_t i) const {
    return bounds[bounds_start[s] + i];
  }
  /// Rough bytes held by the forests and these arrays.
  std::size_t bytes = 0;
};

/// Everything reachable from source s and target d by a top request with bounds top.
/// Throws too_large when memory_limit (0: none) is passed on the way.
reach reachable(forests& f, id s, id d, line_bounds top, std::size_t memory_limit);

}  // namespace fast
