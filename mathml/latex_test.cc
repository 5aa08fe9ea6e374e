// Tests of LaTeX documents through the real converter (KaTeX on node): the
// document's own macros change what a formula is, mapped environments convert, a
// formula KaTeX cannot convert is a note and its TeX text, messages stay one line.
#include "mathml/latex.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "mathml/katex.h"

namespace {

mathml::latex_formulas converted(const std::string& tex) {
  std::string error;
  std::optional<mathml::latex_formulas> r =
      mathml::convert_latex_document(tex, "/nonexistent/d.tex", error);
  EXPECT_TRUE(r) << error;
  return r ? std::move(*r) : mathml::latex_formulas{};
}

// Each row: a document whose formulas are all equal to each other, the document's
// notation against what it stands for.
struct same_case {
  const char* name;
  const char* tex;
};

const same_case same_cases[] = {
    {"newcommand", "\\newcommand{\\R}{\\mathbb{R}} $\\R$ $\\mathbb{R}$"},
    {"a body without braces", "\\newcommand\\sheaf\\mathscr $\\sheaf{F}$ $\\mathscr{F}$"},
    {"renewcommand changes a symbol", "\\renewcommand{\\in}{\\text{in}} $\\in$ $\\text{in}$"},
    {"let", "\\let\\bar\\overline $\\bar x$ $\\overline x$"},
    {"def with arguments", "\\def\\p#1#2{(#1,#2)} $\\p ab$ $(a,b)$"},
    {"optional argument, default", "\\newcommand{\\Xtop}[2][X]{#1^{#2}} $\\Xtop{t}$ $X^{t}$"},
    {"optional argument, given", "\\newcommand{\\Xtop}[2][X]{#1^{#2}} $\\Xtop[Y]{t}$ $Y^{t}$"},
    {"math operator", "\\DeclareMathOperator{\\Tr}{Tr} $\\Tr A$ $\\operatorname{Tr} A$"},
    {"paired delimiter", "\\DeclarePairedDelimiter{\\abs}{\\lvert}{\\rvert} $\\abs{x}$ "
                         "$\\mathopen{\\lvert}x\\mathclose{\\rvert}$"},
    {"paired delimiter, starred",
     "\\DeclarePairedDelimiter{\\abs}{\\lvert}{\\rvert} $\\abs*{x}$ $\\left\\lvert x\\right\\rvert$"},
    {"macros from the preamble",
     "\\documentclass{article}\\newcommand{\\N}{\\mathbb{N}}\\begin{document}$\\N$ $\\mathbb{N}$"
     "\\end{document}"},
    {"align is aligned in display",
     "\\begin{align}a&=b\\label{x}\\\\c&=d\\nonumber\\end{align}"
     "$$\\begin{aligned}a&=b\\\\c&=d\\end{aligned}$$"},
    {"equation is display math", "\\begin{equation}\\frac12\\tag{4}\\end{equation} \\[\\frac12\\]"},
};

TEST(LatexConversion, DocumentNotationIsExpanded) {
  for (const same_case& c : same_cases) {
    mathml::latex_formulas r = converted(c.tex);
    ASSERT_EQ(r.formulas.size(), 2u) << c.name;
    EXPECT_TRUE(r.notes.empty()) << c.name << ": " << (r.notes.empty() ? "" : r.notes[0]);
    EXPECT_EQ(r.formulas[0].expr.tokens, r.formulas[1].expr.tokens) << c.name;
  }
}

TEST(LatexConversion, EveryEnvironmentConverts) {
  mathml::latex_formulas r = converted(
      "\\begin{multline}a+b\\\\+c\\end{multline}\\begin{eqnarray}a&=&b\\end{eqnarray}"
      "\\begin{gather*}a\\\\b\\end{gather*}\\begin{flalign}a&=b\\end{flalign}"
      "\\begin{alignat}{2}a&=b&c&=d\\end{alignat}\\begin{displaymath}x\\end{displaymath}"
      "\\begin{math}y\\end{math}");
  EXPECT_EQ(r.formulas.size(), 7u);
  EXPECT_TRUE(r.notes.empty()) << r.notes[0];
}

TEST(LatexConversion, AFormulaKatexCannotConvertIsANote) {
  mathml::latex_formulas r = converted("$x$\n  $\\xymatrix{a  b}$ $y$\n");
  ASSERT_EQ(r.formulas.size(), 3u);
  ASSERT_EQ(r.notes.size(), 1u);
  EXPECT_EQ(r.notes[0].rfind("/nonexistent/d.tex:2:3: KaTeX cannot convert \"\\xymatrix{a  b}\"; "
                             "it is compared as TeX text: KaTeX parse error: Undefined control "
                             "sequence: \\xymatrix",
                             0),
            0u)
      << r.notes[0];
  EXPECT_EQ(r.formulas[1].expr.tokens, (forest{"\\xymatrix{ab}", "@"}));
  EXPECT_EQ(r.formulas[1].expr.lines, (ints{2, 2}));
  EXPECT_EQ(r.formulas[1].source.nodes[1].text, "\\xymatrix{a  b}");
  EXPECT_NE(std::find(r.formulas[2].expr.tokens.begin(), r.formulas[2].expr.tokens.end(), "y"),
            r.formulas[2].expr.tokens.end());
  EXPECT_EQ(r.formulas[2].source.nodes[0].column, 21);
}

TEST(LatexConversion, PlacesAndLabels) {
  mathml::latex_formulas r =
      converted("∈ text\n\\begin{equation}\\label{eq:a}\n  x^2\n\\end{equation}");
  ASSERT_EQ(r.formulas.size(), 1u);
  const mathml::converted& c = r.formulas[0];
  EXPECT_EQ(c.id, "eq:a");
  EXPECT_EQ(c.expr.math_line, 2);
  EXPECT_EQ(c.expr.math_end_line, 4);
  for (std::size_t i = 0; i < c.expr.tokens.size(); ++i)
    EXPECT_EQ(c.expr.lines[i], c.expr.tokens[i] == "@" ? 4 : 2) << i;
  for (const mathml::node& n : c.source.nodes) EXPECT_EQ(n.line, 2);
}

TEST(LatexConversion, MessagesHaveNoControlCharacters) {
  // ESC ] 0 ; ... BEL would retitle a terminal.
  mathml::latex_formulas r = converted("$\\foo\x1b]0;TITLE\x07 \xc2\x9b$");
  ASSERT_EQ(r.notes.size(), 1u);
  for (unsigned char c : r.notes[0]) EXPECT_TRUE(c >= 0x20 && c != 0x7f) << r.notes[0];
  EXPECT_NE(r.notes[0].find("\\x1b]0;TITLE\\x07"), std::string::npos) << r.notes[0];
  EXPECT_EQ(r.notes[0].find("\xc2\x9b"), std::string::npos) << r.notes[0];

  std::string error;
  EXPECT_FALSE(latex_to_mathml("\\foo\x1b]0;T\x07\n\\bar", error));
  EXPECT_NE(error.find("\\x1b]0;T\\x07"), std::string::npos) << error;
  for (unsigned char c : error) EXPECT_TRUE(c >= 0x20 && c != 0x7f) << error;
}

TEST(LatexConversion, OneLine) {
  EXPECT_EQ(latex::one_line("a\nb\tc\x7f\xc2\x85\xff \n"), "a\\x0ab\\x09c\\x7f\\u0085\\xff");
  EXPECT_EQ(latex::one_line("∈ ̲x"), "∈ ̲x");
}

TEST(LatexConversion, ADocumentWithoutFormulasNeedsNoConverter) {
  mathml::latex_formulas r = converted("Only words, 5\\% and \\$3.");
  EXPECT_TRUE(r.formulas.empty());
  EXPECT_TRUE(r.notes.empty());
}

}  // namespace
