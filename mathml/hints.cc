// The shapes of the inputs people give by mistake.
#include "mathml/hints.h"

#include <vector>

namespace mathml {

namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Three lists as the token mode reads them: two ended by ".", the last by "-1".
bool looks_like_tokens(std::string_view text) {
  int stops = 0;
  std::string_view last;
  for (std::size_t i = 0; i < text.size();) {
    while (i < text.size() && is_space(text[i])) ++i;
    std::size_t start = i;
    while (i < text.size() && !is_space(text[i])) ++i;
    if (i == start) break;
    last = text.substr(start, i - start);
    stops += last == ".";
  }
  return stops == 2 && last == "-1";
}

// TeX: not markup, and a "$" or a "\command".
bool looks_like_latex(std::string_view text) {
  std::size_t first = 0;
  while (first < text.size() && is_space(text[first])) ++first;
  if (first < text.size() && text[first] == '<') return false;
  for (std::size_t i = first; i < text.size(); ++i)
    if (text[i] == '$' || (text[i] == '\\' && i + 1 < text.size() && is_alpha(text[i + 1])))
      return true;
  return false;
}

}  // namespace

std::string hint(std::string_view text, const std::string& path, bool html_like) {
  if (looks_like_tokens(text)) return "; the file looks like token lists; use mathdiff < " + path;
  if (looks_like_latex(text)) return "; the file looks like LaTeX; use --latex";
  if (html_like) return "; if this is an HTML page, use --html-input";
  return "";
}

}  // namespace mathml
