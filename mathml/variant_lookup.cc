// Styled letters: lookups in the generated table, and the mathvariant in force.
#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "mathml/classes.h"
#include "mathml/variants.h"
#include "model/utf8.h"

namespace mathml {

namespace {

const char* const names[] = {"normal",
                             "bold",
                             "italic",
                             "bold-italic",
                             "double-struck",
                             "bold-fraktur",
                             "script",
                             "bold-script",
                             "fraktur",
                             "sans-serif",
                             "bold-sans-serif",
                             "sans-serif-italic",
                             "sans-serif-bold-italic",
                             "monospace"};

char32_t form_of(char32_t c, variant v) {
  const styled_form* end = styled_forms + styled_form_count;
  const styled_form* at = std::lower_bound(
      styled_forms, end, std::pair(v, c), [](const styled_form& f, std::pair<variant, char32_t> k) {
        return f.style < k.first || (f.style == k.first && f.base < k.second);
      });
  return at != end && at->style == v && at->base == c ? at->form : c;
}

const std::string* attribute(const node& n, std::string_view name) {
  for (const auto& [key, value] : n.attributes)
    if (key == name) return &value;
  return nullptr;
}

// The one character of a token's text (white space around it aside) that is slanted
// when an mi shows it by default: one with an italic form (Latin and Greek letters,
// dotless i and j, ∂, ∇ ...). Nothing for any other text.
std::optional<std::string> slanted_letter(std::string_view text) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  std::size_t i = 0;
  std::optional<char32_t> c = utf8::next(text, i);
  if (!c || i != text.size() || form_of(*c, variant::italic) == *c) return std::nullopt;
  return std::string(text);
}

}  // namespace

std::optional<variant> variant_named(std::string_view value) {
  while (!value.empty() && is_xml_space(value.front())) value.remove_prefix(1);
  while (!value.empty() && is_xml_space(value.back())) value.remove_suffix(1);
  for (std::size_t i = 0; i < std::size(names); ++i)
    if (value == names[i]) return static_cast<variant>(i);
  return std::nullopt;
}

std::string styled(std::string_view text, variant v) {
  if (v == variant::normal) return std::string(text);
  std::string out;
  out.reserve(text.size() * 2);
  for (std::size_t i = 0; i < text.size();) {
    std::size_t start = i;
    if (std::optional<char32_t> c = utf8::next(text, i))
      utf8::append(out, form_of(*c, v));
    else
      out.append(text.substr(start, i - start));
  }
  return out;
}

void show_tokens(formula& f) {
  // Per node, the mathvariant value its token children would inherit (nullptr:
  // none); parents come before children, so one pass fills it.
  std::vector<const std::string*> inherited(f.nodes.size(), nullptr);
  for (std::size_t i = 0; i < f.nodes.size(); ++i) {
    node& n = f.nodes[i];
    const std::string* up = n.parent >= 0 ? inherited[n.parent] : nullptr;
    const std::string* own = attribute(n, "mathvariant");
    inherited[i] = own && (n.name == "mstyle" || n.name == "math") ? own : up;
    if (!is_token_element(n.name)) continue;
    const std::string* value = own ? own : up;
    variant v = value ? variant_named(*value).value_or(variant::normal) : variant::normal;
    // A single letter an mi slants by default: italic is that default, normal makes
    // it another leaf.
    bool upright = value && variant_named(*value) == variant::normal;
    bool italic = value && variant_named(*value) == variant::italic;
    if (n.name == "mi" && n.end == i + 1 && (upright || italic))
      if (std::optional<std::string> letter = slanted_letter(n.text)) {
        if (upright) n.text = *letter + upright_mark;
        continue;
      }
    for (std::size_t k = i; k < n.end; ++k) {
      node& inner = f.nodes[k];
      if (inner.name == "mglyph")
        if (const std::string* alt = attribute(inner, "alt")) inner.text = *alt + inner.text;
      inner.text = styled(inner.text, v);
    }
    if (n.end > i + 1) i = n.end - 1;
  }
}

}  // namespace mathml
