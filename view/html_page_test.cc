// The diff page: marks on the right nodes, entries per operation, escaping.
#include "view/html_page.h"

#include <gtest/gtest.h>

#include "mathml/document.h"
#include "view/html_escape.h"

namespace {

std::size_t occurrences(const std::string& s, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

// One modify of label to "x", anchored at both leaves.
std::string modify_page(const std::string& label) {
  forest src{label, "@"}, dst{"x", "@"};
  anchored a;
  a.script.count = 1;
  a.script.cost = 1;
  a.script.mod.push_back({3, 3, label + " to x"});
  a.mod.push_back({0, 0, 0});
  a.matches.push_back({0, 0, 0});
  return html_page(a, {"a<b>.mml", src}, {"c&d.mml", dst});
}

}  // namespace

TEST(HtmlEscape, Escapes) {
  struct Case {
    const char* name;
    std::string in, out;
  };
  const Case cases[] = {
      {"markup characters", "<a href='x'>&\"", "&lt;a href=&#39;x&#39;&gt;&amp;&quot;"},
      {"valid UTF-8 kept", "\xce\xb1\xe2\x81\xa2", "\xce\xb1\xe2\x81\xa2"},
      {"invalid bytes replaced one by one", "a\xff\xc3(", "a\xef\xbf\xbd\xef\xbf\xbd("},
      {"controls replaced, tab and line feed kept", std::string("\x01\t\n\x7f\0", 5),
       "\xef\xbf\xbd\t\n\xef\xbf\xbd\xef\xbf\xbd"},
      {"noncharacter replaced", "\xef\xbf\xbf", "\xef\xbf\xbd"},
  };
  for (const Case& c : cases) EXPECT_EQ(html_escape(c.in), c.out) << c.name;
}

TEST(HtmlPage, NastyLabelsAreText) {
  struct Case {
    const char* name;
    std::string label;
  };
  const Case cases[] = {
      {"script element", "<script>alert(1)</script>"},
      {"closing the math", "</math><b>bold</b>"},
      {"attribute breakout", "\"onmouseover=alert(1)\""},
      {"single quotes", "'x'onfocus='alert(1)'"},
      {"entity", "&lt;&amp;"},
      {"element-looking tag", "<img/src=x/onerror=alert(1)>"},
      {"comment opener", "<!--"},
      {"invalid UTF-8", "\xff\xfe<\xc3"},
      {"NUL and controls", std::string("a\0<\x1b", 4)},
  };
  for (const Case& c : cases) {
    std::string page = modify_page(c.label);
    EXPECT_EQ(occurrences(page, "<script"), 1u) << c.name;  // the page's own
    EXPECT_EQ(page.find("<b>"), std::string::npos) << c.name;
    EXPECT_EQ(page.find("<img"), std::string::npos) << c.name;
    EXPECT_EQ(page.find("<!--"), std::string::npos) << c.name;
    EXPECT_EQ(page.find("\"onmouseover"), std::string::npos) << c.name;
    EXPECT_EQ(page.find('\0'), std::string::npos) << c.name;
    EXPECT_EQ(page.find("\xff"), std::string::npos) << c.name;
    std::string shown = ">";
    shown += html_escape(c.label);
    shown += '<';
    EXPECT_NE(page.find(shown), std::string::npos) << c.name;
  }
  EXPECT_NE(modify_page("x").find("a&lt;b&gt;.mml \xe2\x86\x92 c&amp;d.mml"), std::string::npos);
}

TEST(HtmlPage, MarksAndEntries) {
  // <mfrac> a @ b @ @  ->  <mfrac> a @ @ c @ : delete b, insert c, modify nothing.
  forest src{"<mfrac>", "a", "@", "b", "@", "@"};
  forest dst{"<mfrac>", "a", "@", "@", "\xe2\x81\xa2", "@"};
  anchored a;
  a.script.count = 2;
  a.script.ins.push_back({0, 6, "\xe2\x81\xa2"});
  a.ins.push_back({-1, 4, 0});
  a.script.del.push_back({4, 4, "b"});
  a.del.push_back({3, -1, 1});
  a.matches = {{0, 0, 0}, {1, 1, 1}};
  std::string page = html_page(a, {"s", src}, {"t", dst});
  EXPECT_NE(page.find("<mfrac><mi>a</mi><mi id=\"s3\" class=\"del\">b</mi></mfrac>"),
            std::string::npos);
  EXPECT_NE(page.find("<mo id=\"t4\" class=\"ins\">\xe2\x81\xa2</mo>"), std::string::npos);
  EXPECT_NE(page.find("<li tabindex=\"0\" class=\"op-insert\" data-t=\"t4\">Insert "
                      "<code>U+2062 INVISIBLE TIMES</code>, weight 1, between source lines 0 "
                      "and 6</li>"),
            std::string::npos);
  EXPECT_NE(page.find("data-s=\"s3\">Delete <code>b</code>, weight 0.5, on source line 4</li>"),
            std::string::npos);
  EXPECT_EQ(occurrences(page, "<li "), 2u);
  EXPECT_EQ(page.find("nothing to change"), std::string::npos);
}

TEST(HtmlPage, UnchangedSaysSo) {
  forest f{"x", "@"};
  anchored a;
  a.matches = {{0, 0, 0}};
  std::string page = html_page(a, {"s", f}, {"t", f});
  EXPECT_NE(page.find("nothing to change"), std::string::npos);
  EXPECT_EQ(page.find("<li "), std::string::npos);
}

TEST(HtmlPage, OriginalElementsKeepPresentationAttributesOnly) {
  mathml::formula g;
  g.nodes.push_back({"math", {{"display", "inline"}}, "", -1, 3, 1, 1, 1});
  g.nodes.push_back(
      {"mfrac",
       {{"linethickness", "0"}, {"onclick", "alert(1)"}, {"style", "background:url(http://x)"}},
       "",
       0,
       3,
       1,
       7,
       1});
  g.nodes.push_back({"mi", {{"mathvariant", "bold\"><b>"}}, "x<", 1, 3, 1, 30, 1});
  forest toks{"<mfrac>", "x<", "@", "@"};
  ints origin{1, 2, -1, -1};
  anchored a;
  a.script.count = 1;
  a.script.del.push_back({1, 1, "x<"});
  a.del.push_back({1, -1, 1});
  std::string page = html_page(a, {"s", toks, &g, &origin}, {"t", forest{}});
  EXPECT_NE(page.find("<math display=\"block\"><mfrac linethickness=\"0\"><mi "
                      "mathvariant=\"bold&quot;&gt;&lt;b&gt;\" id=\"s1\" class=\"del\">x&lt;</mi>"
                      "</mfrac></math>"),
            std::string::npos)
      << page;
  EXPECT_EQ(page.find("onclick"), std::string::npos);
  EXPECT_EQ(page.find("url("), std::string::npos);
}
