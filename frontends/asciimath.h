// AsciiMath in: formulas converted to MathML by MathJax's AsciiMath input (npm
// mathjax-full, installed by scripts/install-deps), run by node as a separate
// program (frontends/node_runner.h), then read as MathML files are. In a document,
// backticks mark the formulas (`x^2+1`); a text without any is one formula.
//
// MATHDIFF_ASCIIMATH_CONVERTER names another program to run in node's place, once
// per formula; MATHDIFF_ASCIIMATH_TIMEOUT sets the time limit in seconds (default 30).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/converted_formulas.h"
#include "mathml/convert.h"

namespace frontends {

/// The expression of an AsciiMath formula (one pair of backticks around it is
/// dropped), with lines from its text (see place_in_text). On failure error is
/// "NAME: what". unknown is cleared: AsciiMath reads every name.
std::optional<mathml::expression> convert_asciimath(const std::string& text,
                                                    const std::string& name, std::string& error,
                                                    const mathml::convert_options& options = {},
                                                    std::vector<std::string>* unknown = nullptr);

/// Every formula between backticks of a document named path, converted in one run;
/// a text without any is one formula (is_formula). A backtick never closed is a
/// note. On failure (the converter cannot run) returns nothing and sets error to
/// "NAME: what". AsciiMath includes no files: files is not used.
std::optional<document_formulas> convert_asciimath_document(
    std::string_view text, const std::string& path, std::string& error,
    const mathml::convert_options& options = {}, const document_files& files = {});

/// Whether text looks like AsciiMath: a formula between backticks.
bool looks_like_asciimath(std::string_view text);

}  // namespace frontends
