// LaTeX in: formulas converted to MathML by KaTeX, run as a separate program.
#pragma once

#include <optional>
#include <string>

#include "mathml/convert.h"

/// The MathML that KaTeX makes of tex (display mode, errors thrown, MathML output
/// only). A formula wrapped in $...$, $$...$$, \[...\] or \(...\) is unwrapped
/// first. On failure returns nothing and sets error to one line: "TeX: " and
/// KaTeX's message for an error in the formula, else what kept the converter from
/// running (with the package to install when it is missing).
///
/// The converter is node with the katex module (the Debian package katex); the
/// environment variable MATHDIFF_LATEX_CONVERTER names another program to run in
/// its place (TeX on standard input, MathML on standard output, status 1 and the
/// message on standard error for an error in the formula), and
/// MATHDIFF_LATEX_TIMEOUT its time limit in seconds (default 30).
std::optional<std::string> latex_to_mathml(const std::string& tex, std::string& error);

/// The expression of a LaTeX formula: KaTeX's MathML converted as a MathML file
/// is, with lines from the TeX text, which KaTeX does not give: every label
/// takes the line of the formula's first character that is not white space, every
/// closer that of its last. On failure error is "NAME: what".
std::optional<mathml::expression> convert_latex(const std::string& tex, const std::string& name,
                                                std::string& error,
                                                const mathml::convert_options& options = {});
