// Tests of the fast engine's own contract: limits, empty sides, deep and long inputs.
#include <gtest/gtest.h>

#include <thread>

#include "engine/engine.h"
#include "engine/reference.h"

namespace {

// Each leaf takes two tokens, its label and the closer, so leaf i starts at token 2 * i and n
// leaves make 2 * n tokens.
forest leaves(const char* prefix, int n) {
  forest f;
  for (int i = 0; i < n; ++i)
    f.insert(f.end(), {std::string(prefix).append(std::to_string(i)), "@"});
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
    // The refusal names the larger of the needs with byte cells and with full ones. The 1,200
    // tokens here get half cells of two bytes, so the cells alone pass 300 * 300 * 2 = 180,000
    // bytes.
    EXPECT_GT(t.needed, std::size_t{300 * 300 * 2});
  }
  // No label is shared, so the cheapest script relabels each of the 300 leaves, where deleting and
  // inserting would take 600 operations.
  EXPECT_EQ(solve(src, lines, dst, 0, 1).script.count, 300);
}

TEST(Solve, EmptySidesAgreeWithTheReference) {
  struct Case {
    const char* name;
    forest src;
    ints lines;
    forest dst;
    std::int32_t lo, hi;
  };
  const Case cases[] = {
      {"nothing against a leaf", {}, {}, {"x", "@"}, 3, 7},
      {"nothing against a fraction", {}, {}, {"<mfrac>", "a", "@", "b", "@", "@"}, -2, 9},
      {"nothing against scripts", {}, {}, {"<msubsup>", "a", "@", "b", "@", "c", "@", "@"}, 0, 0},
      {"a tree against nothing", {"<msup>", "a", "@", "2", "@", "@"}, {1, 2, 2, 3, 3, 4}, {}, 0, 4},
      {"nothing against nothing", {}, {}, {}, 0, 0},
  };
  for (const Case& c : cases) {
    // The memo's key leaves out lo, hi and the depths, so an entry from an earlier case could
    // answer here with that case's lines.
    csto.clear();
    var want = dist(c.src, c.lines, c.dst, ints(c.dst.size(), 0), c.lo, c.hi);
    var got = solve(c.src, c.lines, c.dst, c.lo, c.hi).script;
    EXPECT_EQ(got.count, want.count) << c.name;
    EXPECT_EQ(got.cost, want.cost) << c.name;
    // This has to stop the test on a mismatch, since the loop indexes got by the size of want.
    ASSERT_EQ(got.ins.size(), want.ins.size()) << c.name;
    for (std::size_t i = 0; i < want.ins.size(); ++i) {
      EXPECT_EQ(got.ins[i].label, want.ins[i].label) << c.name;
      EXPECT_EQ(got.ins[i].line1, want.ins[i].line1) << c.name;
      EXPECT_EQ(got.ins[i].line2, want.ins[i].line2) << c.name;
    }
    EXPECT_EQ(got.del.size(), want.del.size()) << c.name;
  }
}

TEST(Solve, CountsAndDepthsBeyondTheCellBits) {
  // 100,000 deletes: counts past the 16 bits of a cell.
  forest many = leaves("a", 100000);
  anchored gone = solve(many, ints(many.size(), 5), {}, 0, 5);
  EXPECT_EQ(gone.script.count, 100000);
  EXPECT_EQ(gone.script.cost, 100000);
  ASSERT_EQ(gone.script.del.size(), 100000u);
  EXPECT_EQ(gone.del.front().src, 0);  // the top request deletes the rightmost leaf last
  // The last leaf is number 99,999, and its label is token 2 * 99,999 = 199,998.
  EXPECT_EQ(gone.del.back().src, 199998);

  // 1,000 nested fractions: depths past the 8 bits of a cell.
  auto nest = [](const char* leaf) {
    // The openers, the leaf and the closers make 1000 + 2 + 1000 = 2,002 tokens, with the leaf
    // inside all the fractions.
    forest f(1000, "<mfrac>");
    f.insert(f.end(), {leaf, "@"});
    f.insert(f.end(), 1000, "@");
    return f;
  };
  forest src = nest("x"), dst = nest("y");
  anchored deep = solve(src, ints(src.size(), 1), dst, 0, 1);
  ASSERT_EQ(deep.script.mod.size(), 1u);
  EXPECT_EQ(deep.script.mod[0].label, "x to y");
  // The outermost fraction is at depth 0 and each one adds a level, which puts the leaf at 1000.
  EXPECT_EQ(deep.mod[0].depth, 1000);
  EXPECT_EQ(deep.script.cost, add_cost(0, weight(1000)));
}

TEST(Solve, CallsFromSeveralThreadsAtOnce) {
  forest src{"<mfrac>", "a", "@", "b", "@", "@", "c", "@"};
  forest dst{"c", "@", "<mfrac>", "a", "@", "d", "@", "@"};
  ints lines{1, 2, 2, 3, 3, 4, 5, 5};
  const var alone = solve(src, lines, dst, 0, 5).script;
  std::vector<std::thread> threads;
  // Sized before the threads start, so that no element moves while a thread writes to its own.
  std::vector<var> got(4);
  for (std::size_t i = 0; i < got.size(); ++i)
    threads.emplace_back([&, i] {
      for (int k = 0; k < 200; ++k) got[i] = solve(src, lines, dst, 0, 5).script;
    });
  // The results may be read only after the joins, and destroying a thread still joinable would end
  // the program.
  for (std::thread& t : threads) t.join();
  for (const var& v : got) {
    EXPECT_EQ(v.count, alone.count);
    EXPECT_EQ(v.cost, alone.cost);
    EXPECT_EQ(v.ins.size(), alone.ins.size());
  }
}

}  // namespace
