// MathML documents as element trees: every <math> element of an XML or HTML file,
// with its elements' names, attributes, text and positions, before any conversion.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mathml {

/// How a document is parsed: XML (MathML, XHTML) or HTML (bare "&" is literal).
enum class syntax { xml, html };

/// One element, as written in the document.
struct node {
  std::string name;  // local name, lower case
  std::vector<std::pair<std::string, std::string>> attributes;  // in document order
  std::string text;  // the character data directly inside it, concatenated
  std::int32_t parent = -1;  // index in formula::nodes; -1 for the <math> element
  std::uint32_t end = 0;     // one past the index of the last node of its subtree
  std::int32_t line = 0, column = 0;  // where its start tag's '<' stands (1-based;
                                      // columns count characters)
  std::int32_t end_line = 0;          // the line of the last character of the element
};

/// One <math> element: its nodes in document order (pre-order), nodes[0] the <math>
/// element itself. Children of node i are i+1, then each next at the previous
/// child's end, up to node i's end. Flat, so that any depth is safe to keep and free.
struct formula {
  std::vector<node> nodes;
};

/// Every <math> element of a document, in document order (a <math> inside another
/// is part of the outer one).
struct document {
  std::vector<formula> formulas;
  std::int32_t last_line = 1;  // the line the document ends on (after its last line end)
};

/// Parses a whole document, in the encoding it declares (UTF-8 by default). On
/// failure returns nothing and sets error to "LINE: what", and *html_like (when
/// given) to whether the error is one typical of an HTML page read as XML (an
/// unquoted or empty attribute, a bare "&", an unclosed <br>). Throws
/// std::bad_alloc when memory runs out, in libxml2 as well.
std::optional<document> parse(std::string_view text, syntax kind, std::string& error,
                              bool* html_like = nullptr);

}  // namespace mathml
