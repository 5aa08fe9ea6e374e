// Tests for batch mode: every kind of line, errors in place, order for any -j.
#include "cli/batch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/program.h"
#include "tests/test_util.h"

namespace {

// The readable --json layout on one line: each line end and the indent after it
// dropped, a space after a comma that ended a line.
std::string one_line(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') {
      out += text[i];
      continue;
    }
    while (i + 1 < text.size() && text[i + 1] == ' ') ++i;
    if (!out.empty() && out.back() == ',') out += ' ';
  }
  return out;
}

run_result call(std::vector<std::string> args, const std::string& input = "") {
  std::ostringstream out, err;
  int status = program(args, environment{text_reader(input), false, 0}, out, err);
  return {status, out.str(), err.str()};
}

run_result batch(const std::string& input, std::vector<std::string> extra = {}) {
  std::vector<std::string> args{"--batch"};
  args.insert(args.end(), extra.begin(), extra.end());
  return call(args, input);
}

// The single-pair command's --json object on one line, with "id" first.
std::string single(const std::string& id, std::vector<std::string> args,
                   const std::string& input = "") {
  args.insert(args.begin(), "--json");
  return "{\"id\": " + id + ", " + one_line(call(args, input).out).substr(1);
}

std::string write(const std::string& name, const std::string& text) {
  std::string path = (std::filesystem::temp_directory_path() / name).string();
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TEST(Batch, Records) {
  struct Case {
    const char* name;
    std::string line, record;
  };
  const std::string ex = MATHDIFF_EXAMPLES;
  const std::string x_file = write("batch_test_x.mml", "<math><mi>x</mi></math>"),
                    y_file = write("batch_test_y.mml", "<math><mi>y</mi></math>"),
                    empty_file = write("batch_test_empty.mml", "<math/>"),
                    page_file = write("batch_test_page.mml",
                                      "<!DOCTYPE html><p>a & b<math><mi>x</mi></math>");
  const Case cases[] = {
      {"tokens", R"({"id": 1, "tokens": "x @ . y @ . 5 5 -1"})",
       single("1", {}, "x @ . y @ . 5 5 -1")},
      {"id of any JSON type echoed", R"({"tokens": "x @ . y @ . 5 5 -1", "id": {"a": [1, "é"]}})",
       single("{\"a\":[1,\"é\"]}", {}, "x @ . y @ . 5 5 -1")},
      {"MathML texts", R"({"id": "m", "source_mathml": "<math><mi>x</mi></math>", "target_mathml": "<math><mi>y</mi></math>"})",
       single("\"m\"", {x_file, y_file})},
      {"an HTML page as a text is read as HTML", R"({"id": "h", "source_mathml": "<!DOCTYPE html><p>a & b<math><mi>x</mi></math>", "target_mathml": "<math><mi>y</mi></math>"})",
       single("\"h\"", {page_file, y_file})},
      {"files", R"({"id": 2, "source": ")" + ex + R"(/superscript-old.mml", "target": ")" + ex + R"(/superscript-old.mml"})",
       single("2", {ex + "/superscript-old.mml", ex + "/superscript-old.mml"})},
      {"not JSON", "{\"id\": 1,", R"({"id": null, "error": "line 1 is not JSON: parse error at line 1, column 10: syntax error while parsing object key - unexpected end of input; expected string literal"})"},
      {"not an object", "[1]", R"({"id": null, "error": "line 1 is not a JSON object"})"},
      {"no id", R"({"tokens": "x @ . -1"})", R"({"id": null, "error": "line 1 has no \"id\""})"},
      {"no pair", R"({"id": 3})", R"({"id": 3, "error": "give \"source\" and \"target\", \"source_mathml\" and \"target_mathml\", \"source_latex\" and \"target_latex\", or \"tokens\""})"},
      {"two forms", R"({"id": 3, "tokens": "x @ . -1", "source": "a", "target": "b"})", R"({"id": 3, "error": "give \"source\" and \"target\", \"source_mathml\" and \"target_mathml\", \"source_latex\" and \"target_latex\", or \"tokens\""})"},
      {"half a pair", R"({"id": 3, "source": "a"})", R"({"id": 3, "error": "give \"source\" and \"target\", \"source_mathml\" and \"target_mathml\", \"source_latex\" and \"target_latex\", or \"tokens\""})"},
      {"field not a string", R"({"id": 3, "tokens": 5})", R"({"id": 3, "error": "\"tokens\" is not a string"})"},
      {"bad tokens: the single-pair message", R"({"id": 4, "tokens": "@ . . -1"})", R"({"id": 4, "error": "source forest is not well formed: token 1 (\"@\") closes a node that was never opened"})"},
      {"missing file", R"({"id": 5, "source": "/nonexistent/a.mml", "target": "b.mml"})", R"({"id": 5, "error": "/nonexistent/a.mml: No such file or directory"})"},
      {"broken MathML text names its side", R"({"id": 6, "source_mathml": "<math/>", "target_mathml": "<p>"})", R"({"id": 6, "error": "target:1: Premature end of data in tag p line 1"})"},
      {"empty formulas are compared", R"({"id": 7, "source_mathml": "<math/>", "target_mathml": "<math/>"})",
       single("7", {empty_file, empty_file})},
  };
  for (const Case& c : cases) {
    bool ok;
    EXPECT_EQ(batch_record(c.line, 1, {}, ok), c.record) << c.name;
    EXPECT_EQ(ok, c.record.find("\"error\"") == std::string::npos) << c.name;
  }
}

TEST(Batch, BadLinesLoseNothingAndOrderIgnoresJobs) {
  std::string input, want;
  for (int i = 0; i < 600; ++i) {
    if (i % 7 == 3) {
      input += "not json " + std::to_string(i) + "\n";
      want += "{\"id\": null, \"error\": \"line " + std::to_string(i + 1 + i / 50) +
              " is not JSON: parse error at line 1, column 2: syntax error while parsing value"
              " - invalid literal; last read: 'no'\"}\n";
    } else {
      input += "{\"id\": " + std::to_string(i) + ", \"tokens\": \"x @ . y @ . 5 5 -1\"}\n";
      want += single(std::to_string(i), {}, "x @ . y @ . 5 5 -1") + "\n";
    }
    if (i % 50 == 49) input += "  \n";  // blank lines are skipped, still counted
  }
  for (const char* jobs : {"1", "3", "8"}) {
    run_result r = batch(input, {"-j", jobs});
    EXPECT_EQ(r.status, 1) << jobs;
    EXPECT_EQ(r.out, want) << jobs;
    EXPECT_EQ(r.err, "mathdiff: 86 pairs failed\n") << jobs;
  }
  run_result good = batch("{\"id\": 1, \"tokens\": \"x @ . x @ . 1 1 -1\"}\n");
  EXPECT_EQ(good.status, 0);
  EXPECT_EQ(good.err, "");
}

TEST(Batch, CommandLine) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {"two files", {"--batch", "a", "b"}, "--batch takes one FILE"},
      {"json", {"--batch", "--json"}, "--json does not apply to --batch"},
      {"jobs zero", {"--batch", "-j0"}, "-j needs a number of threads from 1 to 4096"},
      {"jobs not a number", {"--batch", "--jobs=x"}, "-j needs a number of threads from 1 to 4096"},
      {"unreadable input", {"--batch", "/nonexistent/pairs.jsonl"}, "/nonexistent/pairs.jsonl: No such file or directory"},
  };
  for (const Case& c : cases) {
    run_result r = call(c.args);
    EXPECT_EQ(r.status, 2) << c.name;
    EXPECT_EQ(r.err.rfind("mathdiff: error: " + c.error, 0), 0u) << c.name << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.name;
  }
}

}  // namespace
