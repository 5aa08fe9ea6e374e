// Classes of characters and elements that the MathML layer's parts share.
#pragma once

#include <string_view>

namespace mathml {

/// The white space of markup between names and attributes (HTML and XML alike).
inline bool is_markup_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

/// XML's white space (its S production): in attribute values and between elements.
inline bool is_xml_space(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

/// Whether text holds only XML white space.
inline bool is_xml_blank(std::string_view text) {
  for (char c : text)
    if (!is_xml_space(static_cast<unsigned char>(c))) return false;
  return true;
}

inline bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

/// The token elements, each of which becomes one leaf.
inline bool is_token_element(std::string_view name) {
  return name == "mi" || name == "mn" || name == "mo" || name == "mtext" || name == "ms";
}

/// Unicode white space: what the conversion removes from leaf text, since a token
/// never holds any.
inline bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0d) || (c >= 0x1c && c <= 0x20) || c == 0x85 || c == 0xa0 ||
         c == 0x1680 || (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 ||
         c == 0x202f || c == 0x205f || c == 0x3000;
}

}  // namespace mathml
