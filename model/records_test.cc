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
  // 0.1 + 1/3 rounded once from extended precision differs from double arithmetic
  // only on rounding boundaries; the sum must equal the long double sum rounded.
  double c = 0.1;
  for (int d = 0; d < 50; ++d) {
    double want = static_cast<double>(static_cast<long double>(c) + 1.0L / (d + 1));
    EXPECT_EQ(add_cost(c, weight(d)), want);
    c = want;
  }
}

}  // namespace
