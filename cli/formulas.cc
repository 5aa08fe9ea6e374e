// Every <math> element of a document as an expression.
//
// The document is checked by converting it whole (which also gives the first
// formula); each further <math> element is then cut out with its lines kept and
// converted on its own.
#include "cli/formulas.h"

#include <cctype>

namespace {

bool name_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' ||
         c == ':';
}

bool ends_name(std::string_view t, std::size_t at) {
  return at >= t.size() || !name_char(t[at]);
}

bool equal_lower(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
  return true;
}

// One element cut out of the text: [start, end), its qualified name and its id.
struct span {
  std::size_t start, end;
  std::string qname, id;
};

// The tag name starting at i (after '<' or "</").
std::string_view name_at(std::string_view t, std::size_t i) {
  std::size_t j = i;
  while (j < t.size() && name_char(t[j])) ++j;
  return t.substr(i, j - i);
}

bool is_math(std::string_view qname) {
  std::size_t colon = qname.rfind(':');
  return equal_lower(colon == std::string_view::npos ? qname : qname.substr(colon + 1), "math");
}

// The end of the tag that starts at i, one past its '>' (quotes respected).
std::size_t tag_end(std::string_view t, std::size_t i) {
  char quote = 0;
  for (; i < t.size(); ++i) {
    if (quote) {
      if (t[i] == quote) quote = 0;
    } else if (t[i] == '"' || t[i] == '\'') {
      quote = t[i];
    } else if (t[i] == '>') {
      return i + 1;
    }
  }
  return t.size();
}

std::string id_of(std::string_view tag) {
  for (std::size_t i = 0; (i = tag.find("id", i)) != std::string_view::npos; i += 2) {
    if (i == 0 || !std::isspace(static_cast<unsigned char>(tag[i - 1])) || !ends_name(tag, i + 2))
      continue;
    std::size_t j = i + 2;
    while (j < tag.size() && std::isspace(static_cast<unsigned char>(tag[j]))) ++j;
    if (j >= tag.size() || tag[j] != '=') continue;
    ++j;
    while (j < tag.size() && std::isspace(static_cast<unsigned char>(tag[j]))) ++j;
    if (j >= tag.size() || (tag[j] != '"' && tag[j] != '\'')) continue;
    std::size_t close = tag.find(tag[j], j + 1);
    if (close == std::string_view::npos) return "";
    return std::string(tag.substr(j + 1, close - j - 1));
  }
  return "";
}

// Every outermost <math> element, skipping comments, CDATA and declarations.
std::vector<span> math_spans(std::string_view t) {
  std::vector<span> out;
  int depth = 0;
  std::string qname;
  for (std::size_t i = 0; (i = t.find('<', i)) != std::string_view::npos;) {
    if (t.compare(i, 4, "<!--") == 0) {
      std::size_t e = t.find("-->", i + 4);
      i = e == std::string_view::npos ? t.size() : e + 3;
      continue;
    }
    if (t.compare(i, 9, "<![CDATA[") == 0) {
      std::size_t e = t.find("]]>", i + 9);
      i = e == std::string_view::npos ? t.size() : e + 3;
      continue;
    }
    bool closing = i + 1 < t.size() && t[i + 1] == '/';
    std::string_view name = name_at(t, i + (closing ? 2 : 1));
    std::size_t end = tag_end(t, i + 1);
    if (name.empty() || !is_math(name) || (depth && name != qname)) {
      i = end;
      continue;
    }
    bool empty = !closing && end >= 2 && t[end - 2] == '/';
    if (!closing && depth++ == 0) {
      qname = std::string(name);
      out.push_back({i, end, qname, id_of(t.substr(i, end - i))});
    }
    if ((closing || empty) && depth > 0 && --depth == 0) out.back().end = end;
    i = end;
  }
  return out;
}

std::int32_t line_at(std::string_view t, std::size_t at) {
  std::int32_t line = 1;
  for (std::size_t i = 0; i < at; ++i) line += t[i] == '\n';
  return line;
}

}  // namespace

std::optional<std::vector<formula_entry>> formulas_of(std::string_view text,
                                                      mathml::syntax kind, std::string& error) {
  std::optional<mathml::expression> first = mathml::convert(text, kind, error);
  if (!first) return std::nullopt;
  std::vector<span> spans = math_spans(text);
  std::vector<formula_entry> out;
  out.push_back({std::move(*first), spans.empty() ? "" : spans[0].id});
  std::int32_t line = 1;
  std::size_t counted = 0;
  for (std::size_t k = 1; k < spans.size(); ++k) {
    const span& s = spans[k];
    line += line_at(text.substr(counted, s.start - counted), s.start - counted) - 1;
    counted = s.start;
    // Blank lines before the element keep its lines those of the document.
    std::string piece(static_cast<std::size_t>(line - 1), '\n');
    std::string_view body = text.substr(s.start, s.end - s.start);
    std::size_t colon = s.qname.rfind(':');
    std::string declare = colon == std::string::npos ? "xmlns" : "xmlns:" + s.qname.substr(0, colon);
    std::size_t tag = tag_end(body, 1);
    if (kind == mathml::syntax::xml && body.substr(0, tag).find(declare + "=") == std::string_view::npos) {
      // The element relies on a namespace declared further out.
      std::size_t after = 1 + s.qname.size();
      piece += body.substr(0, after);
      piece += " " + declare + "=\"http://www.w3.org/1998/Math/MathML\"";
      piece += body.substr(after);
    } else {
      piece += body;
    }
    std::optional<mathml::expression> e = mathml::convert(piece, kind, error);
    if (!e) return std::nullopt;
    out.push_back({std::move(*e), s.id});
  }
  return out;
}

std::size_t count_formulas(std::string_view text) { return math_spans(text).size(); }
