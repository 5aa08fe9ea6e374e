// The result table of the fast engine: one small cell per (source forest, target token
// forest), allocated once at its full size. A cell holds the count and the winner of
// its key, and what the key's first request decided: the target depth and, for an
// insert winner, which line bounds it had. Counts, depths and bounds too large for the
// cell's bits are kept in side tables, so no value is ever cut short.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "model/records.h"

namespace fast {

/// One cell in 32 bits: 0 while empty; else the winner (2 bits: pick + 1), the count
/// (16 bits), and the first request's context: which target forest of the column it
/// had (5 bits, giving the depth) and which of the source forest's line bounds (9
/// bits). A field that is full holds its value in a side table instead.
using cell = std::uint32_t;

class table {
 public:
  static constexpr std::uint32_t count_full = 0xffff, variant_full = 31, bounds_full = 511;

  /// Cells lie in tiles of tile_rows x tile_cols, so that a request's neighbours
  /// along the chains of forests (next row, next column) are mostly near it.
  static constexpr std::size_t tile_rows = 32, tile_cols = 32;

  /// Bytes a table of rows x cols cells needs, or 0 when that does not fit a size_t.
  static std::size_t bytes(std::size_t rows, std::size_t cols) {
    std::size_t r = rows / tile_rows + 1, c = cols / tile_cols + 1;
    if (r > SIZE_MAX / c / (tile_rows * tile_cols * sizeof(cell))) return 0;
    return r * c * tile_rows * tile_cols * sizeof(cell);
  }

  /// All cells empty. The pages are the system's zero pages until first written, and
  /// large pages where the system has them: the table is read at random.
  table(std::size_t rows, std::size_t cols);
  ~table();
  table(const table&) = delete;
  table& operator=(const table&) = delete;

  std::size_t index(std::uint32_t s, std::uint32_t col) const {
    std::size_t tile = (s / tile_rows) * tiles_across_ + col / tile_cols;
    return tile * (tile_rows * tile_cols) + (s % tile_rows) * tile_cols + col % tile_cols;
  }
  cell at(std::size_t i) const { return cells_[i]; }

  static bool filled(cell c) { return c != 0; }
  static pick winner(cell c) { return static_cast<pick>((c & 3) - 1); }
  std::uint32_t count(std::size_t i, cell c) const {
    std::uint32_t v = c >> 2 & count_full;
    return v == count_full ? counts_.at(i) : v;
  }
  /// Which target forest of its column, and which line bounds of its source forest,
  /// the first request of cell i had.
  std::uint32_t variant(std::size_t i) const {
    std::uint32_t v = cells_[i] >> 18 & variant_full;
    return v == variant_full ? static_cast<std::uint32_t>(contexts_.at(i) >> 32) : v;
  }
  std::uint32_t bounds(std::size_t i) const {
    std::uint32_t v = cells_[i] >> 23;
    return v == bounds_full ? static_cast<std::uint32_t>(contexts_.at(i)) : v;
  }

  void store(std::size_t i, std::uint32_t count, pick winner, std::uint32_t variant,
             std::uint32_t bounds) {
    if (count >= count_full) {
      counts_.emplace(i, count);
      count = count_full;
    }
    if (variant >= variant_full || bounds >= bounds_full) {
      contexts_.emplace(i, std::uint64_t{variant} << 32 | bounds);
      variant = variant_full, bounds = bounds_full;
    }
    cells_[i] =
        (static_cast<std::uint32_t>(winner) + 1) | count << 2 | variant << 18 | bounds << 23;
  }

 private:
  std::size_t tiles_across_, size_;
  cell* cells_;
  std::unordered_map<std::size_t, std::uint32_t> counts_;
  std::unordered_map<std::size_t, std::uint64_t> contexts_;
};

}  // namespace fast
