// Tests for token forests: locating trees, well-formedness and the depth rules.
#include "model/forest.h"

#include <gtest/gtest.h>

namespace {

// Checks the forest functions on small token lists: root positions from form and last2, the first
// bad token from malformed_at, and the depths left by the fraction and script rules. The expected
// depth lists have one entry per token, closers included.
TEST(Forest, FormAndLast2) {
  struct Case {
    const char* name;
    forest f;
    std::int32_t form, last2;
  };
  // In the last row the roots are at 0, 2 and 6: form finds 6, then last2 drops c with its closer
  // and finds 2, stepping over the nested b.
  const Case cases[] = {
      {"empty", {}, -1, -1},
      {"leaf", {"x", "@"}, 0, -1},
      {"two leaves", {"a", "@", "b", "@"}, 2, 0},
      {"fraction", {"<mfrac>", "x", "@", "2", "@", "@"}, 0, -1},
      {"unbalanced", {"x"}, -1, -1},
      {"balanced, not well formed", {"@", "x"}, 0, -1},
      {"closer with text", {"a", "@a", "b", "@x"}, 2, 0},
      {"three trees", {"a", "@", "<msup>", "b", "@", "@", "c", "@"}, 6, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(form(c.f), c.form) << c.name;
    EXPECT_EQ(last2(c.f), c.last2) << c.name;
  }
}

TEST(Forest, MalformedAt) {
  EXPECT_EQ(malformed_at({}), no_pos);
  EXPECT_EQ(malformed_at({"a", "@", "b", "@x"}), no_pos);
  EXPECT_EQ(malformed_at({"@", "x"}), 0);
  EXPECT_EQ(malformed_at({"a", "@", "@"}), 2);
  // Two labels and one closer leave a open, so the result is the token count, 3, and not the index
  // of a token.
  EXPECT_EQ(malformed_at({"a", "b", "@"}), 3);
}

TEST(Forest, FractionRuleSetsTheWholeInterior) {
  // The nested fraction gets 3 like its sibling, since the rule sets one value for the whole
  // interior; indexes 0 and 7 keep their 2.
  forest f = {"<mfrac>", "x", "@", "<mfrac>", "y", "@", "@", "@"};
  ints depths(f.size(), 2);
  fraction_rule(f[0], 0, child_depth(f[0], 2), depths);
  EXPECT_EQ(depths, (ints{2, 3, 3, 3, 3, 3, 3, 2}));
}

TEST(Forest, ScriptRules) {
  struct Case {
    const char* name;
    std::string tag;
    forest g;
    ints want;  // depths after the rule, from all zero, with l = 1
  };
  const Case cases[] = {
      {"msup: the exponent", "<msup>", {"a", "@", "2", "@"}, {0, 0, 1, 1}},
      {"msub: the last tree, whole", "<msub>", {"a", "@", "<mrow>", "b", "@", "@"},
       {0, 0, 1, 1, 1, 1}},
      {"msubsup: the last two", "<msubsup>", {"a", "@", "b", "@", "c", "@"},
       {0, 0, 1, 1, 1, 1}},
      {"msubsup with one tree: all", "<msubsup>", {"a", "@"}, {1, 1}},
      {"not a layout tag", "<mrow>", {"a", "@"}, {0, 0}},
      {"upper case is no tag", "<MSUP>", {"a", "@"}, {0, 0}},
      {"tag without bracket", "<msup", {"a", "@"}, {0, 0}},
  };
  for (const Case& c : cases) {
    ints depths(c.g.size(), 0);
    script_rule(c.tag, c.g, 1, depths);
    EXPECT_EQ(depths, c.want) << c.name;
  }
  EXPECT_EQ(child_depth("<mfrac>", 3), 4);
  EXPECT_EQ(child_depth("<MFRAC>", 3), 3);
}

}  // namespace
