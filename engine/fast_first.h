// The cells the script is made of, and what their first requests decided. Counts and
// winners depend on a cell's key alone; its target depth (which target forest of its
// column asked) and its insert's line bounds are those of the first request that
// reached it, in the order the recursion makes them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/fast_reach.h"
#include "engine/fast_table.h"
#include "model/records.h"

namespace fast {

/// One cell the walk down the winners meets.
struct walked_cell {
  pick winner;
  std::uint32_t target = 0;  // the target forest of its first request
  std::uint32_t bounds = 0;  // which line bounds of its source forest that request had
  std::uint32_t index = 0;   // in the order the walk met the cells
};

class walked {
 public:
  /// The counts of a cell's pairing, insert and delete candidates, each exact, or
  /// larger than the cell's count (0xffffffff for one that is unavailable).
  using candidates = std::function<std::array<std::uint32_t, 3>(std::uint32_t s, std::uint32_t col)>;

  /// The cells met walking the winners down from cell (s, col), with their winners
  /// from the candidates' counts; their first requests are not known yet. rows_up and
  /// cols_up: the source forests and columns, smallest first.
  walked(const reach& r, const std::vector<std::uint32_t>& rows_up,
         const std::vector<std::uint32_t>& cols_up, const candidates& counts, std::uint32_t s,
         std::uint32_t col);

  /// The candidates' counts from a filled table.
  static std::array<std::uint32_t, 3> from_table(const reach& r, const table& t, std::uint32_t s,
                                                 std::uint32_t col);

  /// Finds the first request of every walked cell by replaying the requests from the
  /// top request (s, d, bounds) on, one bit per cell, until each has been met.
  void find_first_requests(const reach& r, std::uint32_t s, std::uint32_t d,
                           std::uint32_t bounds);

  /// Bytes the replay needs beside what it already holds.
  static std::size_t replay_bytes(const reach& r);

  const walked_cell& at(std::uint32_t s, std::uint32_t col) const {
    return cells_.at(key(s, col));
  }
  std::size_t size() const { return cells_.size(); }

 private:
  std::uint64_t key(std::uint32_t s, std::uint32_t col) const {
    return std::uint64_t{s} * cols_ + col;
  }

  std::size_t cols_;
  std::unordered_map<std::uint64_t, walked_cell> cells_;
  std::vector<std::uint64_t> keys_;               // by index
  std::vector<std::uint32_t> rows_up_, cols_up_;  // source forests, columns: smallest first
};

}  // namespace fast
