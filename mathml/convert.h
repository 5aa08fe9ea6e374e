// The MathML front end: a <math> element as a token forest with one source line
// per token.
//
//   - the <math> root is dropped; its children form the forest;
//   - every other element becomes "<" + local name in lower case + ">", its
//     children, then the closer "@";
//   - the token elements mi, mn, mo, mtext and ms become one leaf: their whole text
//     content with all white space removed (an empty one gives its own tag), then
//     "@"; a lone "." is written "\." and a text starting with "@" gets a leading "\";
//   - semantics is replaced by its first child that is not annotation or
//     annotation-xml; the annotations are dropped with their content;
//   - an mglyph inside a token element contributes its alt text; the mathvariant
//     in force (the token element's own, else that of the nearest enclosing mstyle
//     or math element; "normal" stops it) styles the leaf's characters as the
//     Mathematical Alphanumeric Symbols do (mathml/variants.h);
//   - other attributes (unless kept), comments and processing instructions are
//     ignored;
//   - a label takes the line on which its start tag begins, a closer the line on
//     which its element ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mathml/detect.h"
#include "mathml/document.h"
#include "mathml/normalise.h"
#include "model/forest.h"

namespace mathml {

/// A converted expression: tokens and, per token, its line in the document.
struct expression {
  forest tokens;
  ints lines;
  /// Per token, the index in formula::nodes of the element it comes from (a label
  /// and its closer point at the same element).
  std::vector<std::int32_t> origin;
  std::int32_t math_line = 0;      // where the <math> start tag begins
  std::int32_t math_end_line = 0;  // where the <math> element ends
};

/// Choices in how a formula becomes tokens.
struct convert_options {
  normalisation normal;  // differences taken out (none by default)
  /// Attributes written into the labels of the elements that have them.
  std::vector<std::string> keep_attributes;
  /// For LaTeX: the bytes of MathML the converter may write (0: its own bound).
  std::size_t converter_output = 0;
  /// For convert_all: the bytes its formulas may hold (0: no limit); reading stops
  /// with formulas_too_large as soon as they pass it.
  std::size_t memory = 0;
};

/// Thrown when the formulas being read pass convert_options::memory.
struct formulas_too_large {
  std::size_t needed;  // what they held when reading stopped, at least
};

/// The tokens of one formula.
expression convert(const formula& f, const convert_options& options = {});

/// Converts the first <math> element of text. On failure returns nothing and sets
/// error to "LINE: what".
std::optional<expression> convert(std::string_view text, syntax kind, std::string& error,
                                  const convert_options& options = {});

/// One formula of a document: as it is written, as it is compared, and the value of
/// its id attribute ("" when it has none).
struct converted {
  formula source;
  expression expr;
  std::string id;
};

/// The bytes a formula's tokens, lines, origins and elements hold.
std::size_t held_bytes(const expression& e, const formula& source);

/// Every <math> element of text, the content of the file path, read as kind or,
/// without one, as detect() finds; a <math> inside another is part of the outer one,
/// and none at all is an error. On failure error is "LINE: what" and a hint when the
/// file looks like something else (see hint()); none, when given, is then set true
/// when the text was read and only holds no <math> element (no binary file).
std::optional<std::vector<converted>> convert_all(std::string_view text, const std::string& path,
                                                  std::optional<syntax> kind, std::string& error,
                                                  const convert_options& options = {},
                                                  bool* none = nullptr);

}  // namespace mathml
