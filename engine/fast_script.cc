// Shared operation lists for the fast engine.
#include "engine/fast_script.h"

#include <new>

namespace fast {

seq scripts::single(const op& o) {
  // Indices stay below leaf_bit so that the bit can tell an operation from a join.
  if (ops_.size() >= leaf_bit) throw std::bad_alloc();
  ops_.push_back(o);
  return static_cast<seq>(ops_.size() - 1) | leaf_bit;
}

seq scripts::join(seq x, seq y) {
  // An empty side adds no join; the other list is returned itself.
  if (x == 0) return y;
  if (y == 0) return x;
  if (joins_.size() >= leaf_bit) throw std::bad_alloc();
  joins_.push_back({x, y});
  return static_cast<seq>(joins_.size() - 1);
}

}  // namespace fast
