// Every anchored script of the worked cases (and, when MATHDIFF_PAIRS names more
// directories of inputs, of those that are small enough) is a valid edit mapping.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "compare/token_input.h"
#include "view/text_report.h"
#include "engine/anchor_check.h"
#include "engine/engine.h"

namespace {

// Inputs larger than this take too long for a test run.
constexpr std::size_t most_tokens = 1500;

std::vector<std::filesystem::path> directories() {
  std::vector<std::filesystem::path> dirs{MATHDIFF_CASES};
  if (const char* more = std::getenv("MATHDIFF_PAIRS")) {
    std::stringstream list(more);
    for (std::string dir; std::getline(list, dir, ':');)
      if (!dir.empty()) dirs.emplace_back(dir);
  }
  return dirs;
}

TEST(Anchors, EveryCaseIsAnOrderedEditMapping) {
  int seen = 0;
  for (const auto& dir : directories()) {
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      if (entry.path().extension() != ".in") continue;
      std::ifstream file(entry.path());
      std::string error;
      std::optional<input> in = read_input(file, error);
      ASSERT_TRUE(in) << entry.path() << ": " << error;
      if (in->src.size() + in->dst.size() > most_tokens) continue;
      anchored a = solve(in->src, in->lines, in->dst, 0, in->lines.back());
      EXPECT_EQ(check_anchors(in->src, in->dst, a), "") << entry.path();
      ++seen;
    }
  }
  EXPECT_GT(seen, 0);
}

TEST(Anchors, NamedNodes) {
  // x @ b @ . y @ b @ c @: x modified to y, b kept, c inserted.
  forest src{"x", "@", "b", "@"}, dst{"y", "@", "b", "@", "c", "@"};
  anchored a = solve(src, {1, 1, 2, 2}, dst, 0, 2);
  ASSERT_EQ(a.mod.size(), 1u);
  EXPECT_EQ(a.mod[0].src, 0);
  EXPECT_EQ(a.mod[0].dst, 0);
  ASSERT_EQ(a.ins.size(), 1u);
  EXPECT_EQ(a.ins[0].dst, 4);
  EXPECT_EQ(a.ins[0].src, -1);
  ASSERT_EQ(a.matches.size(), 2u);
  EXPECT_EQ(a.matches[1].src, 2);
  EXPECT_EQ(a.matches[1].dst, 2);
}

}  // namespace
