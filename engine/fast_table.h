// The result table of the fast engine: one small cell per (source forest, target token
// forest), allocated once at its full size. A cell holds the count and the winner of
// its key, and what the key's first request decided: the target depth and, for an
// insert winner, which line bounds it had. Depths and bounds too large for the cell's
// bits are kept in side tables, so no value is ever cut short.
#pragma once

#include <cstdint>
#include <cstddef>
#include <unordered_map>

#include "model/records.h"

namespace fast {

/// count: operations in the key's script. info: 0 while empty; else winner (2 bits,
/// pick + 1), depth (8 bits), bounds (22 bits), the last two saturated when they
/// overflow to the side tables.
struct cell {
  std::uint32_t count;
  std::uint32_t info;
};

class table {
 public:
  static constexpr std::uint32_t depth_bits = 8, bounds_bits = 22;
  static constexpr std::uint32_t depth_full = (1u << depth_bits) - 1;
  static constexpr std::uint32_t bounds_full = (1u << bounds_bits) - 1;

  /// Bytes a table of rows x cols cells needs, or 0 when that does not fit a size_t.
  static std::size_t bytes(std::size_t rows, std::size_t cols) {
    if (cols && rows > SIZE_MAX / cols / sizeof(cell)) return 0;
    return rows * cols * sizeof(cell);
  }

  /// All cells empty. The pages are the system's zero pages until first written, and
  /// large pages where the system has them: the table is read at random.
  table(std::size_t rows, std::size_t cols);
  ~table();
  table(const table&) = delete;
  table& operator=(const table&) = delete;

  cell& at(std::uint32_t s, std::uint32_t col) { return cells_[std::size_t{s} * cols_ + col]; }
  std::size_t size_bytes() const { return size_; }
  const cell& at(std::uint32_t s, std::uint32_t col) const {
    return cells_[std::size_t{s} * cols_ + col];
  }

  void store(std::uint32_t s, std::uint32_t col, std::uint32_t count, pick winner,
             std::int32_t depth, std::uint32_t bounds) {
    std::size_t i = std::size_t{s} * cols_ + col;
    std::uint32_t dfield = depth;
    if (depth < 0 || static_cast<std::uint32_t>(depth) >= depth_full) {
      deep_.emplace(i, depth);
      dfield = depth_full;
    }
    std::uint32_t bfield = bounds;
    if (bounds >= bounds_full) {
      far_.emplace(i, bounds);
      bfield = bounds_full;
    }
    cells_[i] = cell{count, (static_cast<std::uint32_t>(winner) + 1) | dfield << 2 |
                                bfield << (2 + depth_bits)};
  }

  static pick winner(const cell& c) { return static_cast<pick>((c.info & 3) - 1); }
  std::int32_t depth(std::uint32_t s, std::uint32_t col) const {
    std::uint32_t v = at(s, col).info >> 2 & depth_full;
    return v == depth_full ? deep_.at(std::size_t{s} * cols_ + col) : static_cast<std::int32_t>(v);
  }
  std::uint32_t bounds(std::uint32_t s, std::uint32_t col) const {
    std::uint32_t v = at(s, col).info >> (2 + depth_bits);
    return v == bounds_full ? far_.at(std::size_t{s} * cols_ + col) : v;
  }

 private:
  std::size_t cols_, size_;
  cell* cells_;
  std::unordered_map<std::size_t, std::int32_t> deep_;
  std::unordered_map<std::size_t, std::uint32_t> far_;
};

}  // namespace fast
