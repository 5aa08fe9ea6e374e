// Format detection from the start of a document.
#include "mathml/detect.h"

#include <optional>
#include <string>

#include "mathml/classes.h"
#include "mathml/encoding.h"

namespace mathml {

namespace {

// The markup at the start of s: "<name" in lower case followed by a space, '>' or
// '/', up to its '>' (all of s when there is none).
std::string tag_at(std::string_view s, std::string_view name) {
  if (s.size() <= name.size() || ascii_lower(s.substr(0, name.size())) != name) return "";
  char next = s[name.size()];
  if (!is_markup_space(next) && next != '>' && next != '/') return "";
  return ascii_lower(s.substr(0, s.find('>')));
}

}  // namespace

syntax syntax_for(std::string_view path) {
  std::string p = ascii_lower(path);
  auto ends = [&](std::string_view s) {
    return p.size() >= s.size() && p.compare(p.size() - s.size(), s.size(), s) == 0;
  };
  return ends(".html") || ends(".htm") ? syntax::html : syntax::xml;
}

bool is_html_page(std::string_view text) {
  if (text.substr(0, 3) == "\xef\xbb\xbf") text.remove_prefix(3);
  auto skip = [&](std::string_view end) {
    std::size_t at = text.find(end);
    text.remove_prefix(at == std::string_view::npos ? text.size() : at + end.size());
  };
  bool html_doctype = false;
  while (!text.empty()) {
    if (is_markup_space(text[0])) {
      text.remove_prefix(1);
    } else if (text.substr(0, 4) == "<!--") {
      skip("-->");
    } else if (text.substr(0, 2) == "<?") {
      skip("?>");
    } else if (std::string doctype = tag_at(text, "<!doctype"); !doctype.empty()) {
      std::string_view rest = std::string_view(doctype).substr(9);
      while (!rest.empty() && is_markup_space(rest[0])) rest.remove_prefix(1);
      html_doctype = doctype.find("xhtml") == std::string::npos && rest.substr(0, 4) == "html" &&
                     (rest.size() == 4 || is_markup_space(rest[4]));
      skip(">");
    } else {
      std::string root = tag_at(text, "<html");
      if (root.empty()) return html_doctype;
      return html_doctype || root.find("http://www.w3.org/1999/xhtml") == std::string::npos;
    }
  }
  return html_doctype;
}

syntax detect(std::string_view path, std::string_view text) {
  if (syntax_for(path) == syntax::html) return syntax::html;
  // A page in UTF-16 or UTF-32 is looked at as characters; its start is enough.
  std::string decoded, error;
  if (std::string code = encoding_of(text, syntax::xml);
      code.rfind("utf-16", 0) == 0 || code.rfind("utf-32", 0) == 0) {
    std::optional<std::string> start = to_utf8(text.substr(0, 4096), syntax::html, error);
    if (start) text = decoded = std::move(*start);
  }
  return is_html_page(text) ? syntax::html : syntax::xml;
}

}  // namespace mathml
