// The count table: the same counts in cells of every width and for every number of
// threads filling it, and the whole engine giving the same result on every number.
#include "engine/fast_table.h"

#include <gtest/gtest.h>

#include <random>
#include <tuple>

#include "engine/engine.h"
#include "engine/fast_fill.h"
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
  cases.push_back({"few aside", leaves("a", 600), leaves("b", 256), true});
  cases.push_back({"too many aside", leaves("a", 300), leaves("b", 300), false});
  for (const Case& c : cases) {
    ints lines(c.src.size());
    for (std::size_t i = 0; i < lines.size(); ++i) lines[i] = static_cast<std::int32_t>(i / 3);
    fast::forests f;
    fast::id s = f.source(c.src, lines), d = f.target(c.dst);
    fast::reach r = fast::reachable(f, s, d, {0, lines.back()}, 0);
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

// Byte cells keep counts aside up to a budget of a fifth of a byte per cell; the fill
// goes by tiles of 8 rows and 256 columns, so the cell that passes the budget is
// often not in the last row of its tile, and in some tables no last row of a tile
// writes a count aside after it: a source of an unrelated row and a row like the
// target's interleaves rows with counts aside and rows without. Wherever it is, the
// fill reports that the byte table does not do, and only then.
TEST(FastTable, ByteCellsPastTheirBudgetInAnyRowOfATileAreReported) {
  constexpr std::size_t tile_rows = 8, tile_cols = 256;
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
  bool only_inner_rows = false;
  for (const Case& c : cases) {
    ints lines(c.src.size(), 1);
    fast::forests f;
    fast::id s = f.source(c.src, lines), d = f.target(c.dst);
    fast::reach r = fast::reachable(f, s, d, {0, 1}, 0);
    fast::table t = fast::make_table(f, r, fast::width::byte);
    const bool complete = fast::fill(r, t, 1, limits{});
    // The counts kept aside, read from the cells in fill order: how many, and whether
    // a last row of a tile keeps one aside once they are past the budget.
    const std::uint8_t* cells = t.cells<std::uint8_t>();
    const std::size_t most = t.rows() * t.cols() / 200;
    std::size_t aside = 0;
    bool in_a_last_row = false;
    for (std::size_t p0 = 0; p0 < t.rows(); p0 += tile_rows) {
      const std::size_t p1 = std::min(t.rows(), p0 + tile_rows);
      for (std::size_t q0 = 0; q0 < t.cols(); q0 += tile_cols) {
        const std::size_t q1 = std::min(t.cols(), q0 + tile_cols);
        for (std::size_t p = p0; p < p1; ++p)
          for (std::size_t q = q0; q < q1; ++q)
            if (cells[p * t.cols() + q] == fast::table::aside_mark && ++aside > most)
              in_a_last_row = in_a_last_row || p + 1 == p1;
      }
    }
    EXPECT_EQ(complete, aside <= most) << c.src.size() << " against " << c.dst.size();
    only_inner_rows = only_inner_rows || (aside > most && !in_a_last_row);
  }
  EXPECT_TRUE(only_inner_rows) << "no case passes the budget in inner rows of tiles alone";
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
