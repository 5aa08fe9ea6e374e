// Tests of LaTeX documents through the real converter (KaTeX on node): the
// document's own macros change what a formula is, mapped environments convert, a
// formula KaTeX cannot convert is a note and its TeX text, messages stay one line.
#include "frontends/latex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "frontends/katex.h"

namespace {

// Gives an empty result when conversion fails, so the caller's own count check fails next instead
// of an empty optional being read. The path is one where no file exists; it shows up as the prefix
// of notes.
frontends::document_formulas converted(const std::string& tex) {
  std::string error;
  std::optional<frontends::document_formulas> r =
      mathml::convert_latex_document(tex, "/nonexistent/d.tex", error);
  // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, which a function with a
  // result cannot do.
  EXPECT_TRUE(r) << error;
  return r ? std::move(*r) : frontends::document_formulas{};
}

// Each row: a document whose formulas are all equal to each other, the document's
// notation against what it stands for.
struct same_case {
  const char* name;
  // Must hold exactly two formulas, the notation first and its meaning second; definitions stand
  // outside them.
  const char* tex;
};

// In the tikzcd row, [r, "f"] goes across and becomes \xrightarrow{f}, [d, "g"'] becomes
// \overset{g}{\downarrow}, and the unlabelled [ur, Rightarrow] a bare \nearrow. In the units row,
// 1.5e3 gives 1.5\times 10^{3}, while \per and \squared both act on \second and together give
// s^{-2}.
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
    // What KaTeX lacks, written as what it has.
    {"tikzcd", "\\[\\begin{tikzcd}A \\arrow[r, \"f\"] \\arrow[d, \"g\"'] & B \\\\ C "
               "\\arrow[ur, Rightarrow]\\end{tikzcd}\\] \\[\\begin{matrix}A \\xrightarrow{f} "
               "\\overset{g}{\\downarrow} & B \\\\ C \\nearrow\\end{matrix}\\]"},
    {"xymatrix", "$$\\xymatrix@C=2em{A \\ar[r]^{f} \\ar@{=>}[l]_h & B \\ar[d]^g\\\\ & C}$$ "
                 "$$\\begin{matrix}A \\xrightarrow{f} \\xLeftarrow{h} & B \\overset{g}{\\downarrow}"
                 "\\\\ & C\\end{matrix}$$"},
    {"units", "$\\SI{1.5e3}{\\kilo\\metre\\per\\second\\squared}$ "
              "${{1.5\\times 10^{3}}\\,{\\mathrm{km}\\,\\mathrm{s}^{-2}}}$"},
    {"numbers", "$\\num{2e-3}$ ${2\\times 10^{-3}}$"},
    {"written units", "$\\si{kg.m/s}$ ${\\mathrm{kg\\,m/s}}$"},
    {"mathup", "$\\mathup{d}x$ $\\mathrm{d}x$"},
    {"array position", "$\\begin{array}[t]{c}a\\end{array}$ $\\begin{array}{c}a\\end{array}$"},
    {"mbox and references", "$\\mbox{if } \\eqref{e_1} \\ref{f:a}$ $\\text{if }\\text{(e\\_1)}\\text{f:a}$"},
    {"lower, raise", "$\\lower.5ex\\hbox{x}\\raise 2pt\\hbox{y}$ $\\hbox{x}\\hbox{y}$"},
    {"dropped", "$x\\nobreak\\qedhere\\ensuremath{y}\\mkern-\\thinmuskip$ $xy$"},
    {"intertext", "\\begin{align}a&=b\\\\\\intertext{so}c&=d\\end{align}"
                  "$$\\begin{aligned}a&=b\\\\\\text{so}\\\\c&=d\\end{aligned}$$"},
    {"a macro that draws stands for its argument",
     "\\newcommand{\\circled}[1]{\\tikz\\node[draw]{#1};} $\\circled{x}$ ${x}$"},
    {"a macro that branches stands for its arguments",
     "\\def\\pick#1#2{\\ifmmode#1\\else#2\\fi} $\\pick ab$ ${a}{b}$"},
    {"a document's own \\ref", "\\renewcommand{\\ref}[1]{[#1]} \\def\\SI#1{S#1} $\\ref{a}\\SI b$ $[a]Sb$"},
    {"NewDocumentCommand", "\\NewDocumentCommand{\\pair}{ m m }{(#1,#2)} $\\pair ab$ $(a,b)$"},
};

TEST(LatexConversion, DocumentNotationIsExpanded) {
  for (const same_case& c : same_cases) {
    frontends::document_formulas r = converted(c.tex);
    // Guards the two indexings below. A wrong count returns from the whole test, so the rows after
    // it are not tried.
    ASSERT_EQ(r.formulas.size(), 2u) << c.name;
    EXPECT_TRUE(r.notes.empty()) << c.name << ": " << (r.notes.empty() ? "" : r.notes[0]);
    // Only the tokens are compared: the two formulas stand at different places and are written
    // differently, so their positions and source text may differ.
    EXPECT_EQ(r.formulas[0].expr.tokens, r.formulas[1].expr.tokens) << c.name;
  }
}

TEST(LatexConversion, EveryEnvironmentConverts) {
  frontends::document_formulas r = converted(
      "\\begin{multline}a+b\\\\+c\\end{multline}\\begin{eqnarray}a&=&b\\end{eqnarray}"
      "\\begin{gather*}a\\\\b\\end{gather*}\\begin{flalign}a&=b\\end{flalign}"
      "\\begin{alignat}{2}a&=b&c&=d\\end{alignat}\\begin{displaymath}x\\end{displaymath}"
      "\\begin{math}y\\end{math}");
  // One formula for each environment: multline, eqnarray, gather*, flalign, alignat, displaymath
  // and math. The rows inside multline and gather* do not count separately.
  EXPECT_EQ(r.formulas.size(), 7u);
  // The streamed operand is evaluated only when the check fails, that is when notes has an
  // element, so notes[0] is not read from an empty vector.
  EXPECT_TRUE(r.notes.empty()) << r.notes[0];
}

TEST(LatexConversion, AFormulaKatexCannotConvertIsANote) {
  // \frac gets one argument where it needs two, so KaTeX reports a parse error for the second
  // formula; the ones on either side are valid and must still convert.
  frontends::document_formulas r = converted("$x$\n  $\\frac{a  b}$ $y$\n");
  ASSERT_EQ(r.formulas.size(), 3u);
  ASSERT_EQ(r.notes.size(), 1u);
  // rfind with position 0 matches only at the start, so this tests a prefix and leaves the wording
  // of KaTeX's own error open. The place 2:3 is the opening dollar, after two spaces.
  EXPECT_EQ(r.notes[0].rfind("/nonexistent/d.tex:2:3: KaTeX cannot convert \"\\frac{a  b}\"; "
                             "it is compared as TeX text: KaTeX parse error: ",
                             0),
            0u)
      << r.notes[0];
  // The token loses the spaces inside the TeX, so spacing makes no difference in a comparison,
  // while the source node checked below keeps both spaces. "@" closes the node.
  EXPECT_EQ(r.formulas[1].expr.tokens, (forest{"\\frac{ab}", "@"}));
  EXPECT_EQ(r.formulas[1].expr.lines, (ints{2, 2}));
  EXPECT_EQ(r.formulas[1].source.nodes[1].text, "\\frac{a  b}");
  EXPECT_NE(std::find(r.formulas[2].expr.tokens.begin(), r.formulas[2].expr.tokens.end(), "y"),
            r.formulas[2].expr.tokens.end());
  // Columns count from 1 and name the opening dollar: two spaces, 13 characters of the second
  // formula and one space put it at 17.
  EXPECT_EQ(r.formulas[2].source.nodes[0].column, 17);
}

TEST(LatexConversion, PlacesAndLabels) {
  frontends::document_formulas r =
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
  frontends::document_formulas r = converted("$\\foo\x1b]0;TITLE\x07 \xc2\x9b$");
  ASSERT_EQ(r.notes.size(), 1u);
  // The unsigned type matters: where char is signed, bytes from 0x80 up would be negative and fail
  // the comparison with 0x20.
  for (unsigned char c : r.notes[0]) EXPECT_TRUE(c >= 0x20 && c != 0x7f) << r.notes[0];
  EXPECT_NE(r.notes[0].find("\\x1b]0;TITLE\\x07"), std::string::npos) << r.notes[0];
  // U+009B is a control character too, but both of its UTF-8 bytes are above 0x7f, so the byte
  // loop above cannot catch it.
  EXPECT_EQ(r.notes[0].find("\xc2\x9b"), std::string::npos) << r.notes[0];

  std::string error;
  EXPECT_FALSE(latex_to_mathml("\\foo\x1b]0;T\x07\n\\bar", error));
  EXPECT_NE(error.find("\\x1b"), std::string::npos) << error;
  EXPECT_NE(error.find("]0;T\\x07"), std::string::npos) << error;
  // The lower bound also rules out the newline that stands in the input, so the error stays on one
  // line.
  for (unsigned char c : error) EXPECT_TRUE(c >= 0x20 && c != 0x7f) << error;
}

TEST(LatexConversion, AnUnknownControlSequenceIsANamedSymbol) {
  frontends::document_formulas r = converted("$\\sheaf{F}^2 + \\cat$ $\\text{by \\cat}$ $\\cat$");
  ASSERT_EQ(r.formulas.size(), 3u);
  EXPECT_TRUE(r.notes.empty()) << r.notes[0];
  const forest& t = r.formulas[0].expr.tokens;
  EXPECT_NE(std::find(t.begin(), t.end(), "\\sheaf"), t.end());
  EXPECT_NE(std::find(t.begin(), t.end(), "F"), t.end());
  // The lists run parallel to the formulas, with names in order of appearance and their backslash
  // kept. A name inside \text counts as well.
  EXPECT_EQ(r.unknown, (std::vector<std::vector<std::string>>{
                           {"\\sheaf", "\\cat"}, {"\\cat"}, {"\\cat"}}));
  EXPECT_EQ(r.formulas[2].expr.tokens, (forest{"\\cat", "@"}));
  // Bold calligraphic, which KaTeX's MathML lacks.
  EXPECT_EQ(converted("$\\mathbfcal{A}_1$").formulas[0].expr.tokens,
            (forest{"<mrow>", "<msub>", "<mrow>", "\U0001D4D0", "@", "@", "1", "@", "@", "@"}));
  // A name drawn for one formula is not defined for the next.
  std::vector<std::string> unknown;
  std::string error;
  // With a list to fill, an unknown name is reported there and the conversion succeeds.
  ASSERT_TRUE(latex_to_mathml("\\foo_1", error, &unknown)) << error;
  EXPECT_EQ(unknown, std::vector<std::string>{"\\foo"});
}

TEST(LatexConversion, MacrosOfTheDocumentsOwnPackages) {
  // A package beside the document, one it loads in turn, a class on TEXINPUTS, and a
  // package found nowhere.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "latex_packages_test";
  std::filesystem::create_directories(dir / "inputs");
  auto write = [&](const std::filesystem::path& p, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // converter looks for the file.
    std::ofstream(p, std::ios::binary) << text;
  };
  write(dir / "paper.sty", "\\RequirePackage{base}\n\\newcommand{\\sheaf}{\\mathcal{F}}\n");
  // A package macro written for TeX that KaTeX cannot run: the formulas using it are
  // tried again without the packages.
  write(dir / "base.sty", "\\ProvidesPackage{base}\n\\def\\cat#1{\\mathsf{#1}}\n$not a formula$\n"
                          "\\renewcommand{\\in}{\\begin{nosuch}\\end{nosuch}}\n");
  write(dir / "inputs" / "thesis.cls", "\\NewDocumentCommand\\supp{m}{\\operatorname{supp}#1}\n");
  // In TeX's search path syntax a trailing // includes subdirectories, and the empty entry after
  // the colon stands for the default path.
  setenv("TEXINPUTS", (dir / "inputs").string().append("//:").c_str(), 1);
  std::string error;
  std::optional<frontends::document_formulas> r = mathml::convert_latex_document(
      "\\documentclass{thesis}\n\\usepackage[x]{amsmath, paper}\n\\begin{document}\n"
      "$\\sheaf \\cat{C} \\supp f$ $\\mathcal{F} \\mathsf{C} \\operatorname{supp}f$ $a \\in b$\n"
      "\\end{document}\n",
      (dir / "d.tex").string(), error);
  // The variable and the directory go before the first ASSERT, which would return from the test
  // and leave both behind for later tests.
  unsetenv("TEXINPUTS");
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(r) << error;
  ASSERT_EQ(r->formulas.size(), 3u);
  EXPECT_TRUE(r->notes.empty()) << r->notes[0];
  EXPECT_EQ(r->formulas[0].expr.tokens, r->formulas[1].expr.tokens);
  // ∈ shows that the package's \in, with its unknown environment, was not used for this formula in
  // the end.
  EXPECT_EQ(r->formulas[2].expr.tokens, (forest{"<mrow>", "a", "@", "∈", "@", "b", "@", "@"}));
  // Lines are those of the document, where the formulas stand on the fourth; lines of the packages
  // do not shift them.
  EXPECT_EQ(r->formulas[0].expr.lines[0], 4);
}

TEST(LatexConversion, OneLine) {
  EXPECT_EQ(latex::one_line("a\nb\tc\x7f\xc2\x85\xff \n"), "a\\x0ab\\x09c\\x7f\\u0085\\xff");
  // Printable multibyte characters, a combining mark among them, pass unchanged.
  EXPECT_EQ(latex::one_line("∈ ̲x"), "∈ ̲x");
}

TEST(LatexConversion, ADocumentWithoutFormulasNeedsNoConverter) {
  // An escaped dollar opens no formula, and the escaped percent sign starts no comment.
  frontends::document_formulas r = converted("Only words, 5\\% and \\$3.");
  EXPECT_TRUE(r.formulas.empty());
  EXPECT_TRUE(r.notes.empty());
}

}  // namespace
