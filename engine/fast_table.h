// The count table of the fast engine: the count of every (source forest, target token
// forest) cell, in 16 bits when the two forests' tokens together fit them, else 32.
// Rows and columns lie in fill order, smallest forests first, so that every cell a
// cell depends on lies above it or to its left. The table is allocated once at its
// full size and every cell is written exactly once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fast {

class table {
 public:
  /// Bytes a table of rows x cols cells needs with the given width, or 0 when that
  /// does not fit a size_t.
  static std::size_t bytes(std::size_t rows, std::size_t cols, bool wide);
  /// Whether counts up to most need the wide cells.
  static bool needs_wide(std::size_t most) { return most >= 0xffff; }

  /// Tables of this many bytes or more are mapped on their own; smaller ones come
  /// from the heap.
  static constexpr std::size_t mapped_from = std::size_t{1} << 20;

  /// row_at / col_at: which source forest / column is at each position; the cells
  /// are not yet written.
  table(std::vector<std::uint32_t> row_at, std::vector<std::uint32_t> col_at, bool wide);
  ~table();
  table(const table&) = delete;
  table& operator=(const table&) = delete;

  std::size_t rows() const { return row_at_.size(); }
  std::size_t cols() const { return col_at_.size(); }
  bool wide() const { return wide_; }
  /// The cells as an array of rows in fill order; T is std::uint16_t or std::uint32_t
  /// as wide() says.
  template <class T>
  T* cells() const {
    return static_cast<T*>(cells_);
  }
  std::uint32_t row_at(std::size_t p) const { return row_at_[p]; }
  std::uint32_t col_at(std::size_t q) const { return col_at_[q]; }
  std::uint32_t row_of(std::uint32_t s) const { return row_of_[s]; }
  std::uint32_t col_of(std::uint32_t col) const { return col_of_[col]; }

  /// The count of source forest s against column col.
  std::uint32_t count(std::uint32_t s, std::uint32_t col) const {
    std::size_t i = std::size_t{row_of_[s]} * cols() + col_of_[col];
    return wide_ ? cells<std::uint32_t>()[i] : cells<std::uint16_t>()[i];
  }

 private:
  std::vector<std::uint32_t> row_at_, col_at_, row_of_, col_of_;
  bool wide_;
  std::size_t size_;
  void* cells_;
};

}  // namespace fast
