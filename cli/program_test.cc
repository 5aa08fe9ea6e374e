// Tests for the command line: modes, JSON, the token dump and file errors.
#include "cli/program.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "compare/memory_limit.h"
#include "view/json_report.h"
#include "view/text_report.h"
#include "mathml/convert.h"
#include "tests/test_util.h"

namespace {

// Standard input as a test sets it up.
struct stdin_setup {
  std::string text;
  // The default is larger than any text here, so the reader reaches the end of the input without
  // failing.
  std::size_t fail_after = std::string::npos;  // bytes before a read error
  bool terminal = false;
  std::size_t memory = 0;  // the budget; 0: no limit
};

// Runs the whole program in this process, with string streams in place of the real output and
// error streams. The environment's out_is_terminal keeps its default of false, so --color=auto
// adds no colour codes and reports can be compared as plain text.
run_result call(std::vector<std::string> args, const stdin_setup& in) {
  std::ostringstream out, err;
  environment env{text_reader(in.text, in.fail_after), in.terminal, in.memory};
  int status = program(args, env, out, err);
  return {status, out.str(), err.str()};
}

// Standard input that reads to its end, is no terminal and comes with no memory budget; without a
// second argument it is simply empty.
run_result call(std::vector<std::string> args, const std::string& input = "") {
  return call(std::move(args), stdin_setup{input});
}

// Written after the error line only when the options themselves are refused. Errors met later,
// such as an unreadable file, end without it, so tests of those compare against the error line
// alone.
const std::string usage_hint = "Try 'mathdiff --help'.\n";

// Gives each test a folder of its own under the system's temporary directory. The test's name is
// part of the folder's name, so tests that use the same file names, such as a.mml, do not see each
// other's files.
class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("mathdiff_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  // Removes the folder with all it holds. Symbolic links are removed as links, without touching
  // what they point to.
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Writes in binary mode so that stray bytes and line ends reach the program as given. The stream
  // is a temporary that closes at the end of its statement, so the file is complete before its
  // path is returned. An existing file is overwritten, and a name with a folder in it, such as
  // old/a.mml, needs that folder to exist already.
  std::string file(const std::string& name, const std::string& text) {
    std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::filesystem::path dir_;
};

TEST(Json, Strings) {
  struct Case {
    const char* name;
    std::string in, out;
  };
  // The control byte case passes a length of 4, as the zero byte would otherwise end the string
  // early. Bytes that are not valid UTF-8 come out as a visible backslash, x and two hex digits.
  // In the third last case 0xC3 opens a two-byte sequence but "(" cannot continue it, so 0xC3
  // alone is escaped and "(" is kept.
  const Case cases[] = {
      {"plain", "abc", "\"abc\""},
      {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
      {"control bytes", std::string("a\0b\x1f", 4), "\"a\\u0000b\\u001f\""},
      {"valid UTF-8 kept", "\xce\xb1\xe2\x81\xa2\xf0\x9d\x91\xa5",
       "\"\xce\xb1\xe2\x81\xa2\xf0\x9d\x91\xa5\""},
      {"invalid bytes escaped", "\xff\xc3(", "\"\\\\xff\\\\xc3(\""},
      {"overlong and surrogate escaped", "\xc0\xaf\xed\xa0\x80",
       "\"\\\\xc0\\\\xaf\\\\xed\\\\xa0\\\\x80\""},
      {"truncated sequence", "\xe2\x81", "\"\\\\xe2\\\\x81\""},
  };
  for (const Case& c : cases) EXPECT_EQ(json_string(c.in), c.out) << c.name;
}

TEST(TextReport, FormulaLineOfTeXIsOneLineWithoutControlBytes) {
  struct Case {
    const char* name;
    std::string tex, line;
  };
  // A line end byte becomes one space each, so "\r\n" gives two spaces while a lone "\n" or "\r"
  // gives one. Other control bytes become \x and two digits, which keeps an escape sequence in a
  // formula from reaching a terminal; the tab is the exception and stays.
  const Case cases[] = {
      {"plain", "x^2+1", "x^2+1"},
      {"escape, bell and backspace as notes write them", "x\x1b[31m\a\b y",
       "x\\x1b[31m\\x07\\x08 y"},
      {"delete and a form feed", "a\x7f\fb", "a\\x7f\\x0cb"},
      {"line ends of either kind", "a\r\nb\nc\rd", "a  b c d"},
      {"a tab and UTF-8 kept", "\\alpha\t\xce\xb1", "\\alpha\t\xce\xb1"},
  };
  for (const Case& c : cases) {
    compare::formula f;
    f.tex = c.tex;
    EXPECT_EQ(formula_line(f), c.line) << c.name;
  }
}

TEST(Json, WhatWasDecodedAgainstBytesThatAreNoCharacter) {
  // A raw byte 0xFF of token input, against the U+00FF that a Latin-1 0xFF decodes to.
  run_result got = call({"--json"}, "\xff @ . \xc3\xbf @ . 1 1 -1");
  EXPECT_EQ(got.status, 0) << got.err;
  // Both sides would look like the same character if the raw byte were decoded as Latin-1. The old
  // label must show the byte as escaped text and the new one the real character, so a reader can
  // see why they differ.
  EXPECT_NE(got.out.find("\"old\": \"\\\\xff\", \"new\": \"\xc3\xbf\""), std::string::npos)
      << got.out;
}

// The source has nodes b, x and y, the target has a and an <msup> around y. That takes one modify,
// one insert and one delete, all at depth 0 with weight 1, hence the cost of 3 and one entry in
// each of the three lists.
TEST(Json, Report) {
  run_result got = call({"--json"}, "b @ x @ y @ . a @ <msup> y @ @ . 1 1 2 2 3 3 -1");
  EXPECT_EQ(got.status, 0);
  // The whole text is compared, so key order, spacing and line breaks are fixed too. Token numbers
  // count the "@" ends as well: y is token 4 in "b @ x @ y @" and token 3 in "a @ <msup> y @ @".
  // The matches therefore hold 0 with 0, the relabelled pair, and 4 with 3, the y that moved into
  // <msup>.
  EXPECT_EQ(got.out,
            "{\n  \"cost\": 3,\n  \"count\": 3,\n  \"schema\": 1,\n"
            "  \"source_nodes\": 3,\n  \"target_nodes\": 3,\n  \"similarity\": 0.5,\n"
            "  \"insert\": [\n    {\"kind\": \"insert\", \"label\": \"<msup>\", \"line1\": 3, "
            "\"line2\": 3, \"depth\": 0, \"weight\": 1, \"target\": {\"token\": 2, \"path\": [1], \"parent\": -1, \"position\": 1}}\n  ],\n"
            "  \"modify\": [\n    {\"kind\": \"modify\", \"label\": \"b to a\", \"old\": \"b\", "
            "\"new\": \"a\", \"line1\": 1, \"line2\": 1, \"depth\": 0, \"weight\": 1, "
            "\"source\": {\"token\": 0, \"path\": [0], \"parent\": -1, \"position\": 0}, \"target\": {\"token\": 0, \"path\": [0], \"parent\": -1, \"position\": 0}}\n  ],\n"
            "  \"delete\": [\n    {\"kind\": \"delete\", \"label\": \"x\", \"line1\": 2, \"line2\": 2, "
            "\"depth\": 0, \"weight\": 1, \"source\": {\"token\": 2, \"path\": [1], \"parent\": -1, \"position\": 1}}\n  ],\n"
            "  \"matches\": [\n    {\"source\": 0, \"target\": 0}, {\"source\": 4, \"target\": 3}\n  ]\n}\n");
  // Equal input still writes the three operation lists, as empty arrays, so a consumer finds the
  // same keys whether or not anything changed.
  EXPECT_EQ(call({"--json"}, "x @ . x @ . 1 1 -1").out,
            "{\n  \"cost\": 0,\n  \"count\": 0,\n  \"schema\": 1,\n  \"source_nodes\": 1,\n"
            "  \"target_nodes\": 1,\n  \"similarity\": 1,\n  \"insert\": [],\n  \"modify\": [],\n"
            "  \"delete\": [],\n  \"matches\": [\n    {\"source\": 0, \"target\": 0}\n  ]\n}\n");
}

TEST_F(Program, FilesAndTokenDump) {
  // One element per line makes the line numbers distinct. In the dump below, an opening token has
  // the line of its start tag and its "@" the line of its end tag: <mfrac> opens on 2 and closes
  // on 5, x is on 3 and 2 is on 4, which gives "2 3 3 4 4 5".
  std::string a = file("a.mml", "<math>\n<mfrac>\n<mi>x</mi>\n<mn>2</mn>\n</mfrac>\n</math>\n");
  std::string b = file("b.html", "<p>&nbsp;<math><mfrac><mi>x</mi><mn>3</mn></mfrac></math>");
  run_result got = call({a, b});
  EXPECT_EQ(got.status, 0) << got.err;
  // The changed number sits one level inside <mfrac>, so its modify weighs 0.5 instead of 1.
  EXPECT_EQ(got.out, "Edit Cost is: 0.5\n\nThe Modify operations are : \nMod- 2 to 3 on 4.\n");
  run_result dump = call({"--tokens", a, b});
  EXPECT_EQ(dump.out, "<mfrac> x @ 2 @ @ .\n<mfrac> x @ 3 @ @ .\n2 3 3 4 4 5 -1\n");
  // The dump is itself valid standard input, and comparing it must give the report that the files
  // gave.
  EXPECT_EQ(call({}, dump.out).out, got.out);
  EXPECT_EQ(call({"--json", a, b}).out.rfind("{\n  \"cost\": 0.5,", 0), 0u);
}

TEST_F(Program, HtmlPageInBothModes) {
  // The attribute is present in the source alone and has to survive into the page, which shows the
  // document's own markup and not one rebuilt from tokens.
  std::string a = file("a.mml", "<math>\n<mfrac linethickness=\"0\">\n<mi>x</mi>\n<mn>2</mn>\n</mfrac>\n</math>\n");
  std::string b = file("b.html", "<p>&nbsp;<math><mfrac><mi>x</mi><mn>3</mn></mfrac></math>");
  run_result files = call({"--html", a, b});
  EXPECT_EQ(files.status, 0) << files.err;
  EXPECT_EQ(files.out.rfind("<!DOCTYPE html>\n", 0), 0u);
  // The documents' own elements, marked where the modify is.
  EXPECT_NE(files.out.find("<mfrac linethickness=\"0\"><mi>x</mi><mn id=\"s3\" class=\"mod\">2</mn>"),
            std::string::npos);
  // The ids carry the side and the token number. In "<mfrac> x @ 2 @ @" the number is token 3,
  // counting from 0, so the modified elements are s3 in the source and t3 in the target.
  EXPECT_NE(files.out.find("<mn id=\"t3\" class=\"mod\">3</mn>"), std::string::npos);
  EXPECT_NE(files.out.find("Modify <code>2</code> to <code>3</code>, weight 0.5, on source line 4"),
            std::string::npos);
  run_result tokens = call({"--html"}, "<mfrac> x @ 2 @ @ . <mfrac> x @ 3 @ @ . 1 1 1 1 1 1 -1");
  EXPECT_EQ(tokens.status, 0) << tokens.err;
  // Token input brings no markup, so the page has to make elements from the labels: x becomes an
  // <mi> and 2 an <mn>, with the same ids and marks as for files.
  EXPECT_NE(tokens.out.find("<mfrac><mi>x</mi><mn id=\"s3\" class=\"mod\">2</mn></mfrac>"),
            std::string::npos);
  // Bad input is an error, not a page.
  run_result bad = call({"--html"}, "x @ . y");
  // The target list lacks its closing ".", so the input is refused and no part of a page may be
  // written.
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.out, "");
}

// Files are converted exactly as the front end converts their text: the same tokens
// and lines, the same errors and hints, with the file's name in front.
TEST_F(Program, FilesReadAsTheFrontEndReadsThem) {
  // The target is the same sound file each time, so an error can come only from the source under
  // test, and the target's part of the dump is the fixed "x @ .".
  std::string good = file("good.mml", "<math><mi>x</mi></math>");
  struct Case {
    const char* name;
    std::string path;
  };
  // The first three cases convert and the last three fail, which covers both branches of the loop.
  // Syntax is chosen by content as well as by name: page.xml has an HTML doctype and is read as
  // HTML, whereas page.mml has none, is read as XML and fails on its unquoted attribute.
  const Case cases[] = {
      {"XML file", std::string(MATHDIFF_MATHML) + "/0003.mml"},
      {"HTML example", std::string(MATHDIFF_EXAMPLES) + "/term-old.html"},
      {"HTML page by content", file("page.xml", "<!DOCTYPE html><p>a &amp b<math><mi>y</mi></math>")},
      {"not well formed", file("broken.mml", "<math>\n<mi>x</mo>\n</math>")},
      {"HTML read as XML", file("page.mml", "<p class=x>a<math><mi>y</mi></math>")},
      {"no math element", file("nomath.mml", "<doc/>\n")},
  };
  for (const Case& c : cases) {
    std::string error;
    // The expectation is computed by calling the converter directly, with no syntax forced, as the
    // command does without a reading option. Its errors begin with the line number, so the path
    // and a colon are put in front to match the command's wording.
    std::optional<std::vector<mathml::converted>> all =
        mathml::convert_all(slurp(c.path), c.path, std::nullopt, error);
    std::optional<mathml::expression> e;
    if (all) e = all->front().expr;
    else error = c.path + ":" + error;
    run_result got = call({"--tokens", c.path, good});
    // A source that does not convert has no dump to compare, so the case ends with its error line.
    if (!e) {
      EXPECT_EQ(got.err, "mathdiff: error: " + error + "\n") << c.name;
      continue;
    }
    // Rebuilds the dump in the program's own layout: source tokens, target tokens, then the
    // source's lines closed by -1. The target's lines are not part of it.
    std::string lines;
    for (std::int32_t l : e->lines) lines += std::to_string(l) + " ";
    std::string tokens;
    for (const std::string& t : e->tokens) tokens += t + " ";
    EXPECT_EQ(got.out, tokens + ".\nx @ .\n" + lines + "-1\n") << c.name;
  }
}

TEST_F(Program, FileErrors) {
  std::string good = file("good.mml", "<math><mi>x</mi></math>");
  struct Case {
    const char* name;
    std::string source;
    std::string error;  // after "mathdiff: error: "
  };
  std::string broken = file("broken.mml", "<math>\n<mi>x</mo>\n</math>");
  std::string nomath = file("nomath.mml", "<doc/>\n");
  std::string missing = (dir_ / "missing.mml").string();
  // The name holds a line end and an escape byte. Printed raw, it would split the error over two
  // lines and send a control code to the terminal, so the message is expected to quote the name
  // and write those bytes as \x0a and \x1b.
  std::string odd_name = file("two\nlines\x1b.mml", "<math>\n<mi>x</mo>\n</math>");
  std::string odd_shown = std::string("\"") + dir_.string() + "/two\\x0alines\\x1b.mml\"";
  const Case cases[] = {
      {"not well formed", broken, broken + ":2: Opening and ending tag mismatch: mi line 2 and mo"},
      {"no math element", nomath, nomath + ":2: no <math> element"},
      {"missing file", missing, missing + ": No such file or directory"},
      {"a directory", dir_.string(), dir_.string() + ": cannot read: Is a directory"},
      {"a read error", "/proc/self/mem", "/proc/self/mem: cannot read: Input/output error"},
      {"control bytes in the name are escaped", odd_name,
       odd_shown + ":2: Opening and ending tag mismatch: mi line 2 and mo"},
      {"a missing name with a line end", missing + "\n",
       std::string("\"") + missing + "\\x0a\": No such file or directory"},
  };
  for (const Case& c : cases) {
    run_result got = call({c.source, good});
    EXPECT_EQ(got.status, 2) << c.name;
    EXPECT_EQ(got.out, "") << c.name;
    EXPECT_EQ(got.err, "mathdiff: error: " + c.error + "\n") << c.name;
  }
  // With the files the other way round, the error has to name the target. Only the start is
  // compared, as the wording was checked above.
  run_result target = call({good, broken});
  EXPECT_EQ(target.err.rfind("mathdiff: error: " + broken + ":2: ", 0), 0u);
}

// An empty <math> is a formula like any other: against it everything is inserted
// (between the lines of the empty element) or deleted.
TEST_F(Program, EmptyFormulas) {
  std::string empty = file("empty.mml", "\n<math>\n</math>");
  std::string self_closed = file("closed.mml", "<math/>");
  std::string fraction = file("frac.mml", "<math>\n<mfrac><mi>x</mi><mn>2</mn></mfrac>\n</math>");
  struct Case {
    const char* name;
    std::string source, target, report;
  };
  // The two directions do not cost the same. Inserting the fraction costs 2, which is 1 for
  // <mfrac> at depth 0 and 0.5 for each of its two children, while deleting the same three nodes
  // costs 3. A change to the weights must therefore be checked both ways.
  const Case cases[] = {
      {"empty source", empty, fraction,
       "Edit Cost is: 2\nThe Insert operations are : \nIns- x between 2 and 3.\n"
       "Ins- 2 between 2 and 3.\nIns- <mfrac> between 2 and 3.\n"},
      {"empty target", fraction, empty,
       "Edit Cost is: 3\n\nThe Delete operations are : \nDel- x on 2.\nDel- 2 on 2.\n"
       "Del- <mfrac> on 2.\n"},
      {"both empty", empty, self_closed, "Edit Cost is: 0\n"},
  };
  for (const Case& c : cases) {
    run_result got = call({c.source, c.target});
    EXPECT_EQ(got.status, 0) << c.name << ": " << got.err;
    EXPECT_EQ(got.out, c.report) << c.name;
  }
}

// File mode and the token mode over --tokens give the same report.
TEST_F(Program, TokenDumpReadsBack) {
  struct Case {
    const char* name;
    const char* source_name;
    std::string source;
    std::vector<std::string> options;
  };
  // Each source holds something the dump could lose or alter: bytes that are not UTF-8, a no-break
  // space from Latin-1, or content that is HTML although the file's name does not say so.
  const Case cases[] = {
      {"a stray byte in a page", "m.html", "<math><mi>a<?\xdf b</mi></math>", {}},
      {"stray bytes and a cut sequence", "m.html", "<math><mi>\xff\xfe</mi><mo>\xe2\x88</mo></math>", {}},
      {"latin1", "l.mml", "<?xml version='1.0' encoding='latin1'?><math><mi>\xe9 \xa0</mi></math>", {}},
      {"a page named .mml", "p.mml", "<!DOCTYPE html><p>a<br>b<math><mi class=v>y</mi></math>", {}},
      {"a page read as HTML by option", "p.xml", "<p><math><mi class=v>y</mi></math>", {"--html-input"}},
  };
  std::string target = file("x.html", "<math><mi>x</mi></math>");
  for (const Case& c : cases) {
    std::string source = file(c.source_name, c.source);
    // Both runs get the same reading options, so they parse the source alike and any difference
    // must come from the dump.
    std::vector<std::string> args = c.options, dump = c.options;
    args.insert(args.end(), {source, target});
    dump.insert(dump.end(), {"--tokens", source, target});
    run_result files = call(args);
    EXPECT_EQ(files.status, 0) << c.name << ": " << files.err;
    run_result tokens = call(dump);
    EXPECT_EQ(tokens.status, 0) << c.name << ": " << tokens.err;
    // The dump is read back without options, since the syntax was already dealt with when the
    // tokens were written.
    EXPECT_EQ(call({}, tokens.out).out, files.out) << c.name;
  }
}

TEST_F(Program, InputSyntaxForced) {
  std::string page = file("p.html", "<p>a<br>b</p><math><mi>x</mi></math>");
  run_result got = call({"--xml-input", page, page});
  // The option wins over the .html ending, and as XML the unclosed <br> clashes with </p>. The
  // error then suggests the opposite option. With --html-input the same page is accepted.
  EXPECT_EQ(got.err, "mathdiff: error: " + page +
                         ":1: Opening and ending tag mismatch: br line 1 and p; if this is an HTML "
                         "page, use --html-input\n");
  EXPECT_EQ(call({"--html-input", page, page}).status, 0);
}

TEST(Options, Usage) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* error;
  };
  // None of the named files exists. The mistakes are found while the options are read, before a
  // file is opened, so the names only have to be the right number of words.
  const Case cases[] = {
      {"unknown option", {"--frobnicate"}, "unknown option --frobnicate"},
      {"one file", {"a.mml"}, "give two files, SOURCE and TARGET, or none"},
      {"three files", {"a", "b", "c"}, "give two files, SOURCE and TARGET, or none"},
      {"tokens without files", {"--tokens"}, "--tokens needs SOURCE and TARGET"},
      {"tokens and json", {"--tokens", "--json", "a", "b"}, "--tokens and --json cannot be combined"},
      {"tokens and html", {"--tokens", "--html", "a", "b"}, "--tokens and --html cannot be combined"},
      {"json and html", {"--json", "--html"}, "--json and --html cannot be combined"},
      {"tokens and exit code",
       {"--tokens", "--exit-code", "a", "b"},
       "--tokens and --exit-code cannot be combined"},
      {"version with more", {"--version", "x", "y", "z"}, "--version takes no other arguments"},
      {"help with more", {"--help", "extra"}, "--help takes no other arguments"},
      {"-h with more", {"--json", "-h"}, "-h takes no other arguments"},
      {"both standard input",
       {"-", "-"},
       "only one of SOURCE and TARGET can be standard input (-)"},
      {"both input syntaxes", {"--html-input", "--xml-input", "a", "b"},
       "--html-input and --xml-input cannot be combined"},
      {"input syntax without files", {"--xml-input"},
       "--xml-input needs SOURCE and TARGET"},
      {"formulas of documents", {"--latex", "--all", "-e", "x", "y"},
       "-e and --all cannot be combined"},
      {"formulas with a chosen one", {"--latex", "--nth", "2", "-e", "x", "y"},
       "-e and --nth cannot be combined"},
      {"memory without size", {"--max-memory"}, "--max-memory needs a SIZE"},
      {"memory not a size",
       {"--max-memory", "lots"},
       "--max-memory: \"lots\" is not a size such as 500M or 2G"},
      {"memory with a unit of its own",
       {"--max-memory=2X"},
       "--max-memory: \"2X\" is not a size such as 500M or 2G"},
  };
  for (const Case& c : cases) {
    run_result got = call(c.args);
    // A refused command line gives status 2, nothing on standard output, one error line and then
    // the hint.
    EXPECT_EQ(got.status, 2) << c.name;
    EXPECT_EQ(got.out, "") << c.name;
    EXPECT_EQ(got.err, std::string("mathdiff: error: ") + c.error + "\n" + usage_hint) << c.name;
  }
  // Help and version go to standard output with status 0. Only their beginnings are compared, so
  // adding an option or raising the version does not break the test.
  EXPECT_EQ(call({"--help"}).status, 0);
  EXPECT_EQ(call({"--help"}).out.rfind("usage: mathdiff", 0), 0u);
  EXPECT_EQ(call({"--version"}).out.rfind("mathdiff ", 0), 0u);
}

TEST(Options, MaxMemory) {
  // Two unrelated forests of 300 leaves need about 0.4 MB (table and forests).
  std::string input;
  for (int i = 0; i < 300; ++i) input.append("a").append(std::to_string(i)).append(" @ ");
  input += ". ";
  for (int i = 0; i < 300; ++i) input.append("b").append(std::to_string(i)).append(" @ ");
  input += ". ";
  // One line number for each token, "@" included: 300 leaves of two tokens each make 600.
  for (int i = 0; i < 600; ++i) input += "1 ";
  input += "-1\n";
  run_result small = call({"--max-memory", "300K"}, input);
  EXPECT_EQ(small.status, 2);
  EXPECT_EQ(small.out, "");
  const std::string head = "mathdiff: error: comparing these needs about ";
  // The exact figure is left out of the test, as it changes with the size of the tables. The words
  // on either side of it are compared instead.
  const std::string tail = " KB of memory, more than --max-memory 300K allows\n";
  EXPECT_EQ(small.err.rfind(head, 0), 0u) << small.err;
  // Without this check, an error shorter than the tail would make the unsigned subtraction below
  // wrap round, and substr would throw instead of the test failing with a message.
  ASSERT_GE(small.err.size(), tail.size());
  EXPECT_EQ(small.err.substr(small.err.size() - tail.size()), tail) << small.err;
  run_result enough = call({"--max-memory=2M"}, input);
  EXPECT_EQ(enough.status, 0);
  // No label occurs on both sides, so each of the 300 leaves is relabelled at depth 0 with weight
  // 1, which gives the cost of 300.
  EXPECT_EQ(enough.out.rfind("Edit Cost is: 300\n", 0), 0u);
  EXPECT_EQ(call({"--max-memory", "0"}, input).status, 0);  // no limit
  // The environment's budget applies when the option is not given.
  stdin_setup tight{input};
  // 300 << 10 is 307200 bytes, the same budget as the 300K above, but given through the
  // environment with no option on the command line.
  tight.memory = 300 << 10;
  EXPECT_EQ(call({}, tight).err.rfind(head, 0), 0u);
}

// Token input of two unrelated forests of n leaves each, labels of the given length.
std::string unrelated(int n, std::size_t label = 1, bool nested = false) {
  std::string input;
  for (char side : {'a', 'b'}) {
    // With n = 2 the wide form is "a0 @ a1 @ ", two leaves side by side. The nested form is "a0 a1
    // @ @ ", one node inside the other, with the ends added after the labels. A label length of 20
    // repeats the side's letter 20 times before the number, so the labels grow while the shape
    // stays the same.
    for (int i = 0; i < n; ++i)
      input.append(label, side).append(std::to_string(i)).append(nested ? " " : " @ ");
    if (nested)
      for (int i = 0; i < n; ++i) input += "@ ";
    input += ". ";
  }
  // Both shapes have one label and one "@" for each node, so the source needs 2 * n line numbers
  // either way.
  for (int i = 0; i < 2 * n; ++i) input += "1 ";
  return input + "-1\n";
}

// The figure a refusal names, as --max-memory takes it ("431 KB" -> "431K").
std::string named_figure(const std::string& err) {
  // An empty result means that the text holds no such refusal, and callers test for that before
  // they pass the figure on.
  const std::string head = "comparing these needs about ";
  std::size_t at = err.find(head);
  if (at == std::string::npos) return "";
  std::size_t end = err.find(" of memory", at);
  std::string figure = err.substr(at + head.size(), end - at - head.size());
  // The figure reads as a number, a space and a unit. The number and the first letter of the unit
  // are kept, which is the form --max-memory accepts; a figure without a unit gives an empty
  // result.
  std::size_t space = figure.find(' ');
  if (space == std::string::npos || space + 1 >= figure.size()) return "";
  std::string out = figure.substr(0, space);
  out += figure[space + 1];
  return out;
}

TEST(Options, TheFigureARefusalNamesSuffices) {
  struct Case {
    const char* name;
    std::string input;
  };
  // The three inputs load the estimate in different ways: many siblings, long label text and deep
  // nesting. An estimate that forgets one of them would name a figure that is too small for that
  // case.
  const Case cases[] = {
      {"wide", unrelated(500)},
      {"long labels", unrelated(500, 20)},
      {"deep", unrelated(1000, 1, true)},
  };
  for (const Case& c : cases) {
    // A first run with 1M has to be refused, or there is no figure to test. The second run takes
    // exactly the figure named, so an estimate below what the check then asks for fails here.
    run_result refused = call({"--max-memory", "1M"}, c.input);
    ASSERT_EQ(refused.status, 2) << c.name;
    std::string figure = named_figure(refused.err);
    ASSERT_FALSE(figure.empty()) << c.name << ": " << refused.err;
    run_result enough = call({"--max-memory", figure}, c.input);
    EXPECT_EQ(enough.status, 0) << c.name << " at " << figure << ": " << enough.err;
  }
  // What the formulas hold counts: the same shape with longer labels does not fit
  // where the short ones just do.
  std::string fits = named_figure(call({"--max-memory", "1M"}, unrelated(500)).err);
  EXPECT_EQ(call({"--max-memory", fits}, unrelated(500)).status, 0);
  // Same number of nodes and same nesting, but 19 more bytes in each label, so a refusal here
  // shows that label text is counted and not just the size of the table.
  run_result longer = call({"--max-memory", fits}, unrelated(500, 20));
  EXPECT_EQ(longer.status, 2) << fits;
  EXPECT_NE(longer.err.find("comparing these needs about"), std::string::npos) << longer.err;
}

TEST(Options, TerminalHint) {
  const std::string hint =
      "mathdiff: reading token lists from standard input (see mathdiff --help)\n";
  // The hint goes to the error stream, so the report on standard output stays fit for a pipe or a
  // file.
  run_result at_terminal = call({}, stdin_setup{"x @ . y @ . 1 1 -1", std::string::npos, true});
  EXPECT_EQ(at_terminal.status, 0);
  EXPECT_EQ(at_terminal.err, hint);
  EXPECT_EQ(at_terminal.out,
            "Edit Cost is: 1\n\nThe Modify operations are : \nMod- x to y on 1.\n");
  // Only the start is compared, because the hint is written before reading and a message about the
  // empty input may follow it.
  EXPECT_EQ(call({"--json"}, stdin_setup{"", std::string::npos, true}).err.rfind(hint, 0), 0u);
  EXPECT_EQ(call({}, "x @ . y @ . 1 1 -1").err, "");
}

TEST_F(Program, StandardInputAsAFile) {
  const std::string two = "<math>\n<mn>2</mn>\n</math>", three = "<math><mn>3</mn></math>";
  std::string a = file("a.mml", two), b = file("b.mml", three);
  const std::string report = "Edit Cost is: 1\n\nThe Modify operations are : \nMod- 2 to 3 on 2.\n";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    std::size_t fail_after;
    int status;
    std::string out, err;
  };
  const std::size_t never = std::string::npos;
  // In the read error case 9 bytes arrive, "<math>", a line break and "<m", and then reading
  // fails. The expected message is the system's error and not a complaint about broken XML, so a
  // failed read must not be taken for the end of the text. Messages call the input "standard
  // input" and not "-".
  const Case cases[] = {
      {"source", {"-", b}, two, never, 0, report, ""},
      {"target", {a, "-"}, three, never, 0, report, ""},
      {"after --", {"--", "-", b}, two, never, 0, report, ""},
      {"a read error part-way",
       {"-", b},
       two,
       9,
       2,
       "",
       "mathdiff: error: standard input: cannot read: Input/output error\n"},
      {"parse errors name it",
       {a, "-"},
       "<math><mi>x</mo></math>",
       never,
       2,
       "",
       "mathdiff: error: standard input:1: Opening and ending tag mismatch: mi line 1 and mo\n"},
  };
  for (const Case& c : cases) {
    run_result got = call(c.args, stdin_setup{c.input, c.fail_after});
    EXPECT_EQ(got.status, c.status) << c.name;
    EXPECT_EQ(got.out, c.out) << c.name;
    EXPECT_EQ(got.err, c.err) << c.name;
  }
}

TEST_F(Program, ReadErrorsInTokenMode) {
  // The 8 bytes before the failure are "x @ . y ", a complete source and the start of a target.
  // The read error must be reported in place of a message about an unfinished list.
  run_result got = call({}, stdin_setup{"x @ . y @ . 1 1 -1", 8});
  EXPECT_EQ(got.status, 2);
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(got.err, "mathdiff: error: standard input: cannot read: Input/output error\n");
}

TEST_F(Program, InputLimit) {
  // A budget of 32 * 64 bytes allows 64 bytes of input (and holds the two formulas
  // read).
  const std::size_t budget = 32 * 64;
  std::string fits = file("fits.mml", "<math><mi>x</mi></math>");
  // The small formula is 23 bytes long, so 50 added spaces make 73, over the limit of 64. The
  // spaces follow the closing tag, so size is the only thing wrong with the file.
  std::string big = file("big.mml", "<math><mi>x</mi></math>" + std::string(50, ' '));
  // A sparse file far larger than the budget: refused by its size, before reading.
  std::string sparse = (dir_ / "sparse.mml").string();
  // The file is created empty and then stretched to 2^40 bytes without any data being written, so
  // it costs hardly any disk space. Reading it in full would take far too long for a test, so a
  // late check would be noticed.
  std::ofstream(sparse).close();
  std::filesystem::resize_file(sparse, std::uintmax_t{1} << 40);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string err;
  };
  // A file's message gives its size, which is known beforehand. Standard input has no known size,
  // so its message says only that the limit was passed; 65 spaces are one byte too many.
  const Case cases[] = {
      {"files within it", {fits, fits}, "", 0, ""},
      {"a file over it",
       {fits, big},
       "",
       2,
       big + ": too large: 73 bytes, more than the input limit of 64 bytes"},
      {"a huge sparse file",
       {sparse, fits},
       "",
       2,
       sparse + ": too large: 1099511627776 bytes, more than the input limit of 64 bytes"},
      {"standard input over it",
       {"-", fits},
       std::string(65, ' '),
       2,
       "standard input: too large: more than the input limit of 64 bytes"},
      {"token input within it", {}, "x @ . x @ . 1 1 -1", 0, ""},
      {"token input over it",
       {},
       std::string(100, 'x'),
       2,
       "standard input: too large: more than the input limit of 64 bytes"},
  };
  for (const Case& c : cases) {
    // The budget is passed as the environment's memory, so these cases also cover the limit that
    // applies without --max-memory.
    run_result got = call(c.args, stdin_setup{c.input, std::string::npos, false, budget});
    EXPECT_EQ(got.status, c.status) << c.name;
    EXPECT_EQ(got.err, c.err.empty() ? "" : "mathdiff: error: " + c.err + "\n") << c.name;
  }
}

// Reads in binary mode, so the comparison sees the exact bytes. A file that cannot be opened gives
// an empty string, not an error.
std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST_F(Program, OutputNamingAnInputIsRefused) {
  const std::string x = "<math><mi>x</mi></math>\n", y = "<math><mi>y</mi></math>\n";
  std::string a = file("a.mml", x), b = file("b.mml", y);
  std::string link = (dir_ / "link.mml").string(), hard = (dir_ / "hard.mml").string();
  std::filesystem::create_symlink(a, link);
  // A hard link has a path of its own and is not a symbolic link, so comparing or resolving paths
  // would not reveal it. The check has to recognise that both names lead to the same file.
  std::filesystem::create_hard_link(b, hard);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string output, input;
  };
  // The message repeats the output as it was typed and names the input it matches, so with a link
  // the two names differ. The cases also cover --all, --json and --html, since the refusal must
  // not depend on the format.
  const Case cases[] = {
      {"the source", {"-o", a, a, b}, a, a},
      {"the target of --all", {"--all", "-o", b, a, b}, b, b},
      {"another spelling", {"-o", (dir_ / "." / "a.mml").string(), a, b},
       (dir_ / "." / "a.mml").string(), a},
      {"a link to the source", {"--json", "-o", link, a, b}, link, a},
      {"a hard link to the target", {"--html", "-o", hard, a, b}, hard, b},
  };
  for (const Case& c : cases) {
    run_result got = call(c.args);
    EXPECT_EQ(got.status, 2) << c.name;
    EXPECT_EQ(got.err, "mathdiff: error: -o " + c.output + " is the input " + c.input +
                           ": the report would replace what it compares\n")
        << c.name;
    // Besides the message, the contents matter: both inputs must be unchanged after each refusal,
    // including those reached through a link.
    EXPECT_EQ(slurp(a), x) << c.name;
    EXPECT_EQ(slurp(b), y) << c.name;
  }
}

TEST_F(Program, OutputReplacesTheFileWhole) {
  std::string a = file("a.mml", "<math><mi>x</mi></math>"), b = file("b.mml", "<math><mi>y</mi></math>");
  std::string out = file("out.txt", "kept\n"), target = file("target.txt", "old\n");
  // An unusual mode is set so that a replacement created with default permissions would be noticed
  // below.
  std::filesystem::permissions(out, std::filesystem::perms(0640));
  std::string link = (dir_ / "link.txt").string();
  std::filesystem::create_symlink(target, link);
  // Kept on an error.
  EXPECT_EQ(call({"-o", out, a, (dir_ / "none.mml").string()}).status, 2);
  // The target of that run does not exist, so the comparison fails. The old contents must remain,
  // which means that the output cannot be opened for writing before the result is complete.
  EXPECT_EQ(slurp(out), "kept\n");
  // Replaced whole, with its mode, and nothing beside it.
  run_result got = call({"--all", "-o", out, a, b});
  EXPECT_EQ(got.status, 0) << got.err;
  // The file must hold exactly what the same command writes to standard output.
  EXPECT_EQ(slurp(out), call({"--all", a, b}).out);
  EXPECT_EQ(std::filesystem::status(out).permissions(), std::filesystem::perms(0640));
  // Through a link: the file it names is written, the link stays.
  EXPECT_EQ(call({"-o", link, a, b}).status, 0);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  // The report has to land in target.txt, the file behind the link. Replacing the link itself
  // would leave the old text there.
  EXPECT_EQ(slurp(target), call({a, b}).out);
  std::size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_)) files += !e.is_directory();
  // The count is taken after a failed run and two successful ones, so a temporary file left behind
  // by any of them would raise it.
  EXPECT_EQ(files, 5u);  // a, b, out, target, link: no temporary file left
  // A device is written, not replaced.
  EXPECT_EQ(call({"-o", "/dev/null", a, b}).status, 0);
  // Replacing by renaming would turn the device into an ordinary file, so this checks that it is
  // still a character device.
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

TEST_F(Program, TwoFoldersArePairedByPath) {
  // The folders are made first because file() writes into them but does not create them.
  std::filesystem::create_directories(dir_ / "old" / "sub");
  std::filesystem::create_directories(dir_ / "new" / "sub");
  file("old/a.mml", "<math><mi>x</mi></math>\n");
  file("new/a.mml", "<math><mi>y</mi></math>\n");
  file("old/gone.html", "<p><math><mi>g</mi></math></p>\n");
  // The three kinds of pairing are set up here: a.mml and sub/same.mml exist on both sides,
  // gone.html only in the old folder and sub/added.xhtml only in the new one. The text file is no
  // document and must appear nowhere in the report.
  file("new/sub/added.xhtml",
       "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><math><mi>z</mi></math></body></html>\n");
  file("old/sub/same.mml", "<math><mi>s</mi></math>\n");
  file("new/sub/same.mml", "<math><mi>s</mi></math>\n");
  file("old/notes.txt", "not a document\n");
  const std::string o = (dir_ / "old").string(), n = (dir_ / "new").string();
  run_result got = call({"--all", "--exit-code", o, n});
  EXPECT_EQ(got.status, 1) << got.err;
  // Documents come in the order of their paths, whatever their state, separated by an empty line.
  // The unchanged one is only counted in the last line.
  EXPECT_EQ(got.out,
            "Document a.mml\nFormula 1 (line 1) -> formula 1 (line 1):\nEdit Cost is: 1\n\n"
            "The Modify operations are : \nMod- x to y on 1.\n\n"
            "Removed document gone.html\nRemoved formula 1 (line 1): g\n\n"
            "Added document sub/added.xhtml\nAdded formula 1 (line 1): z\n\n"
            "1 document unchanged\n");
  EXPECT_EQ(got.err, "");
  run_result json = call({"--all", "--json", o, n});
  EXPECT_EQ(json.status, 0) << json.err;
  // JSON lists the unchanged document too, as compared with an empty array of formulas, although
  // the text report merely counts it.
  for (const char* want : {"\"path\": \"a.mml\",\n    \"state\": \"compared\"",
                           "\"path\": \"gone.html\",\n    \"state\": \"removed\"",
                           "\"path\": \"sub/added.xhtml\",\n    \"state\": \"added\"",
                           "\"path\": \"sub/same.mml\",\n    \"state\": \"compared\",\n"
                           "    \"formulas\": []"})
    EXPECT_NE(json.out.find(want), std::string::npos) << want << "\n" << json.out;
  // Equal folders.
  EXPECT_EQ(call({"--all", "--exit-code", o, o}).status, 0);
  // A document that cannot be read is an error; the others are still compared.
  file("new/sub/same.mml", "<math><mi>s</mo></math>\n");
  // The mismatched tag spoils one document of the new folder. The status becomes 2 because of it,
  // yet the report of a.mml must still be written, so one bad document does not hide the rest.
  got = call({"--all", o, n});
  EXPECT_EQ(got.status, 2);
  EXPECT_NE(got.out.find("Document a.mml\n"), std::string::npos) << got.out;
  EXPECT_EQ(got.err.rfind("mathdiff: error: " + n + "/sub/same.mml:1: ", 0), 0u) << got.err;
  // What cannot be compared so.
  EXPECT_EQ(call({"--all", o, n + "/a.mml"}).err,
            "mathdiff: error: --all compares two documents or two folders, not a folder and a "
            "file\n");
  EXPECT_EQ(call({"--all", "--html", o, n}).status, 2);
}

TEST_F(Program, DocumentWritersSecondaryFields) {
  // The old page has k and then a+b+c. The new one has a+b+d, then k, then a formula of its own.
  // Of the two that changed places only one counts as moved, and the expected reports choose
  // a+b+c, which is also the one with a changed letter.
  std::string o = file("o.html",
                       "<p><math><mi>k</mi></math></p>\n"
                       "<p><math><mi>a</mi><mo>+</mo><mi>b</mi><mo>+</mo><mi>c</mi></math></p>\n");
  std::string n = file("n.html",
                       "<p><math><mi>a</mi><mo>+</mo><mi>b</mi><mo>+</mo><mi>d</mi></math></p>\n"
                       "<p><math><mi>k</mi></math></p>\n"
                       "<p><math title='say \"hi\"'>\n  <mrow> <msup><mi>x</mi> <mn>2</mn></msup> </mrow>\n"
                       "</math></p>\n");
  run_result text = call({"--all", o, n});
  // The pair is reported as moved and with its edit from c to d; k counts as unchanged although it
  // is now second. The added formula is written as nested text, where brackets hold an element's
  // children.
  EXPECT_EQ(text.out,
            "Formula 2 (line 2) -> formula 1 (line 1), moved:\nEdit Cost is: 1\n\n"
            "The Modify operations are : \nMod- c to d on 2.\n\n"
            "Added formula 3 (line 3): <mrow>(<msup>(x 2))\n\n1 formula unchanged\n");
  run_result json = call({"--all", "--json", o, n});
  for (const char* want : {
           "\"kind\": \"changed\",", "\"moved\": true,",
           // The quote of the attribute escaped, the white space between elements gone,
           // the nesting kept.
           "\"markup\": \"<math title=\\\"say &quot;hi&quot;\\\"><mrow><msup><mi>x</mi><mn>2</mn>"
           "</msup></mrow></math>\"",
           "\"tokens\": [\"<mrow>\", \"<msup>\", \"x\", \"@\", \"2\", \"@\", \"@\", \"@\"]"})
    EXPECT_NE(json.out.find(want), std::string::npos) << want << "\n" << json.out;
  // The one moved formula is also the one that changed, so it counts in both figures of the
  // summary. The words in brackets tell the reader that the two figures overlap.
  run_result page = call({"--all", "--html", o, n});
  for (const char* want :
       {"<p id=\"summary\">3 formulas: <span id=\"n-changed\">1</span> changed, <span "
        "id=\"n-moved\">1</span> moved (1 of them also changed),",
        "<span class=\"kind\">Moved and changed</span>: formula 2 (line 2) \u2192 formula 1 (line 1)",
        "<span class=\"kind\">Added</span>: formula 3 (line 3) of the new version"})
    EXPECT_NE(page.out.find(want), std::string::npos) << want;
  // One formula, one word; more, the plural.
  EXPECT_EQ(call({"--all", o, o}).out, "2 formulas unchanged\n");
  EXPECT_NE(call({"--all", "--html", n, n}).out.find("<p id=\"summary\">3 formulas:"),
            std::string::npos);
  std::string one = file("one.mml", "<math><mi>k</mi></math>");
  EXPECT_EQ(call({"--all", one, one}).out, "1 formula unchanged\n");
  EXPECT_NE(call({"--all", "--html", one, one}).out.find("<p id=\"summary\">1 formula:"),
            std::string::npos);
}

TEST_F(Program, EveryFormulaReadCountsAgainstTheBudget) {
  // The first formulas of two pages, one of which holds 300 more formulas: they are
  // read, and held, while the first ones are compared.
  std::string a = "<math>", b = "<math>", more;
  // Alike enough that --all pairs them as one formula changed: a tenth relabelled.
  for (int i = 0; i < 500; ++i) {
    // Every tenth label, 50 out of 500, starts with b in the second formula, and the other 450
    // agree.
    a += "<mi>a" + std::to_string(i) + "</mi>";
    b += "<mi>" + std::string(i % 10 ? "a" : "b") + std::to_string(i) + "</mi>";
  }
  for (int i = 0; i < 300; ++i) more += "<p><math><mi>q</mi><mo>+</mo><mn>1</mn></math></p>";
  std::string one = file("one.html", "<html><body>" + a + "</math></body></html>\n");
  std::string many = file("many.html", "<html><body>" + a + "</math>" + more + "</body></html>\n");
  std::string other = file("other.html", "<html><body>" + b + "</math></body></html>\n");
  // For --all: the same 300 unchanged, the first formulas changed before them.
  std::string others = file("others.html", "<html><body>" + b + "</math>" + more + "</body></html>\n");
  // A budget of 1M is too small for this pair, and the figure named in the refusal becomes the
  // exact budget for the runs that follow.
  std::string fits = named_figure(call({"--max-memory", "1M", one, other}).err);
  ASSERT_FALSE(fits.empty());
  EXPECT_EQ(call({"--max-memory", fits, one, other}).status, 0) << fits;
  // The formulas compared are the same as before, and only the 300 extra ones in the source page
  // are new. If they were not counted, this run would fit the same budget.
  run_result got = call({"--max-memory", fits, many, other});
  EXPECT_EQ(got.status, 2) << fits;
  EXPECT_NE(got.err.find("comparing these needs about"), std::string::npos) << got.err;
  // And the figure it names suffices.
  std::string enough = named_figure(got.err);
  EXPECT_EQ(call({"--max-memory", enough, many, other}).status, 0) << enough;
  // With --all, once the alignment fits, the pair's comparison counts them too.
  got = call({"--max-memory", "1.5M", "--all", many, others});
  EXPECT_EQ(got.status, 2);
  // The budget is chosen so that pairing the formulas succeeds and the failure comes from
  // comparing the first pair. The message must therefore begin with that pair's positions.
  EXPECT_NE(got.err.find("formula 1 (line 1) -> formula 1 (line 1): comparing these needs about"),
            std::string::npos)
      << got.err;
  EXPECT_EQ(call({"--max-memory", named_figure(got.err), "--all", many, others}).status, 0);
}

TEST_F(Program, FailedPairOfDocumentsNamesBoth) {
  std::string a = "<math>", b = "<math>";
  // Alike enough that --all pairs them as one formula changed: a tenth relabelled.
  for (int i = 0; i < 500; ++i) {
    a += "<mi>a" + std::to_string(i) + "</mi>";
    b += "<mi>" + std::string(i % 10 ? "a" : "b") + std::to_string(i) + "</mi>";
  }
  std::string o = file("o.mml", a + "</math>\n"), n = file("n.mml", b + "</math>\n");
  run_result got = call({"--all", "--max-memory", "1M", o, n});
  EXPECT_EQ(got.status, 2);
  // No partial report may be written when the one pair of the two documents could not be compared.
  EXPECT_EQ(got.out, "");
  // The message gives the number and line of the formula on both sides, so that the pair can be
  // found in large documents.
  const std::string head =
      "mathdiff: error: formula 1 (line 1) -> formula 1 (line 1): comparing these needs about ";
  EXPECT_EQ(got.err.rfind(head, 0), 0u) << got.err;
  EXPECT_NE(got.err.find(" of memory, more than --max-memory 1M allows\n"), std::string::npos)
      << got.err;
}

TEST_F(Program, ExitCode) {
  std::string a = file("a.mml", "<math><mi>x</mi></math>");
  std::string b = file("b.mml", "<math><mi>y</mi></math>");
  // The element is never closed, so this file cannot be parsed, and its status of 2 must not be
  // replaced by the 1 that means different.
  std::string bad = file("bad.mml", "<math>");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
  };
  const Case cases[] = {
      {"equal files", {"--exit-code", a, a}, 0},
      {"different files", {"--exit-code", a, b}, 1},
      {"different, as JSON", {"--json", "--exit-code", a, b}, 1},
      {"different, without it", {a, b}, 0},
      {"an error", {"--exit-code", a, bad}, 2},
  };
  for (const Case& c : cases) {
    run_result got = call(c.args);
    EXPECT_EQ(got.status, c.status) << c.name;
    // The output is as without the option.
    std::vector<std::string> plain;
    for (const std::string& a : c.args)
      if (a != "--exit-code") plain.push_back(a);
    // The same command is run again without --exit-code, and its output must be identical: the
    // option may change the status but not the report. In the error case both outputs are empty.
    EXPECT_EQ(got.out, call(plain).out) << c.name;
  }
}

}  // namespace
