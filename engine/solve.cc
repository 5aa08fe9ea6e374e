// The fast engine: every count in a dense table filled from the smallest forests up,
// the walk down the winners from the top request, the replay of the request order for
// the cells walked, and the rebuild of their script.
#include <algorithm>
#include <limits>
#include <optional>

#include "engine/engine.h"
#include "engine/fast_bound.h"
#include "engine/fast_fill.h"
#include "engine/fast_first.h"
#include "engine/fast_forest.h"
#include "engine/fast_reach.h"
#include "engine/fast_rebuild.h"
#include "engine/fast_table.h"

namespace {

constexpr std::size_t reach_slack = std::size_t{64} << 20;
// How many cells the search from the top down may hold: a share of the table's, and
// this many however small the table.
constexpr std::size_t bounded_share = 4096, bounded_floor = 8192;

}  // namespace

anchored solve(const forest& src, const ints& srclines, const forest& dst, std::int32_t lo,
               std::int32_t hi, const limits& lim, std::size_t* entries) {
  if (entries) *entries = 0;
  anchored out;
  if (src == dst) {
    fast::match_equal(src, dst, out.matches);
    return out;
  }
  // Node counts, and so every count, must fit 31 bits.
  constexpr std::size_t most_tokens = std::numeric_limits<std::int32_t>::max();
  if (src.size() >= most_tokens || dst.size() >= most_tokens)
    throw too_large{std::numeric_limits<std::size_t>::max(), lim.memory};
  fast::forests f;
  fast::id s = f.source(src, srclines);
  fast::id d = f.target(dst);
  // The reach pass goes on a little past the limit, so that a refusal can name what
  // the whole comparison needs rather than what was reached when the limit was.
  const std::size_t reach_limit = lim.memory ? lim.memory + reach_slack : 0;
  fast::reach r = fast::reachable(f, s, d, {lo, hi}, reach_limit);
  // What the table in cells of width w needs, with what byte cells may keep aside and
  // beside the forests; the table and the replay's bits are not held at once.
  auto needs = [&](fast::width w) {
    const std::size_t cells = fast::table::bytes(r.s_id.size(), r.columns(), w);
    if (cells == 0 || cells > std::numeric_limits<std::size_t>::max() / 2)
      throw too_large{std::numeric_limits<std::size_t>::max(), lim.memory};
    const std::size_t aside = w == fast::width::byte ? fast::table::aside_bytes(cells) : 0;
    return std::max(cells + aside, fast::walked::replay_bytes(r)) + r.bytes;
  };
  const fast::width full = fast::table::full_width(src.size() + dst.size());
  // The figure a refusal names is what the pair needs at most, whichever table it
  // turns out to need: a limit set to it suffices.
  const std::size_t most = std::max(needs(fast::width::byte), needs(full));
  auto check = [&](fast::width w) {
    if (lim.memory && needs(w) > lim.memory) throw too_large{most, lim.memory};
  };
  // The top request: dense number 1 on both sides (0 is the empty forest), unless empty.
  const std::uint32_t top_s = s == fast::empty ? 0 : 1, top_d = d == fast::empty ? 0 : 1;
  std::optional<fast::walked> w;
  // The table lives only until the winners are walked.
  auto fill_and_walk = [&](fast::width cells) {
    fast::table t = fast::make_table(f, r, cells);
    if (!fast::fill(r, t, lim.threads, lim)) {
      if (lim.cancel && lim.cancel->load()) throw cancelled{};
      return false;
    }
    std::vector<std::uint32_t> rows, cols;
    for (std::size_t p = 0; p < t.rows(); ++p) rows.push_back(t.row_at(p));
    for (std::size_t q = 0; q < t.cols(); ++q) cols.push_back(t.col_at(q));
    w.emplace(r, rows, cols,
              [&](std::uint32_t s, std::uint32_t col) { return fast::walked::from_table(r, t, s, col); },
              top_s, r.d_col[top_d]);
    return true;
  };
  check(fast::width::byte);
  std::size_t filled = r.s_id.size() * r.columns();
  {
    // First the counts from the top down, as far as they can matter, for at most a
    // small share of the table's cells; when that does not suffice, the whole table.
    // Near-identical pairs need a few hundred cells of millions; pairs that differ
    // much give up after a small part of the time their fill takes.
    const std::size_t cells = r.s_id.size() * r.columns();
    fast::bounded b(f, r, std::max(cells / bounded_share, bounded_floor));
    if (b.solve(top_s, r.d_col[top_d])) {
      const fast::order o = fast::fill_order(f, r);
      w.emplace(r, o.rows, o.cols, [&](std::uint32_t s, std::uint32_t col) { return b.candidates(s, col); },
                top_s, r.d_col[top_d]);
      if (b.failed())
        w.reset();
      else
        filled = b.cells();
    }
  }
  if (!w && !fill_and_walk(fast::width::byte)) {
    check(full);
    fill_and_walk(full);
  }
  w->find_first_requests(r, top_s, top_d, r.top_bounds);
  if (entries) *entries = filled;
  if (lim.progress) lim.progress(filled, filled);
  return fast::rebuild(f, r, *w, top_s, top_d, src, dst);
}
