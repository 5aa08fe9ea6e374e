// Every <math> element of a document as an expression, in document order.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/json.h"
#include "mathml/convert.h"

/// One formula of a document (see mathml::converted).
using formula_entry = mathml::converted;

/// Per token of e, where the start tag of its element in f begins.
std::vector<place> places_of(const mathml::formula& f, const mathml::expression& e);

using formula_list = std::vector<formula_entry>;

/// Every <math> element of text, the content of file path, as mathml::convert_all
/// gives them; errors as the program words them for a file ("NAME:LINE: what" with
/// NAME as file_name gives it, and a hint).
std::optional<formula_list> file_formulas(const std::string& path, const std::string& text,
                                          std::string& error,
                                          std::optional<mathml::syntax> kind = std::nullopt,
                                          const mathml::convert_options& options = {});
