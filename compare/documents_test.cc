// Tests for whole documents through the comparison layer: pairing by id and by
// order, added and removed formulas, and the text and JSON reports.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "cli/program.h"
#include "compare/serve.h"
#include "view/json_report.h"
#include "view/text_report.h"
#include "tests/test_util.h"

namespace {

// Checks document comparison from the input text to the finished report, on two levels. The first
// set of tests builds small XML documents in memory, sends them through the comparison service and
// renders the result as text or JSON. The last test writes files to a temporary directory and runs
// the command-line program on them, checking exit status, output and error messages. Both levels
// use the same four formulas, and since formula n stands on line n + 1, the line numbers in the
// expected reports follow from the formula numbers.
struct document_text {
  std::string name, text;
};

// A document with one formula per line from line 2 on; "id:body" gives an id.
std::optional<document_text> doc(const std::vector<std::string>& formulas) {
  std::string text = "<r>\n";
  for (const std::string& f : formulas) {
    // The first colon ends the id, so a body that contains one needs an id in front of it. "a:"
    // followed by x gives a math element with the id a, and an empty string gives a math element
    // with nothing in it.
    std::size_t colon = f.find(':');
    std::string id = colon == std::string::npos ? "" : " id=\"" + f.substr(0, colon) + "\"";
    std::string body = colon == std::string::npos ? f : f.substr(colon + 1);
    text += "<math" + id + ">" + body + "</math>\n";
  }
  // A value is returned every time; the optional type lets a test case put std::nullopt in the
  // same place for a document that does not exist.
  return document_text{"d.xml", text + "</r>\n"};
}

// Formulas of three nodes, so that x and y are alike enough to pair as changed.
const std::string x = "<mi>a</mi><mo>+</mo><mi>x</mi>", y = "<mi>a</mi><mo>+</mo><mi>y</mi>",
                  z = "<mi>z</mi>", w = "<mi>w</mi>";
struct doc_report {
  std::string text;
  // Taken from the result and not from the report, so a test can check the number of unchanged
  // formulas even in JSON, which has no entries for them.
  std::size_t changed, added, unchanged;
};

// The two documents compared (either may be absent), as --all or --all --json.
std::optional<doc_report> compare_documents(const std::optional<document_text>& a,
                                                  const std::optional<document_text>& b,
                                                  bool json, std::string& error) {
  compare::request r;
  r.scope.kind = compare::scope::what::all;
  r.source = compare::side::text(a ? a->text : "", a ? a->name : "old.xml");
  r.target = compare::side::text(b ? b->text : "", b ? b->name : "new.xml");
  // This flag, not the empty text, marks a side as missing. The formulas of the other side are
  // then reported as added or removed, while a document that is present but has no formula is an
  // error.
  r.source.absent = !a;
  r.target.absent = !b;
  compare::result got = compare::serve(r);
  // error is written only on failure and keeps its old value otherwise, so callers should look at
  // it only when nothing was returned.
  if (!got) {
    error = got.error;
    return std::nullopt;
  }
  return doc_report{json ? json_documents(got) : documents_report(got), got.changed,
                          got.added, got.unchanged};
}

const std::string x_to_y = "Edit Cost is: 1\n\nThe Modify operations are : \nMod- x to y on ";

TEST(Documents, TextReports) {
  struct Case {
    const char* name;
    std::optional<document_text> old_doc, new_doc;
    std::string report;
  };
  // The closing line counts only formulas that kept their place and content, so a moved one is not
  // in it, and it is missing when there are none. In "change between insert and remove", w is the
  // one kept: v comes before it and is added, and of x and z after it x pairs with y, sharing two
  // of three leaves, so z is removed.
  const Case cases[] = {
      {"equal", doc({x, y}), doc({x, y}), "2 formulas unchanged\n"},
      {"inserted formula", doc({x, y}), doc({x, z, y}),
       "Added formula 2 (line 3): z\n\n2 formulas unchanged\n"},
      {"removed formula", doc({x, z, y}), doc({x, y}),
       "Removed formula 2 (line 3): z\n\n2 formulas unchanged\n"},
      {"changed formula", doc({z, x, w}), doc({z, y, w}),
       "Formula 2 (line 3) -> formula 2 (line 3):\n" + x_to_y + "3.\n\n2 formulas unchanged\n"},
      {"change between insert and remove", doc({w, x, z}), doc({"<mi>v</mi>", w, y}),
       "Added formula 1 (line 2): v\n\nFormula 2 (line 3) -> formula 3 (line 4):\n" + x_to_y +
           "3.\n\nRemoved formula 3 (line 4): z\n\n1 formula unchanged\n"},
      {"moved formula", doc({x, z, w}), doc({w, x, z}),
       "Moved formula 3 (line 4) -> formula 1 (line 2)\n\n2 formulas unchanged\n"},
      {"moved and changed", doc({x, z, w}), doc({z, w, y}),
       "Formula 1 (line 2) -> formula 3 (line 4), moved:\n" + x_to_y + "2.\n\n2 formulas unchanged\n"},
      {"ids pair across a reordering", doc({"a:" + x, "b:" + z}), doc({"b:" + z, "a:" + y}),
       "Formula 1 (line 2) -> formula 2 (line 3), moved:\n" + x_to_y + "2.\n\n1 formula unchanged\n"},
      {"id on one side only pairs by likeness", doc({"a:" + x}), doc({y}),
       "Formula 1 (line 2) -> formula 1 (line 2):\n" + x_to_y + "2.\n"},
      {"added document", std::nullopt, doc({x}), "Added formula 1 (line 2): a + x\n"},
      {"deleted document", doc({x}), std::nullopt, "Removed formula 1 (line 2): a + x\n"},
      {"an empty source formula is compared like any other", doc({""}), doc({x}),
       "Formula 1 (line 2) -> formula 1 (line 2):\nEdit Cost is: 3\nThe Insert operations "
       "are : \nIns- a on 2.\nIns- + on 2.\nIns- x on 2.\n"},
      {"a one-letter formula changed in place", doc({z, "<mi>n</mi>", w}),
       doc({z, "<mi>m</mi>", w}),
       "Formula 2 (line 3) -> formula 2 (line 3):\nEdit Cost is: 1\n\nThe Modify operations "
       "are : \nMod- n to m on 3.\n\n2 formulas unchanged\n"},
      {"a removal and an addition in different places stay apart",
       doc({z, "<mi>n</mi>", w, x}), doc({z, w, "<mi>m</mi>", x}),
       "Removed formula 2 (line 3): n\n\nAdded formula 3 (line 4): m\n\n3 formulas unchanged\n"},
  };
  for (const Case& c : cases) {
    std::string error;
    std::optional<doc_report> r = compare_documents(c.old_doc, c.new_doc, false, error);
    // Fatal, since the next line dereferences the report; the message names the case and the
    // error.
    ASSERT_TRUE(r) << c.name << ": " << error;
    EXPECT_EQ(r->text, c.report) << c.name;
  }
}

// x becomes y, z is unchanged and w is new, so the array holds one changed and one added entry.
// The unchanged formula shows up only in the count.
TEST(Documents, Json) {
  std::string error;
  std::optional<doc_report> r = compare_documents(doc({x, z}), doc({y, z, w}), true, error);
  ASSERT_TRUE(r) << error;
  // Each entry names its formulas from 0 and from 1; a changed one carries the
  // single-pair object's fields after its own, an added one its tokens.
  EXPECT_EQ(r->text.rfind("[\n  {\n    \"kind\": \"changed\",\n    \"source_index\": 0,\n"
                          "    \"source_number\": 1,\n    \"source_line\": 2,\n"
                          "    \"target_index\": 0,\n    \"target_number\": 1,\n"
                          "    \"target_line\": 2,\n    \"moved\": false,\n    \"cost\": 1,\n",
                          0),
            0u)
      << r->text;
  // The position of the changed x. Its tokens are a, @, +, @, x, @, so x is token 4, and it is the
  // third node at the top, hence path 2. The math tag fills columns 1 to 6 and the elements of a
  // and + ten columns each, so the element of x starts at 27.
  EXPECT_NE(r->text.find("\"source\": {\"token\": 4, \"path\": [2], \"parent\": -1, \"position\": 2, \"line\": 2, \"column\": 27}"),
            std::string::npos)
      << r->text;
  const std::string tail =
      "  {\n    \"kind\": \"added\",\n    \"target_index\": 2,\n    \"target_number\": 3,\n"
      "    \"target_line\": 4,\n    \"tokens\": [\"w\", \"@\"],\n"
      "    \"markup\": \"<math><mi>w</mi></math>\"\n  }\n]\n";
  // Compares the end of the report, which also shows that the added formula is the last entry and
  // that nothing follows the array.
  EXPECT_EQ(r->text.substr(r->text.size() - tail.size()), tail);
  EXPECT_EQ(r->changed, 1u);
  EXPECT_EQ(r->added, 1u);
  EXPECT_EQ(r->unchanged, 1u);
  // Two equal documents give an empty array and not an empty text, so the output is still valid
  // JSON.
  r = compare_documents(doc({x}), doc({x}), true, error);
  EXPECT_EQ(r->text, "[]\n");
}

TEST(Documents, Errors) {
  std::string error;
  EXPECT_FALSE(compare_documents(doc({x}), document_text{"new.xml", "<r><math>"}, false, error));
  // Tests only that the message starts with the document's name and line; what follows is left
  // open. The next error is compared in full.
  EXPECT_EQ(error.rfind("new.xml:1: ", 0), 0u) << error;
  EXPECT_FALSE(compare_documents(document_text{"old.xml", "<r/>"}, doc({x}), false, error));
  EXPECT_EQ(error, "old.xml:1: no <math> element");
}

}  // namespace

namespace {

TEST(Documents, CommandLine) {
  // The process id in the name keeps test runs that share a temporary directory from overwriting
  // each other's files.
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("mathdiff_documents_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto write = [&](const char* name, const std::vector<std::string>& formulas) {
    std::string path = (dir / name).string();
    // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
    // closed before its path is handed out.
    std::ofstream(path, std::ios::binary) << doc(formulas)->text;
    return path;
  };
  // a holds x, z, w and b holds y, z, so comparing them gives one change, one unchanged formula
  // and one removal. grouped holds the formula of one inside an extra row, a difference that
  // disappears when grouping is ignored.
  std::string a = write("a.xml", {x, z, w}), b = write("b.xml", {y, z}),
              one = write("one.xml", {x}), grouped = write("grouped.xml", {"<mrow>" + x + "</mrow>"});
  // Two XHTML pages whose formulas are the same and one sentence is not.
  auto xhtml = [&](const char* name, const char* sentence) {
    std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary)
        << "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body>\n<p>Let <math><mi>x</mi></math>"
        << " be given.</p>\n<p>" << sentence << "</p>\n</body></html>\n";
    return path;
  };
  // The ampersand is written as a named entity in one page and as a character number in the other.
  // Both stand for the same character, so the report must mention only the word that changed.
  std::string p1 = xhtml("p1.xhtml", "The sum is &amp; stays small."),
              p2 = xhtml("p2.xhtml", "The total is &#38; stays small.");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    // 0 is success even when the documents differ, 1 means a difference and is expected only with
    // --exit-code, and 2 is an error in the arguments.
    int status;
    std::string out, err;
  };
  // The expected messages contain the file paths, which is why the table is built after the files.
  // In the case "--nth out of range", formula 3 exists in a but not in b, so the error must name b
  // and its count of 2.
  const Case cases[] = {
      {"first formula, with a note", {a, b}, 0, x_to_y + "2.\n",
       "mathdiff: note: " + a + " holds 3 and " + b + " holds 2 formulas; the first was "
       "compared (--all compares every one, --nth N picks one)\n"},
      {"no note for one formula", {one, one}, 0, "Edit Cost is: 0\n", ""},
      {"--nth N,M", {"--nth", "1,1", a, b}, 0, x_to_y + "2.\n", ""},
      {"--nth N", {"--nth=2", a, b}, 0, "Edit Cost is: 0\n", ""},
      {"--nth out of range", {"--nth", "3", a, b}, 2, "",
       "mathdiff: error: " + b + ": there is no formula 3 (formulas are numbered from 1; it "
       "holds 2)\n"},
      {"--nth 0", {"--nth", "0", a, b}, 2, "",
       "mathdiff: error: --nth needs N or N,M (formula numbers from 1)\nTry 'mathdiff --help'.\n"},
      {"--all", {"--all", a, b}, 0,
       "Formula 1 (line 2) -> formula 1 (line 2):\n" + x_to_y +
           "2.\n\nRemoved formula 3 (line 4): w\n\n1 formula unchanged\n", ""},
      {"--all, one side standard input", {"--all", a, "-"}, 0,
       "Formula 1 (line 2) -> formula 1 (line 2):\n" + x_to_y +
           "2.\n\nRemoved formula 3 (line 4): w\n\n1 formula unchanged\n", ""},
      {"--all with normalisation", {"--all", "--ignore-grouping", one, grouped}, 0,
       "1 formula unchanged\n", ""},
      {"--all without it", {"--all", one, grouped}, 0,
       "Formula 1 (line 2) -> formula 1 (line 2):\nEdit Cost is: 1\nThe Insert operations "
       "are : \nIns- <mrow> on 2.\n", ""},
      {"--all with --nth", {"--all", "--nth", "1", a, b}, 2, "",
       "mathdiff: error: --all and --nth cannot be combined\nTry 'mathdiff --help'.\n"},
      {"--all with --exit-code", {"--all", "--exit-code", a, b}, 1,
       "Formula 1 (line 2) -> formula 1 (line 2):\n" + x_to_y +
           "2.\n\nRemoved formula 3 (line 4): w\n\n1 formula unchanged\n", ""},
      {"--all with --exit-code, equal", {"--all", "--exit-code", a, a}, 0,
       "3 formulas unchanged\n", ""},
      {"--all --exit-code, only a sentence changed", {"--all", "--exit-code", p1, p2}, 1,
       "Text line 3 -> line 3: sum -> total\n\n1 formula unchanged\n", ""},
      {"--all --json, only a sentence changed", {"--all", "--json", p1, p2}, 0,
       "[\n  {\n    \"kind\": \"text\",\n    \"source_line\": 3,\n    \"target_line\": 3,\n"
       "    \"old\": \"sum\",\n    \"new\": \"total\"\n  }\n]\n", ""},
      {"--formulas-only leaves the text out", {"--all", "--exit-code", "--formulas-only", p1, p2}, 0,
       "1 formula unchanged\n", ""},
      {"--nth not a number", {"--nth", "x", a, b}, 2, "",
       "mathdiff: error: --nth needs N or N,M (formula numbers from 1)\nTry 'mathdiff --help'.\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    // Standard input holds the same document as b.xml, so the case that passes "-" must print the
    // same report as the one that names the file.
    int status = program(c.args, environment{text_reader(doc({y, z})->text), false, 0}, out, err);
    // These checks are not fatal, so a failing case does not hide the later ones and the directory
    // is still removed at the end.
    EXPECT_EQ(status, c.status) << c.name;
    EXPECT_EQ(out.str(), c.out) << c.name;
    EXPECT_EQ(err.str(), c.err) << c.name;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
