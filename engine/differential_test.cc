// The fast engine against the reference on many small random forests, on one thread
// and on several, and both against an independent tree edit distance for minimality.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "compare/token_input.h"
#include "view/text_report.h"
#include "engine/anchor_check.h"
#include "engine/engine.h"
#include "engine/reference.h"
#include "tests/test_util.h"

namespace {

// Sets four computations against each other on seeded random forests: the reference's dist, solve
// on one thread, solve on several, and ted, a separate recursion that knows only labels.
// gen_forest, edit and gen_lines make the inputs, and describe writes them out as token input for
// failure messages. ted checks that the count is minimal, while the reference also fixes cost,
// operations and lines. Recorded cases then go through the reference alone.
forest gen_forest(std::mt19937& rng, int nodes) {
  return random_forest([&](std::size_t n) { return rng() % n; }, nodes);
}

// A target close to the source: a few tokens relabelled, or trees dropped or added.
forest edit(std::mt19937& rng, const forest& src) {
  forest dst = src;
  // Closers stay put, so relabelling changes no shape; a label may be redrawn as itself.
  for (std::string& t : dst)
    if (!is_closer(t) && rng() % 4 == 0) t = test_labels[rng() % std::size(test_labels)];
  if (rng() % 2) {
    forest extra = gen_forest(rng, 1 + rng() % 3);
    // Either end lies between top-level trees, so inserting there keeps the forest well formed.
    std::size_t at = rng() % 2 ? 0 : dst.size();
    dst.insert(dst.begin() + at, extra.begin(), extra.end());
  }
  return dst;
}

ints gen_lines(std::mt19937& rng, std::size_t n) {
  ints lines(n);
  switch (rng() % 5) {
    case 0:  // non-decreasing, as from a document
      for (std::size_t i = 0; i < n; ++i) lines[i] = (i ? lines[i - 1] : 1) + rng() % 2;
      break;
    case 1:  // all equal
      for (auto& l : lines) l = 3;
      break;
    case 2:  // unsorted, with zero and negatives
      // Gives -3 to 5. The cast comes before the subtraction because the generator's values are
      // unsigned and would wrap below zero.
      for (auto& l : lines) l = static_cast<std::int32_t>(rng() % 9) - 3;
      break;
    case 3:  // unsorted, few values
      for (auto& l : lines) l = 1 + rng() % 4;
      break;
    default:  // far apart, up to the 32-bit limits
      for (auto& l : lines) {
        const std::int32_t far[] = {INT32_MIN, INT32_MAX, -1000000, 1000000, 0, 7};
        l = rng() % 2 ? far[rng() % std::size(far)] : static_cast<std::int32_t>(rng());
      }
  }
  return lines;
}

// Unit-cost tree edit distance by leftmost-root decomposition, over labels only.
struct ted {
  std::map<std::pair<forest, forest>, int> memo;

  // Gives the index of the closer matching the label at i: in x b @ @ it is 3 from 0 and 2 from 1.
  // f must be well formed from i on, since the scan has no end test.
  static std::size_t end_of(const forest& f, std::size_t i) {
    int open = 0;
    for (std::size_t j = i;; ++j) {
      open += is_closer(f[j]) ? -1 : 1;
      if (open == 0) return j;
    }
  }
  int operator()(const forest& f, const forest& g) {
    // Against an empty forest each node costs one operation, and a node is two tokens: x @ b @
    // costs 4 / 2 = 2.
    if (f.empty() || g.empty()) return static_cast<int>((f.size() + g.size()) / 2);
    auto key = std::make_pair(f, g);
    if (auto it = memo.find(key); it != memo.end()) return it->second;
    std::size_t fe = end_of(f, 0), ge = end_of(g, 0);
    forest f_kids(f.begin() + 1, f.begin() + fe), f_rest(f.begin() + fe + 1, f.end());
    forest g_kids(g.begin() + 1, g.begin() + ge), g_rest(g.begin() + ge + 1, g.end());
    // Removing a root moves its children up into its place, ahead of the remaining trees.
    forest f_drop = f_kids, g_drop = g_kids;
    f_drop.insert(f_drop.end(), f_rest.begin(), f_rest.end());
    g_drop.insert(g_drop.end(), g_rest.begin(), g_rest.end());
    int best = std::min((*this)(f_drop, g), (*this)(f, g_drop)) + 1;
    // Pairing the first roots leaves children against children and rest against rest. For x @ and
    // y @ either removal gives 1 + 1 = 2 and the pairing 0 + 0 + 1, so the distance is 1.
    best = std::min(best, (*this)(f_kids, g_kids) + (*this)(f_rest, g_rest) + (f[0] != g[0]));
    return memo[key] = best;
  }
};

void expect_same(const std::vector<ty>& want, const std::vector<ty>& got, const char* list,
                 const std::string& where) {
  // Leaves only this helper, before the loop could index past the shorter list; the caller goes on
  // until it asks HasFailure.
  ASSERT_EQ(want.size(), got.size()) << list << " " << where;
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(want[i].label, got[i].label) << list << i << " " << where;
    EXPECT_EQ(want[i].line1, got[i].line1) << list << i << " " << where;
    EXPECT_EQ(want[i].line2, got[i].line2) << list << i << " " << where;
  }
}

std::string describe(const forest& src, const ints& lines, const forest& dst) {
  std::string out;
  for (const auto& t : src) out += t + " ";
  out += ". ";
  for (const auto& t : dst) out += t + " ";
  out += ". ";
  for (auto l : lines) out += std::to_string(l) + " ";
  return out + "-1";
}

TEST(Differential, FastEngineMatchesReferenceAndIsMinimal) {
  for (std::uint32_t seed = 1; seed <= 4000; ++seed) {
    std::mt19937 rng(seed);
    forest src = gen_forest(rng, 1 + rng() % 7);
    forest dst = rng() % 3 ? edit(rng, src) : gen_forest(rng, rng() % 7);
    if (rng() % 10 == 0) dst.clear();
    ints lines = gen_lines(rng, src.size());
    std::string where = "seed " + std::to_string(seed) + ": " + describe(src, lines, dst);

    // csto outlives a call, so it is emptied to keep one pair's results out of the next.
    csto.clear();
    var want = dist(src, lines, dst, ints(dst.size(), 0), 0, lines.back());
    anchored full = solve(src, lines, dst, 0, lines.back());
    const var& got = full.script;
    ASSERT_EQ(want.count, got.count) << where;
    ASSERT_EQ(want.cost, got.cost) << where;
    expect_same(want.ins, got.ins, "ins", where);
    expect_same(want.mod, got.mod, "mod", where);
    expect_same(want.del, got.del, "del", where);
    ASSERT_EQ(want.count, ted{}(src, dst)) << where;
    ASSERT_EQ(check_anchors(src, dst, full), "") << where;
    limits threaded;  // the threaded fill, even on tables this small
    // Gives 2 to 4 threads, 3 for seed 1. threaded_from must drop to 0 because its default of 1 <<
    // 22 cells would keep such small tables on the calling thread.
    threaded.threads = 2 + seed % 3;
    threaded.threaded_from = 0;
    ASSERT_TRUE(same_result(full, solve(src, lines, dst, 0, lines.back(), threaded))) << where;
    if (HasFailure()) return;
  }
}

// The worked cases through the reference engine too (the driver's test runs them
// through the fast engine): both give the recorded reports.
TEST(Differential, WorkedCasesThroughTheReference) {
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(MATHDIFF_CASES)) {
    if (entry.path().extension() != ".in") continue;
    std::ifstream file(entry.path());
    std::string error;
    std::optional<input> in = read_input(file, error);
    ASSERT_TRUE(in) << entry.path() << ": " << error;
    std::filesystem::path want = entry.path();
    want.replace_extension(".out");
    std::ifstream out(want, std::ios::binary);
    std::string expected{std::istreambuf_iterator<char>(out), {}};
    csto.clear();
    var v = dist(in->src, in->lines, in->dst, ints(in->dst.size(), 0), 0, in->lines.back());
    EXPECT_EQ(report(v), expected) << entry.path();
    ++seen;
  }
  // A directory without cases must not pass.
  EXPECT_GT(seen, 0);
}

}  // namespace
