// End-to-end tests of token mode as the program runs it: whole reports from whole
// inputs on standard input, and bad input.
#include "cli/driver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <sstream>
#include <stdexcept>

#include "cli/program.h"
#include "compare/memory_limit.h"
#include "compare/serve.h"
#include "tests/test_util.h"
#include "view/text_report.h"

namespace {

// The program without arguments, its standard input handing over piece bytes at a
// time and failing after fail_after bytes, within the machine's memory as main() runs.
run_result run_in_pieces(const std::string& input, std::size_t piece,
                         std::size_t fail_after = std::string::npos, bool exit_code = false) {
  std::vector<std::string> args;
  if (exit_code) args.push_back("--exit-code");
  // A failing read reports EIO, which is where "Input/output error" in the expected messages comes
  // from. With the default fail_after the input simply ends.
  environment env{text_reader(input, fail_after, EIO, piece), false, memory_limit()};
  std::ostringstream out, err;
  int status = program(args, env, out, err);
  return {status, out.str(), err.str()};
}

// Pieces of 65,536 bytes hand over a short input in one read, while the token of 1 MiB further
// down still spans many.
run_result run_on(const std::string& input) { return run_in_pieces(input, 1 << 16); }

// Token input read within limit bytes (the program's limit is its budget's share):
// the report, or the error line the program writes.
std::string served_within(const std::string& input, std::size_t piece, std::size_t fail_after,
                          std::size_t limit) {
  byte_stream in(text_reader(input, fail_after, EIO, piece), limit);
  compare::request r;
  // The request holds only a pointer, so in has to outlive the call to serve.
  r.token_input = &in;
  compare::result got = compare::serve(r);
  // Builds the same line the program would write to standard error. Report and error thus come
  // back through one string, and a case can compare it with whichever of the two it expects.
  if (!got) return std::string(diagnostics::error_prefix) + got.error + "\n";
  return report(got.pair->script.script);
}

TEST(Driver, WorkedCases) {
  // Counts the cases that ran, so that an empty folder fails the test at its end and does not pass
  // with nothing checked.
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(MATHDIFF_CASES)) {
    if (entry.path().extension() != ".in") continue;
    // A copy, because replace_extension changes the path in place and entry is still needed to
    // read the input.
    std::filesystem::path want = entry.path();
    want.replace_extension(".out");
    run_result got = run_on(slurp(entry.path()));
    EXPECT_EQ(got.status, 0) << entry.path();
    EXPECT_EQ(got.out, slurp(want)) << entry.path();
    EXPECT_EQ(got.err, "") << entry.path();
    ++seen;
  }
  EXPECT_GT(seen, 0) << "no cases found in " << MATHDIFF_CASES;
}

TEST(Driver, Reports) {
  struct Case {
    const char* name;
    const char* input;
    const char* report;
  };
  // An input is the source forest, ".", the target forest, ".", then one line number for each
  // source token, and -1. "x @" is two tokens, the second closing the node, so it needs two
  // numbers: "5 6" is reported as "5 and 6", while "5 5" shrinks to "5". The end mark is
  // recognised by its value and not its spelling, so -01 and -0001 end the list too. What follows
  // it is not read as input.
  const Case cases[] = {
      {"modify", "x @ . y @ . 5 5 -1",
       "Edit Cost is: 1\n\nThe Modify operations are : \nMod- x to y on 5.\n"},
      {"equal", "x @ . x @ . 5 6 -1", "Edit Cost is: 0\n"},
      {"delete", "x @ . . 5 6 -1",
       "Edit Cost is: 1\n\nThe Delete operations are : \nDel- x on 5 and 6.\n"},
      {"insert", "x @ . x @ y @ . 5 6 -1",
       "Edit Cost is: 1\nThe Insert operations are : \nIns- y between 0 and 6.\n"},
      {"cost 1.5", "b @ . a @ <msup> @ . 1 1 -1",
       "Edit Cost is: 1.5\nThe Insert operations are : \nIns- <msup> between 0 and 1.\n\n"
       "The Modify operations are : \nMod- b to a on 1.\n"},
      {"cost one third", "<mfrac> <mfrac> x @ @ @ . <mfrac> <mfrac> y @ @ @ . 1 1 1 1 1 1 -1",
       "Edit Cost is: 0.333333\n\nThe Modify operations are : \nMod- x to y on 1.\n"},
      {"words after -1 unread", "x @ . x @ . 5 6 -1 junk . @", "Edit Cost is: 0\n"},
      {"-1 written with zeros", "x @ . . 5 6 -0001",
       "Edit Cost is: 1\n\nThe Delete operations are : \nDel- x on 5 and 6.\n"},
      {"signs and leading zeros", "x @ . . +05 007 -1",
       "Edit Cost is: 1\n\nThe Delete operations are : \nDel- x on 5 and 7.\n"},
      {"-1 written as -01", "x @ . . 5 6 -01",
       "Edit Cost is: 1\n\nThe Delete operations are : \nDel- x on 5 and 6.\n"},
      {"32-bit limits", "x @ . . -2147483648 2147483647 -1",
       "Edit Cost is: 1\n\nThe Delete operations are : \nDel- x on -2147483648 and "
       "2147483647.\n"},
  };
  for (const Case& c : cases) {
    run_result got = run_on(c.input);
    EXPECT_EQ(got.status, 0) << c.name;
    // This whole-input result is the reference: the same report must come out when the reads cut
    // words at arbitrary places.
    EXPECT_EQ(got.out, c.report) << c.name;
    // Words and separators split across reads, down to a byte at a time.
    for (std::size_t piece : {1, 2, 3, 7})
      EXPECT_EQ(run_in_pieces(c.input, piece).out, c.report) << c.name << ", piece " << piece;
  }
}

TEST(Driver, SeparatorsAndRawBytes) {
  const std::string modify = "Edit Cost is: 1\n\nThe Modify operations are : \nMod- x to y on 5.\n";
  // Carriage return and line feed both separate words, so files with Windows line ends read the
  // same, including after the final -1.
  EXPECT_EQ(run_on("x @ .\r\ny @ .\r\n5 5 -1\r\n").out, modify);
  EXPECT_EQ(run_on("x\t@\n.\vy\f@\r. 5 5 -1").out, modify);
  // Tokens are bytes: NUL and invalid UTF-8 are kept and echoed as they are.
  std::string odd("x\0\xff", 3), other("\xc3\x28", 2);
  // Joining std::string values carries along the NUL that odd received through its explicit
  // length; a plain C string would end after x.
  run_result got = run_on(odd + " @ . " + other + " @ . 2 3 -1");
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.out, "Edit Cost is: 1\n\nThe Modify operations are : \nMod- " + odd + " to " +
                         other + " on 2 and 3.\n");
  // A single word of 1,048,576 bytes is longer than one read, so it must be put together from
  // several and echoed whole.
  std::string huge(1 << 20, 'q');
  got = run_on(huge + " @ . . 1 1 -1");
  EXPECT_EQ(got.out, "Edit Cost is: 1\n\nThe Delete operations are : \nDel- " + huge + " on 1.\n");
}

TEST(Driver, BadInputIsRefused) {
  struct Case {
    const char* name;
    const char* input;
    const char* error;  // the rest of the error line
  };
  // Words of the line list are counted from 1, and so are tokens: "@x" is the first token of its
  // target and is called token 1. It counts as closing a node because it begins with "@". The
  // cases with an ill-formed forest give the right number of lines, three for "x @ y", so that the
  // count check cannot answer first. The two values refused for size lie one beyond the limits
  // accepted in Reports.
  const Case cases[] = {
      {"empty input", "", "input ends inside the source forest after 0 tokens (no \".\")"},
      {"no target end", "x @ . y @",
       "input ends inside the target forest after 2 tokens (no \".\")"},
      {"no -1", "x @ . . 5 6", "input ends inside the line list after 2 lines (no -1)"},
      {"not an integer", "x @ . . 5 6a -1", "line list word 2 (\"6a\") is not an integer"},
      {"a sign alone", "x @ . . - -1", "line list word 1 (\"-\") is not an integer"},
      {"too big", "x @ . . 5 2147483648 -1",
       "line list word 2 (\"2147483648\") does not fit in 32 bits"},
      {"too small", "x @ . . -2147483649 5 -1",
       "line list word 1 (\"-2147483649\") does not fit in 32 bits"},
      {"empty source", ". x @ . -1", "the source forest is empty"},
      {"too few lines", "x @ . . 5 -1",
       "the line list has 1 entries but the source forest has 2 tokens"},
      {"too many lines", "x @ . . 5 5 5 -1",
       "the line list has 3 entries but the source forest has 2 tokens"},
      {"source open", "x @ y . . 1 1 1 -1",
       "source forest is not well formed: it ends with a node left open"},
      {"target closes nothing", "x @ . @x y . 1 1 -1",
       "target forest is not well formed: token 1 (\"@x\") closes a node that was never opened"},
  };
  for (const Case& c : cases) {
    run_result got = run_on(c.input);
    EXPECT_EQ(got.status, 2) << c.name;
    // Standard output stays empty on an error, so a pipeline never receives part of a report.
    EXPECT_EQ(got.out, "") << c.name;
    EXPECT_EQ(got.err, std::string("mathdiff: error: ") + c.error + "\n") << c.name;
  }
}

// Makes n leaves against an empty target, with rising line numbers: leaves(1, 5) gives "x @ . . 5
// 6 -1". The range of numbers must not contain -1, which would end the list early.
std::string leaves(int n, int first_line) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "x @ ";
  s += ". . ";
  // Each leaf is an opening and a closing token, and both need a line number, hence 2 * n.
  for (int i = 0; i < 2 * n; ++i) s += std::to_string(first_line + i) + " ";
  return s + "-1";
}

std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  // The search resumes one byte after each hit, so overlapping hits count as well: "aa" occurs
  // twice in "aaa".
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(Driver, LongScriptsAreNotMistakenForUnavailable) {
  // 10,000 deletes: more than the count once used to mark a missing candidate.
  run_result got = run_on(leaves(10000, 1));
  EXPECT_EQ(got.status, 0);
  // Each delete of a leaf costs 1, so the total equals the number of leaves. Only the start of the
  // report is compared, and the count below covers the rest.
  EXPECT_EQ(got.out.rfind("Edit Cost is: 10000\n", 0), 0u);
  EXPECT_EQ(count_of(got.out, "Del- x on "), 10000u);
}

TEST(Driver, DeepRequestsDoNotExhaustTheStack) {
  // A million tokens against an empty target: half a million requests deep.
  run_result wide = run_on(leaves(500000, 1));
  EXPECT_EQ(wide.status, 0);
  EXPECT_EQ(count_of(wide.out, "Del- x on "), 500000u);

  // 1,000 nested rows against a copy whose innermost leaf differs.
  std::string src, dst, lines;
  // Both forests grow in one statement, joined by the comma operator; the loop has no braces, so a
  // second statement would run only once.
  for (int i = 0; i < 1000; ++i) src += "<mrow> ", dst += "<mrow> ";
  src += "x @ ", dst += "y @ ";
  for (int i = 0; i < 1000; ++i) src += "@ ", dst += "@ ";
  for (int i = 0; i < 2002; ++i) lines += "7 ";
  run_result deep = run_on(src + ". " + dst + ". " + lines + "-1");
  EXPECT_EQ(deep.status, 0);
  // The rows must match level by level down to the leaf. If the depth broke the matching, rows
  // would show up here as inserted or deleted.
  EXPECT_EQ(deep.out, "Edit Cost is: 1\n\nThe Modify operations are : \nMod- x to y on 7.\n");
}

TEST(Driver, ReadErrorsAndTheInputLimit) {
  const std::string equal = "x @ . x @ . 5 6 -1";  // 18 bytes
  struct Case {
    const char* name;
    std::string input;
    std::size_t fail_after, limit;
    int status;
    std::string out, err;
  };
  // The cut points are byte counts. In "x @ . . 5 6 -10 -1" the first 14 bytes end in "-1", the
  // front of -10, and taking that as the end mark would wrongly accept the input. With 19 bytes of
  // equal + " junk" the space after the real -1 has arrived, so the list is complete and a later
  // failure or excess no longer matters. An input exactly as long as the limit is accepted.
  const Case cases[] = {
      {"fails in the source forest", equal, 3, 0, 2, "",
       "mathdiff: error: standard input: cannot read: Input/output error\n"},
      {"fails in the line list", equal, 15, 0, 2, "",
       "mathdiff: error: standard input: cannot read: Input/output error\n"},
      {"a word cut by the error is not taken", "x @ . . 5 6 -10 -1", 14, 0, 2, "",
       "mathdiff: error: standard input: cannot read: Input/output error\n"},
      {"a word cut by the limit is not taken", "x @ . . 5 6 -10 -1", std::string::npos, 14, 2, "",
       "mathdiff: error: standard input: too large: more than the input limit of 14 bytes\n"},
      {"fails on the first read", equal, 0, 0, 2, "",
       "mathdiff: error: standard input: cannot read: Input/output error\n"},
      {"fails only after the final -1 and its end", equal + " junk", 19, 0, 0, "Edit Cost is: 0\n",
       ""},
      {"over the limit", equal, std::string::npos, 10, 2, "",
       "mathdiff: error: standard input: too large: more than the input limit of 10 bytes\n"},
      {"at the limit", equal + " ", std::string::npos, 19, 0, "Edit Cost is: 0\n", ""},
      {"over the limit after the final -1", equal + " junk", std::string::npos, 19, 0,
       "Edit Cost is: 0\n", ""},
  };
  for (const Case& c : cases) {
    // One byte at a time, uneven pieces, and everything in one read: where the reads fall must not
    // change the outcome, even when a read brings bytes beyond the final -1.
    for (std::size_t piece : {1, 7, 1000}) {
      // A limit of 0 marks a case without one. The others go through served_within, where the
      // limit can be set directly. Of c.out and c.err one is empty, so their sum is the one string
      // expected; the status is not checked on this path.
      if (c.limit) {
        EXPECT_EQ(served_within(c.input, piece, c.fail_after, c.limit), c.out + c.err)
            << c.name << ", piece " << piece;
        continue;
      }
      run_result got = run_in_pieces(c.input, piece, c.fail_after);
      EXPECT_EQ(got.status, c.status) << c.name << ", piece " << piece;
      EXPECT_EQ(got.out, c.out) << c.name << ", piece " << piece;
      EXPECT_EQ(got.err, c.err) << c.name << ", piece " << piece;
    }
  }
}

TEST(Driver, ExitCodes) {
  struct Case {
    const char* name;
    const char* input;
    bool exit_code;
    int status;
  };
  // Status 1 needs both a difference and the option. Bad input gives 2 even with the option, so a
  // script can tell a failure from a difference; here two source tokens have just one line number.
  const Case cases[] = {
      {"equal", "x @ . x @ . 5 6 -1", true, 0},
      {"different", "x @ . y @ . 5 6 -1", true, 1},
      {"different, without --exit-code", "x @ . y @ . 5 6 -1", false, 0},
      {"bad input", "x @ . y @ . 5 -1", true, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(run_in_pieces(c.input, 100, std::string::npos, c.exit_code).status, c.status)
        << c.name;
}

TEST(Driver, ExceptionsBecomeOneErrorLine) {
  struct Case {
    const char* name;
    std::function<void()> fail;
    const char* err;
  };
  // std::length_error also comes from the standard library's containers, yet only std::bad_alloc
  // may be reported as lack of memory. The thrown int has no message to show, so its line ends
  // after "internal error".
  const Case cases[] = {
      {"out of memory", [] { throw std::bad_alloc(); }, "mathdiff: error: out of memory\n"},
      {"length error is a fault, not a lack of memory",
       [] { throw std::length_error("vector::reserve"); },
       "mathdiff: error: internal error: vector::reserve\n"},
      {"any other exception", [] { throw std::runtime_error("oops"); },
       "mathdiff: error: internal error: oops\n"},
      {"not an exception class", [] { throw 3; }, "mathdiff: error: internal error\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    int status = respond(
        [&](outcome& o) {
          // Filled before the throw, so that the empty output checked below proves that unfinished
          // text is dropped.
          o.text = "partial";
          c.fail();
        },
        false, out, err);
    EXPECT_EQ(status, 2) << c.name;
    EXPECT_EQ(out.str(), "") << c.name;
    EXPECT_EQ(err.str(), c.err) << c.name;
  }
}

}  // namespace
