// The result table keeps every value, in the cell or in its side tables.
#include "engine/fast_table.h"

#include <gtest/gtest.h>

namespace {

TEST(FastTable, ValuesInAndBeyondTheCellBits) {
  struct Case {
    const char* name;
    std::uint32_t count;
    pick winner;
    std::uint32_t variant, bounds;
  };
  const Case cases[] = {
      {"all small", 7, pick::insert, 3, 9},
      {"zero everywhere", 0, pick::pairing, 0, 0},
      {"largest that fit", 0xfffe, pick::remove, 30, 510},
      {"count too large", 70000, pick::remove, 1, 2},
      {"variant too large", 5, pick::insert, 31, 4},
      {"bounds too large", 5, pick::insert, 2, 511},
      {"all too large", 0xffffffff - 1, pick::pairing, 4000000, 4000000000u},
  };
  fast::table t(40, 70);
  std::uint32_t row = 0;
  for (const Case& c : cases) {
    // Each case in its own row, between two neighbours that must stay as they are.
    t.store(t.index(row, 33), 1, pick::insert, 1, 1);
    t.store(t.index(row, 35), 2, pick::remove, 2, 2);
    std::size_t i = t.index(row, 34);
    EXPECT_FALSE(fast::table::filled(t.at(i))) << c.name;
    t.store(i, c.count, c.winner, c.variant, c.bounds);
    ASSERT_TRUE(fast::table::filled(t.at(i))) << c.name;
    EXPECT_EQ(fast::table::winner(t.at(i)), c.winner) << c.name;
    EXPECT_EQ(t.count(i, t.at(i)), c.count) << c.name;
    EXPECT_EQ(t.variant(i), c.variant) << c.name;
    EXPECT_EQ(t.bounds(i), c.bounds) << c.name;
    std::size_t left = t.index(row, 33), right = t.index(row, 35);
    EXPECT_EQ(t.count(left, t.at(left)), 1u) << c.name;
    EXPECT_EQ(t.bounds(right), 2u) << c.name;
    row += 5;
  }
  // Every cell has its own place: the indices of a row and a column do not collide.
  EXPECT_NE(t.index(1, 0), t.index(0, 32));
  EXPECT_NE(t.index(32, 0), t.index(0, 1));
}

}  // namespace
