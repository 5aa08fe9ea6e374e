// The count table of the fast engine: the count of every (source forest, target token
// forest) cell. Rows and columns lie in fill order, smallest forests first, so that
// every cell a cell depends on lies above it or to its left. The table is allocated
// once at its full size and every cell is written exactly once.
//
// Cells are one byte where they can be: a count is at least the difference of the two
// forests' node counts (every node of the larger one beyond the smaller's must go),
// and on real pairs it is rarely 255 more. A byte cell holds the count less that
// difference; 255 means that rest is kept aside, in a block of 16-bit cells for its
// row's run of 256 columns. Long pairs that differ much have whole runs of such cells
// in their larger rows: a block holds them at two bytes a cell, the rest of the table
// stays at one. When the blocks would take more than a quarter of the table, the table
// is filled again in 16-bit cells, or 32-bit ones when counts need them.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fast {

enum class width : std::uint8_t { byte = 1, half = 2, word = 4 };

class table {
 public:
  /// Bytes a table of rows x cols cells of width w needs, or 0 when that does not fit
  /// a size_t.
  static std::size_t bytes(std::size_t rows, std::size_t cols, width w);
  /// The cells that hold every count up to most without setting any aside.
  static width full_width(std::size_t most) { return most >= 0xffff ? width::word : width::half; }
  static constexpr std::uint8_t aside_mark = 0xff;
  /// The most a byte table of that many bytes may keep aside, in bytes.
  static std::size_t aside_bytes(std::size_t cells) { return cells / 4; }

  /// Tables of this many bytes or more are mapped on their own; smaller ones come
  /// from the heap.
  static constexpr std::size_t mapped_from = std::size_t{1} << 20;

  /// row_at / col_at: which source forest / column is at each position, row_nodes /
  /// col_nodes: their node counts, by position; the cells are not yet written.
  table(std::vector<std::uint32_t> row_at, std::vector<std::uint32_t> col_at,
        std::vector<std::uint32_t> row_nodes, std::vector<std::uint32_t> col_nodes, width w);
  ~table();
  table(const table&) = delete;
  table& operator=(const table&) = delete;

  std::size_t rows() const { return row_at_.size(); }
  std::size_t cols() const { return col_at_.size(); }
  width cell_width() const { return width_; }
  /// The cells as an array of rows in fill order; T is the unsigned type of the width.
  template <class T>
  T* cells() const {
    return static_cast<T*>(cells_);
  }
  std::uint32_t row_at(std::size_t p) const { return row_at_[p]; }
  std::uint32_t col_at(std::size_t q) const { return col_at_[q]; }
  std::uint32_t row_of(std::uint32_t s) const { return row_of_[s]; }
  std::uint32_t col_of(std::uint32_t col) const { return col_of_[col]; }
  std::uint32_t row_nodes(std::size_t p) const { return row_nodes_[p]; }
  std::uint32_t col_nodes(std::size_t q) const { return col_nodes_[q]; }

  /// The count of source forest s against column col.
  std::uint32_t count(std::uint32_t s, std::uint32_t col) const;

  /// Keeps aside the rest (count less the difference of node counts) of the byte cell
  /// at row position p and column position q; false when it does not fit 16 bits or
  /// the blocks would take more than a byte table can afford. Only one thread at a
  /// time may put cells of one row aside; other rows' cells may go aside at once.
  bool put_aside(std::size_t p, std::size_t q, std::uint32_t rest);
  /// The rest kept aside for the cell at (p, q).
  std::uint32_t aside(std::size_t p, std::size_t q) const {
    return blocks_[(std::size_t{block_of_[p * runs_ + q / run]} - 1) * run + q % run];
  }

 private:
  static constexpr std::size_t run = 256;  // columns a block holds

  std::vector<std::uint32_t> row_at_, col_at_, row_of_, col_of_, row_nodes_, col_nodes_;
  width width_;
  std::size_t size_;
  void* cells_;
  // Byte tables: per row and run of columns, its block (from 1; 0 for none).
  std::size_t runs_ = 0, most_blocks_ = 0;
  std::vector<std::uint32_t> block_of_;
  std::uint16_t* blocks_ = nullptr;
  std::atomic<std::size_t> blocks_used_{0};
};

}  // namespace fast
