// Tests for the command line: modes, JSON, the token dump and file errors.
#include "cli/program.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/json.h"

namespace {

struct outcome {
  int status;
  std::string out, err;
};

outcome call(std::vector<std::string> args, const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream out, err;
  int status = program(args, in, out, err);
  return {status, out.str(), err.str()};
}

class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("mathdiff_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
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
  const Case cases[] = {
      {"plain", "abc", "\"abc\""},
      {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
      {"control bytes", std::string("a\0b\x1f", 4), "\"a\\u0000b\\u001f\""},
      {"valid UTF-8 kept", "\xce\xb1\xe2\x81\xa2\xf0\x9d\x91\xa5", "\"\xce\xb1\xe2\x81\xa2\xf0\x9d\x91\xa5\""},
      {"invalid bytes escaped", "\xff\xc3(", "\"\\u00ff\\u00c3(\""},
      {"overlong and surrogate escaped", "\xc0\xaf\xed\xa0\x80", "\"\\u00c0\\u00af\\u00ed\\u00a0\\u0080\""},
      {"truncated sequence", "\xe2\x81", "\"\\u00e2\\u0081\""},
  };
  for (const Case& c : cases) EXPECT_EQ(json_string(c.in), c.out) << c.name;
}

TEST(Json, Report) {
  outcome got = call({"--json"}, "b @ x @ y @ . a @ <msup> y @ @ . 1 1 2 2 3 3 -1");
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.out,
            "{\n  \"cost\": 3,\n  \"count\": 3,\n"
            "  \"insert\": [\n    {\"label\": \"<msup>\", \"line1\": 3, \"line2\": 3}\n  ],\n"
            "  \"modify\": [\n    {\"label\": \"b to a\", \"old\": \"b\", \"new\": \"a\", \"line1\": 1, \"line2\": 1}\n  ],\n"
            "  \"delete\": [\n    {\"label\": \"x\", \"line1\": 2, \"line2\": 2}\n  ]\n}\n");
  EXPECT_EQ(call({"--json"}, "x @ . x @ . 1 1 -1").out,
            "{\n  \"cost\": 0,\n  \"count\": 0,\n  \"insert\": [],\n  \"modify\": [],\n  \"delete\": []\n}\n");
}

TEST_F(Program, FilesAndTokenDump) {
  std::string a = file("a.mml", "<math>\n<mfrac>\n<mi>x</mi>\n<mn>2</mn>\n</mfrac>\n</math>\n");
  std::string b = file("b.html", "<p>&nbsp;<math><mfrac><mi>x</mi><mn>3</mn></mfrac></math>");
  outcome got = call({a, b});
  EXPECT_EQ(got.status, 0) << got.err;
  EXPECT_EQ(got.out, "Edit Cost is: 0.5\n\nThe Modify operations are : \nMod- 2 to 3 on 4.\n");
  outcome dump = call({"--tokens", a, b});
  EXPECT_EQ(dump.out, "<mfrac> x @ 2 @ @ .\n<mfrac> x @ 3 @ @ .\n2 3 3 4 4 5 -1\n");
  EXPECT_EQ(call({}, dump.out).out, got.out);
  EXPECT_EQ(call({"--json", a, b}).out.rfind("{\n  \"cost\": 0.5,", 0), 0u);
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
  std::string empty = file("empty.mml", "\n<math>\n</math>");
  std::string missing = (dir_ / "missing.mml").string();
  const Case cases[] = {
      {"not well formed", broken, broken + ":2: Opening and ending tag mismatch: mi line 2 and mo"},
      {"no math element", nomath, nomath + ":2: no <math> element"},
      {"empty source", empty, empty + ":2: the <math> element is empty"},
      {"missing file", missing, missing + ":0: cannot read: No such file or directory"},
      {"a directory", dir_.string(), dir_.string() + ":0: cannot read: Is a directory"},
  };
  for (const Case& c : cases) {
    outcome got = call({c.source, good});
    EXPECT_EQ(got.status, 2) << c.name;
    EXPECT_EQ(got.out, "") << c.name;
    EXPECT_EQ(got.err, "mathdiff: error: " + c.error + "\n") << c.name;
  }
  outcome target = call({good, broken});
  EXPECT_EQ(target.err.rfind("mathdiff: error: " + broken + ":2: ", 0), 0u);
  // An empty target is a valid comparison: everything is deleted.
  EXPECT_EQ(call({good, empty}).status, 0);
}

TEST(Options, Usage) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* error;
  };
  const Case cases[] = {
      {"unknown option", {"--frobnicate"}, "unknown option --frobnicate"},
      {"one file", {"a.mml"}, "give two files, SOURCE and TARGET, or none"},
      {"three files", {"a", "b", "c"}, "give two files, SOURCE and TARGET, or none"},
      {"tokens without files", {"--tokens"}, "--tokens needs SOURCE and TARGET"},
      {"tokens and json", {"--tokens", "--json", "a", "b"}, "--tokens and --json cannot be combined"},
      {"memory without size", {"--max-memory"}, "--max-memory needs a SIZE"},
      {"memory not a size", {"--max-memory", "lots"},
       "--max-memory: \"lots\" is not a size such as 500M or 2G"},
      {"memory with a unit of its own", {"--max-memory=2X"},
       "--max-memory: \"2X\" is not a size such as 500M or 2G"},
  };
  for (const Case& c : cases) {
    outcome got = call(c.args);
    EXPECT_EQ(got.status, 2) << c.name;
    EXPECT_EQ(got.out, "") << c.name;
    EXPECT_EQ(got.err.rfind(std::string("mathdiff: error: ") + c.error + "\nusage: mathdiff", 0), 0u)
        << c.name << ": " << got.err;
  }
  EXPECT_EQ(call({"--help"}).status, 0);
  EXPECT_EQ(call({"--version"}).out.rfind("mathdiff ", 0), 0u);
}

TEST(Options, MaxMemory) {
  // Two unrelated forests of 300 leaves need about 0.6 MB (table and forests).
  std::string input;
  for (int i = 0; i < 300; ++i) input.append("a").append(std::to_string(i)).append(" @ ");
  input += ". ";
  for (int i = 0; i < 300; ++i) input.append("b").append(std::to_string(i)).append(" @ ");
  input += ". ";
  for (int i = 0; i < 600; ++i) input += "1 ";
  input += "-1\n";
  outcome small = call({"--max-memory", "500K"}, input);
  EXPECT_EQ(small.status, 2);
  EXPECT_EQ(small.out, "");
  const std::string head = "mathdiff: error: this pair needs about 0.0006";
  const std::string tail = " GB; more than the limit of 0.00051 GB\n";  // 500K
  EXPECT_EQ(small.err.rfind(head, 0), 0u) << small.err;
  ASSERT_GE(small.err.size(), tail.size());
  EXPECT_EQ(small.err.substr(small.err.size() - tail.size()), tail) << small.err;
  outcome enough = call({"--max-memory=2M"}, input);
  EXPECT_EQ(enough.status, 0);
  EXPECT_EQ(enough.out.rfind("Edit Cost is: 300\n", 0), 0u);
  EXPECT_EQ(call({"--max-memory", "0"}, input).status, 0);  // no limit
}

}  // namespace
