// Tests for the reference engine's requests, pairing and line estimate.
#include "engine/reference.h"

#include <gtest/gtest.h>

namespace {

class Engine : public ::testing::Test {
 protected:
  // dist keeps results in the shared csto between calls, so each test starts from an empty one;
  // otherwise the entry counts and positions checked below would depend on which tests ran before.
  void SetUp() override { csto.clear(); }

  // The top-level request, as the driver makes it.
  static var top(const forest& src, const ints& lines, const forest& dst) {
    // Every target token starts at depth 0, and the line bounds run from 0 to the last source
    // line. lines must not be empty, since back() is read unconditionally.
    return dist(src, lines, dst, ints(dst.size(), 0), 0, lines.back());
  }
};

// Flattens a script to text in list order, so a comparison checks the order of operations as well
// as their labels and lines.
std::string ops(const std::vector<ty>& list) {
  std::string out;
  for (const ty& op : list)
    out += op.label + "@" + std::to_string(op.line1) + "," + std::to_string(op.line2) + ";";
  return out;
}

TEST_F(Engine, EqualForestsAreTrivialAndNotStored) {
  var v = dist({"a", "@"}, {1, 1}, {"a", "@"}, {0, 0}, 0, 1);
  EXPECT_EQ(v.count, 0);
  // Two empty forests are equal too, so this call must leave the store empty as well.
  EXPECT_EQ(dist({}, {}, {}, {}, 0, 0).count, 0);
  EXPECT_TRUE(csto.empty());
}

TEST_F(Engine, Requests) {
  struct Case {
    const char* name;
    forest src;
    ints lines;
    forest dst;
    double cost;
    std::string ins, mod, del;
  };
  // Cost is weighted by depth while count is not: relabelling 2 to 3 in a denominator is one
  // operation of cost 0.5, and x to y two fractions down costs 1/3.
  const Case cases[] = {
      {"leaf relabelled", {"x", "@"}, {5, 5}, {"y", "@"}, 1, "", "x to y@5,5;", ""},
      {"insert finds no line", {"x", "@"}, {5, 6}, {"x", "@", "y", "@"}, 1, "y@0,6;", "", ""},
      {"empty target", {"x", "@"}, {5, 6}, {}, 1, "", "", "x@5,6;"},
      {"right tree deleted", {"a", "@", "b", "@"}, {3, 4, 7, 8}, {"a", "@"}, 1, "", "",
       "b@7,8;"},
      {"left tree deleted", {"a", "@", "b", "@"}, {1, 1, 2, 2}, {"b", "@"}, 1, "", "", "a@1,1;"},
      {"denominator weighs half",
       {"<mfrac>", "x", "@", "2", "@", "@"},
       {1, 2, 2, 3, 3, 4},
       {"<mfrac>", "x", "@", "3", "@", "@"},
       0.5, "", "2 to 3@3,3;", ""},
      {"exponent weighs half",
       {"<msup>", "a", "@", "2", "@", "@"},
       {1, 2, 2, 3, 3, 4},
       {"<msup>", "a", "@", "3", "@", "@"},
       0.5, "", "2 to 3@3,3;", ""},
      {"stored result reused at another depth",
       {"<mfrac>", "@"},
       {1, 2},
       {"a", "@", "<mfrac>", "a", "@", "@"},
       2, "a@1,1;a@1,1;", "", ""},
      {"childless script raises its left sibling",
       {"b", "@"},
       {1, 1},
       {"a", "@", "<msup>", "@"},
       1.5, "<msup>@0,1;", "b to a@1,1;", ""},
      {"fraction in a fraction weighs a third",
       {"<mfrac>", "<mfrac>", "x", "@", "@", "@"},
       {1, 1, 1, 1, 1, 1},
       {"<mfrac>", "<mfrac>", "y", "@", "@", "@"},
       1.0 / 3, "", "x to y@1,1;", ""},
  };
  for (const Case& c : cases) {
    // SetUp runs once per test, not per case. A stored result is returned whatever the depths and
    // bounds, so without this a case could receive lines or weights worked out for an earlier one.
    csto.clear();
    var v = top(c.src, c.lines, c.dst);
    EXPECT_DOUBLE_EQ(v.cost, c.cost) << c.name;
    EXPECT_EQ(ops(v.ins), c.ins) << c.name;
    EXPECT_EQ(ops(v.mod), c.mod) << c.name;
    EXPECT_EQ(ops(v.del), c.del) << c.name;
    EXPECT_EQ(v.count, static_cast<std::int32_t>(v.ins.size() + v.mod.size() + v.del.size()))
        << c.name;
  }
}

TEST_F(Engine, RelabelStoresThreeEntriesLast) {
  top({"x", "@"}, {5, 5}, {"y", "@"});
  // ASSERT rather than EXPECT, because the indexing below would run past the end of a shorter
  // store.
  ASSERT_EQ(csto.size(), 3u);
  EXPECT_TRUE(csto[0].dst.empty());  // x against nothing: the insert candidate's request
  EXPECT_TRUE(csto[1].src.empty());  // nothing against y: the delete candidate's request
  // The whole request is stored only after its candidates' requests, so it comes last; its count
  // of 1 is the modify.
  EXPECT_EQ(csto[2].res.count, 1);
}

TEST_F(Engine, StoredResultIgnoresDepthsAndBounds) {
  var first = dist({"x", "@"}, {5, 5}, {"y", "@"}, {0, 0}, 0, 5);
  // Depth 3 would make a freshly computed modify cheaper than at depth 0, so an equal cost shows
  // that the stored result was used.
  var again = dist({"x", "@"}, {5, 5}, {"y", "@"}, {3, 3}, 1, 9);
  EXPECT_EQ(again.cost, first.cost);
  EXPECT_EQ(ops(again.mod), ops(first.mod));
}

TEST_F(Engine, MatchAsksForTheLeftPartsBeforeTheChildren) {
  // Both of the pairing's requests compare nothing with a, "@": the left one at depth 0
  // with bounds 1, 1, the children's inside the fraction at depth 1 with bounds 1, 2.
  // The one asked first is stored and given to the other: left first means two inserts
  // of weight 1 on 1, 1; children first would give weight 0.5 on 1, 2 (cost 1).
  var v = match({"<mfrac>", "@"}, {1, 2}, {"a", "@", "<mfrac>", "a", "@", "@"}, {0, 0, 0, 0, 0, 0});
  EXPECT_EQ(v.cost, 2);
  EXPECT_EQ(ops(v.ins), "a@1,1;a@1,1;");
  // Two equal requests leave one entry, and match adds no entry for its own result. That entry
  // costs 1 and is counted twice, giving the 2 above.
  ASSERT_EQ(csto.size(), 1u);
  EXPECT_EQ(csto[0].res.cost, 1);
}

TEST_F(Engine, MatchPairsRoots) {
  // The last roots, b and b, pair without a modify; what stands left of them, a against nothing,
  // becomes the single delete.
  var v = match({"a", "@", "b", "@"}, {1, 1, 2, 2}, {"b", "@"}, {0, 0});
  EXPECT_EQ(v.count, 1);
  EXPECT_EQ(ops(v.del), "a@1,1;");
  // A lone label without its closer is no complete tree, so there is no root to pair and the count
  // is the unavailable marker.
  EXPECT_EQ(match({"x"}, {1}, {"y", "@"}, {0, 0}).count, unavailable_count);
  EXPECT_EQ(match({"p", "@"}, {1, 1}, {"p", "@"}, {0, 0}).count, 0);
}

TEST_F(Engine, Lineno) {
  // Builds a partial result holding only the two lists that lineno replays.
  auto with = [](std::vector<ty> ins, std::vector<ty> del) {
    var v;
    v.ins = std::move(ins);
    v.del = std::move(del);
    return v;
  };
  struct Case {
    const char* name;
    ints lines;
    std::int32_t index;
    var partial;
    std::int32_t want;
  };
  // An insert puts line1, line2 before the first smaller line: 4, 7 into 5, 3, 5 gives 5, 4, 7, 3,
  // 5, so index 1 reads 4. A delete takes out one occurrence of each of its lines: 3, 5 from 3, 3,
  // 5, 5 leaves 3, 5, so index 1 reads 5.
  const Case cases[] = {
      {"empty partial: end marker", {5, 6}, 2, {}, -1},
      {"empty partial: a line", {5, 6}, 1, {}, 6},
      {"insert with line1 0 skipped", {1, 1}, 2, with({{0, 1, "x"}}, {}), -1},
      {"insert before the first smaller", {3, 3, 5, 5}, 1, with({{4, 9, "x"}}, {}), 9},
      {"insert lands where the order breaks", {5, 3, 5}, 1, with({{4, 7, "x"}}, {}), 4},
      {"delete removes first occurrences", {3, 3, 5, 5}, 1, with({}, {{3, 5, "x"}}), 5},
      // Replayed, the delete would remove the first 3 and put 5 at index 1.
      {"delete with line1 0 changes nothing", {3, 3, 5, 5}, 1, with({}, {{0, 3, "x"}}), 3},
      {"inserts before deletes", {3, 3}, 0, with({{4, 4, "x"}}, {{4, 9, "y"}}), 4},
      {"past the end", {5, 6}, 7, {}, -1},
      {"negative lines", {-3, -5}, 1, with({{-4, 2, "x"}}, {}), -4},
  };
  for (const Case& c : cases) EXPECT_EQ(lineno(c.lines, c.index, c.partial), c.want) << c.name;
}

}  // namespace
