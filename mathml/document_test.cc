// Tests for documents as element trees: nodes, attributes, text, positions.
#include "mathml/document.h"

#include <gtest/gtest.h>
#include <libxml/xmlmemory.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

// libxml2 2.9 loses the SAX handler it has just allocated when a later allocation
// in setting up an HTML context fails: nothing a caller can free.
extern "C" const char* __lsan_default_suppressions() { return "leak:htmlNewParserCtxt\n"; }

namespace {

using mathml::syntax;

// Each formula as "name(line:column-end_line)[attributes]{text}" per node, the
// subtree in brackets after a node that has children; formulas joined by " | ".
std::string shape(const mathml::document& d) {
  std::string out;
  for (const mathml::formula& f : d.formulas) {
    if (!out.empty()) out += " | ";
    std::vector<std::uint32_t> ends;
    std::vector<std::int32_t> opened;
    for (std::uint32_t i = 0; i < f.nodes.size(); ++i) {
      const mathml::node& n = f.nodes[i];
      if (n.parent != (opened.empty() ? -1 : opened.back())) return "bad parent";
      out += n.name + "(" + std::to_string(n.line) + ":" + std::to_string(n.column) + "-" +
             std::to_string(n.end_line) + ")";
      for (const auto& [name, value] : n.attributes) out += "[" + name + "=" + value + "]";
      if (!n.text.empty()) out += "{" + n.text + "}";
      if (n.end > i + 1) {
        out += " (";
        ends.push_back(n.end);
        opened.push_back(static_cast<std::int32_t>(i));
        continue;
      }
      while (!ends.empty() && ends.back() == i + 1) {
        out += ")";
        ends.pop_back();
        opened.pop_back();
      }
      if (i + 1 < f.nodes.size()) out += " ";
    }
  }
  return out;
}

TEST(Document, Trees) {
  struct Case {
    const char* name;
    syntax kind;
    const char* text;
    const char* shape;
  };
  const Case cases[] = {
      {"every math element, in order", syntax::xml,
       "<p><math><mi>a</mi></math>\n<math id='two'><mi>b</mi></math></p>",
       "math(1:4-1) (mi(1:10-1){a}) | math(2:1-2)[id=two] (mi(2:16-2){b})"},
      {"attributes in order, text own only", syntax::xml,
       "<math><mrow a='1' b='2'>x<mi>y</mi>z</mrow></math>",
       "math(1:1-1) (mrow(1:7-1)[a=1][b=2]{xz} (mi(1:26-1){y}))"},
      {"columns count characters", syntax::xml, "<math><mo>\xe2\x88\x91</mo><mi>x</mi></math>",
       "math(1:1-1) (mo(1:7-1){\xe2\x88\x91} mi(1:17-1){x})"},
      {"a start tag over lines takes the line of its '<'", syntax::xml,
       "<math>\n  <mi\n  class='x'>a\n</mi></math>", "math(1:1-4){\n  } (mi(2:3-4)[class=x]{a\n})"},
      {"a math inside another is part of it", syntax::xml, "<math><math><mi>a</mi></math></math>",
       "math(1:1-1) (math(1:7-1) (mi(1:13-1){a}))"},
      {"no math element", syntax::xml, "<p>text</p>", ""},
      {"HTML: columns of the page, not of the rewritten text", syntax::html,
       "<math><mi>&alpha;</mi><mi>x</mi></math>",
       "math(1:1-1) (mi(1:7-1){\xce\xb1} mi(1:23-1){x})"},
      {"HTML: boolean attribute", syntax::html, "<math><mi hidden>x</mi></math>",
       "math(1:1-1) (mi(1:7-1)[hidden=]{x})"},
  };
  for (const Case& c : cases) {
    std::string error;
    std::optional<mathml::document> d = mathml::parse(c.text, c.kind, error);
    ASSERT_TRUE(d) << c.name << ": " << error;
    EXPECT_EQ(shape(*d), c.shape) << c.name;
  }
}

// libxml2's allocations, failing from the nth on.
long allocations_left = -1;  // -1: never fail
bool allowed() { return allocations_left < 0 || allocations_left-- > 0; }
void* failing_malloc(std::size_t n) { return allowed() ? std::malloc(n) : nullptr; }
void* failing_realloc(void* p, std::size_t n) { return allowed() ? std::realloc(p, n) : nullptr; }
char* failing_strdup(const char* s) {
  if (!allowed()) return nullptr;
  char* copy = static_cast<char*>(std::malloc(std::strlen(s) + 1));
  return copy ? std::strcpy(copy, s) : nullptr;
}

// Parsers are reused within a thread: what one document leaves behind (an error, its
// entities, an HTML page) does not reach the next one.
TEST(Document, EachParseAsOnAFreshThread) {
  struct Case {
    syntax kind;
    const char* text;
  };
  const Case cases[] = {
      {syntax::xml, "<math><mi>a</mi>"},  // not well formed
      {syntax::xml,
       "<!DOCTYPE math [<!ENTITY e 'x'>]><math><mi>&e;</mi><mi>&alpha;</mi></math>"},
      {syntax::html, "<p><math><mi title=x>&alpha;&amp</mi></math><p>"},
      {syntax::xml, "<?xml version='1.0' encoding='latin1'?><math><mi>\xe9</mi></math>"},
      {syntax::xml, "<math><mi>&e;</mi></math>"},  // the entity of the second is gone
      {syntax::html, "<math><mi>b</mi></math>"},
  };
  auto result = [](const Case& c) {
    std::string error;
    std::optional<mathml::document> d = mathml::parse(c.text, c.kind, error);
    return d ? shape(*d) : "error: " + error;
  };
  std::vector<std::string> fresh;
  for (const Case& c : cases) std::thread([&] { fresh.push_back(result(c)); }).join();
  for (int round = 0; round < 2; ++round)
    for (std::size_t i = 0; i < std::size(cases); ++i)
      EXPECT_EQ(result(cases[i]), fresh[i]) << i;
}

// Whatever allocation fails, the parse returns a document or an error, or throws
// std::bad_alloc; libxml2 prints nothing; nothing leaks (under the sanitizers).
TEST(Document, OutOfMemoryInTheParser) {
  xmlFreeFunc free_was;
  xmlMallocFunc malloc_was;
  xmlReallocFunc realloc_was;
  xmlStrdupFunc strdup_was;
  xmlMemGet(&free_was, &malloc_was, &realloc_was, &strdup_was);
  xmlMemSetup(std::free, failing_malloc, failing_realloc, failing_strdup);
  const char* xml =
      "<?xml version='1.0' encoding='latin1'?>\n<p><math id='a'><mi>&alpha;\xe9</mi>"
      "<mo>&InvisibleTimes;</mo><mtext><![CDATA[x]]></mtext></math></p>";
  const char* html = "<p><math><mi title=x>&alpha;&amp</mi></math><textarea><math></textarea>";
  int ran_out = 0, parsed = 0;
  for (syntax kind : {syntax::xml, syntax::html}) {
    for (long n = 0; n < 400; ++n) {
      allocations_left = n;
      testing::internal::CaptureStderr();
      std::string error;
      try {
        std::optional<mathml::document> d =
            mathml::parse(kind == syntax::xml ? xml : html, kind, error);
        parsed += d.has_value();
        if (d) {
          EXPECT_EQ(d->formulas.size(), 1u) << n;
        }
      } catch (const std::bad_alloc&) {
        ++ran_out;
      }
      allocations_left = -1;
      EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << n;
    }
  }
  xmlMemSetup(free_was, malloc_was, realloc_was, strdup_was);
  EXPECT_GT(ran_out, 0);
  EXPECT_GT(parsed, 0);
}

}  // namespace
