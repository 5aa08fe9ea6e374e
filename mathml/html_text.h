// HTML pages rewritten into text that libxml2's HTML parser reads as a browser
// would, with a map back to the page's own offsets.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mathml/prose_word.h"

namespace mathml {

/// A rewritten page. No line end moves: every rewrite stays within one line.
struct html_text {
  std::string text;
  /// (offset in text, offset in the page) at each point after which the two advance
  /// together again, in increasing order; the first is (0, 0).
  std::vector<std::pair<std::size_t, std::size_t>> marks;

  /// The page offset of text offset at (one outside any rewritten span).
  std::size_t page_offset(std::size_t at) const;
};

/// Rewrites a UTF-8 page where libxml2 and browsers differ:
///   - named references by the HTML5 table (the longest legacy name when there is
///     no exact one) become numeric ones, and any other "&" a literal one;
///   - outside <math>, the content of the raw-text and escapable raw-text elements
///     (script, style, xmp, iframe, noembed, noframes, title, textarea, and
///     plaintext to the end) is text: its '<' is written "&lt;";
///   - inside <math> (foreign content), <![CDATA[...]]> is its text, escaped;
///   - a '<' in an attribute value is written "&lt;", so that each start tag's
///     '<' is the last one before the parser reports it.
html_text rewrite_html(std::string_view page);

/// The prose of an XHTML or HTML page: its words outside <math>, comments, script and
/// style, character references read as the characters they stand for, markup
/// dropped; a paragraph ends at a blank line and at each start and end of a block
/// element (p, div, li, h1, br, table, ...).
std::vector<prose_word> markup_prose(std::string_view page);

}  // namespace mathml
