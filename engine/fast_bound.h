// Counts found from the top cell down, only as far as they can matter: for near-
// identical forests most cells of the table are far from every script that could win,
// and a bound on their counts shows it without filling them.
//
// bound(cell, cap) gives the cell's count exactly whenever that count is at most cap,
// and otherwise a lower bound on it greater than cap. A cell's count is at least the
// difference of its forests' node counts; so a cell whose difference passes cap is
// answered at once, and the candidates of a cell are asked for only with the cap that
// could still make them the smallest. The top cell is asked with caps growing by
// doubling until its count comes out exact. Every count that comes out exact is the
// count the full table holds, so the winners, ties included, are the same.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/fast_forest.h"
#include "engine/fast_reach.h"

namespace fast {

class bounded {
 public:
  /// Marks a candidate that is unavailable or known to count more than its cell.
  static constexpr std::uint32_t larger = 0xffffffffu;

  /// Gives up once more than most_cells cells would have to be held.
  bounded(const forests& f, const reach& r, std::size_t most_cells);

  /// Finds the count of cell (s, col); false when that needs more cells than allowed.
  bool solve(std::uint32_t s, std::uint32_t col);

  /// The counts of the pairing, insert and delete candidates of a cell whose count is
  /// known, each exact or `larger` when it is unavailable or counts more than the cell.
  /// When that needs more cells than allowed (or the count was not known), failed()
  /// turns true and the answers are not to be used.
  std::array<std::uint32_t, 3> candidates(std::uint32_t s, std::uint32_t col);
  bool failed() const { return failed_; }

  /// The count of cell (s, col) if it is known exactly, else `larger`.
  std::uint32_t exact(std::uint32_t s, std::uint32_t col) const;

  /// Cells held.
  std::size_t cells() const { return used_; }
  /// Bytes held for at most n cells.
  static std::size_t bytes(std::size_t n);

 private:
  struct answer {
    std::uint32_t count;
    bool exact;
  };
  answer bound(std::uint32_t s, std::uint32_t col, std::int64_t cap);
  std::array<std::uint32_t, 3> candidates_of(std::uint32_t s, std::uint32_t col);
  std::size_t slot(std::uint64_t key) const;
  void grow();

  const reach& r_;
  std::vector<std::uint32_t> s_nodes_, c_nodes_;
  std::size_t cols_, most_cells_, used_ = 0, most_steps_, steps_ = 0;
  const char* stack_top_ = nullptr;  // the frame the search started from
  bool failed_ = false;
  // Open addressing: the key of a cell is s * cols + col; a value is its exact count
  // with the top bit set, or a lower bound.
  std::vector<std::uint64_t> keys_;
  std::vector<std::uint32_t> values_;
};

}  // namespace fast
