// Tests for styled letters: every mathvariant on letters, digits and a character
// without a styled form, inheritance through mstyle and math, and mglyph.
#include "mathml/variants.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "mathml/convert.h"
#include "tests/test_util.h"

namespace {

// Checks that mathvariant ends up in the characters of the leaves. Most cases are a whole math
// element, converted with default options and compared as one string of tokens joined by spaces; a
// failed conversion returns its message in place of the tokens, so it shows up as a mismatch. The
// tables cover the styled characters, the way a variant is inherited, and the mark on upright
// single letters. A pass over a shared corpus then confirms that nothing else moved, and the last
// test calls the lookup functions directly.
std::string tokens(const std::string& text) {
  std::string error;
  std::optional<mathml::expression> e = mathml::convert(text, mathml::syntax::xml, error);
  if (!e) return "error: " + error;
  std::string out;
  for (const std::string& t : e->tokens) out += (out.empty() ? "" : " ") + t;
  return out;
}

// Takes each variant in turn on letters, a digit and operators. The mi holds two letters on
// purpose: a single one would take the separate path for slanted letters, being left alone under
// italic and marked under normal.
TEST(Variants, EachVariantOnLettersDigitsAndOperators) {
  struct Case {
    const char* variant;
    const char* letters;  // R and h: both have letter-like exceptions
    const char* digit;    // 7
  };
  // Some styled letters lie outside the main block, such as U+211D for a double-struck R and
  // U+210E for an italic h, so an offset from the plain letter would not find them. Where the
  // digit column says 7, that style has no digits and the character stays plain.
  const Case cases[] = {
      {"normal", "Rh", "7"},
      {"bold", "\U0001D411\U0001D421", "\U0001D7D5"},
      {"italic", "\U0001D445\U0000210E", "7"},
      {"bold-italic", "\U0001D479\U0001D489", "7"},
      {"double-struck", "\U0000211D\U0001D559", "\U0001D7DF"},
      {"bold-fraktur", "\U0001D57D\U0001D58D", "7"},
      {"script", "\U0000211B\U0001D4BD", "7"},
      {"bold-script", "\U0001D4E1\U0001D4F1", "7"},
      {"fraktur", "\U0000211C\U0001D525", "7"},
      {"sans-serif", "\U0001D5B1\U0001D5C1", "\U0001D7E9"},
      {"bold-sans-serif", "\U0001D5E5\U0001D5F5", "\U0001D7F3"},
      {"sans-serif-italic", "\U0001D619\U0001D629", "7"},
      {"sans-serif-bold-italic", "\U0001D64D\U0001D65D", "7"},
      {"monospace", "\U0001D681\U0001D691", "\U0001D7FD"},
  };
  for (const Case& c : cases) {
    std::string v = c.variant;
    // The variant on mi, mn and mo; "+" and "(" have no styled form in any.
    std::string text = "<math><mi mathvariant='" + v + "'>Rh</mi><mn mathvariant='" + v +
                       "'>7</mn><mo mathvariant='" + v + "'>+(</mo></math>";
    EXPECT_EQ(tokens(text), std::string(c.letters) + " @ " + c.digit + " @ +( @") << v;
  }
}

// Covers which mathvariant is in force for a token, and what becomes of text with no styled form.
TEST(Variants, Rules) {
  struct Case {
    const char* name;
    const char* text;
    const char* tokens;
  };
  // In "the nearest wins" the first a stands in the mstyle and becomes script, U+1D4B6; the second
  // has math as its parent and gets bold, U+1D41A. Cases with italic or normal use two letters, ab
  // or cd, to stay clear of the rule for single letters. An mglyph's alt text is put in before
  // styling, so under bold its b comes out as U+1D41B.
  const Case cases[] = {
      {"the same leaf as the literal character",
       "<math><mi mathvariant='double-struck'>R</mi><mi>\xe2\x84\x9d</mi><mi>R</mi></math>",
       "\xe2\x84\x9d @ \xe2\x84\x9d @ R @"},
      {"inherited from mstyle",
       "<math><mstyle mathvariant='bold'><mrow><mi>x</mi></mrow></mstyle></math>",
       "<mstyle> <mrow> \U0001D431 @ @ @"},
      {"inherited from math", "<math mathvariant='fraktur'><mi>g</mi></math>", "\U0001D524 @"},
      {"the nearest wins",
       "<math mathvariant='bold'><mstyle mathvariant='script'><mi>a</mi></mstyle><mi>a</mi></math>",
       "<mstyle> \U0001D4B6 @ @ \U0001D41A @"},
      {"the token's own wins over mstyle",
       "<math><mstyle mathvariant='bold'><mi mathvariant='italic'>ab</mi></mstyle></math>",
       "<mstyle> \U0001D44E\U0001D44F @ @"},
      {"normal nearer stops it",
       "<math><mstyle mathvariant='bold'><mstyle mathvariant='normal'><mi>ab</mi></mstyle>"
       "<mi mathvariant='normal'>cd</mi></mstyle></math>",
       "<mstyle> <mstyle> ab @ @ cd @ @"},
      {"other elements pass nothing on", "<math><mrow mathvariant='bold'><mi>a</mi></mrow></math>",
       "<mrow> a @ @"},
      {"a value without styled forms changes nothing",
       "<math><mi mathvariant='initial'>a</mi><mi mathvariant='Bold'>a</mi></math>", "a @ a @"},
      {"white space around the value", "<math><mi mathvariant=' bold '>a</mi></math>",
       "\U0001D41A @"},
      {"dotless i and j", "<math><mi mathvariant='italic'>\xc4\xb1\xc8\xb7</mi></math>",
       "\U0001D6A4\U0001D6A5 @"},
      {"Greek, nabla and partial",
       "<math><mi mathvariant='bold'>\xce\xb1\xce\xa9\xe2\x88\x87\xe2\x88\x82</mi></math>",
       "\U0001D6C2\U0001D6C0\U0001D6C1\U0001D6DB @"},
      {"mtext and ms too", "<math><mtext mathvariant='monospace'>a b</mtext></math>",
       "\U0001D68A\U0001D68B @"},
      {"an empty token keeps its tag", "<math><mi mathvariant='bold'/></math>", "<mi> @"},
      {"a lone full stop stays escaped", "<math><mo mathvariant='bold'>.</mo></math>", "\\. @"},
      {"mglyph gives its alt text", "<math><mi><mglyph src='x.png' alt='x'/></mi></math>", "x @"},
      {"mglyph alt styled", "<math><mi mathvariant='bold'>a<mglyph alt='b'/></mi></math>",
       "\U0001D41A\U0001D41B @"},
      {"mglyph without alt", "<math><mi><mglyph src='x.png'/></mi></math>", "<mi> @"},
  };
  for (const Case& c : cases) EXPECT_EQ(tokens(c.text), c.tokens) << c.name;
}

// A single letter an mi slants by default: upright under normal, the same letter under
// italic; what is not such a letter is left as the other rules leave it.
TEST(Variants, UprightLetters) {
  struct Case {
    const char* name;
    const char* text;
    const char* tokens;
  };
  // For " i " the space is trimmed, i has an italic form, and the leaf becomes "i[upright]". The
  // box, the infinity sign and + have none and stay bare, and "sin" is more than one character. An
  // unknown value such as "initial" leaves the text unstyled like normal, yet must not bring the
  // mark, because only a value that names normal counts as upright. With an mglyph inside, the mi
  // has a child node and is not tried as a single letter.
  const Case cases[] = {
      {"normal makes an upright letter", "<math><mi mathvariant='normal'>d</mi><mi>x</mi></math>",
       "d[upright] @ x @"},
      {"inherited normal too",
       "<math><mstyle mathvariant='normal'><mi> i </mi></mstyle></math>", "<mstyle> i[upright] @ @"},
      {"a nearer normal under bold",
       "<math><mstyle mathvariant='bold'><mi mathvariant='normal'>b</mi></mstyle></math>",
       "<mstyle> b[upright] @ @"},
      {"Greek capitals, dotless i, nabla",
       "<math><mi mathvariant='normal'>\xce\x94</mi><mi mathvariant='normal'>\xc4\xb1</mi>"
       "<mi mathvariant='normal'>\xe2\x88\x87</mi></math>",
       "\xce\x94[upright] @ \xc4\xb1[upright] @ \xe2\x88\x87[upright] @"},
      {"italic is the default", "<math><mi mathvariant='italic'>x</mi><mi>x</mi></math>", "x @ x @"},
      {"symbols never slanted are untouched",
       "<math><mi mathvariant='normal'>\xe2\x96\xa1</mi><mi mathvariant='normal'>\xe2\x88\x9e</mi>"
       "<mi mathvariant='normal'>+</mi></math>",
       "\xe2\x96\xa1 @ \xe2\x88\x9e @ + @"},
      {"several letters are upright anyway", "<math><mi mathvariant='normal'>sin</mi></math>", "sin @"},
      {"mn, mo and mtext are upright anyway",
       "<math><mn mathvariant='normal'>2</mn><mo mathvariant='normal'>d</mo>"
       "<mtext mathvariant='normal'>d</mtext></math>",
       "2 @ d @ d @"},
      {"other variants style as ever", "<math><mi mathvariant='bold'>x</mi></math>", "\U0001D431 @"},
      {"a value without styled forms", "<math><mi mathvariant='initial'>x</mi></math>", "x @"},
      {"an empty mi or one of white space alone holds no letter",
       "<math><mi mathvariant='normal'></mi><mi mathvariant='italic'> </mi></math>",
       "<mi> @ <mi> @"},
      {"an mglyph inside is no letter",
       "<math><mi mathvariant='normal'><mglyph alt='x'/></mi></math>", "x @"},
  };
  for (const Case& c : cases) EXPECT_EQ(tokens(c.text), c.tokens) << c.name;
}

// Every expression of the shared corpus gives the corpus's own tokens and lines, but
// those holding an upright letter: their tokens are those testdata/corpus_upright.tsv
// gives (as the rule above makes them), and they differ from the corpus's.
TEST(Variants, SharedCorpusKeepsItsTokensButUprightLetters) {
  const std::filesystem::path corpus = std::filesystem::path(MATHDIFF_CORPUS) / "expressions";
  // Without a corpus there is nothing to hold against (as for the other corpus
  // tests: a build without one checks the shipped cases only).
  if (std::string(MATHDIFF_CORPUS).empty() || !std::filesystem::is_directory(corpus)) return;
  // Keyed by id because directory_iterator gives the files in no fixed order.
  std::map<std::string, std::string> upright;  // id -> tokens
  std::istringstream list(slurp(std::filesystem::path(MATHDIFF_SOURCE) / "testdata/corpus_upright.tsv"));
  // Splits at the first tab; empty rows and those starting with # are skipped.
  for (std::string row; std::getline(list, row);)
    if (!row.empty() && row[0] != '#') upright[row.substr(0, row.find('\t'))] = row.substr(row.find('\t') + 1);
  // With an empty list the comparison of changed with its size could hold as 0 = 0.
  ASSERT_FALSE(upright.empty());
  std::size_t seen = 0, changed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    // The directory also holds the .tok files with the expected results, which are read beside
    // their .mml file.
    if (entry.path().extension() != ".mml") continue;
    std::string id = entry.path().stem().string(), error;
    // Cut out of XHTML or HTML pages: as XML, else (a bare & of a page) as HTML.
    std::string text = slurp(entry.path());
    std::optional<mathml::expression> e = mathml::convert(text, mathml::syntax::xml, error);
    if (!e) e = mathml::convert(text, mathml::syntax::html, error);
    ASSERT_TRUE(e) << id << ": " << error;
    // Hides the helper of the same name, which could not serve here: it accepts XML only and gives
    // no lines.
    std::string tokens, lines;
    for (const std::string& t : e->tokens) tokens.append(tokens.empty() ? "" : " ").append(t);
    for (std::int32_t l : e->lines) lines.append(lines.empty() ? "" : " ").append(std::to_string(l));
    // replace_extension changes the path it is called on, so it gets a copy. The first line of the
    // file holds the tokens, the second their lines.
    std::istringstream tok(slurp(std::filesystem::path(entry.path()).replace_extension(".tok")));
    std::string want_tokens, want_lines;
    std::getline(tok, want_tokens);
    std::getline(tok, want_lines);
    // Checked for listed expressions too, since the mark changes a leaf's text but neither adds
    // nor removes a token.
    EXPECT_EQ(lines, want_lines) << id;
    if (auto it = upright.find(id); it != upright.end()) {
      EXPECT_EQ(tokens, it->second) << id;
      // Catches a row that is in the list without need: its tokens would equal the corpus's own.
      EXPECT_NE(tokens, want_tokens) << id << " holds no upright letter";
      ++changed;
    } else {
      EXPECT_EQ(tokens, want_tokens) << id;
    }
    ++seen;
  }
  // Ids are unique in the map, so the counts agree only if each listed id was met in the corpus.
  EXPECT_EQ(changed, upright.size());
  // Keeps a corpus that is largely absent from passing unnoticed.
  EXPECT_GT(seen, 1000u);
}

// A name is turned into its variant by its position in a table, so that table and the enum must
// keep the same order; bold-fraktur, at index 5, would reveal a shift before it. In the last check
// the literal is split after \xff, as a b directly behind it would be read as another hex digit.
TEST(Variants, Names) {
  EXPECT_EQ(mathml::variant_named("bold-fraktur"), mathml::variant::bold_fraktur);
  EXPECT_EQ(mathml::variant_named("normal"), mathml::variant::normal);
  EXPECT_FALSE(mathml::variant_named("tailed"));
  // Bytes that are not UTF-8 pass through.
  EXPECT_EQ(mathml::styled("a\xff"
                           "b",
                           mathml::variant::bold),
            "\U0001D41A\xff\U0001D41B");
}

}  // namespace
