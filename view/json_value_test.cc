// Tests for JSON values: the two layouts, and nesting deeper than any stack.
#include "view/json_value.h"

#include <gtest/gtest.h>

namespace {

TEST(JsonValue, Layouts) {
  json_value ops = json_value::array(true);
  ops.push(json_value::object().add("kind", json_value::string("insert")).add(
      "path", json_value::array().push(json_value::number(0LL)).push(json_value::number(1LL))));
  json_value v = json_value::object(true);
  v.add("cost", json_value::number(1.5)).add("insert", ops).add("modify", json_value::array(true));
  json_value matches = json_value::array(true, 2);
  for (long long i = 0; i < 3; ++i) matches.push(json_value::number(i));
  v.add("matches", matches);
  EXPECT_EQ(write_readable(v),
            "{\n  \"cost\": 1.5,\n  \"insert\": [\n    {\"kind\": \"insert\", \"path\": [0, 1]}\n"
            "  ],\n  \"modify\": [],\n  \"matches\": [\n    0, 1,\n    2\n  ]\n}\n");
  EXPECT_EQ(write_one_line(v),
            "{\"cost\": 1.5, \"insert\": [{\"kind\": \"insert\", \"path\": [0, 1]}], "
            "\"modify\": [], \"matches\": [0, 1, 2]}");
}

TEST(JsonValue, Strings) {
  EXPECT_EQ(json_string("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\u000a\\u0001\"");
  // A byte that is no character, against the character U+00FF that a Latin-1 0xFF
  // decodes to.
  EXPECT_EQ(json_string("\xce\xbb \xff"), "\"\xce\xbb \\\\xff\"");
  EXPECT_EQ(json_string("\xc3\xbf"), "\"\xc3\xbf\"");
}

TEST(JsonValue, DeepNestingIsWrittenWithoutRecursion) {
  const int depth = 200000;
  json_value v = json_value::number(1LL);
  for (int i = 0; i < depth; ++i) {
    json_value outer = json_value::array();
    outer.items.push_back(std::move(v));
    v = std::move(outer);
  }
  std::string out = write_one_line(v);
  EXPECT_EQ(out.size(), 2u * depth + 1);
  // The value's own destructor recurses: take it apart from the top.
  while (!v.items.empty()) {
    json_value inner = std::move(v.items.front());
    v = std::move(inner);
  }
}

}  // namespace
