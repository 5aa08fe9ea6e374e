// Tests for the edit records and the choice among candidates.
#include "model/records.h"

#include <gtest/gtest.h>

namespace {

var with_count(std::int32_t count, double cost = 0.0) {
  var v;
  v.count = count;
  v.cost = cost;
  return v;
}

TEST(Min, PicksSmallestCountWithTiesToSecondThenThird) {
  struct Case {
    const char* name;
    std::int32_t x, y, z;
    int want;  // 0 = x, 1 = y, 2 = z
  };
  const Case cases[] = {
      {"tie -> y", 2, 2, 2, 1},
      {"1,2,1 -> z", 1, 2, 1, 2},
      {"1,2,3 -> x", 1, 2, 3, 0},
      {"y ties x, beats z", 1, 1, 3, 1},
      {"two unavailable -> the real one (x)", 5, unavailable_count, unavailable_count, 0},
      {"two unavailable -> the real one (z)", unavailable_count, unavailable_count, 5, 2},
      {"a script longer than 9999 beats unavailable", unavailable_count, unavailable_count,
       10000, 2},
  };
  for (const Case& c : cases) {
    var args[] = {with_count(c.x, 0.25), with_count(c.y, 0.5), with_count(c.z, 0.75)};
    var got = min(args[0], args[1], args[2]);
    EXPECT_EQ(got.cost, args[c.want].cost) << c.name;
  }
}

TEST(Min, NeverLooksAtCost) {
  var got = min(with_count(3, 0.1), with_count(2, 5.0), with_count(4, 0.0));
  EXPECT_EQ(got.count, 2);
  EXPECT_EQ(got.cost, 5.0);
}

TEST(Records, AddOpAndAppendKeepOrderAndCharge) {
  var head;
  add_op(head, &var::mod, ty{1, 2, "a to b"}, 0);
  var tail;
  add_op(tail, &var::ins, ty{3, 3, "x"}, 1);
  add_op(tail, &var::mod, ty{4, 4, "c to d"}, 2);
  append(head, tail);
  EXPECT_EQ(head.count, 3);
  // The tail's cost was rounded when it was formed, and again when appended.
  double tail_cost = static_cast<double>(0.5L + 1.0L / 3.0L);
  EXPECT_EQ(head.cost, static_cast<double>(1.0L + static_cast<long double>(tail_cost)));
  ASSERT_EQ(head.mod.size(), 2u);
  EXPECT_EQ(head.mod[1].label, "c to d");
  ASSERT_EQ(head.ins.size(), 1u);
  EXPECT_EQ(head.ins[0].line1, 3);
}

TEST(Records, CostIsRoundedOncePerAddition) {
  // Sums where rounding the weight to double first, then the sum, gives a different
  // last bit from forming the sum in extended precision and rounding once.
  struct Case {
    const char* name;
    double cost;
    std::int32_t depth;
    double want, twice_rounded;
  };
  const Case cases[] = {
      {"5/7 + 1/5", 5.0 / 7.0, 4, 0x1.d41d41d41d41dp-1, 0x1.d41d41d41d41ep-1},
      {"2/7 + 1/6", 2.0 / 7.0, 5, 0x1.cf3cf3cf3cf3dp-2, 0x1.cf3cf3cf3cf3cp-2},
      {"4/7 + 1/3", 4.0 / 7.0, 2, 0x1.cf3cf3cf3cf3dp-1, 0x1.cf3cf3cf3cf3cp-1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(add_cost(c.cost, weight(c.depth)), c.want) << c.name;
    var v;
    v.cost = c.cost;
    add_op(v, &var::ins, ty{1, 1, "x"}, c.depth);
    EXPECT_EQ(v.cost, c.want) << c.name;
    // The row discriminates: double arithmetic gives the other value.
    EXPECT_EQ(c.cost + static_cast<double>(weight(c.depth)), c.twice_rounded) << c.name;
  }
}

}  // namespace
