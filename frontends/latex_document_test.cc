// Tests for finding the formulas and definitions of LaTeX documents: delimiters and
// environments, what is skipped, what is dropped, places in characters, definitions
// as KaTeX is given them, and \input files.
#include "frontends/latex_document.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// What one row expects of one formula. The line and column are those of the opening delimiter, not
// of the content, and both count from 1. Rows fill the fields by position, so reordering them
// would break the table.
struct found {
  std::string tex;
  bool display;
  std::int32_t line, column;
};

// One text and the formulas it must give, in the order they stand in the text. The name serves the
// failure messages alone.
struct extract_case {
  const char* name;
  const char* text;
  std::vector<found> formulas;
};

// Columns are counted in the text after C++ unescaping, so "\\(" is two characters. In "\\(a\\)
// and \\(b\\)" the first formula takes columns 1 to 5 and " and " 6 to 10, which puts the second
// at 11. A multibyte character counts once: in "∈→ $x$ ₂ $y$" the first dollar is character 4,
// though it is byte 8. Skipped text still moves the column on, as the rows for verbatim and
// \iffalse show.
const extract_case extract_cases[] = {
    {"inline dollars", "a $x^2$ b", {{"x^2", false, 1, 3}}},
    {"inline parentheses", "\\(a\\) and \\(b\\)", {{"a", false, 1, 1}, {"b", false, 1, 11}}},
    {"display dollars over lines", "t\n$$x\n+1$$", {{"x\n+1", true, 2, 1}}},
    {"display brackets", "\\[ y \\]", {{" y ", true, 1, 1}}},
    {"adjacent inline formulas", "$a$$b$", {{"a", false, 1, 1}, {"b", false, 1, 4}}},
    {"equation, starred too",
     "\\begin{equation}x\\end{equation}\n\\begin{equation*}y\\end{equation*}",
     {{"x", true, 1, 1}, {"y", true, 2, 1}}},
    {"align becomes aligned", "\\begin{align*}a&=b\\\\c&=d\\end{align*}",
     {{"\\begin{aligned}a&=b\\\\c&=d\\end{aligned}", true, 1, 1}}},
    {"flalign and eqnarray become aligned",
     "\\begin{flalign}a&=b\\end{flalign}\\begin{eqnarray}a&=&b\\end{eqnarray}",
     {{"\\begin{aligned}a&=b\\end{aligned}", true, 1, 1},
      {"\\begin{aligned}a&=&b\\end{aligned}", true, 1, 33}}},
    {"gather and multline become gathered",
     "\\begin{gather}a\\\\b\\end{gather}\\begin{multline*}c\\\\d\\end{multline*}",
     {{"\\begin{gathered}a\\\\b\\end{gathered}", true, 1, 1},
      {"\\begin{gathered}c\\\\d\\end{gathered}", true, 1, 31}}},
    {"alignat becomes alignedat with its column count",
     "\\begin{alignat}{2}a&=b&c&=d\\end{alignat}",
     {{"\\begin{alignedat}{2}a&=b&c&=d\\end{alignedat}", true, 1, 1}}},
    {"displaymath and math",
     "\\begin{displaymath}p\\end{displaymath} \\begin{math}q\\end{math}",
     {{"p", true, 1, 1}, {"q", false, 1, 39}}},
    {"environments inside a formula stay", "\\begin{equation}\\begin{split}a&=b\\end{split}\\end{equation}",
     {{"\\begin{split}a&=b\\end{split}", true, 1, 1}}},
    {"labels, tags and numbering dropped",
     "\\begin{align}a\\label{e:a}\\nonumber\\\\b\\tag{3}\\\\c\\tag*{x}\\notag\\end{align}",
     {{"\\begin{aligned}a\\\\b\\\\c\\end{aligned}", true, 1, 1}}},
    {"a longer control word is not \\label", "$\\labelx$", {{"\\labelx", false, 1, 1}}},
    {"comments", "% $x$\n$y$ % $z$\n", {{"y", false, 2, 1}}},
    {"comment inside a formula", "$a % note\n+b$", {{"a +b", false, 1, 1}}},
    {"escaped dollars and percent", "\\$5 and \\$6, 5\\% $z$", {{"z", false, 1, 18}}},
    {"a line break with spacing is no display", "one\\\\[3pt] two $w$", {{"w", false, 1, 16}}},
    {"verbatim environments", "\\begin{verbatim}$x$\\end{verbatim}"
     "\\begin{lstlisting}$x$\\end{lstlisting}\\begin{minted}{tex}$x$\\end{minted}$y$",
     {{"y", false, 1, 105}}},
    {"inline verbatim", "\\verb|$x$| \\verb*+$x$+ \\lstinline!$x$! $y$", {{"y", false, 1, 40}}},
    {"iffalse", "\\iffalse $x$ \\ifx a b $x$\\fi $x$ \\fi $y$", {{"y", false, 1, 38}}},
    {"preamble and after the end",
     "\\documentclass{article}\n$p$\n\\begin{document}\n$q$\n\\end{document}\n$r$",
     {{"q", false, 4, 1}}},
    {"a commented \\begin{document} makes no preamble", "% \\begin{document}\n$q$",
     {{"q", false, 2, 1}}},
    {"columns count characters", "∈→ $x$ ₂ $y$", {{"x", false, 1, 4}, {"y", false, 1, 10}}},
    {"a dollar inside \\text braces", "$a \\text{ if $b$ } c$",
     {{"a \\text{ if $b$ } c", false, 1, 1}}},
    {"an unclosed dollar ends at a blank line", "$x\n\nmore $y$", {{"y", false, 3, 6}}},
    {"escaped closing bracket is content", "\\[ a \\\\] b \\]", {{" a \\\\] b ", true, 1, 1}}},
    {"the \\else branch of \\iffalse is typeset", "\\iffalse $a$ \\else $b$ \\fi $c$",
     {{"b", false, 1, 20}, {"c", false, 1, 28}}},
    {"an \\else of a conditional within \\iffalse is skipped",
     "\\iffalse \\ifx a b $a$ \\else $a$ \\fi \\else $b$\\fi",
     {{"b", false, 1, 43}}},
    {"\\iff within \\iffalse is no conditional", "\\iffalse $a \\iff b$ \\fi $c$",
     {{"c", false, 1, 25}}},
    {"% in the address of \\url and \\href", "\\url{https://x.org/Euler%27s} $x$\n"
     "\\href{a%20b}{text $y$} \\url|c%d| $z$",
     {{"x", false, 1, 31}, {"y", false, 2, 19}, {"z", false, 2, 34}}},
    {"\\begin{document} shown in \\verb", "$a$ \\verb|\\begin{document}| $b$",
     {{"a", false, 1, 1}, {"b", false, 1, 29}}},
    {"\\begin{document} shown in verbatim",
     "$a$ \\begin{verbatim}\\begin{document}\\end{verbatim} $b$",
     {{"a", false, 1, 1}, {"b", false, 1, 52}}},
    {"\\begin{document} in \\iffalse", "$a$ \\iffalse\\begin{document}\\fi $b$",
     {{"a", false, 1, 1}, {"b", false, 1, 33}}},
    {"\\% before \\begin{document} is no comment", "$p$ 50\\% \\begin{document} $q$",
     {{"q", false, 1, 27}}},
    {"a line break before % leaves a comment", "$p$ \\\\% \\begin{document}\n$q$",
     {{"p", false, 1, 1}, {"q", false, 2, 1}}},
    {"a byte order mark is no character", "\xef\xbb\xbf$x$", {{"x", false, 1, 1}}},
};

// Runs every row without a file_reader. Notes are not compared here, so the row with an unclosed
// dollar tests only that reading picks up again after the blank line.
TEST(LatexDocument, FindsFormulas) {
  for (const extract_case& c : extract_cases) {
    latex::document d = latex::read_document(c.text, "doc.tex");
    // The count must be fatal, because the loop below indexes d.formulas by the expected count. A
    // mismatch therefore also ends the test before the later rows run.
    ASSERT_EQ(d.formulas.size(), c.formulas.size()) << c.name;
    for (std::size_t i = 0; i < c.formulas.size(); ++i) {
      const latex::formula& f = d.formulas[i];
      EXPECT_EQ(f.tex, c.formulas[i].tex) << c.name << " formula " << i;
      EXPECT_EQ(f.display, c.formulas[i].display) << c.name << " formula " << i;
      EXPECT_EQ(f.at.line, c.formulas[i].line) << c.name << " formula " << i;
      EXPECT_EQ(f.at.column, c.formulas[i].column) << c.name << " formula " << i;
    }
  }
}

// Compares the two forms of one formula's content: written keeps the label and the comment, while
// tex has lost both.
TEST(LatexDocument, LabelEndLineAndWritten) {
  latex::document d =
      latex::read_document("x\n\\begin{equation}\\label{ eq:one }\n a % c\n\\end{equation}", "d");
  ASSERT_EQ(d.formulas.size(), 1u);
  // The spaces inside the braces of \label{ eq:one } are trimmed from the label, though written
  // still has them.
  EXPECT_EQ(d.formulas[0].label, "eq:one");
  EXPECT_EQ(d.formulas[0].at.line, 2);
  EXPECT_EQ(d.formulas[0].end_line, 4);
  EXPECT_EQ(d.formulas[0].written, "\\label{ eq:one }\n a % c\n");
  // Dropping \label leaves the line end that followed it, hence the leading newline. The comment
  // goes together with its own line end, so nothing follows the space after "a".
  EXPECT_EQ(d.formulas[0].tex, "\n a ");
}

// Both \label commands leave the TeX, giving "a=b", but the second does not overwrite the label
// already taken.
TEST(LatexDocument, FirstOfTwoLabels) {
  latex::document d = latex::read_document(
      "\\begin{equation}a\\label{one}=b\\label{two}\\end{equation}", "d");
  ASSERT_EQ(d.formulas.size(), 1u);
  EXPECT_EQ(d.formulas[0].label, "one");
  EXPECT_EQ(d.formulas[0].tex, "a=b");
}

// Whether a text is one formula (a file of TeX) rather than a document of formulas.
TEST(LatexDocument, FormulaOrDocument) {
  // Brace depth decides several rows. "x^2 \\text{ if $y$ }" is a formula, as its dollars stand
  // inside a group, while "\\textbf{$x$} and $y$" is not, because $y$ stands outside one. The same
  // holds for words: "two words" inside \text is no prose. In the \sin row "dx" is the only plain
  // word of two letters, so no two such words meet, and the blank line ending "x^2\n\n" has no
  // text after it to separate.
  struct {
    const char* text;
    bool formula;
  } cases[] = {
      {"x^2", true},
      {"x^2 \\text{ if $y$ }", true},
      {"\\frac{a}{\\mbox{$b$}}", true},
      {"a $x$", false},
      {"\\textbf{$x$} and $y$", false},
      {"\\documentclass{article}", false},
      {"\\begin{document}Just words.\\end{document}", false},
      {"Only words, no formula.", false},
      {"A draft\n\n\\section{Introduction}", false},
      {"x^2\n\n", true},
      {"\\input{chapter}", false},
      {"\\section{Introduction}", false},
      {"\\sin x + \\cos y = f(x) dx", true},
      {"a \\text{ two words } b", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(latex::read_document(c.text, "d").is_formula, c.formula) << c.text;
}

TEST(LatexDocument, NotesOnWhatIsNeverClosed) {
  struct {
    const char* text;
    const char* note;
  } cases[] = {
      {"ok\n $x\n\nrest", "d.tex:2:2: $ is never closed"},
      {"$$x", "d.tex:1:1: $$ is never closed"},
      {"\\[x", "d.tex:1:1: \\[ is never closed"},
      {"\\begin{align}x", "d.tex:1:1: \\begin{align} is never ended"},
      {"\\let\\x{ab}", "d.tex:1:1: \\let not understood"},
  };
  for (const auto& c : cases) {
    // The name passed here is what notes begin with. It is separate from place::file, which stays
    // empty for the document itself.
    latex::document d = latex::read_document(c.text, "d.tex");
    EXPECT_TRUE(d.formulas.empty()) << c.text;
    ASSERT_EQ(d.notes.size(), 1u) << c.text;
    EXPECT_EQ(d.notes[0], c.note);
  }
}

// A command and the single definition it must become. One definition may hold several \def
// commands in its string, as the optional argument and paired delimiter rows do.
struct definition_case {
  const char* name;
  const char* text;
  const char* tex;  // the one definition KaTeX is given
};

// With an optional argument, the macro looks for "[" and hands over to a helper that requires one.
// \Xtop[Y]{a} reaches \Xtop@mdopt[Y]{a} and gives Y^{a}; \Xtop{a} has the default put in as [{X}]
// and gives X^{a}. The braces around the default keep a "]" inside it from ending the argument
// early. The paired delimiter branches three ways: \abs*{x} uses \left and \right, \abs[\big]{x}
// puts \big before both delimiters, and \abs{x} leaves them at plain size.
const definition_case definition_cases[] = {
    {"newcommand", "\\newcommand{\\R}{\\mathbb{R}}", "\\def\\R{\\mathbb{R}}"},
    {"newcommand starred, arguments", "\\newcommand*{\\f}[2]{#1+#2}", "\\def\\f#1#2{#1+#2}"},
    {"body without braces", "\\newcommand\\sheaf\\mathscr", "\\def\\sheaf{\\mathscr}"},
    {"renewcommand", "\\renewcommand{\\in}{\\text{in}}", "\\def\\in{\\text{in}}"},
    {"providecommand", "\\providecommand{\\G}[1]{g_#1}", "\\providecommand{\\G}[1]{g_#1}"},
    {"optional argument",
     "\\newcommand{\\Xtop}[2][X]{#1^{#2}}",
     "\\def\\Xtop{\\@ifnextchar[{\\Xtop@mdopt}{\\Xtop@mdopt[{X}]}}\\def\\Xtop@mdopt[#1]#2{#1^{#2}}"},
    {"comments in a body", "\\newcommand{\\s}{a% note\n b}", "\\def\\s{a b}"},
    {"def", "\\def\\a{b}", "\\def\\a{b}"},
    {"def with parameters", "\\def\\p#1#2{(#1,#2)}", "\\def\\p#1#2{(#1,#2)}"},
    {"gdef", "\\gdef\\q{r}", "\\gdef\\q{r}"},
    {"let", "\\let\\bar\\overline", "\\let\\bar=\\overline"},
    {"let with =", "\\let\\x = \\y", "\\let\\x=\\y"},
    {"math operator", "\\DeclareMathOperator{\\Tr}{Tr}", "\\def\\Tr{\\operatorname{Tr}}"},
    {"math operator with limits", "\\DeclareMathOperator*\\argmax{arg\\,max}",
     "\\def\\argmax{\\operatorname*{arg\\,max}}"},
    {"paired delimiter", "\\DeclarePairedDelimiter{\\abs}{\\lvert}{\\rvert}",
     "\\def\\abs{\\@ifstar{\\abs@mdstar}{\\@ifnextchar[{\\abs@mdsize}{\\abs@mdplain}}}"
     "\\def\\abs@mdstar#1{\\left\\lvert #1\\right\\rvert }"
     "\\def\\abs@mdsize[#1]#2{\\mathopen{#1\\lvert}#2\\mathclose{#1\\rvert}}"
     "\\def\\abs@mdplain#1{\\mathopen{\\lvert}#1\\mathclose{\\rvert}}"},
};

TEST(LatexDocument, Definitions) {
  for (const definition_case& c : definition_cases) {
    latex::document d = latex::read_document(c.text, "d.tex");
    ASSERT_EQ(d.definitions.size(), 1u) << c.name;
    EXPECT_EQ(d.definitions[0].tex, c.tex) << c.name;
    // An empty list of notes shows that the command was understood in full, not merely that some
    // definition came out of it.
    EXPECT_TRUE(d.notes.empty()) << c.name;
  }
}

// A formula's definitions field is a count, so those in force for it are the first that many
// entries of document::definitions. Here \a from the preamble precedes $x$ (1), \b comes before
// $y$ (2) and \c before $w$ (3).
TEST(LatexDocument, DefinitionsInForceFollowTheText) {
  latex::document d = latex::read_document(
      "\\newcommand\\a{1}\n\\begin{document}$x$\\def\\b{2}$y$\\newcommand{\\c}{$z$}$w$", "d");
  ASSERT_EQ(d.formulas.size(), 3u);  // the $z$ in a body is not a formula
  EXPECT_EQ(d.formulas[0].definitions, 1u);
  EXPECT_EQ(d.formulas[1].definitions, 2u);
  EXPECT_EQ(d.formulas[2].definitions, 3u);
  EXPECT_EQ(d.formulas[2].tex, "w");
  EXPECT_EQ(d.definitions[1].at.line, 2);
}

// A reader over files in memory, named as found ("NAME.tex" first, then NAME).
latex::file_reader memory_reader(const std::map<std::string, std::string>& files) {
  // The map is captured by copy, because callers pass temporaries that are gone by the time the
  // reader runs.
  return [files](const std::string& name) {
    latex::included got;
    // Set before the search: kind starts out as missing, so when neither candidate is found the
    // result already carries its reason.
    got.why = "no such file";
    // The name reported is the key that matched, not the name asked for. "a" finds "a.tex" at
    // once, and "a.tex" finds it after trying "a.tex.tex", so both yield the same file name, which
    // loop detection depends on.
    for (const std::string& candidate : {name + ".tex", name}) {
      auto it = files.find(candidate);
      if (it == files.end()) continue;
      got.kind = latex::included::read;
      got.file = candidate;
      got.text = it->second;
      break;
    }
    return got;
  };
}

// Follows reading into files and back. The definition from preamble.tex counts for the $\R$ after
// it, and the formula of chapters/one falls between the two of the main text.
TEST(LatexDocument, InputFiles) {
  latex::document d = latex::read_document(
      "\\input{preamble}\n\\begin{document}\n$\\R$ \\include{chapters/one}\n\\input missing "
      "$z$\n",
      "main.tex",
      memory_reader({{"preamble.tex", "\\newcommand\\R{\\mathbb R}\n"},
                     {"chapters/one", "text\n $y$"}}));
  ASSERT_EQ(d.definitions.size(), 1u);
  ASSERT_EQ(d.formulas.size(), 3u);
  EXPECT_EQ(d.formulas[0].tex, "\\R");
  EXPECT_EQ(d.formulas[0].definitions, 1u);
  EXPECT_EQ(d.formulas[1].tex, "y");
  EXPECT_EQ(d.formulas[1].at.file, "chapters/one");
  // Lines and columns start afresh in an included file: $y$ is on its second line after one space.
  EXPECT_EQ(d.formulas[1].at.line, 2);
  EXPECT_EQ(d.formulas[1].at.column, 2);
  EXPECT_EQ(d.formulas[2].tex, "z");
  // After an include ends, places belong to the document again. The missing file before $z$ costs
  // a note but does not stop the reading.
  EXPECT_EQ(d.formulas[2].at.file, "");
  ASSERT_EQ(d.notes.size(), 1u);
  EXPECT_EQ(d.notes[0],
            "main.tex:4:1: cannot read missing (no such file); its formulas and macros are left out");
  EXPECT_TRUE(d.error.empty());
}

// A file that includes itself, at once or through others, would never end in LaTeX:
// the document is an error, whatever the names that reach the file.
TEST(LatexDocument, IncludeLoopsAreErrors) {
  // Every case reads the same document, which inputs a and then ch. In the third there is no
  // a.tex, so that input is merely missing and reading goes on to ch.tex, which leads back to the
  // document.
  struct {
    const char* name;
    std::map<std::string, std::string> files;
    // Lets the third case be seen as a loop: main.tex is recognised by this name, since its text
    // in the map is empty and would include nothing.
    const char* self;
    const char* error;
  } cases[] = {
      {"itself", {{"a.tex", "$x$ \\input{a}"}}, "",
       "a.tex:1:5: \\input a: a.tex includes itself; LaTeX would never end"},
      {"through another, named two ways",
       {{"a.tex", "\\input b"}, {"b.tex", "\n\\input{./a.tex}"}}, "",
       "b.tex:2:1: \\input ./a.tex: a.tex includes itself; LaTeX would never end"},
      {"the document itself", {{"ch.tex", "\\input{main}"}, {"main.tex", ""}}, "main.tex",
       "ch.tex:1:1: \\input main: main.tex includes itself; LaTeX would never end"},
  };
  for (const auto& c : cases) {
    // The reader names "./a.tex" as "a.tex", as a real one does.
    latex::file_reader plain = memory_reader(c.files);
    latex::file_reader reader = [plain](const std::string& name) {
      // Strips a leading "./" so that two spellings reach one file name. Otherwise "./a.tex" would
      // not be found in the map and the second case would give a note in place of the error.
      return plain(name.rfind("./", 0) == 0 ? name.substr(2) : name);
    };
    latex::document d = latex::read_document("$p$\n\\input{a}\\input{ch}", "main.tex", reader,
                                             c.self);
    EXPECT_EQ(d.error, c.error) << c.name;
    // $p$ stands before the loop, yet it is not returned: an error leaves the document without
    // formulas.
    EXPECT_TRUE(d.formulas.empty()) << c.name;
  }
  // The same file twice, one after the other, is no loop.
  latex::document d = latex::read_document("\\input{a}\\input{a}", "main.tex",
                                           memory_reader({{"a.tex", "$x$"}}));
  EXPECT_EQ(d.error, "");
  // The file is read anew at each \input, so its one formula appears twice.
  EXPECT_EQ(d.formulas.size(), 2u);
}

// Unlike a missing file, a refused one stops the document: the reader's reason becomes the error,
// after the place and the command, and neither $x$ before it nor $y$ after it is returned.
TEST(LatexDocument, RefusedIncludeIsTheDocumentsError) {
  latex::file_reader reader = [](const std::string&) {
    latex::included got;
    got.kind = latex::included::refused;
    got.why = "past the limit";
    return got;
  };
  latex::document d = latex::read_document("$x$\n  \\input{big} $y$", "main.tex", reader);
  EXPECT_EQ(d.error, "main.tex:2:3: \\input big: past the limit");
  EXPECT_TRUE(d.formulas.empty());
}

}  // namespace
