// Tests for the option table: every spelling parses to the same thing, and --help,
// the man page and the batch record keys say what the table says.
#include "cli/options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "cli/batch.h"
#include "cli/program.h"
#include "frontends/notations.h"
#include "tests/test_util.h"

namespace {

// Short and long names go into one set as separate entries, so a row with both "-j" and "--jobs"
// needs both in the man page.
std::set<std::string> table_names() {
  std::set<std::string> names;
  for (const option_row& r : option_table()) {
    names.insert(r.name);
    if (r.short_name) names.insert(r.short_name);
  }
  return names;
}

TEST(OptionTable, HelpListsEveryOptionOnce) {
  std::string help = help_text();
  for (const option_row& r : option_table()) {
    // The leading newline and two spaces pin the match to the start of a help row, so a mention
    // inside another option's text does not count. The closing class ends the name there: "--read"
    // would not match a "--read-as" row.
    std::regex row(std::string("\n  (-[a-z], )?") + r.name + "[ =\\[\n]");
    auto begin = std::sregex_iterator(help.begin(), help.end(), row);
    // Exactly one match is asked for, so a missing row fails as well as a doubled one.
    EXPECT_EQ(std::distance(begin, std::sregex_iterator()), 1) << r.name;
  }
}

TEST(OptionTable, ManPageListsTheTable) {
  std::ifstream page(MATHDIFF_SOURCE "/doc/mathdiff.1");
  std::string line, section;
  std::set<std::string> listed;
  bool after_tp = false;
  while (std::getline(page, line)) {
    if (line.rfind(".SH ", 0) == 0) section = line.substr(4);
    // Only the line straight after .TP is an entry's heading. Options named in the running text
    // below it are passed over, so a mention there cannot stand in for an entry.
    if ((section == "OPTIONS" || section == "GIT") && after_tp) {
      // ".B \-\-json", ".BR \-\-help ", " \-h", ".BI \-j " N" "\fR, \fP\-\-jobs " N
      std::string plain = std::regex_replace(line, std::regex(R"(\\-)"), "-");
      // A name starts at the line's start or after a space, a quote or the P of \fP. Hyphens
      // inside a word therefore start nothing: "--read-as" gives one name, not also "-as".
      static const std::regex name("(^|[ \"P])(--?[a-z][a-z-]*)");
      for (auto it = std::sregex_iterator(plain.begin(), plain.end(), name);
           it != std::sregex_iterator(); ++it)
        listed.insert((*it)[2]);
    }
    // Set after the check above, so that on the next pass it speaks of the line before.
    after_tp = line == ".TP";
  }
  listed.erase("--");
  // The modes git calls have entries in the page but no row in the table, so they come out before
  // the comparison.
  for (const char* git_mode : {"--git", "--textconv", "--browse"}) listed.erase(git_mode);
  std::set<std::string> names = table_names();
  names.insert("--normalize");  // the other spelling of --normalise
  // Equal sets catch both directions: an option without an entry, and an entry without an option.
  EXPECT_EQ(listed, names);
}

// The man page as running text: roff's requests and escapes out, one line.
std::string man_page_text() {
  std::ifstream page(MATHDIFF_SOURCE "/doc/mathdiff.1");
  std::string text;
  for (std::string line; std::getline(page, line);) {
    // Font requests lose only the request and keep their words. This has to come before the next
    // test, which drops whole any line that still starts with a dot.
    line = std::regex_replace(line, std::regex(R"(^\.(B|BR|RB|BI|I|IR)\s+)"), "");
    if (!line.empty() && line[0] == '.') continue;  // .TP, .PP, ...
    // The space joins the lines, so a phrase that wraps in the page's source is still found as
    // one.
    text += line + " ";
  }
  text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
  text = std::regex_replace(text, std::regex("\""), "");
  text = std::regex_replace(text, std::regex(" / "), "/");     // .BR a / b
  text = std::regex_replace(text, std::regex(" ([,.:])"), "$1");  // .BR a ,
  // Runs of spaces are squeezed last, since the joins and replacements above can leave several in
  // a row.
  return std::regex_replace(text, std::regex(" +"), " ");
}

// The man page's lists of notations say what the table says.
TEST(OptionTable, ManPageListsTheNotations) {
  std::string text = man_page_text();
  auto names = frontends::listed([](const frontends::notation& n) { return std::string(n.name); });
  auto flags = frontends::listed([](const frontends::notation& n) { return std::string(n.flag); });
  auto formula_flags = frontends::listed(
      [](const frontends::notation& n) { return std::string(n.flag); },
      [](const frontends::notation& n) { return n.formula_text; });
  // One pair per notation that passes the filter: the name "latex" would give
  // "source_latex/target_latex", the form man_page_text() leaves once " / " is closed up.
  auto keys = frontends::listed(
      [](const frontends::notation& n) {
        return "source_" + std::string(n.name) + "/target_" + std::string(n.name);
      },
      [](const frontends::notation& n) { return n.formula_text; });
  // The sentences are built from the notation table and looked for word for word, so a new
  // notation, or a rewording of the page around a list, fails here.
  for (const std::string& said :
       {"one of the notations " + frontends::in_words(names) + ".",
        "Their short forms " + frontends::in_words(flags, "and") + " are the same as",
        "--read-as with " + frontends::in_words(names, "and") + ".",
        "source_mathml/target_mathml, " + frontends::in_words(keys) + " texts",
        "With " + frontends::in_words(formula_flags) + ": SOURCE and TARGET"})
    EXPECT_NE(text.find(said), std::string::npos) << said;
}

// The README's one list of notations is the table: name, short form, formula text.
TEST(OptionTable, ReadmeListsTheNotations) {
  std::ifstream readme(MATHDIFF_SOURCE "/README.md");
  std::vector<std::string> listed, table;
  bool in_section = false;
  static const std::regex row(R"(^\| `([a-z]+)` \| `(--[a-z-]+)` \| (yes|no) \|)");
  for (std::string line; std::getline(readme, line);) {
    // Any line starting with "#" decides this anew, so the next heading ends the section and
    // tables elsewhere in the README are not read.
    if (line.rfind("#", 0) == 0) in_section = line == "### Notations";
    std::smatch m;
    if (in_section && std::regex_search(line, m, row))
      listed.push_back(m[1].str() + " " + m[2].str() + " " + m[3].str());
  }
  for (const frontends::notation& n : frontends::notations())
    table.push_back(std::string(n.name) + " " + std::string(n.flag) +
                    (n.formula_text ? " yes" : " no"));
  // These are vectors, not sets: the README must keep the table's order and repeat no row.
  EXPECT_EQ(listed, table);
}

TEST(OptionTable, BatchKeysAreTheComparisonOptions) {
  const std::string ex = MATHDIFF_EXAMPLES;
  for (const compare::option& o : compare::options()) {
    // The command line spells each key with "--" and "-".
    bool found = false;
    // Addresses are compared, not keys: a row must point at the very element compare::options()
    // holds. Several rows may share one, as the short forms of an option do.
    for (const option_row& r : option_table()) found = found || r.comparison == &o;
    EXPECT_TRUE(found) << o.key;
    EXPECT_EQ(compare::flag_of(o.key), std::string("--") +
                                           std::regex_replace(o.key, std::regex("_"), "-"));
  }
  bool ok;
  // Everything but "colour" is meant to be accepted, so the error shows that one unknown key fails
  // the whole record. The answer still carries the id.
  std::string line = R"({"id": 1, "tokens": "x @ . y @ . 1 1 -1", "normalise": true, "colour": 1})";
  EXPECT_EQ(batch_record(line, 1, {}, ok), R"({"id": 1, "error": "unknown key \"colour\""})");
  EXPECT_FALSE(ok);
  // A string is not taken for a boolean, even one that reads like "yes".
  line = R"({"id": 1, "tokens": "x @ . y @ . 1 1 -1", "ignore_style": "yes"})";
  EXPECT_EQ(batch_record(line, 1, {}, ok), R"({"id": 1, "error": "\"ignore_style\" is true or false"})");
}

TEST(OptionTable, Spellings) {
  struct Case {
    std::vector<std::string> args;
    std::string problem;  // "" when it parses
  };
  // In the bare "--color" row, "a" must stay a file: taken as the value, it would leave one file
  // and bring the two-file error. Repeating --nth is a conflict while --keep-attributes may be
  // repeated, and a problem names the long form even when "-o" was given.
  const Case cases[] = {
      {{"--max-memory=2M", "a", "b"}, ""},
      {{"--max-memory", "2M", "a", "b"}, ""},
      {{"-j3", "a", "b"}, ""},
      {{"-j", "3", "a", "b"}, ""},
      {{"--jobs=3", "a", "b"}, ""},
      {{"--nth=2,3", "a", "b"}, ""},
      {{"--color", "a", "b"}, ""},
      {{"--color=never", "a", "b"}, ""},
      {{"--color=sometimes", "a", "b"}, "--color takes auto, always or never, not \"sometimes\""},
      {{"--read-as", "html", "a", "b"}, ""},
      {{"--read-as=pdf", "a", "b"}, "--read-as is detect, xml, html, latex or asciimath, not \"pdf\""},
      {{"--html-input", "--latex", "a", "b"}, "--html-input and --latex cannot be combined"},
      // --read-as and its short forms are one option: another value is a conflict.
      {{"--read-as", "html", "--xml-input", "a", "b"}, "--read-as and --xml-input cannot be combined"},
      {{"--latex", "--read-as=xml", "a", "b"}, "--latex and --read-as cannot be combined"},
      {{"--xml-input", "--read-as=xml", "a", "b"}, ""},
      {{"--nth=2", "--nth=3", "a", "b"}, "--nth and --nth cannot be combined"},
      {{"--keep-attributes=a", "--keep-attributes=b", "a", "b"}, ""},
      {{"-j0", "a", "b"}, ""},
      {{"--batch", "-j", "0"}, ""},
      {{"--batch", "--nth", "2"}, ""},
      {{"--batch", "--latex"}, ""},
      {{"--nth=0", "a", "b"}, "--nth needs N or N,M (formula numbers from 1)"},
      {{"--json=1", "a", "b"}, "--json takes no value"},
      {{"--json", "--html", "a", "b"}, "--json and --html cannot be combined"},
      {{"--tokens", "--exit-code", "a", "b"}, "--tokens and --exit-code cannot be combined"},
      {{"-o"}, "--output needs a FILE"},
      {{"--frobnicate"}, "unknown option --frobnicate"},
      {{"--nth", "1"}, "--nth needs SOURCE and TARGET"},
      {{"--batch", "--all"}, "--all does not apply to --batch"},
      {{"a"}, "give two files, SOURCE and TARGET, or none"},
  };
  for (const Case& c : cases) {
    std::string problem;
    std::optional<settings> s = parse_options(c.args, problem);
    EXPECT_EQ(problem, c.problem) << c.args[0];
    // A result and a problem exclude each other: a failure without a message fails here, and so
    // does a message beside a result.
    EXPECT_EQ(s.has_value(), c.problem.empty()) << c.args[0];
  }
  std::string problem;
  std::optional<settings> s = parse_options({"--nth=2,3", "-j3", "--keep-attributes=mathcolor",
                                             "--normalize", "a", "b"},
                                            problem);
  // Stops the test here on failure, as the lines below dereference s.
  ASSERT_TRUE(s) << problem;
  EXPECT_EQ(s->req.scope.kind, compare::scope::what::nth);
  EXPECT_EQ(s->req.scope.n, 2u);
  EXPECT_EQ(s->req.scope.m, 3u);
  EXPECT_EQ(s->jobs, 3u);
  EXPECT_EQ(s->req.convert.keep_attributes, std::vector<std::string>{"mathcolor"});
  // The other spelling, --normalize, must turn on all three of these switches.
  EXPECT_TRUE(s->req.convert.normal.grouping && s->req.convert.normal.style &&
              s->req.convert.normal.invisible);
}

// Runs the whole program in this process on an empty reader and captures both streams; terminal
// says whether output is to be treated as going to a terminal.
run_result call(std::vector<std::string> args, bool terminal = false) {
  std::ostringstream out, err;
  environment env{text_reader(""), false, 0, terminal};
  int status = program(args, env, out, err);
  return {status, out.str(), err.str()};
}

TEST(Output, ColorAndFile) {
  const std::string ex = MATHDIFF_EXAMPLES;
  const std::string a = ex + "/fraction-old.mml", b = ex + "/fraction-new.mml";
  const std::string plain = call({a, b}).out;
  // Once checked against the stored example, plain is the yardstick for the colour and file checks
  // below.
  EXPECT_EQ(plain, slurp(ex + "/fraction.out"));
  // A pipe gets the plain bytes unless colour is asked for.
  EXPECT_EQ(call({"--color=auto", a, b}).out, plain);
  EXPECT_EQ(call({"--color=never", a, b}, true).out, plain);
  std::string colored = call({a, b}, true).out;
  EXPECT_EQ(colored, call({"--color", a, b}).out);
  EXPECT_NE(colored.find("\033[33mMod- c to d on 12.\033[m\n"), std::string::npos) << colored;
  // The digits are optional in the pattern because the reset sequence "\033[m" has none. With the
  // sequences gone, colouring must have changed no other byte.
  EXPECT_EQ(std::regex_replace(colored, std::regex("\033\\[[0-9]*m"), ""), plain);
  // -o FILE: the same bytes in the file, nothing on standard output, no colour.
  std::string file = testing::TempDir() + "/mathdiff-output.txt";
  // The terminal flag is on, yet the file must get the plain bytes.
  run_result r = call({"-o", file, a, b}, true);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(slurp(file), plain);
  // The same file is written again, now as JSON, so its old text must be replaced in full. The
  // failed run below relies on this content being there.
  r = call({"--output=" + file, "--json", a, b});
  EXPECT_EQ(slurp(file), call({"--json", a, b}).out);
  // An error leaves the file as it was.
  r = call({"-o", file, a, "/nonexistent.mml"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(slurp(file), call({"--json", a, b}).out);
  r = call({"-o", "/nonexistent/dir/out.txt", a, b});
  EXPECT_EQ(r.status, 2);
  // The message names FILE as it was given, not a temporary name beside it.
  EXPECT_EQ(r.err, "mathdiff: error: /nonexistent/dir/out.txt: No such file or directory\n");
}

}  // namespace

namespace {

// The git modes' comparison options: those at the front, parsed as the command line
// parses them; the rest left for the mode.
TEST(OptionTable, ComparisonOptionsAtTheFront) {
  compare::request r;
  std::string problem;
  std::optional<std::size_t> n = parse_comparison_options(
      {"--normalise", "--nth", "2", "--read-as=xml", "path", "old"}, r, problem);
  ASSERT_TRUE(n) << problem;
  // One argument for --normalise, two for "--nth 2" and one for --read-as=xml make 4, the index of
  // "path", where the rest begins.
  EXPECT_EQ(*n, 4u);
  EXPECT_TRUE(r.convert.normal.grouping && r.convert.normal.style);
  EXPECT_EQ(r.scope.n, 2u);
  EXPECT_EQ(r.read, frontends::find_notation("xml"));
  // No options at the front is a success that took 0 arguments, distinct from the empty result of
  // a conflict below.
  EXPECT_EQ(parse_comparison_options({"path"}, r, problem), std::optional<std::size_t>(0));
  EXPECT_FALSE(parse_comparison_options({"--latex", "--read-as=xml", "p"}, r, problem));
  EXPECT_EQ(problem, "--latex and --read-as cannot be combined");
}

}  // namespace
