// Every <math> element of a document as an expression, in document order.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mathml/convert.h"

/// One formula of a document: its expression (math_line: where it starts) and the
/// value of its id attribute ("" when it has none).
struct formula_entry {
  mathml::expression expr;
  std::string id;
};

/// Every <math> element of text; a <math> inside another is part of the outer one.
/// On failure returns nothing and sets error to "LINE: what", as mathml::convert.
std::optional<std::vector<formula_entry>> formulas_of(std::string_view text,
                                                      mathml::syntax kind, std::string& error);

/// How many outermost <math> elements text holds, without converting them.
std::size_t count_formulas(std::string_view text);
