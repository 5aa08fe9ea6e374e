// LaTeX in: formulas and whole documents converted to MathML by KaTeX, run as a
// separate program (frontends/katex.h), then converted as MathML files are.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/converted_formulas.h"
#include "mathml/convert.h"
#include "frontends/latex_document.h"

/// The MathML that KaTeX makes of tex (display mode, errors thrown, MathML output
/// only). A formula wrapped in $...$, $$...$$, \[...\] or \(...\) is unwrapped
/// first. On failure returns nothing and sets error to one line: "TeX: " and
/// KaTeX's message for an error in the formula, else what kept the converter from
/// running (with the package to install when it is missing). The formula goes
/// through the rewrites of frontends/latex_rewrites.h first; the control sequences
/// KaTeX drew as named symbols go to unknown when given.
///
/// The converter and its settings are those of latex::run_katex.
/// max_output bounds the converter's output (0: its own bound).
std::optional<std::string> latex_to_mathml(const std::string& tex, std::string& error,
                                           std::vector<std::string>* unknown = nullptr,
                                           std::size_t max_output = 0);

/// The expression of a LaTeX formula: KaTeX's MathML converted as a MathML file
/// is, with lines from the TeX text, which KaTeX does not give: every label
/// takes the line of the formula's first character that is not white space, every
/// closer that of its last. On failure error is "NAME: what".
std::optional<mathml::expression> convert_latex(const std::string& tex, const std::string& name,
                                                std::string& error,
                                                const mathml::convert_options& options = {},
                                                std::vector<std::string>* unknown = nullptr);

namespace mathml {

/// Reads a .tex document (see latex::read_document) named path, with \input files
/// through files.include (none without one; files.self as it names the document) and
/// the macros of the .sty and .cls files it loads from files.folder (by default the
/// directory of path) or TEXINPUTS (frontends/latex_packages.h), and converts all its
/// formulas, rewritten (frontends/latex_rewrites.h), in one converter run, its output
/// within options.converter_output. A formula KaTeX cannot convert is one leaf, its
/// TeX text without white space, in an mtext, with a note. Labels (\label) are the
/// formulas' ids; a formula of an included file names it. On failure (the document
/// cannot be read, the converter cannot run) returns nothing and sets error to "NAME:
/// what".
std::optional<frontends::document_formulas> convert_latex_document(std::string_view text,
                                                     const std::string& path,
                                                     std::string& error,
                                                     const convert_options& options = {},
                                                     const frontends::document_files& files = {});

}  // namespace mathml
