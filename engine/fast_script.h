// Shared operation lists for the fast engine: results are persistent ropes, so a
// stored result is referenced, never copied, and flattened once for the report.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/fast_forest.h"

namespace fast {

/// One operation: source lines and label tokens (b is the new label of a modify).
struct op {
  std::int32_t line1, line2;
  id a, b;
};

/// A list of operations: 0 is empty; with leaf_bit set, a single op; else a join.
using seq = std::uint32_t;
constexpr seq leaf_bit = 0x80000000u;

/// One script: as a result record, with its three lists shared.
struct script {
  double cost = 0.0;
  std::int32_t count = 0;
  seq ins = 0, del = 0, mod = 0;
  std::uint32_t live_ins = 0;  // inserts whose line1 is not 0: the ones a line estimate replays
};

/// The arena that owns every operation and join of one request.
class scripts {
 public:
  scripts() { joins_.push_back({0, 0}); }

  /// A list of one operation.
  seq single(const op& o);
  /// x followed by y.
  seq join(seq x, seq y);

  /// True when s is prefix followed by more operations; rest is then set to those.
  bool extends(seq s, seq prefix, seq& rest) const {
    if (s == 0 || (s & leaf_bit) || joins_[s].first != prefix) return false;
    rest = joins_[s].second;
    return true;
  }

  /// Calls fn on every operation of s, in list order.
  template <class Fn>
  void each(seq s, Fn fn) {
    if (s == 0) return;
    stack_.clear();
    stack_.push_back(s);
    while (!stack_.empty()) {
      seq t = stack_.back();
      stack_.pop_back();
      if (t & leaf_bit) {
        fn(ops_[t & ~leaf_bit]);
      } else {
        stack_.push_back(joins_[t].second);
        stack_.push_back(joins_[t].first);
      }
    }
  }

 private:
  std::vector<op> ops_;
  std::vector<std::pair<seq, seq>> joins_;
  std::vector<seq> stack_;
};

}  // namespace fast
