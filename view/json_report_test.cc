// JSON schema 1: anchored operations, nodes, places, matches and similarity.
#include "view/json_report.h"

#include <gtest/gtest.h>

// Checks the exact text of a small report, the growth of the report on deep chains, and the
// similarity formula. The anchored results are built by hand, so json_report is tested without
// running a comparison.
TEST(Json, AnchoredReport) {
  // a @ <msup> y @ z @ @  ->  <msup> y @ w @ @ : delete a, modify z to w.
  forest src{"a", "@", "<msup>", "y", "@", "z", "@", "@"};
  forest dst{"<msup>", "y", "@", "w", "@", "@"};
  anchored a;
  // The cost is the sum of the two weights written below: 1 for a at depth 0 and 0.5 for z at
  // depth 1.
  a.script = {1.5, 2, {}, {{1, 1, "a"}}, {{3, 3, "z to w"}}};
  a.del = {{0, -1, 0}};
  a.mod = {{5, 3, 1}};
  a.matches = {{2, 0, 0}, {3, 1, 1}, {5, 3, 1}};
  std::vector<place> places{{1, 1}, {1, 1}, {2, 3}, {2, 9}, {2, 9}, {2, 14}, {2, 14}, {2, 14}};
  EXPECT_EQ(
      json_report(a, {src, &places}, {dst}),
      "{\n  \"cost\": 1.5,\n  \"count\": 2,\n  \"schema\": 1,\n"
      "  \"source_nodes\": 4,\n  \"target_nodes\": 3,\n  \"similarity\": 0.7142857142857143,\n"
      "  \"insert\": [],\n"
      "  \"modify\": [\n    {\"kind\": \"modify\", \"label\": \"z to w\", \"old\": \"z\", "
      "\"new\": \"w\", \"line1\": 3, \"line2\": 3, \"depth\": 1, \"weight\": 0.5, "
      "\"source\": {\"token\": 5, \"path\": [1, 1], \"parent\": 2, \"position\": 1, \"line\": 2, "
      "\"column\": 14}, \"target\": {\"token\": 3, \"path\": [0, 1], \"parent\": 0, "
      "\"position\": 1}}\n  ],\n"
      "  \"delete\": [\n    {\"kind\": \"delete\", \"label\": \"a\", \"line1\": 1, "
      "\"line2\": 1, \"depth\": 0, \"weight\": 1, "
      "\"source\": {\"token\": 0, \"path\": [0], \"parent\": -1, \"position\": 0, \"line\": 1, "
      "\"column\": 1}}\n  ],\n"
      "  \"matches\": [\n    {\"source\": 2, \"target\": 0}, {\"source\": 3, \"target\": 1}, "
      "{\"source\": 5, \"target\": 3}\n  ]\n}\n");
}

// Every node of a deep chain deleted: the report grows with the depth, not its square.
TEST(Json, LinearInTheDepth) {
  // Builds one chain of nested nodes: token i is the node at depth i, and each is deleted, with -1
  // for its missing target.
  auto size_at = [](int depth) {
    forest src;
    for (int i = 0; i < depth; ++i) src.push_back("<mrow>");
    for (int i = 0; i < depth; ++i) src.push_back("@");
    anchored a;
    for (int i = 0; i < depth; ++i) {
      a.script.del.push_back({1, 1, "<mrow>"});
      a.del.push_back({i, -1, i});
    }
    forest dst;
    return json_report(a, {src}, {dst}).size();
  };
  std::size_t small = size_at(1000), large = size_at(8000);
  // Eight times the depth may take up to nine times the bytes, which leaves room for longer
  // numbers. Full paths for every node would grow by about 64 times.
  EXPECT_LT(large, small * 9) << small << " bytes, then " << large;
}

TEST(Json, Similarity) {
  struct Case {
    const char* name;
    std::int32_t count, src, dst;
    double want;
  };
  const Case cases[] = {
      {"equal", 0, 3, 3, 1.0},
      {"nothing kept", 5, 2, 3, 0.0},
      {"half", 2, 2, 2, 0.5},
      {"both empty", 0, 0, 0, 1.0},
  };
  // Exact comparison works here because 0, 0.5 and 1 are held exactly in a double.
  for (const Case& c : cases) EXPECT_EQ(similarity(c.count, c.src, c.dst), c.want) << c.name;
}
