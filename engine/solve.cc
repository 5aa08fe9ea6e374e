// The fast engine: the document's requests in the document's order, on a dense result
// table, without recursion on the call stack; then the walk down the winners.
#include <limits>

#include "engine/engine.h"
#include "engine/fast_forest.h"
#include "engine/fast_reach.h"
#include "engine/fast_rebuild.h"
#include "engine/fast_table.h"

namespace fast {

namespace {

constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();  // unavailable
constexpr std::uint64_t progress_every = 1 << 16;

// One request in progress: its key, its bounds (by their number for its source
// forest), how far it has got, and the counts of the candidates so far.
struct frame {
  std::uint32_t s, d, bounds, stage, pairing, insert;
};

// Fills the cells of every request that the top request (s, d) makes, in the order the
// recursion would make them. Returns the number of cells filled.
[[gnu::noinline]] std::size_t fill(const reach& r, table& t, std::uint32_t s, std::uint32_t d,
                                   const limits& lim, std::uint64_t total) {
  std::vector<frame> stack;
  std::uint32_t ret = 0;  // the count of the request last answered
  std::size_t filled = 0;
  // Answers a request at once (trivial or stored), or puts it on the stack.
  auto ask = [&](std::uint32_t s, std::uint32_t d, std::uint32_t bounds) {
    if (r.s_plain[s] == r.d_plain[d]) {
      ret = 0;
      return;
    }
    const std::size_t i = t.index(s, r.d_col[d]);
    if (const cell c = t.at(i); table::filled(c)) {
      ret = t.count(i, c);
      return;
    }
    stack.push_back({s, d, bounds, 0, 0, 0});
  };
  ask(s, d, r.top_bounds);
  // Each stage takes the answer of the request the previous stage asked for. Asking
  // may grow the stack, so f is not used after ask.
  while (!stack.empty()) {
    frame& f = stack.back();
    switch (f.stage) {
      case 0:  // pairing: left parts first
        if (f.s && f.d) {
          f.stage = 1;
          ask(r.s_left[f.s], r.d_left[f.d], r.p_left_bounds[f.s]);
        } else {
          f.pairing = none;
          f.stage = 3;
        }
        continue;
      case 1:  // then the children
        f.pairing = ret;
        f.stage = 2;
        ask(r.s_kids[f.s], r.d_kids[f.d], r.p_kids_bounds[f.s]);
        continue;
      case 2:
        f.pairing += ret + (r.s_label[f.s] != r.d_label[f.d]);
        f.stage = 3;
        continue;
      case 3:  // then the insert
        f.stage = 4;
        if (f.d) {
          ask(f.s, r.d_insert[f.d], f.bounds);
        } else {
          ret = none;
        }
        continue;
      case 4:  // then the delete
        f.insert = ret == none ? none : ret + 1;
        f.stage = 5;
        if (f.s) {
          ask(r.s_reduced[f.s], f.d, r.p_reduced_bounds[f.s]);
        } else {
          ret = none;
        }
        continue;
      default: {
        std::uint32_t remove = ret == none ? none : ret + 1;
        pick winner = choose(f.pairing, f.insert, remove);
        std::uint32_t count = winner == pick::insert   ? f.insert
                              : winner == pick::remove ? remove
                                                       : f.pairing;
        t.store(t.index(f.s, r.d_col[f.d]), count, winner, r.d_variant[f.d],
                winner == pick::insert ? f.bounds : 0);
        ret = count;
        stack.pop_back();
        if (++filled % progress_every == 0 && lim.progress) lim.progress(filled, total);
      }
    }
  }
  return filled;
}

}  // namespace

}  // namespace fast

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
  fast::reach r = fast::reachable(f, s, d, {lo, hi}, lim.memory);
  std::size_t cells = fast::table::bytes(r.s_id.size(), r.columns());
  std::size_t needed = cells + r.bytes;
  if (cells == 0 || needed < cells)
    throw too_large{std::numeric_limits<std::size_t>::max(), lim.memory};
  if (lim.memory && needed > lim.memory) throw too_large{needed, lim.memory};
  fast::table t(r.s_id.size(), r.columns());
  // The top request: dense number 1 on both sides (0 is the empty forest), unless empty.
  std::uint32_t top_s = s == fast::empty ? 0 : 1, top_d = d == fast::empty ? 0 : 1;
  std::size_t filled =
      fast::fill(r, t, top_s, top_d, lim, std::uint64_t{r.s_id.size()} * r.columns());
  if (entries) *entries = filled;
  if (lim.progress) lim.progress(filled, filled);
  return fast::rebuild(f, r, t, top_s, top_d, src, dst);
}
