// The count table: the same counts in cells of every width and for every number of
// threads filling it, and the whole engine giving the same result on every number.
#include "engine/fast_table.h"

#include <gtest/gtest.h>

#include <random>
#include <tuple>

#include "engine/engine.h"
#include "engine/fast_bound.h"
#include "engine/fast_fill.h"
#include "engine/fast_first.h"
#include "engine/fast_reach.h"
#include "tests/test_util.h"

namespace {

// A forest of about n nodes and a copy with a few labels changed and a tree added.
std::pair<forest, forest> related(std::uint32_t seed, int n) {
  std::mt19937 rng(seed);
  auto pick = [&](std::size_t k) { return rng() % k; };
  forest src = random_forest(pick, n), dst = src;
  for (std::string& t : dst)
    if (!is_closer(t) && rng() % 9 == 0) t = test_labels[rng() % std::size(test_labels)];
  forest extra = random_forest(pick, 5);
  dst.insert(dst.begin(), extra.begin(), extra.end());
  return {src, dst};
}

std::vector<std::uint32_t> all_counts(const fast::reach& r, const fast::table& t) {
  std::vector<std::uint32_t> out;
  for (std::uint32_t s = 0; s < r.s_id.size(); ++s)
    for (std::uint32_t c = 0; c < r.columns(); ++c) out.push_back(t.count(s, c));
  return out;
}

// Three tokens a line.
ints lines_of(const forest& src) {
  ints lines(src.size());
  for (std::size_t i = 0; i < lines.size(); ++i) lines[i] = static_cast<std::int32_t>(i / 3);
  return lines;
}

fast::reach reach_of(fast::forests& f, const forest& src, const ints& lines, const forest& dst) {
  fast::id s = f.source(src, lines), d = f.target(dst);
  return fast::reachable(f, s, d, {0, lines.back()}, 0);
}

forest leaves(const char* prefix, int n) {
  forest f;
  for (int i = 0; i < n; ++i) f.insert(f.end(), {std::string(prefix).append(std::to_string(i)), "@"});
  return f;
}

TEST(FastTable, SameCountsInEveryWidthAndForEveryNumberOfThreads) {
  struct Case {
    std::string name;
    forest src, dst;
    bool bytes_do;  // whether byte cells hold every count, some kept aside
  };
  std::vector<Case> cases;
  for (std::uint32_t seed = 1; seed <= 4; ++seed) {
    auto [src, dst] = related(seed, 60 + 60 * static_cast<int>(seed));
    cases.push_back({std::string("related ").append(std::to_string(seed)), src, dst, true});
  }
  // Counts 255 and more past the difference of node counts: a few, then too many.
  cases.push_back({"few aside", leaves("a", 260), leaves("b", 256), true});
  cases.push_back({"too many aside", leaves("a", 300), leaves("b", 300), false});
  for (const Case& c : cases) {
    const ints lines = lines_of(c.src);
    fast::forests f;
    const fast::reach r = reach_of(f, c.src, lines, c.dst);
    std::vector<std::uint32_t> want;
    for (fast::width w : {fast::width::word, fast::width::half, fast::width::byte})
      for (unsigned threads : {1u, 2u, 5u}) {
        limits lim;
        lim.threaded_from = 0;
        fast::table t = fast::make_table(f, r, w);
        bool complete = fast::fill(r, t, threads, lim);
        if (w == fast::width::byte) {
          EXPECT_EQ(complete, c.bytes_do) << c.name;
          if (!complete) continue;
        }
        std::vector<std::uint32_t> got = all_counts(r, t);
        if (want.empty()) want = got;
        ASSERT_EQ(got, want) << c.name << " width " << static_cast<int>(w) << " threads " << threads;
      }
    // The top cell holds the number of operations of the whole script.
    EXPECT_EQ(want[std::size_t{1} * r.columns() + r.d_col[1]],
              static_cast<std::uint32_t>(solve(c.src, lines, c.dst, 0, lines.back()).script.count))
        << c.name;
  }
}

// A row r over n leaves named prefix from.
forest row_of_leaves(const char* prefix, int n) {
  forest f{"r"};
  forest l = leaves(prefix, n);
  f.insert(f.end(), l.begin(), l.end());
  f.push_back("@");
  return f;
}

// Byte cells keep the counts a byte cannot hold aside, within a budget; the fill goes
// by tiles of 8 rows and 256 columns, so the cell that passes the budget is often not
// in the last row of its tile: a source of an unrelated row and a row like the
// target's interleaves rows with counts aside and rows without. Wherever it is, a
// byte table the fill calls complete holds every count of the full-width table, and
// some of these tables are past the budget.
TEST(FastTable, ByteCellsPastTheirBudgetInAnyRowOfATileAreReported) {
  struct Case {
    forest src, dst;
  };
  std::vector<Case> cases;
  for (int n = 260; n <= 420; n += 16)
    for (int m = 256; m <= 400; m += 48) cases.push_back({leaves("a", n), leaves("b", m)});
  for (auto [a, b, m] : {std::tuple{250, 200, 260}, {253, 200, 260}, {310, 200, 258},
                         {305, 262, 259}, {300, 200, 255}}) {
    forest src = row_of_leaves("a", a), like = row_of_leaves("b", b);
    src.insert(src.end(), like.begin(), like.end());
    cases.push_back({src, row_of_leaves("b", m)});
  }
  std::size_t refused = 0;
  for (const Case& c : cases) {
    ints lines(c.src.size(), 1);
    fast::forests f;
    fast::id s = f.source(c.src, lines), d = f.target(c.dst);
    fast::reach r = fast::reachable(f, s, d, {0, 1}, 0);
    fast::table bytes = fast::make_table(f, r, fast::width::byte);
    fast::table words = fast::make_table(f, r, fast::width::word);
    ASSERT_TRUE(fast::fill(r, words, 1, limits{}));
    if (!fast::fill(r, bytes, 1, limits{})) {
      ++refused;
      continue;
    }
    for (std::uint32_t row = 0; row < r.s_id.size(); ++row)
      for (std::uint32_t col = 0; col < r.columns(); ++col)
        ASSERT_EQ(bytes.count(row, col), words.count(row, col))
            << c.src.size() << " against " << c.dst.size() << " at " << row << "," << col;
  }
  EXPECT_GT(refused, 0u) << "no case passes the byte table's budget";
  EXPECT_LT(refused, cases.size()) << "every case passes the byte table's budget";
}

// The search from the top down against the full table: every count it holds as exact
// is the table's, and at every such cell each candidate it gives is the table's or
// larger than the cell's count in the table, so the winners, ties included, agree.
TEST(FastBound, ExactCountsAndCandidatesAgreeWithTheTable) {
  struct Case {
    std::string name;
    forest src, dst;
  };
  std::vector<Case> cases;
  for (std::uint32_t seed = 1; seed <= 6; ++seed) {
    auto [src, dst] = related(seed, 40 * static_cast<int>(seed));
    cases.push_back({std::string("related ").append(std::to_string(seed)), src, dst});
  }
  std::mt19937 rng(7);
  auto pick = [&](std::size_t k) { return rng() % k; };
  for (int i = 0; i < 4; ++i) cases.push_back({"unrelated", random_forest(pick, 60), random_forest(pick, 50)});
  cases.push_back({"leaves", leaves("a", 40), leaves("b", 35)});
  for (const Case& c : cases) {
    const ints lines = lines_of(c.src);
    fast::forests f;
    const fast::reach r = reach_of(f, c.src, lines, c.dst);
    fast::table t = fast::make_table(f, r, fast::width::word);
    ASSERT_TRUE(fast::fill(r, t, 1, {}));
    fast::bounded b(f, r, r.s_id.size() * r.columns());
    ASSERT_TRUE(b.solve(1, r.d_col[1])) << c.name;
    std::size_t exact = 0;
    for (std::uint32_t row = 0; row < r.s_id.size(); ++row)
      for (std::uint32_t col = 0; col < r.columns(); ++col) {
        const std::uint32_t got = b.exact(row, col);
        if (got == fast::bounded::larger) continue;
        ++exact;
        const std::uint32_t count = t.count(row, col);
        ASSERT_EQ(got, count) << c.name << " cell " << row << "," << col;
        if (row == 0 || col == 0 || count == 0) continue;
        const auto want = fast::walked::from_table(r, t, row, col);
        const auto cand = b.candidates(row, col);
        ASSERT_FALSE(b.failed()) << c.name;
        for (int k = 0; k < 3; ++k)
          if (cand[k] == fast::bounded::larger)
            EXPECT_GT(want[k], count) << c.name << " cell " << row << "," << col << " candidate " << k;
          else
            EXPECT_EQ(cand[k], want[k]) << c.name << " cell " << row << "," << col << " candidate " << k;
      }
    EXPECT_GT(exact, 0u) << c.name;
  }
}

TEST(FastTable, FullCellsFromTheFirstCountThatHalfOnesCannotHold) {
  EXPECT_EQ(fast::table::full_width(0xfffe), fast::width::half);
  EXPECT_EQ(fast::table::full_width(0xffff), fast::width::word);
  EXPECT_EQ(fast::table::bytes(3, 5, fast::width::byte), 15u);
  EXPECT_EQ(fast::table::bytes(3, 5, fast::width::half), 30u);
  EXPECT_EQ(fast::table::bytes(3, 5, fast::width::word), 60u);
  EXPECT_EQ(fast::table::bytes(SIZE_MAX / 2, 3, fast::width::half), 0u);  // past a size_t
}

TEST(FastTable, ThreadedFillGivesTheSameReport) {
  auto [src, dst] = related(11, 400);
  ints lines(src.size());
  for (std::size_t i = 0; i < lines.size(); ++i) lines[i] = static_cast<std::int32_t>(i / 2);
  anchored one = solve(src, lines, dst, 0, lines.back());
  for (unsigned threads : {2u, 3u, 8u}) {
    limits lim;
    lim.threads = threads;
    lim.threaded_from = 0;
    anchored many = solve(src, lines, dst, 0, lines.back(), lim);
    EXPECT_EQ(many.script.cost, one.script.cost) << threads;
    EXPECT_EQ(many.script.count, one.script.count) << threads;
    ASSERT_EQ(many.script.ins.size(), one.script.ins.size()) << threads;
    for (std::size_t i = 0; i < one.script.ins.size(); ++i) {
      EXPECT_EQ(many.script.ins[i].line1, one.script.ins[i].line1) << threads;
      EXPECT_EQ(many.script.ins[i].line2, one.script.ins[i].line2) << threads;
    }
    ASSERT_EQ(many.matches.size(), one.matches.size()) << threads;
    for (std::size_t i = 0; i < one.matches.size(); ++i) {
      EXPECT_EQ(many.matches[i].dst, one.matches[i].dst) << threads;
      EXPECT_EQ(many.matches[i].depth, one.matches[i].depth) << threads;
    }
  }
}

}  // namespace
