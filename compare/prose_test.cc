// Tests for the text between formulas: the words of pages and LaTeX documents, and the
// passages that changed between two versions.
#include "compare/prose.h"

#include <gtest/gtest.h>

#include "compare/serve.h"
#include "mathml/html_text.h"
#include "frontends/latex_document.h"

namespace {

// Words as "word@line", paragraph ends as "|", formulas as "$".
std::string shown(const std::vector<mathml::prose_word>& words) {
  std::string out;
  for (const mathml::prose_word& w : words) {
    if (!out.empty()) out += ' ';
    // Ends and marks are shown without their lines, so the expected strings check only where they
    // fall among the words.
    if (w.text == mathml::paragraph_end) out += '|';
    else if (w.text == mathml::formula_mark) out += '$';
    else out.append(w.text).append("@").append(std::to_string(w.line));
  }
  return out;
}

TEST(Prose, WordsOfPages) {
  struct Case {
    const char* name;
    const char* page;
    const char* want;
  };
  const Case cases[] = {
      {"references are characters", "<p>A &amp; B &eacute;t&#233; &#x3B1;&lt;</p>",
       "A@1 &@1 B@1 été@1 α<@1"},
      {"a lone ampersand stays", "<p>A & B &nosuch; C</p>", "A@1 &@1 B@1 &nosuch;@1 C@1"},
      {"formulas, script, style and comments are not prose",
       "<p>Let <m:math><m:mi>x</m:mi></m:math> be\n<!-- hidden\n-->real<script>var a = 1;</script>"
       "<style>p {}</style> ok</p>",
       "Let@1 $ be@1 real@3 ok@3"},
      {"block elements and blank lines part paragraphs",
       "<div>One <b>bo</b>ld</div><p>Two</p>\n\nThree\n   \nFour",
       "One@1 bold@1 | Two@1 | Three@3 | Four@5"},
      {"quoted > in attributes", "<p title=\"a > b\">Word</p>", "Word@1"},
      {"nested math is one formula", "a<math><mrow><math/></mrow></math>b", "a@1 $ b@1"},
  };
  // The row's name is printed on failure, and EXPECT lets the remaining rows run.
  for (const Case& c : cases) EXPECT_EQ(shown(mathml::markup_prose(c.page)), c.want) << c.name;
}

TEST(Prose, WordsOfLaTeXDocuments) {
  struct Case {
    const char* name;
    const char* text;
    const char* want;
  };
  const Case cases[] = {
      {"the body only, without comments",
       "\\documentclass{article}\n\\newcommand{\\R}{x}\n\\begin{document}\nWe % not this\nsee.\n"
       "\\end{document}\nafter",
       "We@4 see.@5"},
      {"formulas of every kind are places",
       "a $x$ b $$y$$ c \\(z\\) d \\[w\\] e\n\\begin{align*}\nq\n\\end{align*}\nf $\\$$ g",
       "a@1 $ b@1 $ c@1 $ d@1 $ e@1 $ f@5 $ g@5"},
      {"commands and environments are words, escapes are characters",
       "\\section{Intro} 50\\% of \\emph{all}~cases\\\\next\n\\begin{itemize}\\item x\\end{itemize}",
       "\\section@1 Intro@1 50%@1 of@1 \\emph@1 all@1 cases@1 next@1 \\begin{itemize}@2 \\item@2 "
       "x@2 \\end{itemize}@2"},
      {"paragraphs at blank lines and \\par", "one\n\ntwo\\par three", "one@1 | two@3 | three@3"},
      {"verbatim, \\verb and \\iffalse are skipped",
       "a\\begin{verbatim}$x$ b\\end{verbatim} c \\iffalse d \\fi e \\verb|$\\| f \\verb*+x+ g",
       "a@1 c@1 e@1 f@1 g@1"},
  };
  for (const Case& c : cases) EXPECT_EQ(shown(latex::body_prose(c.text)), c.want) << c.name;
}

// Passages as "line->line: old -> new", joined by "; ".
std::string passages(const char* old_page, const char* new_page) {
  std::string out;
  for (const compare::text_change& t :
       compare::compare_prose(mathml::markup_prose(old_page), mathml::markup_prose(new_page))) {
    if (!out.empty()) out += "; ";
    // A side without words leaves its place empty, which is why an insertion reads "1->2:  ->
    // half" with two spaces after the colon.
    out.append(std::to_string(t.source_line)).append("->").append(std::to_string(t.target_line));
    out.append(": ").append(t.old_words).append(" -> ").append(t.new_words);
  }
  return out;
}

TEST(Prose, ChangedPassages) {
  struct Case {
    const char* name;
    const char* old_page;
    const char* new_page;
    const char* want;
  };
  const Case cases[] = {
      {"the same", "<p>a b</p>", "<p>a  b</p>", ""},
      {"a word changed", "<p>the sum is</p>", "<p>the total is</p>", "1->1: sum -> total"},
      {"words added, on the line of the word before", "<p>a\nb</p>", "<p>a\nnew words b</p>",
       "1->2:  -> new words"},
      {"words removed at the start", "<p>x y z</p>", "<p>z</p>", "1->1: x y -> "},
      {"a paragraph inserted", "<p>one</p>\n<p>two</p>", "<p>one</p>\n<p>half</p>\n<p>two</p>",
       "1->2:  -> half"},
      {"a formula parts passages", "<p>F: <math/> F: <math/></p>", "<p>G: <math/> G: <math/></p>",
       "1->1: F: -> G:; 1->1: F: -> G:"},
      {"a paragraph split is no change", "<p>a b</p>", "<p>a</p><p>b</p>", ""},
      {"a changed paragraph among moved lines",
       "<p>p1</p>\n<p>p2 old</p>\n<p>p3</p>", "<p>p1</p>\n<p>p2 new</p>\n<p>p3</p>",
       "2->2: old -> new"},
  };
  for (const Case& c : cases) EXPECT_EQ(passages(c.old_page, c.new_page), c.want) << c.name;
}

// Past the edit bound the whole run is one passage; below it, word by word.
TEST(Prose, EditBound) {
  std::vector<mathml::prose_word> a, b;
  // The two lists share no word, so turning one into the other takes 3000 removals and 3000
  // additions, far over the bound of 1000.
  for (int k = 0; k < 3 * compare::max_prose_edits; ++k) {
    std::string n = std::to_string(k);
    a.push_back({std::string("a").append(n), 1});
    b.push_back({std::string("b").append(n), 1});
  }
  std::vector<compare::text_change> got = compare::compare_prose(a, b);
  // ASSERT stops the test here, since got[0] is read next.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].old_words.substr(0, 6), "a0 a1 ");
  b = a;
  // Every tenth word changes, 300 in all. Each costs a removal and an addition, so the 600 edits
  // stay under the bound, and the nine equal words between changes keep the passages apart.
  for (int k = 0; k < 3 * compare::max_prose_edits; k += 10) b[static_cast<std::size_t>(k)].text.assign(1, 'x');
  EXPECT_EQ(compare::compare_prose(a, b).size(), static_cast<std::size_t>(3 * compare::max_prose_edits / 10));
  // Paragraphs are matched without a bound: more changed ones than the bound allows
  // edits are each their own passage.
  a.clear();
  for (int k = 0; k < 3 * compare::max_prose_edits; ++k) {
    a.push_back({std::string("p").append(std::to_string(k)), k + 1});
    a.push_back({mathml::paragraph_end, k + 1});
  }
  b.clear();  // every other paragraph changed
  // Words sit at even indexes and paragraph ends at odd ones, so k % 4 == 0 picks the words p0,
  // p2, p4 and so on. That makes 1500 changed paragraphs, or 3000 word edits, which would pass the
  // bound if the words were compared as one run.
  for (std::size_t k = 0; k < a.size(); ++k)
    b.push_back(k % 4 == 0 ? mathml::prose_word{std::string(1, 'q'), a[k].line} : a[k]);
  got = compare::compare_prose(a, b);
  ASSERT_EQ(got.size(), static_cast<std::size_t>(3 * compare::max_prose_edits / 2));
  EXPECT_EQ(got[1].source_line, 3);
  EXPECT_EQ(got[1].old_words, "p2");
}

// Through the comparison layer: prose compared under scope all unless formulas only.
TEST(Prose, ServedWithTheFormulas) {
  // One request serves all three comparisons, so each step changes only the setting it is about.
  compare::request r;
  r.scope.kind = compare::scope::what::all;
  r.source = compare::side::text("<p>The sum <math><mi>x</mi></math> holds.</p>", "old.html");
  r.target = compare::side::text("<p>The total <math><mi>x</mi></math> holds.</p>", "new.html");
  compare::result got = compare::serve(r);
  ASSERT_TRUE(got) << got.error;
  ASSERT_EQ(got.text.size(), 1u);
  EXPECT_EQ(got.text[0].old_words, "sum");
  // The formula is the same on both sides and counts as unchanged although the prose around it
  // differs.
  EXPECT_EQ(got.unchanged, 1u);
  r.formulas_only = true;
  got = compare::serve(r);
  ASSERT_TRUE(got) << got.error;
  EXPECT_TRUE(got.text.empty());
  // Switched back off, so that the empty text below can only come from the scope.
  r.formulas_only = false;
  r.scope.kind = compare::scope::what::first;  // one pair: no prose
  got = compare::serve(r);
  ASSERT_TRUE(got) << got.error;
  EXPECT_TRUE(got.text.empty());
}

}  // namespace

namespace {

// The sentence around each formula of a side, as the page shows it.
TEST(Prose, ContextOfEachFormula) {
  struct Case {
    const char* name;
    std::string page;
    std::vector<std::string> want;  // per formula
  };
  const std::string m = "<math><mi>x</mi></math>";
  const std::string twelve = "a b c d e f g h i j k l";
  // A word ending in a full stop closes the sentence and belongs to it, so "Before." stays out and
  // "real." stays in. In the twelve-word row each z is the thirteenth word from the formula and
  // gives way to an ellipsis. Formulas on one line are told apart by their order alone.
  const Case cases[] = {
      {"its sentence, not the one before or after",
       "<p>Before. Let " + m + " be real. After.</p>", {"Let [formula] be real."}},
      {"a paragraph ends it", "<p>Take</p><p>" + m + " now</p><p>next</p>", {"[formula] now"}},
      {"other formulas are elided, each formula its own",
       "<p>Both " + m + " and " + m + " hold.</p>",
       {"Both [formula] and [\xe2\x80\xa6] hold.", "Both [\xe2\x80\xa6] and [formula] hold."}},
      {"at most twelve words a side",
       "<p>z " + twelve + " " + m + " " + twelve + " z</p>",
       {"\xe2\x80\xa6 " + twelve + " [formula] " + twelve + " \xe2\x80\xa6"}},
      {"formulas alone have none", "<p>" + m + "\n" + m + "</p><p>" + m + " x</p>", {"", "", "[formula] x"}},
      {"two on one line, in order", "<p>" + m + " then " + m + ".</p>",
       {"[formula] then [\xe2\x80\xa6].", "[\xe2\x80\xa6] then [formula]."}},
  };
  for (const Case& c : cases) {
    compare::request r;
    r.scope.kind = compare::scope::what::all;
    // With the same page on both sides each formula pairs with its twin, so the alignment lists
    // them in page order.
    r.source = compare::side::text(c.page, "old.html");
    r.target = compare::side::text(c.page, "new.html");
    compare::result got = compare::serve(r);
    ASSERT_TRUE(got) << got.error;
    std::vector<std::string> contexts;
    for (const compare::aligned& a : got.alignment) contexts.push_back(a.src->context);
    // Comparing whole vectors also catches a formula that is missing or extra, not just a wrong
    // context.
    EXPECT_EQ(contexts, c.want) << c.name;
  }
  // Without the text (formulas only), no context.
  compare::request r;
  r.scope.kind = compare::scope::what::all;
  r.formulas_only = true;
  // With the text compared, this page would give "Let [formula] be.", so the empty context below
  // is the flag's doing.
  r.source = r.target = compare::side::text("<p>Let " + m + " be.</p>", "a.html");
  compare::result got = compare::serve(r);
  ASSERT_TRUE(got) << got.error;
  ASSERT_EQ(got.alignment.size(), 1u);
  EXPECT_EQ(got.alignment[0].src->context, "");
}

}  // namespace
