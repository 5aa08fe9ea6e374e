// The diff page: marks on the right nodes, entries per operation, escaping.
#include "view/html_page.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "mathml/convert.h"
#include "mathml/document.h"
#include "view/formula_markup.h"
#include "view/html_escape.h"
#include "view/sha256.h"
#include "view/text_diff.h"

namespace {

// Checks the diff page by its text: tests fill an anchored record by hand, pass it to html_page
// with two token forests and search the returned string for exact markup. In a forest a label
// opens a node and "@" closes it, and token indexes count both. The script holds the line numbers,
// cost and labels that the entries print, while the anchors beside it hold the token indexes
// behind ids and marks, so each operation is pushed to both. Other tests call html_escape,
// formula_markup and text_diff directly and compare whole strings.
std::size_t occurrences(const std::string& s, const std::string& what) {
  std::size_t n = 0;
  // The search resumes one character after each hit, so overlapping hits count too: "aa" is found
  // twice in "aaa".
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

// One modify of label to "x", anchored at both leaves.
std::string modify_page(const std::string& label) {
  forest src{label, "@"}, dst{"x", "@"};
  anchored a;
  a.script.count = 1;
  a.script.cost = 1;
  // The 3s are line numbers for the entry and need not fit these two-token forests; the mark is
  // placed by the anchor {0, 0, 0}, which names token 0 on both sides.
  a.script.mod.push_back({3, 3, label + " to x"});
  a.mod.push_back({0, 0, 0});
  a.matches.push_back({0, 0, 0});
  return html_page(a, {"a<b>.mml", src}, {"c&d.mml", dst});
}

// The text between the first opening tag <name> and its closing tag.
std::string between(const std::string& page, const std::string& name) {
  // Finds a bare tag only; an element with attributes is passed over. The skip of name.size() + 2
  // covers the angle brackets as well, 8 characters for "script", so the result is exactly the
  // element's content, as the hash checks need it.
  std::size_t at = page.find("<" + name + ">");
  if (at == std::string::npos) return {};
  at += name.size() + 2;
  return page.substr(at, page.find("</" + name + ">", at) - at);
}

// The formula of one <math> element drawn unmarked, from its own elements.
std::string drawn(const std::string& markup) {
  std::string error;
  auto all = mathml::convert_all(markup, "t.mml", mathml::syntax::xml, error);
  EXPECT_TRUE(all) << error;
  // EXPECT_TRUE records a failure but does not leave the function, so this return is what keeps
  // front() from being reached without a result.
  if (!all) return {};
  const mathml::converted& c = all->front();
  // The marks are looked up by token index, so there must be one entry per token, closing "@"
  // included; nullptr leaves a token unmarked. The side below holds pointers into c, which lives
  // in all until the markup has been returned.
  side_marks none{std::vector<const char*>(c.expr.tokens.size(), nullptr), "s"};
  return formula_markup({"", c.expr.tokens, &c.source, &c.expr.origin}, none);
}

}  // namespace

TEST(HtmlEscape, Escapes) {
  struct Case {
    const char* name;
    std::string in, out;
  };
  // In "a\xff\xc3(" the byte ff can start no sequence and c3 lacks its continuation byte, so each
  // becomes one U+FFFD and the "(" after them survives. The controls string is given its length,
  // 5, because it ends in a NUL that a plain literal would lose.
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
    // U+FFFD is written as ef bf bd and no valid UTF-8 holds the byte ff, so finding one would
    // mean that a label's raw byte got through.
    EXPECT_EQ(page.find("\xff"), std::string::npos) << c.name;
    // With the bracket on either side, the search succeeds only where the escaped label is the
    // entire text between two tags, not merely part of a longer text.
    std::string shown = ">";
    shown += html_escape(c.label);
    shown += '<';
    EXPECT_NE(page.find(shown), std::string::npos) << c.name;
  }
  // The file names go through the escaping too: modify_page calls its sides a<b>.mml and c&d.mml,
  // and the heading joins them with an arrow.
  EXPECT_NE(modify_page("x").find("a&lt;b&gt;.mml \xe2\x86\x92 c&amp;d.mml"), std::string::npos);
}

TEST(HtmlPage, MarksAndEntries) {
  // <mfrac> a @ b @ @  ->  <mfrac> a @ @ c @ : delete b, insert c, modify nothing.
  forest src{"<mfrac>", "a", "@", "b", "@", "@"};
  forest dst{"<mfrac>", "a", "@", "@", "\xe2\x81\xa2", "@"};
  anchored a;
  a.script.count = 2;
  // For an insert the two numbers are the source lines it falls between, 0 and 6 here, as the
  // entry prints them. The anchor has -1 for the source, where the node does not exist, and token
  // 4 for the target, hence the id t4.
  a.script.ins.push_back({0, 6, "\xe2\x81\xa2"});
  a.ins.push_back({-1, 4, 0});
  a.script.del.push_back({4, 4, "b"});
  a.del.push_back({3, -1, 1});
  a.matches = {{0, 0, 0}, {1, 1, 1}};
  std::string page = html_page(a, {"s", src}, {"t", dst});
  EXPECT_NE(page.find("<mfrac><mi>a</mi><mi id=\"s3\" class=\"del\">b</mi></mfrac>"),
            std::string::npos);
  // The inserted invisible times is drawn as a mark that names it.
  EXPECT_NE(page.find("<mtext id=\"t4\" class=\"ins inv\">\xe2\x80\xb9invisible "
                      "times\xe2\x80\xba</mtext>"),
            std::string::npos)
      << page;
  // The insert goes after the fraction, at the top: marked there in the source.
  EXPECT_NE(page.find("</mfrac><mtext id=\"s-a0\" class=\"caret ins-at\">"), std::string::npos);
  // data-at names the caret in the source. The node before the insert in the target is the
  // fraction, matched with source token 0, so the caret follows that token's node and is called
  // s-a0.
  EXPECT_NE(page.find("<li tabindex=\"0\" class=\"op-insert\" data-t=\"t4\" data-at=\"s-a0\">Insert "
                      "<code>U+2062 INVISIBLE TIMES</code>, weight 1, between source lines 0 "
                      "and 6</li>"),
            std::string::npos);
  EXPECT_NE(page.find("data-s=\"s3\">Delete <code>b</code>, weight 0.5, on source line 4</li>"),
            std::string::npos);
  // Matched nodes only help to find places and get no entry, so the two matches add nothing to the
  // one insert and the one delete.
  EXPECT_EQ(occurrences(page, "<li "), 2u);
  EXPECT_EQ(page.find("nothing to change"), std::string::npos);
}

TEST(HtmlPage, InsertsAndDeletesShowTheirPlaceOnTheOtherSide) {
  const std::string caret = "class=\"caret ins-at\">\xe2\x80\xb8</mtext>";
  const std::string gap = "class=\"caret del-at\">\xe2\x90\xa3</mtext>";
  struct Case {
    const char* name;
    forest src, dst;
    bool insert;  // else a delete
    std::int32_t token;
    std::vector<anchor> matches;
    std::string drawn, at;  // the side drawn with the mark, and the entry's data-at
  };
  // A place is found through the matches. With a kept sibling before it, the mark follows that
  // sibling: z comes after x, source token 0, giving s-a0. With none, it opens the kept parent: n
  // is first in msqrt, giving s-f0. A fraction gives its children fixed roles, so a third child
  // there would break the drawing, and no mark is written.
  const Case cases[] = {
      {"insert after a kept sibling", {"x", "@", "y", "@"}, {"x", "@", "z", "@", "y", "@"}, true,
       2, {{0, 0, 0}, {2, 4, 0}}, "<mi>x</mi><mtext id=\"s-a0\" " + caret + "<mi>y</mi>", "s-a0"},
      {"insert first in a kept row", {"<msqrt>", "a", "@", "@"},
       {"<msqrt>", "n", "@", "a", "@", "@"}, true, 1, {{0, 0, 0}, {1, 3, 1}},
       "<msqrt><mtext id=\"s-f0\" " + caret + "<mi>a</mi></msqrt>", "s-f0"},
      {"delete shown after its kept sibling", {"<mrow>", "a", "@", "b", "@", "@"},
       {"<mrow>", "a", "@", "@"}, false, 3, {{0, 0, 0}, {1, 1, 1}},
       "<mrow><mi>a</mi><mtext id=\"t-a1\" " + gap + "</mrow>", "t-a1"},
      {"no place in a fraction: it takes two children only", {"<mfrac>", "a", "@", "b", "@", "@"},
       {"<mfrac>", "a", "@", "c", "@", "z", "@", "@"}, true, 5, {{0, 0, 0}, {1, 1, 1}, {3, 3, 1}},
       "<mfrac><mi>a</mi><mi>b</mi></mfrac>", ""},
  };
  for (const Case& c : cases) {
    anchored a;
    a.script.count = 1;
    // The line numbers are the same dummy 1 in each case, since only the token index in the anchor
    // decides where the mark goes.
    ty op{1, 1, c.insert ? c.dst[c.token] : c.src[c.token]};
    (c.insert ? a.script.ins : a.script.del).push_back(op);
    (c.insert ? a.ins : a.del).push_back({c.insert ? -1 : c.token, c.insert ? c.token : -1, 1});
    a.matches = c.matches;
    std::string page = html_page(a, {"s", c.src}, {"t", c.dst});
    EXPECT_NE(page.find(c.drawn), std::string::npos) << c.name << "\n" << page;
    // Both directions are tested at once: a named place must appear in the entry, and with an
    // empty one the search is for data-at="", so that no empty attribute is written either.
    EXPECT_EQ(page.find(" data-at=\"" + c.at + "\"") != std::string::npos, !c.at.empty())
        << c.name;
  }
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
  // Maps each token to its node in g. Node 0, the math element, has no token, so the fraction's
  // token 0 maps to node 1; closing tokens have no node and hold -1.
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
  // The whole page is searched, not just the formula, so the dropped attributes may not turn up in
  // an entry or elsewhere either.
  EXPECT_EQ(page.find("onclick"), std::string::npos);
  EXPECT_EQ(page.find("url("), std::string::npos);
}

TEST(HtmlPage, FencesAreDrawn) {
  const std::string m = "<math xmlns=\"http://www.w3.org/1998/Math/MathML\">";
  const std::string open = "<mo fence=\"true\" form=\"prefix\">";
  const std::string close = "<mo fence=\"true\" form=\"postfix\">";
  const std::string sep = "<mo separator=\"true\">";
  struct Case {
    const char* name;
    std::string in, out;
  };
  // Child i is followed by separator i, or by the last one once they run out: four children with
  // ";" and "\xe2\x88\xa3" get the first once and the second twice. An empty separators or close
  // attribute means no element at all, which differs from leaving the attribute out, where "," and
  // ")" apply.
  const Case cases[] = {
      {"defaults", "<mfenced><mi>x</mi><mi>y</mi></mfenced>",
       "<mrow>" + open + "(</mo><mi>x</mi>" + sep + ",</mo><mi>y</mi>" + close + ")</mo></mrow>"},
      {"one child, no separator", "<mfenced><mi>x</mi></mfenced>",
       "<mrow>" + open + "(</mo><mi>x</mi>" + close + ")</mo></mrow>"},
      {"own fences, last separator repeated, white space ignored, no author's colour",
       "<mfenced open=\"[\" close=\"&lt;\" separators=\" ; \xe2\x88\xa3\" mathcolor=\"red\">"
       "<mi>a</mi><mi>b</mi><mi>c</mi><mi>d</mi></mfenced>",
       "<mrow>" + open + "[</mo><mi>a</mi>" + sep + ";</mo><mi>b</mi>" + sep +
           "\xe2\x88\xa3</mo><mi>c</mi>" + sep + "\xe2\x88\xa3</mo><mi>d</mi>" + close +
           "&lt;</mo></mrow>"},
      {"no separators, no closing fence",
       "<mfenced separators=\"\" close=\"\"><mi>a</mi><mi>b</mi></mfenced>",
       "<mrow>" + open + "(</mo><mi>a</mi><mi>b</mi></mrow>"},
      {"nested: each child of its own fence",
       "<mfenced><mrow><mi>L</mi><mfenced><mi>B</mi></mfenced></mrow></mfenced>",
       "<mrow>" + open + "(</mo><mrow><mi>L</mi><mrow>" + open + "(</mo><mi>B</mi>" + close +
           ")</mo></mrow></mrow>" + close + ")</mo></mrow>"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(drawn(m + c.in + "</math>"), "<math display=\"block\">" + c.out + "</math>")
        << c.name;
  // Rebuilt from tokens, with the fences an mfenced has by default.
  forest toks{"<mfenced>", "x", "@", "y", "@", "@"};
  side_marks none{std::vector<const char*>(toks.size(), nullptr), "s"};
  EXPECT_EQ(formula_markup({"", toks}, none), "<math display=\"block\"><mrow>" + open +
                                                  "(</mo><mi>x</mi>" + sep + ",</mo><mi>y</mi>" +
                                                  close + ")</mo></mrow></math>");
}

TEST(HtmlPage, ChangedGroupsAreMarkedAsThemselves) {
  // Inserting <mrow> around x: the row is marked as a group, x stays unmarked.
  forest src{"x", "@"}, dst{"<mrow>", "x", "@", "@"};
  anchored a;
  a.script.count = 1;
  a.script.ins.push_back({0, 1, "<mrow>"});
  // The new row is target token 0 and pushes x to token 1, which is why the match below pairs 0
  // with 1.
  a.ins.push_back({-1, 0, 0});
  a.matches.push_back({0, 1, 1});
  std::string page = html_page(a, {"s", src}, {"t", dst});
  // A change of structure alone: marked quieter, its operation listed apart.
  EXPECT_NE(page.find("<mrow id=\"t0\" class=\"ins str grp\"><mi>x</mi></mrow>"),
            std::string::npos)
      << page;
  std::size_t structure = page.find("Structure: 1 operation on rows and styles alone");
  ASSERT_NE(structure, std::string::npos) << page;
  EXPECT_GT(page.find("data-t=\"t0\""), structure);
}

TEST(HtmlPage, StyledLettersAreDrawnAsTheyAreCompared) {
  // Browsers draw mathvariant as "normal" only: the letters are written styled.
  std::string g = drawn(
      "<math xmlns=\"http://www.w3.org/1998/Math/MathML\"><mi mathvariant=\"double-struck\">R"
      "</mi><mi mathvariant=\"bold\">x</mi><mstyle mathvariant=\"fraktur\"><mi>g</mi></mstyle>"
      "<mi mathvariant=\"normal\">x</mi><mi>R</mi></math>");
  // Double-struck R lies outside the main block of styled letters, at U+211D, so an offset from
  // the styled A would miss it. The fraktur g gets its style from the mstyle around it, and the
  // letter marked normal stays plain.
  EXPECT_NE(g.find(">\xe2\x84\x9d</mi>"), std::string::npos) << g;      // U+211D
  EXPECT_NE(g.find(">\xf0\x9d\x90\xb1</mi>"), std::string::npos) << g;  // U+1D431
  EXPECT_NE(g.find(">\xf0\x9d\x94\xa4</mi>"), std::string::npos) << g;  // U+1D524
  EXPECT_NE(g.find("<mi mathvariant=\"normal\">x</mi><mi>R</mi>"), std::string::npos) << g;
}

TEST(HtmlPage, FragmentsForOneHostPage) {
  forest src{"x", "@"}, dst{"y", "@"};
  anchored a;
  a.script.count = 1;
  a.script.mod.push_back({1, 1, "x to y"});
  a.mod.push_back({0, 0, 0});
  std::string one = html_page(a, {"s", src}, {"t", dst}, page_form::fragment);
  std::string two = html_page(a, {"s", src}, {"t", dst}, page_form::fragment);
  // Takes in the references of the entries as well as the ids, since an entry that names an id of
  // the other fragment would highlight the wrong formula. The second group is the value.
  std::regex id_attr(" (id|data-[st])=\"([^\"]*)\"");
  std::set<std::string> ids;
  for (auto it = std::sregex_iterator(one.begin(), one.end(), id_attr);
       it != std::sregex_iterator(); ++it)
    ids.insert((*it)[2]);
  ASSERT_FALSE(ids.empty());
  for (auto it = std::sregex_iterator(two.begin(), two.end(), id_attr);
       it != std::sregex_iterator(); ++it)
    EXPECT_FALSE(ids.count((*it)[2])) << (*it)[2] << " in both";
  for (const std::string& f : {one, two}) {
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // a prefix.
    EXPECT_EQ(f.rfind("<div class=\"mathdiff\"", 0), 0u);
    EXPECT_EQ(f.find("<html"), std::string::npos);
    EXPECT_EQ(f.find("<main"), std::string::npos);
    EXPECT_EQ(f.find(" style=\""), std::string::npos);
    EXPECT_EQ(occurrences(f, "<script"), 1u);
  }
  // The script must be the same text in a page and in a fragment, with no id prefix written into
  // it, so that one hash fits both.
  EXPECT_EQ(between(one, "script"), between(html_page(a, {"s", src}, {"t", dst}), "script"));
}

TEST(TextDiff, MarksWhatOnlyOneSideHas) {
  struct Case {
    const char* name;
    std::string old_text, new_text;
    diff_unit unit;
    std::string old_html, new_html;
  };
  // The unit decides what is marked whole: a TeX command with its backslash, a word with the space
  // after it, a line with its line feed. Escaping is applied to the pieces, and the span tags stay
  // markup.
  const Case cases[] = {
      {"a TeX command changed", "\\alpha+x^2", "\\beta+x^2", diff_unit::tex,
       "<span class=\"del\">\\alpha</span>+x^2", "<span class=\"ins\">\\beta</span>+x^2"},
      {"a word inserted, escaped", "a <b> c", "a <b> new c", diff_unit::words, "a &lt;b&gt; c",
       "a &lt;b&gt; <span class=\"ins\">new </span>c"},
      {"lines", "<mi>x</mi>\n<mo>+</mo>\n", "<mi>y</mi>\n<mo>+</mo>\n", diff_unit::lines,
       "<span class=\"del\">&lt;mi&gt;x&lt;/mi&gt;\n</span>&lt;mo&gt;+&lt;/mo&gt;\n",
       "<span class=\"ins\">&lt;mi&gt;y&lt;/mi&gt;\n</span>&lt;mo&gt;+&lt;/mo&gt;\n"},
      {"the same", "x", "x", diff_unit::tex, "x", "x"},
  };
  for (const Case& c : cases) {
    text_diff_html d = text_diff(c.old_text, c.new_text, c.unit);
    EXPECT_EQ(d.old_html, c.old_html) << c.name;
    EXPECT_EQ(d.new_html, c.new_html) << c.name;
    EXPECT_EQ(d.same, c.old_text == c.new_text) << c.name;
  }
  // Too long to compare piece by piece: the middle is marked whole, quickly.
  std::string a(200000, 'a'), b(200000, 'b');
  // The shared "x " and " y" must stay outside the span even for input this long.
  text_diff_html d = text_diff("x " + a + " y", "x " + b + " y", diff_unit::words);
  EXPECT_EQ(d.old_html, "x <span class=\"del\">" + a + "</span> y");
}

TEST(HtmlPage, NumbersAndNamesAsTheReportWritesThem) {
  forest src{"x", "@"}, dst{"y", "@"};
  anchored a;
  a.script.count = 1;
  // Numbers are printed with six significant digits, so this becomes 80.1667; depth 2 in the
  // anchor below gives 1/3, printed as 0.333333. The title "-" is shown as standard input.
  a.script.cost = 80.16666666666667;
  a.script.mod.push_back({1, 1, "x to y"});
  a.mod.push_back({0, 0, 2});
  std::string page = html_page(a, {"-", src}, {"t.mml", dst});
  EXPECT_NE(page.find("Edit cost 80.1667, 1 operation."), std::string::npos);
  EXPECT_NE(page.find(", weight 0.333333, "), std::string::npos);
  EXPECT_NE(page.find("Source: standard input"), std::string::npos);
  EXPECT_EQ(page.find("Source: -"), std::string::npos);
}

TEST(HtmlPage, OnlyItsOwnScriptAndStyleMayRun) {
  forest f{"x", "@"};
  anchored a;
  std::string page = html_page(a, {"s", f}, {"t", f});
  std::size_t at = page.find("Content-Security-Policy\" content=\"");
  ASSERT_NE(at, std::string::npos);
  // The policy sits in a double-quoted attribute and uses single quotes itself, so the next ">" is
  // the end of the meta tag.
  std::string policy = page.substr(at, page.find('>', at) - at);
  EXPECT_EQ(policy.find("unsafe"), std::string::npos) << policy;
  EXPECT_NE(policy.find("default-src 'none'"), std::string::npos);
  // A browser hashes the exact bytes between the tags and refuses the script if they differ, so
  // the digest is recomputed here from the finished page; one added space would change it. The
  // style element is held to the same rule.
  EXPECT_NE(policy.find("script-src 'sha256-" + base64(sha256(between(page, "script"))) + "'"),
            std::string::npos)
      << policy;
  EXPECT_NE(policy.find("style-src 'sha256-" + base64(sha256(between(page, "style"))) + "'"),
            std::string::npos);
  EXPECT_NE(page.find("<meta name=\"viewport\""), std::string::npos);
  EXPECT_NE(page.find("<main class=\"mathdiff\" data-page>"), std::string::npos);
}
