// The table of notations.
#include "frontends/notations.h"

#include "frontends/asciimath.h"
#include "mathml/html_text.h"
#include "frontends/latex.h"

namespace frontends {

namespace {

// ASCII letters only, whatever the locale; unlike tex::is_letter, "@" does not count.
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// TeX: not markup, and a "$", a "\command", a "^" or a "_" outside any markup.
bool looks_like_latex(std::string_view text) {
  std::size_t first = 0;
  while (first < text.size() && is_text_space(text[first])) ++first;
  // Text whose first visible character is "<" counts as markup as a whole, so "<p>$x$</p>" is not
  // taken for LaTeX.
  if (first < text.size() && text[first] == '<') return false;
  bool in_tag = false;
  for (std::size_t i = first; i < text.size(); ++i) {
    char c = text[i];
    if (in_tag) {
      in_tag = c != '>';
    } else if (c == '<' && i + 1 < text.size() && (is_alpha(text[i + 1]) || text[i + 1] == '/')) {
      // A "<" opens a tag only before a letter or "/", so in "a < b_1" the scan goes on and finds
      // the "_", while the "$" in "see <a href='$'>" is skipped. A tag that is never closed hides
      // the rest of the text.
      in_tag = true;
    } else if (c == '$' || c == '^' || c == '_' ||
               (c == '\\' && i + 1 < text.size() && is_alpha(text[i + 1]))) {
      return true;
    }
  }
  return false;
}

// Has exactly the signature of document_reader, so that the latex row can hold it as a plain
// function pointer.
std::optional<document_formulas> latex_document(std::string_view text, const std::string& path,
                                                std::string& error,
                                                const mathml::convert_options& options,
                                                const document_files& files) {
  return mathml::convert_latex_document(text, path, error, options, files);
}

// Initializers must follow the order of the fields in notation; a field left out keeps its empty
// or null default, which readers of the table take as "does not apply". A row sets either markup
// or both readers. The order of rows matters too: LaTeX is tested for hints before AsciiMath.
const notation rows[] = {
    {.name = "xml", .title = "MathML", .flag = "--xml-input", .help = "read both files as XML",
     .text_key = "markup", .markup = mathml::syntax::xml, .read_prose = mathml::markup_prose},
    {.name = "html", .title = "HTML", .flag = "--html-input",
     .help = "read both files as HTML pages", .text_key = "markup",
     .markup = mathml::syntax::html, .read_prose = mathml::markup_prose},
    {.name = "latex", .title = "LaTeX", .flag = "--latex",
     .help = "SOURCE and TARGET are LaTeX documents (their formulas, with their own macros "
             "and \\input files) or, without math in them, formulas; converted by KaTeX",
     .extension = ".tex", .formula_text = true, .text_key = "tex", .read_formula = convert_latex,
     .read_document = latex_document,
     .evidence = "a \"$\", a \"\\command\", a \"^\" or a \"_\" outside markup",
     .looks_like = looks_like_latex, .read_prose = latex::body_prose},
    {.name = "asciimath", .title = "AsciiMath", .flag = "--asciimath",
     .help = "SOURCE and TARGET are documents whose formulas stand between backticks or, "
             "without any, formulas; converted by MathJax",
     .formula_text = true, .text_key = "asciimath", .read_formula = convert_asciimath,
     .read_document = convert_asciimath_document, .evidence = "a formula between backticks",
     .looks_like = looks_like_asciimath},
};

}  // namespace

// The span and the pointers returned below refer to this static table, so they stay valid while
// the program runs and nobody frees them.
std::span<const notation> notations() { return rows; }

const notation* find_notation(std::string_view name) {
  // The match is exact and case-sensitive.
  for (const notation& n : rows)
    if (n.name == name) return &n;
  return nullptr;
}

const notation* notation_of_file(std::string_view path) {
  // Every path ends with "", so rows without an extension must be passed over first. The path must
  // also be longer than the extension: "a.tex" (5 characters against 4) matches, ".tex" alone does
  // not.
  for (const notation& n : rows)
    if (!n.extension.empty() && path.size() > n.extension.size() && path.ends_with(n.extension))
      return &n;
  return nullptr;
}

std::string in_words(const std::vector<std::string>& words, std::string_view last) {
  std::string out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    // The last word takes the joining word instead of a comma: "a", then ", b", then " or c". A
    // single word is also the last, but i > 0 keeps it bare.
    if (i > 0 && i + 1 == words.size()) out.append(" ").append(last).append(" ");
    else if (i > 0) out.append(", ");
    out.append(words[i]);
  }
  return out;
}

// Both parameters are plain function pointers, so a lambda passed here cannot capture anything.
// value must not be null; it is called only for rows that pass the filter.
std::vector<std::string> listed(std::string (*value)(const notation& n),
                                bool (*only)(const notation& n)) {
  std::vector<std::string> out;
  for (const notation& n : rows)
    if (!only || only(n)) out.push_back(value(n));
  return out;
}

}  // namespace frontends
