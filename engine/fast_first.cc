// The walk down the winners, and the replay of the request order that finds the first
// request of each cell met. The replay makes the requests exactly as the recursion
// does (left parts, children, insert, delete; an equal pair or a cell already met
// makes none) but computes nothing: one bit per cell says whether it was met. It
// stops as soon as every walked cell has been met, and it does not go on from a cell
// that cannot lead to a walked cell not yet met: what such a cell asks for cannot lead
// to one either, so skipping it changes no walked cell's first request. A cell can
// lead to another only if its source forest leads to the other's and its column to
// the other's column; these two relations are small and worked out first.
#include "engine/fast_first.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace fast {

namespace {

constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();

// The cells met so far, in tiles of 32 x 32 bits (a tile's row is one word), so that
// requests along the chains of forests stay near each other.
class met_bits {
 public:
  met_bits(std::size_t rows, std::size_t cols) : row_(rows), col_(cols) {
    const std::size_t across = (cols + 31) / 32, down = (rows + 31) / 32;
    for (std::size_t s = 0; s < rows; ++s) row_[s] = (s / 32) * across * 32 + s % 32;
    for (std::size_t c = 0; c < cols; ++c) col_[c] = (c / 32) * 32;
    words_.reset(static_cast<std::uint32_t*>(std::calloc(down * across * 32, 4)));
    if (!words_) throw std::bad_alloc();
  }
  bool met(std::uint32_t s, std::uint32_t col) const {
    return words_[row_[s] + col_[col]] >> (col % 32) & 1;
  }
  /// Marks cell (s, col) met; false if it already was.
  bool mark(std::uint32_t s, std::uint32_t col) {
    std::uint32_t& w = words_[row_[s] + col_[col]];
    const std::uint32_t bit = std::uint32_t{1} << (col % 32);
    if (w & bit) return false;
    w |= bit;
    return true;
  }
  static std::size_t bytes(std::size_t rows, std::size_t cols) {
    return (rows + 31) / 32 * ((cols + 31) / 32) * 32 * 4 + (rows + cols) * sizeof(std::size_t);
  }

 private:
  struct release {
    void operator()(std::uint32_t* p) const { std::free(p); }
  };
  std::vector<std::size_t> row_, col_;
  std::unique_ptr<std::uint32_t[], release> words_;
};

// Which walked cells each source forest and each column leads to, as sets of bits.
class leads_to {
 public:
  leads_to(const reach& r, const std::vector<std::uint64_t>& keys, std::size_t cols,
           const std::vector<std::uint32_t>& rows_up, const std::vector<std::uint32_t>& cols_up)
      : words_((keys.size() + 63) / 64) {
    if (words_ > most_words(r.s_id.size(), cols)) return;  // every cell may lead on
    rows_.assign(r.s_id.size() * words_, 0);
    cols_.assign(cols * words_, 0);
    unmet_.assign(words_, 0);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const std::uint64_t bit = std::uint64_t{1} << (i % 64);
      rows_[keys[i] / cols * words_ + i / 64] |= bit;
      cols_[keys[i] % cols * words_ + i / 64] |= bit;
      unmet_[i / 64] |= bit;
    }
    // Smallest forests first: what a forest leads to is known before it is needed.
    for (std::uint32_t s : rows_up)
      if (s) join(rows_, s, {r.s_left[s], r.s_kids[s], r.s_reduced[s]});
    for (std::uint32_t c : cols_up)
      if (c) {
        const std::uint32_t d = r.col_rep(c);
        join(cols_, c, {r.d_col[r.d_left[d]], r.d_col[r.d_kids[d]], r.d_col[r.d_insert[d]]});
      }
  }
  void met(std::size_t i) {
    if (!unmet_.empty()) unmet_[i / 64] &= ~(std::uint64_t{1} << (i % 64));
  }
  /// The most words a set may take: 16, or as many as keep the sets within the size
  /// of the met bits. Without the sets the replay may make a request of every cell.
  static std::size_t most_words(std::size_t rows, std::size_t cols) {
    return std::max<std::size_t>(16, rows * cols / (64 * (rows + cols)));
  }
  static std::size_t bytes(std::size_t rows, std::size_t cols) {
    return (rows + cols + 1) * most_words(rows, cols) * sizeof(std::uint64_t);
  }
  bool useful(std::uint32_t s, std::uint32_t col) const {
    if (unmet_.empty()) return true;
    const std::uint64_t *a = &rows_[s * words_], *b = &cols_[col * words_];
    for (std::size_t w = 0; w < words_; ++w)
      if (a[w] & b[w] & unmet_[w]) return true;
    return false;
  }

 private:
  void join(std::vector<std::uint64_t>& sets, std::uint32_t to,
            std::initializer_list<std::uint32_t> from) {
    for (std::uint32_t x : from)
      for (std::size_t w = 0; w < words_; ++w) sets[to * words_ + w] |= sets[x * words_ + w];
  }
  std::size_t words_;
  std::vector<std::uint64_t> rows_, cols_, unmet_;
};

}  // namespace

std::array<std::uint32_t, 3> walked::from_table(const reach& r, const table& t, std::uint32_t s,
                                                std::uint32_t col) {
  const std::uint32_t d = r.col_rep(col);
  const std::uint32_t left = d ? r.d_col[r.d_left[d]] : 0, kids = d ? r.d_col[r.d_kids[d]] : 0,
                      insert = d ? r.d_col[r.d_insert[d]] : 0;
  std::array<std::uint32_t, 3> out{none, none, none};
  if (s && d)
    out[0] = t.count(r.s_left[s], left) + t.count(r.s_kids[s], kids) + (r.s_label[s] != r.d_label[d]);
  if (d) out[1] = t.count(s, insert) + 1;
  if (s) out[2] = t.count(r.s_reduced[s], col) + 1;
  return out;
}

walked::walked(const reach& r, const std::vector<std::uint32_t>& rows_up,
               const std::vector<std::uint32_t>& cols_up, const candidates& counts,
               std::uint32_t s, std::uint32_t col)
    : cols_(r.columns()), rows_up_(rows_up), cols_up_(cols_up) {
  auto trivial = [&](std::uint32_t s, std::uint32_t col) {
    return r.s_plain[s] == r.col_plain[col];
  };
  std::vector<std::pair<std::uint32_t, std::uint32_t>> stack;
  if (!trivial(s, col)) stack.push_back({s, col});
  auto ask = [&](std::uint32_t s, std::uint32_t col) {
    if (!trivial(s, col) && !cells_.count(key(s, col))) stack.push_back({s, col});
  };
  while (!stack.empty()) {
    auto [s, col] = stack.back();
    stack.pop_back();
    if (cells_.count(key(s, col))) continue;
    const std::uint32_t d = r.col_rep(col);
    const std::uint32_t left = d ? r.d_col[r.d_left[d]] : 0, kids = d ? r.d_col[r.d_kids[d]] : 0,
                        insert = d ? r.d_col[r.d_insert[d]] : 0;
    const auto [pairing, ins, remove] = counts(s, col);
    const pick winner = choose(pairing, ins, remove);
    cells_.emplace(key(s, col), walked_cell{winner, 0, 0, static_cast<std::uint32_t>(keys_.size())});
    keys_.push_back(key(s, col));
    switch (winner) {
      case pick::insert:
        ask(s, insert);
        break;
      case pick::remove:
        ask(r.s_reduced[s], col);
        break;
      case pick::pairing:
        ask(r.s_kids[s], kids);
        ask(r.s_left[s], left);
        break;
    }
  }
}

std::size_t walked::replay_bytes(const reach& r) {
  return met_bits::bytes(r.s_id.size(), r.columns()) + leads_to::bytes(r.s_id.size(), r.columns());
}

void walked::find_first_requests(const reach& r, std::uint32_t s, std::uint32_t d,
                                 std::uint32_t bounds) {
  std::size_t left = cells_.size();
  if (left == 0) return;
  met_bits met(r.s_id.size(), cols_);
  leads_to leads(r, keys_, cols_, rows_up_, cols_up_);
  // Rows and columns with a walked cell: only their cells are looked up.
  std::vector<bool> row_walked(r.s_id.size()), col_walked(cols_);
  for (std::uint64_t k : keys_) row_walked[k / cols_] = true, col_walked[k % cols_] = true;
  struct request {
    std::uint32_t s, d, bounds;
  };
  std::vector<request> stack{{s, d, bounds}};
  while (!stack.empty()) {
    const request x = stack.back();
    stack.pop_back();
    if (r.s_plain[x.s] == r.d_plain[x.d]) continue;
    const std::uint32_t col = r.d_col[x.d];
    if (!met.mark(x.s, col)) continue;
    if (row_walked[x.s] && col_walked[col]) {
      if (auto it = cells_.find(key(x.s, col)); it != cells_.end()) {
        it->second.target = x.d, it->second.bounds = x.bounds;
        leads.met(it->second.index);
        if (--left == 0) return;
      }
    }
    if (!leads.useful(x.s, col)) continue;
    // Pushed in reverse, so that the left parts are asked first. A request that is
    // trivial or met already is not pushed: it would make no requests when its turn came.
    auto ask = [&](std::uint32_t s, std::uint32_t d, std::uint32_t bounds) {
      if (r.s_plain[s] != r.d_plain[d] && !met.met(s, r.d_col[d])) stack.push_back({s, d, bounds});
    };
    if (x.s) ask(r.s_reduced[x.s], x.d, r.p_reduced_bounds[x.s]);
    if (x.d) ask(x.s, r.d_insert[x.d], x.bounds);
    if (x.s && x.d) {
      ask(r.s_kids[x.s], r.d_kids[x.d], r.p_kids_bounds[x.s]);
      ask(r.s_left[x.s], r.d_left[x.d], r.p_left_bounds[x.s]);
    }
  }
}

}  // namespace fast
