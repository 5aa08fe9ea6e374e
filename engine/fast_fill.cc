// The fill of the count table. A cell's count is the smallest of its three
// candidates: the pairing (left parts, then the roots' children, plus a modify when
// the root labels differ), the insert of the target's root and the delete of the
// source's root. Every forest a cell asks for has fewer tokens than the cell's own on
// that side, so in fill order it lies in an earlier row, or in the same row further
// left. Equal forests need no check: their count comes out 0.
//
// The table is cut into tiles, and a thread takes the next row of tiles and fills it
// from left to right, each tile once the row of tiles above it has passed it: then
// every earlier row has, too. One thread simply goes row of tiles by row of tiles.
#include "engine/fast_fill.h"

#include <algorithm>
#include <atomic>
#include <numeric>
#include <thread>

namespace fast {

namespace {

// Where a column's requests go, as positions in fill order, and its root's label.
struct column_moves {
  std::uint32_t left, kids, insert;
  id label;
};

constexpr std::size_t tile_rows = 8, tile_cols = 256;

template <class T>
class filler {
 public:
  filler(const reach& r, table& t) : r_(r), t_(t), cells_(t.cells<T>()), cols_(t.cols()) {
    moves_.resize(cols_);
    for (std::size_t q = 1; q < cols_; ++q) {
      std::uint32_t d = r.col_rep(t.col_at(q));
      moves_[q] = {t.col_of(r.d_col[r.d_left[d]]), t.col_of(r.d_col[r.d_kids[d]]),
                   t.col_of(r.d_col[r.d_insert[d]]), r.d_label[d]};
    }
  }

  // Cells [q0, q1) of row p.
  void row(std::size_t p, std::size_t q0, std::size_t q1) const {
    const std::uint32_t s = t_.row_at(p);
    T* cur = cells_ + p * cols_;
    if (s == 0) {  // the empty source: inserts only
      for (std::size_t q = q0; q < q1; ++q) cur[q] = q ? cur[moves_[q].insert] + 1 : 0;
      return;
    }
    const T* left = at(r_.s_left[s]);
    const T* kids = at(r_.s_kids[s]);
    const T* reduced = at(r_.s_reduced[s]);
    const id label = r_.s_label[s];
    std::size_t q = q0;
    if (q == 0) cur[q++] = static_cast<T>(reduced[0] + 1);  // the empty target: deletes
    for (; q < q1; ++q) {
      const column_moves& m = moves_[q];
      std::uint32_t pairing = std::uint32_t{left[m.left]} + kids[m.kids] + (label != m.label);
      std::uint32_t insert = std::uint32_t{cur[m.insert]} + 1;
      std::uint32_t remove = std::uint32_t{reduced[q]} + 1;
      cur[q] = static_cast<T>(std::min(pairing, std::min(insert, remove)));
    }
  }

  void tiles(unsigned threads, const limits& lim) const {
    const std::size_t rows = t_.rows();
    const std::size_t bands = (rows + tile_rows - 1) / tile_rows;
    const std::size_t tiles = (cols_ + tile_cols - 1) / tile_cols;
    std::vector<std::atomic<std::uint32_t>> passed(bands);  // tiles done per band
    std::atomic<std::size_t> next{0}, bands_done{0};
    auto work = [&](bool main) {
      for (std::size_t b; (b = next.fetch_add(1)) < bands;) {
        const std::size_t p0 = b * tile_rows, p1 = std::min(rows, p0 + tile_rows);
        for (std::uint32_t j = 0; j < tiles; ++j) {
          if (b > 0)
            for (std::uint32_t seen; (seen = passed[b - 1].load(std::memory_order_acquire)) <= j;)
              passed[b - 1].wait(seen, std::memory_order_acquire);
          const std::size_t q0 = j * tile_cols, q1 = std::min(cols_, q0 + tile_cols);
          for (std::size_t p = p0; p < p1; ++p) row(p, q0, q1);
          passed[b].store(j + 1, std::memory_order_release);
          passed[b].notify_all();
        }
        std::size_t done = bands_done.fetch_add(1) + 1;
        if (main && lim.progress)
          lim.progress(std::uint64_t{std::min(rows, done * tile_rows)} * cols_,
                       std::uint64_t{rows} * cols_);
      }
    };
    std::vector<std::jthread> helpers;
    try {
      for (unsigned i = 1; i < threads; ++i) helpers.emplace_back(work, false);
    } catch (const std::system_error&) {
      // Fewer threads than asked for: those that started share the work.
    }
    work(true);
  }

 private:
  const T* at(std::uint32_t s) const { return cells_ + std::size_t{t_.row_of(s)} * cols_; }

  const reach& r_;
  const table& t_;
  T* cells_;
  std::size_t cols_;
  std::vector<column_moves> moves_;
};

template <class T>
void fill_as(const reach& r, table& t, unsigned threads, const limits& lim) {
  filler<T> f(r, t);
  f.tiles(t.rows() * t.cols() >= lim.threaded_from ? std::max(threads, 1u) : 1, lim);
}

std::vector<std::uint32_t> by_tokens(std::size_t n, auto tokens) {
  std::vector<std::uint32_t> order(n);
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return tokens(a) < tokens(b); });
  return order;
}

}  // namespace

table make_table(const forests& f, const reach& r, bool wide) {
  auto rows = by_tokens(r.s_id.size(), [&](std::uint32_t s) { return f.src(r.s_id[s]).tokens; });
  auto cols = by_tokens(r.columns(),
                        [&](std::uint32_t c) { return f.dst(r.d_id[r.col_rep(c)]).tokens; });
  return table(std::move(rows), std::move(cols), wide);
}

void fill(const reach& r, table& t, unsigned threads, const limits& lim) {
  if (t.wide())
    fill_as<std::uint32_t>(r, t, threads, lim);
  else
    fill_as<std::uint16_t>(r, t, threads, lim);
}

}  // namespace fast
