// Tests of the fast engine's own contract: limits, empty sides, deep and long inputs.
#include "engine/engine.h"

#include <gtest/gtest.h>

namespace {

forest leaves(const char* prefix, int n) {
  forest f;
  for (int i = 0; i < n; ++i) f.insert(f.end(), {std::string(prefix).append(std::to_string(i)), "@"});
  return f;
}

TEST(Solve, StopsAtTheMemoryLimitBeforeAllocating) {
  // Two unrelated forests of 300 leaves: a table of about 90,000 cells.
  forest src = leaves("a", 300), dst = leaves("b", 300);
  ints lines(src.size(), 1);
  limits tight;
  tight.memory = 400000;  // more than the forests take, less than the table
  try {
    solve(src, lines, dst, 0, 1, tight);
    FAIL() << "no too_large";
  } catch (const too_large& t) {
    EXPECT_EQ(t.limit, tight.memory);
    EXPECT_GT(t.needed, std::size_t{300 * 300 * 4});
  }
  EXPECT_EQ(solve(src, lines, dst, 0, 1).script.count, 300);
}

}  // namespace
