// LaTeX in: formulas and whole documents converted to MathML by KaTeX, run as a
// separate program (mathml/katex.h), then converted as MathML files are.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mathml/convert.h"
#include "mathml/latex_document.h"

/// The MathML that KaTeX makes of tex (display mode, errors thrown, MathML output
/// only). A formula wrapped in $...$, $$...$$, \[...\] or \(...\) is unwrapped
/// first. On failure returns nothing and sets error to one line: "TeX: " and
/// KaTeX's message for an error in the formula, else what kept the converter from
/// running (with the package to install when it is missing).
///
/// The converter and its settings are those of latex::run_katex.
std::optional<std::string> latex_to_mathml(const std::string& tex, std::string& error);

/// The expression of a LaTeX formula: KaTeX's MathML converted as a MathML file
/// is, with lines from the TeX text, which KaTeX does not give: every label
/// takes the line of the formula's first character that is not white space, every
/// closer that of its last. On failure error is "NAME: what".
std::optional<mathml::expression> convert_latex(const std::string& tex, const std::string& name,
                                                std::string& error,
                                                const mathml::convert_options& options = {});

namespace mathml {

/// Every formula of a LaTeX document, converted.
struct latex_formulas {
  /// As convert_all gives a MathML file's: per formula the MathML KaTeX made (every
  /// node placed at the formula's opening delimiter, closers on the line of its
  /// closing one), its tokens, and its \label as id. A formula KaTeX cannot convert
  /// is one leaf, its TeX text without white space, in an mtext.
  std::vector<converted> formulas;
  /// Per formula, where it is (in the document or an \input file) and its TeX.
  std::vector<latex::formula> sources;
  /// One line each, "NAME:LINE:COLUMN: what": formulas KaTeX cannot convert (with its
  /// reason), definitions it cannot make, files that cannot be read.
  std::vector<std::string> notes;
  /// Each formula KaTeX cannot convert: its index in formulas, the index of its note
  /// in notes, and the converter's reason.
  struct unconverted_formula {
    std::size_t formula, note;
    std::string reason;
  };
  std::vector<unconverted_formula> unconverted;
};

/// Reads a .tex document (see latex::read_document) named path, with \input files
/// from include_dir (by default the directory of path; names that are absolute or
/// hold ".." are not read), and converts all its formulas in one converter run. On
/// failure (the converter cannot run) returns nothing and sets error to "NAME: what".
std::optional<latex_formulas> convert_latex_document(std::string_view text,
                                                     const std::string& path,
                                                     std::string& error,
                                                     const convert_options& options = {},
                                                     const std::string& include_dir = "");

}  // namespace mathml
