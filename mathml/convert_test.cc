// Tests for the MathML front end: the conversion rules, lines, entities, errors,
// and a sample of real expressions with their known tokens and lines.
#include "mathml/convert.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using mathml::syntax;

std::string tokens_of(const mathml::expression& e) {
  std::string out;
  for (const std::string& t : e.tokens) {
    if (!out.empty()) out += ' ';
    out += t;
  }
  return out;
}

std::string lines_of(const mathml::expression& e) {
  std::string out;
  for (std::int32_t l : e.lines) {
    if (!out.empty()) out += ' ';
    out += std::to_string(l);
  }
  return out;
}

TEST(Convert, Rules) {
  struct Case {
    const char* name;
    syntax kind;
    const char* text;
    const char* tokens;
  };
  const Case cases[] = {
      {"root dropped, elements labelled", syntax::xml,
       "<math><mfrac><mi>x</mi><mn>2</mn></mfrac></math>", "<mfrac> x @ 2 @ @"},
      {"white space removed from leaves", syntax::xml, "<math><mi> a b\n</mi></math>", "ab @"},
      {"unicode white space too", syntax::xml, "<math><mtext>a\xc2\xa0" "b\xe2\x80\x83" "c</mtext></math>",
       "abc @"},
      {"zero width space is not white space", syntax::xml, "<math><mo>\xe2\x80\x8b</mo></math>",
       "\xe2\x80\x8b @"},
      {"empty leaf gives its tag", syntax::xml, "<math><mo> </mo><mi/></math>", "<mo> @ <mi> @"},
      {"lone full stop escaped", syntax::xml, "<math><mo>.</mo><mo>..</mo></math>", "\\. @ .. @"},
      {"leading @ escaped", syntax::xml, "<math><mi>@x</mi></math>", "\\@x @"},
      {"all five token elements", syntax::xml,
       "<math><mi>a</mi><mn>1</mn><mo>+</mo><mtext>t</mtext><ms>s</ms></math>",
       "a @ 1 @ + @ t @ s @"},
      {"nested text: own text first, then the children's", syntax::xml,
       "<math><mtext>a <b>bold</b> word</mtext></math>", "awordbold @"},
      {"childless elements are leaves", syntax::xml, "<math><mspace width='1em'/></math>",
       "<mspace> @"},
      {"semantics keeps its first non-annotation child", syntax::xml,
       "<math><semantics><annotation>x</annotation><mi>a</mi><mi>b</mi>"
       "<annotation-xml><mi>c</mi></annotation-xml></semantics></math>",
       "a @"},
      {"attributes, comments and instructions ignored", syntax::xml,
       "<math display='block'><!-- note --><?pi x?><mi mathvariant='bold'>x<!--c--></mi></math>",
       "x @"},
      {"namespace prefix dropped", syntax::xml,
       "<m:math xmlns:m='http://www.w3.org/1998/Math/MathML'><m:mi>x</m:mi></m:math>", "x @"},
      {"names lowered", syntax::xml, "<math><MROW><mi>x</mi></MROW></math>", "<mrow> x @ @"},
      {"only the first math element", syntax::xml,
       "<html><math><mi>a</mi></math><math><mi>b</mi></math></html>", "a @"},
      {"math inside a page", syntax::xml,
       "<html xmlns='http://www.w3.org/1999/xhtml'><body><p>see <math><mi>x</mi></math></p></body></html>",
       "x @"},
      {"character data", syntax::xml, "<math><mi><![CDATA[<]]></mi></math>", "< @"},
      {"references", syntax::xml, "<math><mi>&#x3B1;&alpha;&amp;&lt;</mi></math>",
       "\xce\xb1\xce\xb1&< @"},
      {"MathML names without a DTD", syntax::xml,
       "<math><mo>&InvisibleTimes;</mo><mo>&NotEqualTilde;</mo></math>",
       "\xe2\x81\xa2 @ \xe2\x89\x82\xcc\xb8 @"},
      {"HTML: bare & is literal", syntax::html, "<math><mi>a & b</mi><mi>&</mi></math>", "a&b @ & @"},
      {"HTML: named and legacy references", syntax::html,
       "<math><mi>&alpha;&amp&notit;</mi><mo>&InvisibleTimes;</mo></math>",
       "\xce\xb1&\xc2\xacit; @ \xe2\x81\xa2 @"},
      {"HTML: upper case tags", syntax::html, "<MATH><MI>x</MI></MATH>", "x @"},
      {"HTML: UTF-8 without a declared charset", syntax::html, "<p><math><mo>\xe2\x88\x91</mo></math>",
       "\xe2\x88\x91 @"},
  };
  for (const Case& c : cases) {
    std::string error;
    std::optional<mathml::expression> e = mathml::convert(c.text, c.kind, error);
    ASSERT_TRUE(e) << c.name << ": " << error;
    EXPECT_EQ(tokens_of(*e), c.tokens) << c.name;
    EXPECT_EQ(e->tokens.size(), e->lines.size()) << c.name;
  }
}

TEST(Convert, Lines) {
  const char* text =
      "<math>\n"                       // 1
      "  <mrow\n"                      // 2: a start tag over two lines
      "     class='x'>\n"              // 3
      "    <mi>a</mi><mspace\n"        // 4
      "      width='1em'/>\n"          // 5: an empty element ends here
      "    <mo>\n"                     // 6
      "      +\n"                      // 7
      "    </mo>\n"                    // 8
      "  </mrow>\n"                    // 9
      "</math>\n";
  for (syntax kind : {syntax::xml, syntax::html}) {
    std::string error;
    std::optional<mathml::expression> e = mathml::convert(text, kind, error);
    ASSERT_TRUE(e) << error;
    EXPECT_EQ(tokens_of(*e), "<mrow> a @ <mspace> @ + @ @");
    EXPECT_EQ(lines_of(*e), "2 4 4 4 5 6 8 9");
    EXPECT_EQ(e->math_line, 1);
  }
}

TEST(Convert, Origins) {
  const char* text =
      "<math>\n<mrow><mi>x</mi></mrow>\n<semantics><annotation>t</annotation><mi>a</mi>"
      "<mi>b</mi></semantics>\n</math>";
  std::string error;
  std::optional<mathml::document> d = mathml::parse(text, syntax::xml, error);
  ASSERT_TRUE(d) << error;
  mathml::expression e = mathml::convert(d->formulas[0]);
  EXPECT_EQ(tokens_of(e), "<mrow> x @ @ a @");
  std::string origin;
  for (std::int32_t o : e.origin) origin += std::to_string(o) + " ";
  EXPECT_EQ(origin, "1 2 2 1 5 5 ");
  EXPECT_EQ(e.math_line, 1);
  EXPECT_EQ(e.math_end_line, 4);
}

TEST(Convert, Errors) {
  struct Case {
    const char* name;
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"empty document", "", "1: Document is empty"},
      {"no math element", "<doc>\n<p/>\n</doc>\n", "4: no <math> element"},
      {"mismatched tags", "<math>\n<mi>x</mo>\n</math>",
       "2: Opening and ending tag mismatch: mi line 2 and mo"},
      {"unknown entity", "<math><mi>&nosuchthing;</mi></math>", "1: Entity 'nosuchthing' not defined"},
      {"bare & in XML", "<math><mi>a & b</mi></math>", "1: xmlParseEntityRef: no name"},
      {"not UTF-8, in one line", "<math>\n<mi>\xf8\xf8</mi></math>",
       "2: Input is not proper UTF-8, indicate encoding ! Bytes: 0xF8 0xF8 0x3C 0x2F"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(mathml::convert(c.text, syntax::xml, error)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
}

TEST(Convert, NoExternalEntities) {
  std::string error;
  const char* text =
      "<!DOCTYPE math [<!ENTITY secret SYSTEM \"file:///etc/hostname\">]>\n"
      "<math><mi>&secret;</mi></math>";
  std::optional<mathml::expression> e = mathml::convert(text, syntax::xml, error);
  EXPECT_FALSE(e && tokens_of(*e) != "<mi> @") << "an external entity was read: " << tokens_of(*e);
}

TEST(Convert, SyntaxFromName) {
  EXPECT_EQ(mathml::syntax_for("page.html"), syntax::html);
  EXPECT_EQ(mathml::syntax_for("PAGE.HTM"), syntax::html);
  EXPECT_EQ(mathml::syntax_for("page.xhtml"), syntax::xml);
  EXPECT_EQ(mathml::syntax_for("formula.mml"), syntax::xml);
}

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(Convert, RealExpressions) {
  std::ifstream index(std::string(MATHDIFF_MATHML) + "/index.tsv");
  std::string row;
  std::getline(index, row);  // heading
  int seen = 0;
  while (std::getline(index, row)) {
    std::string id = row.substr(0, row.find('\t'));
    bool html = row.find("\thtml\t") != std::string::npos;
    std::string base = std::string(MATHDIFF_MATHML) + "/" + id;
    std::string error;
    std::optional<mathml::expression> e =
        mathml::convert(slurp(base + ".mml"), html ? syntax::html : syntax::xml, error);
    ASSERT_TRUE(e) << id << ": " << error;
    std::string tok = slurp(base + ".tok");
    EXPECT_EQ(tokens_of(*e) + "\n" + lines_of(*e), tok.substr(0, tok.find_last_not_of('\n') + 1))
        << id;
    ++seen;
  }
  EXPECT_GT(seen, 100);
}

}  // namespace
