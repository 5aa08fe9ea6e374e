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

// Where a column's requests go, as positions in fill order, its root's label, and
// the node counts of it and of those columns.
struct column_moves {
  std::uint32_t left, kids, insert;
  id label;
  std::uint32_t nodes, left_nodes, kids_nodes, insert_nodes;
};

constexpr std::size_t tile_rows = 8, tile_cols = 256;

std::uint32_t difference(std::uint32_t a, std::uint32_t b) { return a > b ? a - b : b - a; }

// Reading and writing counts in cells of type T of row position p: as they are, or for
// bytes, less the difference of node counts, with 255 for a rest kept aside.
template <class T>
struct codec {
  static std::uint32_t read(const table&, const T* row, std::size_t, std::uint32_t q,
                            std::uint32_t) {
    return row[q];
  }
  static bool write(table&, T* row, std::size_t, std::uint32_t q, std::uint32_t v,
                    std::uint32_t) {
    row[q] = static_cast<T>(v);
    return true;
  }
};
template <>
struct codec<std::uint8_t> {
  static std::uint32_t read(const table& t, const std::uint8_t* row, std::size_t p,
                            std::uint32_t q, std::uint32_t base) {
    const std::uint8_t v = row[q];
    if (v == table::aside_mark) [[unlikely]]
      return t.aside(p, q) + base;
    return v + base;
  }
  static bool write(table& t, std::uint8_t* row, std::size_t p, std::uint32_t q,
                    std::uint32_t v, std::uint32_t base) {
    const std::uint32_t rest = v - base;  // never below 0: base is a lower bound
    if (rest < table::aside_mark) [[likely]] {
      row[q] = static_cast<std::uint8_t>(rest);
      return true;
    }
    // A rest that does not fit leaves the table incomplete; its cells are never read
    // again, so any value that reads back safely will do.
    const bool kept = t.put_aside(p, q, rest);
    row[q] = kept ? table::aside_mark : 0;
    return kept;
  }
};

template <class T>
class filler {
 public:
  filler(const reach& r, table& t) : r_(r), t_(t), cells_(t.cells<T>()), cols_(t.cols()) {
    moves_.resize(cols_);
    for (std::size_t q = 1; q < cols_; ++q) {
      std::uint32_t d = r.col_rep(t.col_at(q));
      column_moves& m = moves_[q];
      m.left = t.col_of(r.d_col[r.d_left[d]]);
      m.kids = t.col_of(r.d_col[r.d_kids[d]]);
      m.insert = t.col_of(r.d_col[r.d_insert[d]]);
      m.label = r.d_label[d];
      m.nodes = t.col_nodes(q), m.left_nodes = t.col_nodes(m.left);
      m.kids_nodes = t.col_nodes(m.kids), m.insert_nodes = t.col_nodes(m.insert);
    }
  }

  // Cells [q0, q1) of row p; false when a byte table keeps too many counts aside.
  bool row(std::size_t p, std::uint32_t q0, std::uint32_t q1) const {
    using c = codec<T>;
    const std::uint32_t s = t_.row_at(p);
    const std::uint32_t n = t_.row_nodes(p);
    T* cur = cells_ + p * cols_;
    bool ok = true;
    if (s == 0) {  // the empty source: inserts only
      for (std::uint32_t q = q0; q < q1; ++q) {
        const std::uint32_t v =
            q ? c::read(t_, cur, p, moves_[q].insert, moves_[q].insert_nodes) + 1 : 0;
        ok &= c::write(t_, cur, p, q, v, t_.col_nodes(q));
      }
      return ok;
    }
    const std::uint32_t sl = t_.row_of(r_.s_left[s]), sk = t_.row_of(r_.s_kids[s]),
                        sr = t_.row_of(r_.s_reduced[s]);
    const T* left = cells_ + sl * cols_;
    const T* kids = cells_ + sk * cols_;
    const T* reduced = cells_ + sr * cols_;
    const std::uint32_t nl = t_.row_nodes(sl), nk = t_.row_nodes(sk), nr = t_.row_nodes(sr);
    const id label = r_.s_label[s];
    std::uint32_t q = q0;
    if (q == 0) {  // the empty target: deletes only
      ok &= c::write(t_, cur, p, 0, c::read(t_, reduced, sr, 0, nr) + 1, n);
      ++q;
    }
    for (; q < q1; ++q) {
      const column_moves& m = moves_[q];
      const std::uint32_t pairing =
          c::read(t_, left, sl, m.left, difference(nl, m.left_nodes)) +
          c::read(t_, kids, sk, m.kids, difference(nk, m.kids_nodes)) + (label != m.label);
      const std::uint32_t insert =
          c::read(t_, cur, p, m.insert, difference(n, m.insert_nodes)) + 1;
      const std::uint32_t remove = c::read(t_, reduced, sr, q, difference(nr, m.nodes)) + 1;
      ok &= c::write(t_, cur, p, q, std::min(pairing, std::min(insert, remove)),
                     difference(n, m.nodes));
    }
    return ok;
  }

  bool tiles(unsigned threads, const limits& lim) const {
    const std::size_t rows = t_.rows();
    const std::size_t bands = (rows + tile_rows - 1) / tile_rows;
    const std::uint32_t tiles = static_cast<std::uint32_t>((cols_ + tile_cols - 1) / tile_cols);
    std::vector<std::atomic<std::uint32_t>> passed(bands);  // tiles done per band
    std::atomic<std::size_t> next{0}, bands_done{0};
    std::atomic<bool> failed{false};
    auto work = [&](bool main) {
      for (std::size_t b; (b = next.fetch_add(1)) < bands;) {
        const std::size_t p0 = b * tile_rows, p1 = std::min(rows, p0 + tile_rows);
        for (std::uint32_t j = 0; j < tiles; ++j) {
          if (b > 0)
            for (std::uint32_t seen; (seen = passed[b - 1].load(std::memory_order_acquire)) <= j;)
              passed[b - 1].wait(seen, std::memory_order_acquire);
          // After a failure the tiles are only passed, so that no thread waits forever.
          if (lim.cancel && lim.cancel->load(std::memory_order_relaxed))
            failed.store(true, std::memory_order_relaxed);
          if (!failed.load(std::memory_order_relaxed)) {
            const std::uint32_t q0 = j * static_cast<std::uint32_t>(tile_cols),
                                q1 = static_cast<std::uint32_t>(std::min(cols_, q0 + tile_cols));
            bool ok = true;
            for (std::size_t p = p0; p < p1; ++p) ok &= row(p, q0, q1);
            if (!ok) failed.store(true, std::memory_order_relaxed);
          }
          passed[b].store(j + 1, std::memory_order_release);
          passed[b].notify_all();
        }
        std::size_t done = bands_done.fetch_add(1) + 1;
        if (main && lim.progress)
          lim.progress(std::uint64_t{std::min(rows, done * tile_rows)} * cols_,
                       std::uint64_t{rows} * cols_);
      }
    };
    {
      std::vector<std::jthread> helpers;
      try {
        for (unsigned i = 1; i < threads; ++i) helpers.emplace_back(work, false);
      } catch (const std::system_error&) {
        // Fewer threads than asked for: those that started share the work.
      }
      work(true);
    }
    return !failed.load();
  }

 private:
  const reach& r_;
  table& t_;
  T* cells_;
  std::size_t cols_;
  std::vector<column_moves> moves_;
};

template <class T>
bool fill_as(const reach& r, table& t, unsigned threads, const limits& lim) {
  filler<T> f(r, t);
  return f.tiles(t.rows() * t.cols() >= lim.threaded_from ? std::max(threads, 1u) : 1, lim);
}

std::vector<std::uint32_t> by_tokens(std::size_t n, auto tokens) {
  std::vector<std::uint32_t> order(n);
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return tokens(a) < tokens(b); });
  return order;
}

}  // namespace

order fill_order(const forests& f, const reach& r) {
  auto row_tokens = [&](std::uint32_t s) { return f.src(r.s_id[s]).tokens; };
  auto col_tokens = [&](std::uint32_t c) { return f.dst(r.d_id[r.col_rep(c)]).tokens; };
  return {by_tokens(r.s_id.size(), row_tokens), by_tokens(r.columns(), col_tokens)};
}

table make_table(const forests& f, const reach& r, width w) {
  // Every node is a label and its closer: nodes are half the tokens.
  auto row_tokens = [&](std::uint32_t s) { return f.src(r.s_id[s]).tokens; };
  auto col_tokens = [&](std::uint32_t c) { return f.dst(r.d_id[r.col_rep(c)]).tokens; };
  auto [rows, cols] = fill_order(f, r);
  std::vector<std::uint32_t> row_nodes, col_nodes;
  for (std::uint32_t s : rows) row_nodes.push_back(row_tokens(s) / 2);
  for (std::uint32_t c : cols) col_nodes.push_back(col_tokens(c) / 2);
  return table(std::move(rows), std::move(cols), std::move(row_nodes), std::move(col_nodes), w);
}

bool fill(const reach& r, table& t, unsigned threads, const limits& lim) {
  switch (t.cell_width()) {
    case width::byte:
      return fill_as<std::uint8_t>(r, t, threads, lim);
    case width::half:
      return fill_as<std::uint16_t>(r, t, threads, lim);
    case width::word:
      break;
  }
  return fill_as<std::uint32_t>(r, t, threads, lim);
}

}  // namespace fast
