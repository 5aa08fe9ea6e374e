// Tests for whole documents: pairing by id and by order, added and removed formulas,
// and the text and JSON reports.
#include "cli/documents.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "cli/program.h"
#include "tests/test_util.h"

namespace {

// A document with one formula per line from line 2 on; "id:body" gives an id.
std::optional<document_text> doc(const std::vector<std::string>& formulas) {
  std::string text = "<r>\n";
  for (const std::string& f : formulas) {
    // Only the first colon splits: "a:<mi>x</mi>" gives the id a and the body <mi>x</mi>. A body
    // with a colon of its own needs an id in front of it, or its start would be taken for one.
    std::size_t colon = f.find(':');
    std::string id = colon == std::string::npos ? "" : " id=\"" + f.substr(0, colon) + "\"";
    std::string body = colon == std::string::npos ? f : f.substr(colon + 1);
    text += "<math" + id + ">" + body + "</math>\n";
  }
  // The members not given keep their defaults, so latex stays false and the text is read as
  // markup. Both sides of a comparison carry the same name here, which does no harm because the
  // reports number formulas and do not name documents.
  return document_text{"d.xml", text + "</r>\n"};
}

const std::string x = "<mi>x</mi>", y = "<mi>y</mi>", z = "<mi>z</mi>", w = "<mi>w</mi>";
const std::string x_to_y = "Edit Cost is: 1\n\nThe Modify operations are : \nMod- x to y on ";

TEST(Documents, TextReports) {
  struct Case {
    const char* name;
    std::optional<document_text> old_doc, new_doc;
    std::string report;
  };
  // In "change between insert and remove" only w matches, old 0 with new 1. The formula before it
  // is added; after it old x pairs with new y in order, and old z is left over and removed. In the
  // reordering case id b ties old 1 to new 0 and id a ties old 0 to new 1, so the pairs cross and
  // z still counts as unchanged. An id held by one side only ties nothing, and that formula falls
  // back to order.
  const Case cases[] = {
      {"equal", doc({x, y}), doc({x, y}), "2 formulas unchanged\n"},
      {"inserted formula", doc({x, y}), doc({x, z, y}),
       "Added formula 1 (line 3)\n\n2 formulas unchanged\n"},
      {"removed formula", doc({x, z, y}), doc({x, y}),
       "Removed formula 1 (line 3)\n\n2 formulas unchanged\n"},
      {"changed formula", doc({z, x, w}), doc({z, y, w}),
       "Formula 1 (line 3) -> formula 1 (line 3):\n" + x_to_y + "3.\n\n2 formulas unchanged\n"},
      {"change between insert and remove", doc({w, x, z}), doc({"<mi>v</mi>", w, y}),
       "Added formula 0 (line 2)\n\nFormula 1 (line 3) -> formula 2 (line 4):\n" + x_to_y +
           "3.\n\nRemoved formula 2 (line 4)\n\n1 formula unchanged\n"},
      {"ids pair across a reordering", doc({"a:" + x, "b:" + z}), doc({"b:" + z, "a:" + y}),
       "Formula 0 (line 2) -> formula 1 (line 3):\n" + x_to_y + "2.\n\n1 formula unchanged\n"},
      {"id on one side only pairs by order", doc({"a:" + x}), doc({y}),
       "Formula 0 (line 2) -> formula 0 (line 2):\n" + x_to_y + "2.\n\n0 formulas unchanged\n"},
      {"added document", std::nullopt, doc({x}), "Added formula 0 (line 2)\n\n0 formulas unchanged\n"},
      {"deleted document", doc({x}), std::nullopt,
       "Removed formula 0 (line 2)\n\n0 formulas unchanged\n"},
      {"an empty source formula is compared like any other", doc({""}), doc({x}),
       "Formula 0 (line 2) -> formula 0 (line 2):\nEdit Cost is: 1\nThe Insert operations "
       "are : \nIns- x on 2.\n\n0 formulas unchanged\n"},
  };
  for (const Case& c : cases) {
    std::string error;
    std::optional<documents_report> r = compare_documents(c.old_doc, c.new_doc, false, error);
    // Leaves the test at once when there is no report, because the next line dereferences r.
    ASSERT_TRUE(r) << c.name << ": " << error;
    EXPECT_EQ(r->text, c.report) << c.name;
  }
}

TEST(Documents, Json) {
  std::string error;
  // The equal z formulas match, old 1 with new 1. That leaves x and y before them to pair as
  // changed, and w after them as added.
  std::optional<documents_report> r = compare_documents(doc({x, z}), doc({y, z, w}), true, error);
  ASSERT_TRUE(r) << error;
  // The single-pair object's fields follow the formula's own.
  EXPECT_EQ(r->text.rfind("[\n{\"kind\": \"changed\", \"source_index\": 0, \"source_line\": 2, "
                          "\"target_index\": 0, \"target_line\": 2,\n  \"cost\": 1,\n  \"count\": 1,\n",
                          0),
            0u)
      << r->text;
  EXPECT_NE(r->text.find("\"source\": {\"token\": 0, \"parent\": -1, \"position\": 0, \"line\": 2, \"column\": 7}"),
            std::string::npos)
      << r->text;
  const std::string tail = "\n},\n{\"kind\": \"added\", \"target_index\": 2, \"target_line\": 4}\n]\n";
  EXPECT_EQ(r->text.substr(r->text.size() - tail.size()), tail);
  EXPECT_EQ(r->changed, 1u);
  EXPECT_EQ(r->added, 1u);
  // The z pair shows up in this count alone.
  EXPECT_EQ(r->unchanged, 1u);
  // With nothing to report the array is written as "[]" on one line, without the line break that
  // follows the bracket when there are objects.
  r = compare_documents(doc({x}), doc({x}), true, error);
  EXPECT_EQ(r->text, "[]\n");
}

TEST(Documents, Errors) {
  std::string error;
  // The math element is never closed. Only the name and line at the start of the message are
  // checked, so the wording of the parse error may change freely.
  EXPECT_FALSE(compare_documents(doc({x}), document_text{"new.xml", "<r><math>"}, false, error));
  EXPECT_EQ(error.rfind("new.xml:1: ", 0), 0u) << error;
  // A document that is present but holds no formula is an error, unlike an absent one
  // (std::nullopt), which counts as added or deleted. The old side is tested here and the new side
  // above.
  EXPECT_FALSE(compare_documents(document_text{"old.xml", "<r/>"}, doc({x}), false, error));
  EXPECT_EQ(error, "old.xml:1: no <math> element");
}

}  // namespace

namespace {

TEST(Documents, CommandLine) {
  // The process id in the name keeps test processes running at the same time out of each other's
  // files.
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("mathdiff_documents_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto write = [&](const char* name, const std::vector<std::string>& formulas) {
    std::string path = (dir / name).string();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is handed back.
    std::ofstream(path, std::ios::binary) << doc(formulas)->text;
    return path;
  };
  std::string a = write("a.xml", {x, z, w}), b = write("b.xml", {y, z}),
              one = write("one.xml", {x}), grouped = write("grouped.xml", {"<mrow>" + x + "</mrow>"});
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string out, err;
  };
  // A single --nth number picks the same index on both sides: 1 compares z with z, and 2 exists in
  // a.xml (w) but not in b.xml, so the error names b.xml. "0,0" picks the two first formulas, as
  // the run without options does, but without the note.
  const Case cases[] = {
      {"first formula, with a note", {a, b}, 0, x_to_y + "2.\n",
       "mathdiff: note: " + a + " holds 3 and " + b + " holds 2 formulas; the first was "
       "compared (--all compares every one, --nth N picks one)\n"},
      {"no note for one formula", {one, one}, 0, "Edit Cost is: 0\n", ""},
      {"--nth N,M", {"--nth", "0,0", a, b}, 0, x_to_y + "2.\n", ""},
      {"--nth N", {"--nth=1", a, b}, 0, "Edit Cost is: 0\n", ""},
      {"--nth out of range", {"--nth", "2", a, b}, 2, "",
       "mathdiff: error: " + b + ": there is no formula 2 (formulas are numbered from 0; it "
       "holds 2)\n"},
      {"--all", {"--all", a, b}, 0,
       "Formula 0 (line 2) -> formula 0 (line 2):\n" + x_to_y +
           "2.\n\nRemoved formula 2 (line 4)\n\n1 formula unchanged\n", ""},
      {"--all, one side standard input", {"--all", a, "-"}, 0,
       "Formula 0 (line 2) -> formula 0 (line 2):\n" + x_to_y +
           "2.\n\nRemoved formula 2 (line 4)\n\n1 formula unchanged\n", ""},
      {"--all with normalisation", {"--all", "--ignore-grouping", one, grouped}, 0,
       "1 formula unchanged\n", ""},
      {"--all without it", {"--all", one, grouped}, 0,
       "Formula 0 (line 2) -> formula 0 (line 2):\nEdit Cost is: 1\nThe Insert operations "
       "are : \nIns- <mrow> on 2.\n\n0 formulas unchanged\n", ""},
      {"--nth with --latex", {"--nth", "1", "--latex", a, b}, 2, "",
       "mathdiff: error: --all and --nth work on MathML files\nTry 'mathdiff --help'.\n"},
      {"--all with --nth", {"--all", "--nth", "1", a, b}, 2, "",
       "mathdiff: error: --all cannot be combined with --nth, --tokens, --exit-code or --html\n"
       "Try 'mathdiff --help'.\n"},
      {"--nth not a number", {"--nth", "x", a, b}, 2, "",
       "mathdiff: error: --nth needs N or N,M (formula numbers from 0)\nTry 'mathdiff --help'.\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    // Standard input holds the same formulas as b.xml, so the case that passes "-" expects the
    // same report as the one with both files. The reader is made anew for each case, so none
    // starts on input already used up.
    int status = program(c.args, environment{text_reader(doc({y, z})->text), false, 0}, out, err);
    EXPECT_EQ(status, c.status) << c.name;
    EXPECT_EQ(out.str(), c.out) << c.name;
    EXPECT_EQ(err.str(), c.err) << c.name;
  }
  // Reached even after failed checks, since the loop uses EXPECT and not ASSERT, which would
  // return early and leave the folder behind.
  std::filesystem::remove_all(dir);
}

}  // namespace
