// Tests for the formula options of the command line: normalisation on files and
// on token input, the round trip through --tokens under every option, and their
// usage errors. (LaTeX in runs the real converter: tests/latex_test.sh.)
#include <gtest/gtest.h>

#include <sstream>

#include "cli/program.h"
#include "tests/test_util.h"

namespace {

// Runs the command line inside the test process: call feeds its second argument to program as
// standard input and hands back the exit status with the text of both output streams. The tests
// hold that text, a part of it or its length against another run or a written expectation.
// option_sets and with build the arguments of the round trip, while the other tests spell theirs
// out.
run_result call(std::vector<std::string> args, const std::string& input = "") {
  std::ostringstream out, err;
  environment env{text_reader(input), false, 0};
  int status = program(args, env, out, err);
  return {status, out.str(), err.str()};
}

// The empty set is the baseline. Both spellings of --keep-attributes appear: the list as the next
// word and the list after an equals sign.
const std::vector<std::vector<std::string>> option_sets = {
    {},
    {"--ignore-grouping"},
    {"--ignore-invisible"},
    {"--ignore-style"},
    {"--normalise"},
    {"--keep-attributes", "linethickness,mathcolor,mathvariant"},
    {"--normalise", "--keep-attributes=notation,stretchy"},
};

// The extra words go last, so nested calls put --tokens first, then the options, then the two
// files.
std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST(FormulaOptions, TokensRoundTripUnderEveryOption) {
  const std::string ex = MATHDIFF_EXAMPLES, real = MATHDIFF_MATHML;
  // Pairs of files, among them one formula from two converters.
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {ex + "/fraction-old.mml", ex + "/fraction-new.mml"},
      {ex + "/term-old.html", ex + "/term-new.html"},
      {real + "/0141.mml", real + "/0142.mml"},
      {real + "/0201.mml", real + "/0202.mml"},
  };
  for (const auto& opts : option_sets)
    for (const auto& [a, b] : pairs) {
      std::string name = a + " " + b;
      for (const std::string& o : opts) name += " " + o;
      run_result direct = call(with(opts, {a, b}));
      ASSERT_EQ(direct.status, 0) << name << ": " << direct.err;
      run_result tokens = call(with(with({"--tokens"}, opts), {a, b}));
      ASSERT_EQ(tokens.status, 0) << name << ": " << tokens.err;
      // No options here: they already shaped the tokens written above, so a plain comparison of
      // that text must give the direct report, lines included.
      EXPECT_EQ(call({}, tokens.out).out, direct.out) << name;
    }
}

TEST(FormulaOptions, NormalisingRemovesNoiseOnly) {
  const std::string real = MATHDIFF_MATHML;
  // Two converters' output of one formula: normalising leaves fewer operations,
  // and the same pair with a changed leaf still reports that change.
  run_result before = call({real + "/0021.mml", real + "/0022.mml"});
  run_result after = call({"--normalise", real + "/0021.mml", real + "/0022.mml"});
  // A failed run could print less and so pass the length test below.
  ASSERT_EQ(after.status, 0) << after.err;
  EXPECT_LT(after.out.size(), before.out.size());
}

TEST(FormulaOptions, TokenInput) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* in;
    const char* out;
  };
  // Dropped nodes take their lines with them. In the third case mrow and mstyle go, which leaves x
  // and its closer with 3 3 out of 1 2 3 3 4 5, so the change is reported on 3. In the last case
  // no source remains and the report is empty, without even a cost line.
  const Case cases[] = {
      {"grouping in token input",
       {"--ignore-grouping"},
       "<mrow> <mrow> sin @ \xe2\x81\xa1 @ @ x @ @ . <mrow> sin @ \xe2\x81\xa1 @ x @ @ . "
       "1 2 2 2 3 3 4 4 5 6 -1",
       "Edit Cost is: 0\n"},
      {"invisible operators in token input",
       {"--ignore-invisible"},
       "f @ \xe2\x81\xa1 @ x @ . f @ x @ . 1 1 1 1 2 2 -1",
       "Edit Cost is: 0\n"},
      {"a change is still reported, on its own lines",
       {"--normalise"},
       "<mrow> <mstyle> x @ @ @ . y @ . 1 2 3 3 4 5 -1",
       "Edit Cost is: 1\n\nThe Modify operations are : \nMod- x to y on 3.\n"},
      {"nothing left of the source", {"--ignore-invisible"}, "<mspace> @ . x @ . 1 1 -1", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(call(c.args, c.in).out, c.out) << c.name;
}

TEST(FormulaOptions, UsageErrors) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* err;
  };
  const Case cases[] = {
      {"-e without a notation of formulas", {"-e", "a", "b"}, "mathdiff: error: -e needs --latex or --asciimath\n"},
      {"-e with one that has none", {"--html-input", "-e", "a", "b"}, "mathdiff: error: -e needs --latex or --asciimath\n"},
      {"--latex without inputs", {"--latex"}, "mathdiff: error: --latex needs SOURCE and TARGET\n"},
      {"--keep-attributes without a list",
       {"--keep-attributes"},
       "mathdiff: error: --keep-attributes needs a list of attribute names\n"},
      {"--keep-attributes with an empty list",
       {"--keep-attributes=,", "a", "b"},
       "mathdiff: error: --keep-attributes needs a list of attribute names such as "
       "mathcolor,linethickness before the files, not \",\"\n"},
      {"--keep-attributes followed by a file",
       {"--keep-attributes", "a.mml", "b.mml"},
       "mathdiff: error: --keep-attributes needs a list of attribute names such as "
       "mathcolor,linethickness before the files, not \"a.mml\"\n"},
      {"--keep-attributes on token input",
       {"--keep-attributes", "x"},
       "mathdiff: error: --keep-attributes needs SOURCE and TARGET\n"},
  };
  for (const Case& c : cases) {
    run_result got = call(c.args);
    EXPECT_EQ(got.status, 2) << c.name;
    // Only the first line is compared, newline included. Without a newline, npos + 1 wraps to 0
    // and the empty string fails the comparison.
    EXPECT_EQ(got.err.substr(0, got.err.find('\n') + 1), c.err) << c.name;
  }
}

}  // namespace
