// The bounded search. Why an answer is right, for a cell whose count C is at most cap:
// the candidate that gives C is asked with a cap at least C less what the cell adds
// (the caps only shrink to one below the best count found so far, and a candidate
// that ties that count is not needed for the count); of a pairing, the left part is
// asked with cap less the children's lower bound, the children with what the left
// part leaves. So by induction on the forests' size every candidate at most its cap
// comes out exact, and the smallest of them is C. A candidate that comes out as a
// bound is greater than the cap it was asked with, so it cannot be smaller than C.
#include "engine/fast_bound.h"

#include <algorithm>
#include <cstddef>

namespace fast {

namespace {

constexpr std::uint64_t no_key = ~std::uint64_t{0};
constexpr std::uint32_t exact_bit = 0x80000000u;
// The search recurses once per cell on its way down; past this much of the stack it
// gives up rather than risk a thread's (which may be as small as 2 MB).
constexpr std::ptrdiff_t most_stack = std::ptrdiff_t{1} << 20;

const char* frame() { return static_cast<const char*>(__builtin_frame_address(0)); }

// A cell asked again with a larger cap is worked out again: the search also gives up
// after this many workings per cell it may hold, so that it never costs much more than
// the fill it would spare.
constexpr std::size_t steps_per_cell = 4;

struct gave_up {};

std::uint32_t difference(std::uint32_t a, std::uint32_t b) { return a > b ? a - b : b - a; }

}  // namespace

bounded::bounded(const forests& f, const reach& r, std::size_t most_cells)
    : r_(r), cols_(r.columns()), most_cells_(most_cells), most_steps_(steps_per_cell * most_cells) {
  s_nodes_.reserve(r.s_id.size());
  for (id s : r.s_id) s_nodes_.push_back(f.src(s).tokens / 2);
  c_nodes_.reserve(r.columns());
  for (std::uint32_t c = 0; c < r.columns(); ++c) c_nodes_.push_back(f.dst(r.d_id[r.col_rep(c)]).tokens / 2);
  keys_.assign(1024, no_key);
  values_.assign(1024, 0);
}

std::size_t bounded::bytes(std::size_t n) {
  // At most half the slots in use, and the slots double as they grow.
  return n * 4 * (sizeof(std::uint64_t) + sizeof(std::uint32_t));
}

std::size_t bounded::slot(std::uint64_t key) const {
  const std::size_t mask = keys_.size() - 1;
  std::size_t i = (key * 0x9e3779b97f4a7c15ull >> 20) & mask;
  while (keys_[i] != key && keys_[i] != no_key) i = (i + 1) & mask;
  return i;
}

void bounded::grow() {
  std::vector<std::uint64_t> keys(keys_.size() * 2, no_key);
  std::vector<std::uint32_t> values(values_.size() * 2, 0);
  keys.swap(keys_);
  values.swap(values_);
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (keys[i] != no_key) {
      const std::size_t j = slot(keys[i]);
      keys_[j] = keys[i];
      values_[j] = values[i];
    }
}

bounded::answer bounded::bound(std::uint32_t s, std::uint32_t col, std::int64_t cap) {
  if (r_.s_plain[s] == r_.col_plain[col]) return {0, true};
  if (s == 0) return {c_nodes_[col], c_nodes_[col] <= cap};  // inserts only
  if (col == 0) return {s_nodes_[s], s_nodes_[s] <= cap};    // deletes only
  std::uint32_t low = difference(s_nodes_[s], c_nodes_[col]);
  if (low > cap) return {low, false};
  const std::uint64_t key = std::uint64_t{s} * cols_ + col;
  std::size_t i = slot(key);
  if (keys_[i] == key) {
    const std::uint32_t v = values_[i];
    if (v & exact_bit) {
      const std::uint32_t count = v & ~exact_bit;
      return {count, count <= cap};
    }
    if (v > cap) return {v, false};
    low = std::max(low, v);
  }
  if (stack_top_ - frame() > most_stack || ++steps_ > most_steps_) throw gave_up{};
  const std::uint32_t d = r_.col_rep(col);
  std::uint32_t best = larger, least = larger;  // best exact count, least bound
  std::int64_t c = cap;
  {  // pairing: left parts, then the children
    const std::uint32_t sk = r_.s_kids[s], ck = r_.d_col[r_.d_kids[d]];
    const std::uint32_t mod = r_.s_label[s] != r_.d_label[d];
    const std::uint32_t kids_low = difference(s_nodes_[sk], c_nodes_[ck]);
    const answer left = bound(r_.s_left[s], r_.d_col[r_.d_left[d]], c - mod - kids_low);
    if (!left.exact) {
      least = std::min(least, left.count + mod + kids_low);
    } else {
      const answer kids = bound(sk, ck, c - mod - left.count);
      const std::uint32_t v = left.count + kids.count + mod;
      if (kids.exact)
        best = v, c = std::int64_t{v} - 1;
      else
        least = std::min(least, v);
    }
  }
  {  // insert of the target's root
    const answer a = bound(s, r_.d_col[r_.d_insert[d]], c - 1);
    if (a.exact)
      best = a.count + 1, c = std::int64_t{best} - 1;
    else
      least = std::min(least, a.count + 1);
  }
  {  // delete of the source's root
    const answer a = bound(r_.s_reduced[s], col, c - 1);
    if (a.exact)
      best = a.count + 1, c = std::int64_t{best} - 1;
    else
      least = std::min(least, a.count + 1);
  }
  std::uint32_t value;
  answer out;
  if (best != larger) {
    value = best | exact_bit, out = {best, true};
  } else {
    const std::uint32_t b = std::max(low, least);
    value = b, out = {b, false};
  }
  i = slot(key);  // the table may have grown meanwhile
  if (keys_[i] != key) {
    if (used_ >= most_cells_) throw gave_up{};
    if (2 * (used_ + 1) > keys_.size()) {
      grow();
      i = slot(key);
    }
    keys_[i] = key;
    ++used_;
  }
  values_[i] = value;
  return out;
}

bool bounded::solve(std::uint32_t s, std::uint32_t col) {
  try {
    stack_top_ = frame();
    for (std::int64_t cap = 16;; cap *= 2) {
      if (bound(s, col, cap).exact) return true;
    }
  } catch (const gave_up&) {
    return false;
  }
}

std::uint32_t bounded::exact(std::uint32_t s, std::uint32_t col) const {
  if (r_.s_plain[s] == r_.col_plain[col]) return 0;
  if (s == 0) return c_nodes_[col];
  if (col == 0) return s_nodes_[s];
  const std::uint64_t key = std::uint64_t{s} * cols_ + col;
  const std::size_t i = slot(key);
  return keys_[i] == key && values_[i] & exact_bit ? values_[i] & ~exact_bit : larger;
}

std::array<std::uint32_t, 3> bounded::candidates(std::uint32_t s, std::uint32_t col) {
  std::array<std::uint32_t, 3> out{larger, larger, larger};
  if (failed_) return out;
  try {
    stack_top_ = frame();
    return candidates_of(s, col);
  } catch (const gave_up&) {
    failed_ = true;
    return out;
  }
}

std::array<std::uint32_t, 3> bounded::candidates_of(std::uint32_t s, std::uint32_t col) {
  // Asked again with the cell's own count as the cap, every candidate that ties it
  // comes out exact as well. The cell's count is known: it is asked with its own
  // count or more, which its cell's winner or the top request showed.
  std::array<std::uint32_t, 3> out{larger, larger, larger};
  const std::uint32_t known = exact(s, col);
  if (known == larger) {
    failed_ = true;
    return out;
  }
  const std::int64_t count = known;
  const std::uint32_t d = r_.col_rep(col);
  if (s && d) {
    const std::uint32_t mod = r_.s_label[s] != r_.d_label[d];
    const answer left = bound(r_.s_left[s], r_.d_col[r_.d_left[d]], count - mod);
    if (left.exact) {
      const answer kids = bound(r_.s_kids[s], r_.d_col[r_.d_kids[d]], count - mod - left.count);
      if (kids.exact) out[0] = left.count + kids.count + mod;
    }
  }
  if (d) {
    const answer a = bound(s, r_.d_col[r_.d_insert[d]], count - 1);
    if (a.exact) out[1] = a.count + 1;
  }
  if (s) {
    const answer a = bound(r_.s_reduced[s], col, count - 1);
    if (a.exact) out[2] = a.count + 1;
  }
  return out;
}

}  // namespace fast
