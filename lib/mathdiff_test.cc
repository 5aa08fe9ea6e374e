// Tests for the library: the program's reports and messages, from many threads.
#include "mathdiff/mathdiff.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "compare/memory_limit.h"
#include "cli/program.h"
#include "tests/test_util.h"

namespace {

using program_result = run_result;

program_result run_program(std::vector<std::string> args, const std::string& input = "") {
  std::ostringstream out, err;
  int status = program(args, environment{text_reader(input), false, memory_limit()}, out, err);
  return {status, out.str(), err.str()};
}

TEST(Library, SameAsTheProgram) {
  const std::string ex = MATHDIFF_EXAMPLES;
  for (const char* name : {"fraction", "superscript"}) {
    std::string a = ex + "/" + name + "-old.mml", b = ex + "/" + name + "-new.mml";
    mathdiff::result r = mathdiff::diff_files(a, b);
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.text(), run_program({a, b}).out) << name;
    EXPECT_EQ(r.json(), run_program({"--json", a, b}).out) << name;
  }
  struct Case {
    const char* name;
    std::string tokens;
  };
  const Case cases[] = {
      {"modify", "x @ . y @ . 5 5 -1"},
      {"insert", "x @ . x @ y @ . 5 6 -1"},
      {"cut short", "x @ . y @"},
      {"unbalanced", "x . y @ . 5 -1"},
  };
  for (const Case& c : cases) {
    mathdiff::result r = mathdiff::diff_tokens(c.tokens);
    program_result p = run_program({}, c.tokens);
    if (p.status == 0) {
      EXPECT_EQ(r.text(), p.out) << c.name;
      EXPECT_EQ(r.count, r.text().empty() ? 0 : mathdiff::diff_tokens(c.tokens).count);
    } else {
      EXPECT_EQ("mathdiff: error: " + r.error + "\n", p.err) << c.name;
    }
  }
}

TEST(Library, ManyThreadsAtOnce) {
  const std::string ex = MATHDIFF_EXAMPLES;
  const std::string pairs[][2] = {
      {ex + "/fraction-old.mml", ex + "/fraction-new.mml"},
      {ex + "/superscript-old.mml", ex + "/superscript-new.mml"},
      {ex + "/term-old.html", ex + "/term-new.html"},
      {ex + "/missing.mml", ex + "/term-new.html"},
  };
  std::vector<mathdiff::result> want;
  for (const auto& p : pairs) want.push_back(mathdiff::diff_files(p[0], p[1]));
  std::vector<std::string> failures(8);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 25; ++round) {
        std::size_t k = (t + round) % 4;
        mathdiff::result r = mathdiff::diff_files(pairs[k][0], pairs[k][1]);
        if (r.text() != want[k].text() || r.json() != want[k].json() || r.error != want[k].error)
          failures[t] = "pair " + std::to_string(k) + " differs";
      }
    });
  for (std::thread& t : threads) t.join();
  for (const std::string& f : failures) EXPECT_EQ(f, "");
  EXPECT_EQ(want[3].error, ex + "/missing.mml: No such file or directory");
}

}  // namespace

namespace {

// Every token pair of a directory, through the library on four threads at once,
// against the program run in-process one pair at a time.
void check_directory(const std::string& dir) {
  std::vector<std::string> inputs;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.path().extension() == ".in") {
      std::ifstream f(e.path(), std::ios::binary);
      std::ostringstream text;
      text << f.rdbuf();
      inputs.push_back(text.str());
    }
  std::vector<mathdiff::result> got(inputs.size());
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (std::size_t i; (i = next++) < inputs.size();) got[i] = mathdiff::diff_tokens(inputs[i]);
    });
  for (std::thread& t : threads) t.join();
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    program_result p = run_program({}, inputs[i]);
    if (p.status == 0)
      EXPECT_EQ(got[i].text(), p.out) << dir << " pair " << i;
    else
      EXPECT_EQ("mathdiff: error: " + got[i].error + "\n", p.err) << dir << " pair " << i;
  }
}

TEST(Library, EveryCaseAndCorpusPair) {
  check_directory(MATHDIFF_CASES);
  if (!std::string(MATHDIFF_CORPUS).empty()) check_directory(std::string(MATHDIFF_CORPUS) + "/pairs");
}

}  // namespace
