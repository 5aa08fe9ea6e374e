// The table of notations.
#include "frontends/notations.h"

#include "frontends/asciimath.h"
#include "mathml/latex.h"

namespace frontends {

namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// TeX: not markup, and a "$", a "\command", a "^" or a "_" outside any markup.
bool looks_like_latex(std::string_view text) {
  std::size_t first = 0;
  while (first < text.size() && is_text_space(text[first])) ++first;
  if (first < text.size() && text[first] == '<') return false;
  bool in_tag = false;
  for (std::size_t i = first; i < text.size(); ++i) {
    char c = text[i];
    if (in_tag) {
      in_tag = c != '>';
    } else if (c == '<' && i + 1 < text.size() && (is_alpha(text[i + 1]) || text[i + 1] == '/')) {
      in_tag = true;
    } else if (c == '$' || c == '^' || c == '_' ||
               (c == '\\' && i + 1 < text.size() && is_alpha(text[i + 1]))) {
      return true;
    }
  }
  return false;
}

std::optional<document_formulas> latex_document(std::string_view text, const std::string& path,
                                                std::string& error,
                                                const mathml::convert_options& options,
                                                const std::string& include_dir) {
  return mathml::convert_latex_document(text, path, error, options, include_dir);
}

const notation rows[] = {
    {"xml", "MathML", "--xml-input", false, "markup", mathml::syntax::xml, nullptr, nullptr, "",
     nullptr},
    {"html", "HTML", "--html-input", false, "markup", mathml::syntax::html, nullptr, nullptr, "",
     nullptr},
    {"latex", "LaTeX", "--latex", true, "tex", std::nullopt, convert_latex, latex_document,
     "a \"$\", a \"\\command\", a \"^\" or a \"_\" outside markup", looks_like_latex},
    {"asciimath", "AsciiMath", "--asciimath", true, "asciimath", std::nullopt, convert_asciimath,
     convert_asciimath_document, "a formula between backticks", looks_like_asciimath},
};

}  // namespace

std::span<const notation> notations() { return rows; }

const notation* find_notation(std::string_view name) {
  for (const notation& n : rows)
    if (n.name == name) return &n;
  return nullptr;
}

}  // namespace frontends
