// Tests that a failed request says why by its kind, and that a side without formulas
// is told from one that cannot be read by that, not by the words of its error.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "compare/serve.h"
#include "tests/test_util.h"

namespace {

const std::string math = "<math><mi>x</mi></math>";

compare::request texts(const std::string& a, const std::string& b) {
  compare::request r;
  r.source = compare::side::text(a, "old.xml");
  r.target = compare::side::text(b, "new.xml");
  return r;
}

// n rows nested, around one leaf.
std::string nested(int n, const char* leaf) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "<mrow> ";
  s += std::string(leaf) + " @ ";
  for (int i = 0; i < n; ++i) s += "@ ";
  return s;
}

TEST(FailureKind, SaysWhyARequestFailed) {
  compare::result ok = compare::serve(texts(math, math));
  EXPECT_TRUE(ok);
  EXPECT_EQ(ok.kind, compare::failure::none);

  compare::request missing;
  missing.source = compare::side::file("/nonexistent/old.mml");
  missing.target = compare::side::file("/nonexistent/new.mml");
  compare::result unread = compare::serve(missing);
  EXPECT_FALSE(unread);
  EXPECT_EQ(unread.kind, compare::failure::input) << unread.error;

  // Token lists far larger than the budget: the engine's table does not fit.
  std::string tokens = nested(3000, "x") + ". " + nested(3000, "y") + ". ";
  for (int i = 0; i < 6002; ++i) tokens += "1 ";
  tokens += "-1";
  byte_stream in(text_reader(tokens));
  compare::request big;
  big.token_input = &in;
  big.memory = 1 << 20;
  compare::result short_of_memory = compare::serve(big);
  EXPECT_FALSE(short_of_memory);
  EXPECT_EQ(short_of_memory.kind, compare::failure::memory) << short_of_memory.error;
}

TEST(FailureKind, ADocumentWithoutFormulasIsEmptyOnlyWhenItWasRead) {
  struct Case {
    const char* name;
    std::string old_text;
    bool empty;  // read as a document with no formula, not an error
  };
  const Case cases[] = {
      {"no <math> element", "<doc>\n<p/>\n</doc>\n", true},
      {"prose naming the error it would have", "<doc>1: no &lt;math&gt; element</doc>\n", true},
      {"a binary file", std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10), false},
      {"not well formed", "<doc><p></doc>\n", false},
  };
  for (const Case& c : cases) {
    compare::request r = texts(c.old_text, math);
    r.scope.kind = compare::scope::what::all;
    r.none_is_empty = true;
    compare::result got = compare::serve(r);
    EXPECT_EQ(static_cast<bool>(got), c.empty) << c.name << ": " << got.error;
    if (got) {
      EXPECT_EQ(got.added, 1u) << c.name;
    } else {
      EXPECT_EQ(got.kind, compare::failure::input) << c.name;
    }
  }
}

}  // namespace
