// The alignment's memory estimate against what it allocates: on documents of every
// shape the heap it takes (counted by replacing operator new) stays within the
// figure align_memory gives before it starts, the figure that --max-memory is held to.
// A program of its own, since the counting operator new replaces the global one.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "bench/heap_count.h"
#include "compare/align.h"

namespace {

using side = std::vector<forest>;

// A formula of n leaves under one row, its labels drawn from kinds kinds.
forest formula(std::mt19937& random, int n, int kinds) {
  forest f{"<mrow>"};
  for (int i = 0; i < n; ++i) {
    std::string label = "x";
    label += std::to_string(random() % kinds);
    f.push_back(std::move(label));
    f.push_back("@");
  }
  f.push_back("@");
  return f;
}

struct shape {
  const char* name;
  side old_side, new_side;
};

std::vector<shape> shapes() {
  std::mt19937 random(7);
  std::vector<shape> out;
  auto add = [&](const char* name, auto make) {
    shape s{name, {}, {}};
    make(s.old_side, s.new_side);
    out.push_back(std::move(s));
  };
  add("identical", [&](side& x, side& y) {
    for (int k = 0; k < 2000; ++k) x.push_back(formula(random, 1 + k % 20, 1000));
    y = x;
  });
  add("shuffled", [&](side& x, side& y) {
    for (int k = 0; k < 2000; ++k) x.push_back(formula(random, 1 + k % 20, 1000));
    y = x;
    std::shuffle(y.begin(), y.end(), random);
  });
  add("all distinct", [&](side& x, side& y) {
    for (int k = 0; k < 2000; ++k) x.push_back(formula(random, 5, 100000));
    for (int k = 0; k < 2000; ++k) y.push_back(formula(random, 5, 100000));
  });
  add("near identical, every one changed", [&](side& x, side& y) {
    for (int k = 0; k < 1000; ++k) {
      x.push_back(formula(random, 40, 50));
      y.push_back(x.back());
      y.back()[1 + 2 * (k % 40)] = "changed";
    }
  });
  add("many twins", [&](side& x, side& y) {
    std::vector<forest> kinds;
    for (int k = 0; k < 30; ++k) kinds.push_back(formula(random, 3, 10));
    for (int k = 0; k < 3000; ++k) x.push_back(kinds[random() % kinds.size()]);
    for (int k = 0; k < 3000; ++k) y.push_back(kinds[random() % kinds.size()]);
  });
  add("one side empty", [&](side& x, side&) {
    for (int k = 0; k < 2000; ++k) x.push_back(formula(random, 10, 1000));
  });
  add("one long formula each", [&](side& x, side& y) {
    x.push_back(formula(random, 50000, 1000));
    y.push_back(formula(random, 50000, 1000));
  });
  return out;
}

TEST(AlignMemory, EstimateBoundsWhatItAllocates) {
  for (const shape& s : shapes()) {
    std::vector<align_formula> fx, fy;
    for (const forest& f : s.old_side) fx.push_back({"", &f, {}});
    for (const forest& f : s.new_side) fy.push_back({"", &f, {}});
    const std::size_t estimate = align_memory(fx, fy);
    const std::size_t before = heap_live;
    heap_peak = heap_live;
    std::optional<alignment> a = align_formulas(fx, fy, estimate);
    const std::size_t used = heap_peak - before;
    ASSERT_TRUE(a) << s.name;
    EXPECT_LE(used, estimate) << s.name << ": allocated " << used << " bytes";
    // And it is a bound, not a guess far above: within a small multiple of the use.
    EXPECT_LE(estimate, 64 * used + (std::size_t{1} << 20)) << s.name;
  }
}

}  // namespace
