// Tests for normalisation: each rule alone, nested and combined, on a formula with
// nothing to take out, on token forests, and the attributes kept in labels.
#include "mathml/normalise.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "mathml/convert.h"
#include "mathml/kept_attributes.h"
#include "tests/test_util.h"

namespace {

using mathml::normalisation;

// Checks the rules that take meaningless differences out of a formula, on two routes that should
// meet. A case's MathML is converted with the rules switched on; the same MathML is then converted
// plainly and the rules are run on its tokens afterwards. Results are compared as one string, in
// which a label is followed by its children and closed by "@", so "<mfrac> a @ b @ @" is a
// fraction of two leaves. Further tests follow line numbers and origins through removals, check
// how kept attributes are spelled in labels, and repeat the comparison of both routes on a set of
// real expressions.
std::string joined(const forest& tokens) {
  std::string out;
  for (const std::string& t : tokens) out += (out.empty() ? "" : " ") + t;
  return out;
}

// Each letter is looked for by itself, so order does not matter and "" leaves every rule off. The
// same strings serve as the which column of the case tables.
normalisation rules(const std::string& which) {
  normalisation n;
  n.grouping = which.find('g') != std::string::npos;
  n.invisible = which.find('i') != std::string::npos;
  n.style = which.find('s') != std::string::npos;
  return n;
}

// The body goes in as it is, so it has to be well-formed XML. A failed conversion is reported with
// EXPECT, since a function that returns a value cannot use ASSERT; the empty expression returned
// then lets the caller go on to its next case.
mathml::expression converted(const std::string& body, const mathml::convert_options& o) {
  std::string error;
  std::optional<mathml::expression> e =
      mathml::convert("<math>" + body + "</math>", mathml::syntax::xml, error, o);
  EXPECT_TRUE(e) << error;
  return e ? *e : mathml::expression{};
}

// Runs each case through both routes against one expected string.
TEST(Normalise, Rules) {
  struct Case {
    const char* name;
    const char* which;  // g: grouping, i: invisible, s: style
    const char* body;   // inside <math>
    const char* tokens;
    // Null where both routes agree. The one case that sets it has an mi holding U+2062: the file
    // route keeps it because it is no mo, while a token leaf has lost its element name and is
    // dropped.
    const char* from_tokens = nullptr;  // the token-input result where it differs
  };
  // Where rules combine, what one removes decides what another sees. In "all three in a fraction"
  // the numerator is an mrow of a and an invisible operator: once the operator is gone the mrow
  // has one child and gives way to a. The denominator loses its mstyle and its mspace and ends as
  // b, leaving "<mfrac> a @ b @ @". A count of children taken before the removals would leave both
  // mrows standing.
  const Case cases[] = {
      {"one-child mrow in a fixed place", "g", "<mfrac><mrow><mi>a</mi></mrow><mi>b</mi></mfrac>",
       "<mfrac> a @ b @ @"},
      {"mrow inside mrow, and inside math", "g",
       "<mrow><mrow><mi>sin</mi><mo>&#x2061;</mo></mrow><mi>x</mi></mrow>",
       "sin @ \xe2\x81\xa1 @ x @"},
      {"the other converter's grouping of it", "g",
       "<mrow><mi>sin</mi><mo>&#x2061;</mo><mi>x</mi></mrow>", "sin @ \xe2\x81\xa1 @ x @"},
      {"mrow inside msqrt", "g", "<msqrt><mrow><mi>a</mi><mo>+</mo><mi>b</mi></mrow></msqrt>",
       "<msqrt> a @ + @ b @ @"},
      {"mrow of several in a fixed place kept", "g",
       "<mfrac><mrow><mi>a</mi><mo>+</mo><mi>b</mi></mrow><mi>c</mi></mfrac>",
       "<mfrac> <mrow> a @ + @ b @ @ c @ @"},
      {"nested one-child mrows", "g",
       "<mfrac><mrow><mrow><mrow><mi>a</mi></mrow></mrow></mrow><mi>b</mi></mfrac>",
       "<mfrac> a @ b @ @"},
      {"nested mrows of several: one left", "g",
       "<msup><mrow><mrow><mi>a</mi><mi>b</mi></mrow></mrow><mn>2</mn></msup>",
       "<msup> <mrow> a @ b @ @ 2 @ @"},
      {"an empty argument stays", "g", "<mfrac><mrow/><mi>b</mi></mfrac>",
       "<mfrac> <mrow> @ b @ @"},
      {"an empty mrow beside the one child goes", "g",
       "<mfrac><mrow><mi>a</mi><mrow/></mrow><mi>b</mi></mfrac>", "<mfrac> a @ b @ @"},
      {"mrow inside mstyle and mtd", "g",
       "<mstyle><mrow><mi>a</mi><mi>b</mi></mrow></mstyle>"
       "<mtable><mtr><mtd><mrow><mi>c</mi><mi>d</mi></mrow></mtd></mtr></mtable>",
       "<mstyle> a @ b @ @ <mtable> <mtr> <mtd> c @ d @ @ @ @"},
      {"mphantom kept without the style rule", "g", "<mrow><mphantom><mi>x</mi></mphantom></mrow>",
       "<mphantom> x @ @"},
      {"invisible operators", "i",
       "<mi>f</mi><mo>&#x2061;</mo><mi>x</mi><mo>&#x2062;</mo><mi>y</mi><mo>&#x2063;</mo>"
       "<mo>&#x2064;</mo>",
       "f @ x @ y @"},
      {"mspace", "i", "<mi>a</mi><mspace width='1em'/><mi>b</mi>", "a @ b @"},
      {"an invisible operator beside a no-break space", "i",
       "<mi>a</mi><mo>&#x2062;&#xA0;</mo><mi>b</mi>", "a @ b @"},
      {"only a whole invisible mo", "i",
       "<mo>+</mo><mo> &#x2062; </mo><mo>&#x2062;&#x2062;</mo><mi>&#x2062;</mi>",
       "+ @ \xe2\x81\xa2\xe2\x81\xa2 @ \xe2\x81\xa2 @", "+ @ \xe2\x81\xa2\xe2\x81\xa2 @"},
      {"style wrappers in a row", "s",
       "<mrow><mi>a</mi><mphantom><mi>b</mi></mphantom><mpadded><mi>c</mi></mpadded>"
       "<mstyle mathcolor='red'><mi>d</mi><mi>e</mi></mstyle></mrow>",
       "<mrow> a @ b @ c @ d @ e @ @"},
      {"style of several in a fixed place becomes one mrow", "s",
       "<mfrac><mstyle><mi>a</mi><mi>b</mi></mstyle><mi>c</mi></mfrac>",
       "<mfrac> <mrow> a @ b @ @ c @ @"},
      {"style of one in a fixed place", "s", "<msup><mstyle><mi>a</mi></mstyle><mn>2</mn></msup>",
       "<msup> a @ 2 @ @"},
      {"nested styles", "s",
       "<msup><mstyle><mpadded><mi>a</mi></mpadded></mstyle><mn>2</mn></msup>", "<msup> a @ 2 @ @"},
      {"the variant of a removed mstyle stays", "s",
       "<mstyle mathvariant='bold'><mi>x</mi></mstyle>", "\U0001D431 @"},
      {"all three", "gis",
       "<mrow><mrow><mi>f</mi><mo>&#x2061;</mo></mrow><mstyle><mrow><mi>x</mi></mrow></mstyle></"
       "mrow>",
       "f @ x @"},
      {"all three in a fraction", "gis",
       "<mfrac><mrow><mi>a</mi><mo>&#x2062;</mo></mrow><mrow><mstyle><mi>b</mi></mstyle><mspace/></"
       "mrow></mfrac>",
       "<mfrac> a @ b @ @"},
      {"grouping and style: mrow inside a removed mstyle in a row", "gs",
       "<mrow><mi>a</mi><mstyle><mrow><mi>b</mi><mi>c</mi></mrow></mstyle></mrow>", "a @ b @ c @"},
      {"semantics", "g",
       "<semantics><mrow><mi>a</mi></mrow><annotation encoding='TeX'>a</annotation></semantics>",
       "a @"},
      {"nothing to take out", "gis", "<mfrac><mi>x</mi><msqrt><mn>2</mn></msqrt></mfrac>",
       "<mfrac> x @ <msqrt> 2 @ @ @"},
      {"no rule: nothing changes", "", "<mrow><mrow><mi>a</mi></mrow><mspace/></mrow>",
       "<mrow> <mrow> a @ @ <mspace> @ @"},
  };
  for (const Case& c : cases) {
    mathml::convert_options o;
    o.normal = rules(c.which);
    EXPECT_EQ(joined(converted(c.body, o).tokens), c.tokens) << c.name;
    // Token input: the same rules on the tokens of the plain conversion.
    mathml::expression plain = converted(c.body, {});
    // Works in place on both lists, which is why the plain conversion is made anew for each case.
    mathml::normalise_tokens(plain.tokens, plain.lines, o.normal);
    EXPECT_EQ(joined(plain.tokens), c.from_tokens ? c.from_tokens : c.tokens)
        << c.name << " (tokens)";
    // Tokens and lines run in parallel. A label or closer removed without its line would shift the
    // line of every token after it.
    EXPECT_EQ(plain.tokens.size(), plain.lines.size()) << c.name;
  }
}

TEST(Normalise, LinesAndOriginsGoWithTheirElements) {
  std::string error;
  mathml::convert_options o;
  o.normal = rules("gis");
  std::optional<mathml::expression> e = mathml::convert(
      "<math>\n<mrow>\n<mrow>\n<mi>x</mi>\n</mrow>\n<mo>&#x2062;</mo>\n<mi>y</mi>\n</mrow>\n</"
      "math>",
      mathml::syntax::xml, error, o);
  ASSERT_TRUE(e) << error;
  EXPECT_EQ(joined(e->tokens), "x @ y @");
  EXPECT_EQ(e->lines, (ints{4, 4, 7, 7}));
  // Nodes: 0 math, 1 mrow, 2 mrow, 3 mi x, 4 mo, 5 mi y.
  EXPECT_EQ(e->origin, (std::vector<std::int32_t>{3, 3, 5, 5}));
  // The math element gives no token of its own, so its line is held apart and is not touched by
  // the removals.
  EXPECT_EQ(e->math_line, 1);

  // The same formula as tokens, with the lines its elements have in the text above: the closers of
  // the mrows carry the lines of their end tags, 5 and 8, and must go together with the labels on
  // 3 and 2.
  forest tokens = {"<mrow>", "<mrow>", "x", "@", "@", "\xe2\x81\xa2", "@", "y", "@", "@"};
  ints lines = {2, 3, 4, 4, 5, 6, 6, 7, 7, 8};
  mathml::normalise_tokens(tokens, lines, o.normal);
  EXPECT_EQ(joined(tokens), "x @ y @");
  EXPECT_EQ(lines, (ints{4, 4, 7, 7}));
}

TEST(Normalise, KeptAttributes) {
  struct Case {
    const char* name;
    const char* keep;
    const char* which;
    const char* body;
    const char* tokens;
  };
  // A kept attribute is written as [name=value] behind the tag, or behind the text of a leaf. The
  // order comes from the keep list, not from the element: the menclose has notation first, yet
  // mathcolor leads its label. White space at the ends of a value is dropped before inner runs
  // become "_", so "  box \n circle " gives box_circle.
  const Case cases[] = {
      {"fraction line", "linethickness", "",
       "<mfrac linethickness='0'><mi>n</mi><mi>k</mi></mfrac>",
       "<mfrac[linethickness=0]> n @ k @ @"},
      {"on a token element, after its leaf", "mathcolor", "",
       "<mi mathcolor='red'>x</mi><mi>y</mi>", "x[mathcolor=red] @ y @"},
      {"in the order given; white space runs become _", "mathcolor,notation", "",
       "<menclose notation='  box \n circle ' mathcolor='red'><mi>x</mi></menclose>",
       "<menclose[mathcolor=red][notation=box_circle]> x @ @"},
      {"an empty token", "mathcolor", "", "<mi mathcolor='red'/>", "<mi>[mathcolor=red] @"},
      {"no such attribute", "linethickness", "", "<mfrac><mi>n</mi><mi>k</mi></mfrac>",
       "<mfrac> n @ k @ @"},
      {"a wrapper that became an mrow keeps its own", "mathcolor", "s",
       "<mfrac><mstyle mathcolor='red'><mi>a</mi><mi>b</mi></mstyle><mi>c</mi></mfrac>",
       "<mfrac> <mrow[mathcolor=red]> a @ b @ @ c @ @"},
  };
  for (const Case& c : cases) {
    mathml::convert_options o;
    o.normal = rules(c.which);
    o.keep_attributes = mathml::attribute_names(c.keep);
    EXPECT_EQ(joined(converted(c.body, o).tokens), c.tokens) << c.name;
  }
  // Empty names between or after commas are skipped.
  EXPECT_EQ(mathml::attribute_names("a,,b,"), (std::vector<std::string>{"a", "b"}));
  // Values that would spell another attribute, or another value, stay apart.
  mathml::convert_options o;
  o.keep_attributes = mathml::attribute_names("mathcolor,mathbackground");
  // Unescaped, the first value would close its own bracket and read just like the second body,
  // which really has two attributes. The others try the characters the spelling itself uses: a
  // space turns into "_", so a literal "_" has to look different, and so does a backslash already
  // standing before one.
  const char* bodies[] = {
      "<mi mathcolor='red][mathbackground=blue'>x</mi>",
      "<mi mathcolor='red' mathbackground='blue'>x</mi>",
      "<mi mathcolor='a b'>x</mi>",
      "<mi mathcolor='a_b'>x</mi>",
      "<mi mathcolor='a\\_b'>x</mi>",
      "<mi mathcolor='a\\'>x</mi>",
      "<mi mathcolor='a\\\\'>x</mi>",
      "<mi mathcolor='a=b'>x</mi>",
  };
  // A set drops duplicates, so its size equals the number of bodies only if no two of them share a
  // label.
  std::set<std::string> labels;
  for (const char* body : bodies) labels.insert(joined(converted(body, o).tokens));
  EXPECT_EQ(labels.size(), std::size(bodies));
  EXPECT_EQ(joined(converted(bodies[0], o).tokens), "x[mathcolor=red\\]\\[mathbackground\\=blue] @");
}

}  // namespace

namespace {

// On real expressions the grouping and style rules on a file and on its plain
// tokens agree. (The invisible rule cannot: token input does not tell an mo from
// an mtext, and a table of entities has an mtext of U+2061.)
TEST(Normalise, FilesAndTokensAgreeOnRealExpressions) {
  std::ifstream index(std::string(MATHDIFF_MATHML) + "/index.tsv");
  std::string row;
  // If the index cannot be opened, this read and the loop's reads fail, seen stays 0 and the count
  // at the end fails the test.
  std::getline(index, row);  // heading
  int seen = 0;
  while (std::getline(index, row)) {
    std::string id = row.substr(0, row.find('\t'));
    // The tabs on both sides make this match a whole column and not a part of some other text.
    bool html = row.find("\thtml\t") != std::string::npos;
    std::string text = slurp(std::string(MATHDIFF_MATHML) + "/" + id + ".mml");
    for (const char* which : {"g", "s", "gs"}) {
      mathml::convert_options o;
      o.normal = rules(which);
      std::string error;
      auto kind = html ? mathml::syntax::html : mathml::syntax::xml;
      // Converted again for each rule set, because normalise_tokens changes the plain result in
      // place and the next set needs it untouched.
      std::optional<mathml::expression> plain = mathml::convert(text, kind, error);
      std::optional<mathml::expression> normal = mathml::convert(text, kind, error, o);
      // ASSERT, since both results are dereferenced right after.
      ASSERT_TRUE(plain && normal) << id << ": " << error;
      mathml::normalise_tokens(plain->tokens, plain->lines, o.normal);
      EXPECT_EQ(plain->tokens, normal->tokens) << id << " " << which;
      EXPECT_EQ(plain->lines, normal->lines) << id << " " << which;
    }
    ++seen;
  }
  EXPECT_GT(seen, 100);
}

}  // namespace
