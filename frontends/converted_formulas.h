// What every front end that converts through MathML makes of a formula: the MathML
// read as a MathML file is, placed in the text the formula came from, and the
// shape a whole document's formulas take.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mathml/convert.h"
#include "frontends/latex_document.h"

namespace frontends {

/// The white space of a formula's or a document's text in a notation: the six ASCII
/// bytes C's isspace takes in the "C" locale.
inline bool is_text_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

/// Every formula of a document in some notation, converted.
struct document_formulas {
  /// Per formula its MathML as read (every node placed at the formula's opening
  /// delimiter, closers on the line of its closing one), its tokens, and its label
  /// as id. A formula the converter cannot convert is one leaf, its text, in an mtext.
  std::vector<mathml::converted> formulas;
  /// Per formula, its content as written.
  std::vector<std::string> written;
  /// Per formula, the names the converter did not know and drew as named symbols.
  std::vector<std::vector<std::string>> unknown;
  /// Per formula, the file it is in when that is not the document itself (an
  /// included file: "ch.tex"); "" otherwise.
  std::vector<std::string> files;
  /// One line each, "NAME:LINE:COLUMN: what": what could not be converted or read.
  std::vector<std::string> notes;
  /// Each formula compared as its TeX text because the converter could not convert
  /// it: its index in formulas, the index of its note in notes, and the converter's
  /// reason (LaTeX; empty for other notations, whose notes stay the document's).
  struct unconverted_formula {
    std::size_t formula, note;
    std::string reason;
  };
  std::vector<unconverted_formula> unconverted;
  /// The text is one formula rather than a document (LaTeX: latex::document::
  /// is_formula; AsciiMath: no backticks).
  bool is_formula = false;
};

/// Where the files a document names (\input, \include, its packages) come from.
struct document_files {
  /// Reads the files it includes (none when empty); it decides what may be read.
  latex::file_reader include;
  /// How include names the document itself ("" when it has no such name), so that
  /// a file including it is seen to loop.
  std::string self;
  /// Where its packages are looked for before TEXINPUTS ("": beside the document).
  std::string folder;
};

/// Where a formula stands in its file: its opening delimiter, and the line of its
/// closing one.
struct formula_place {
  std::int32_t line = 1, column = 1, end_line = 1;
};

/// A converter's MathML for a formula at place, every node placed there; nothing
/// (error set) when the MathML cannot be read.
std::optional<mathml::converted> placed_formula(const std::string& markup, const formula_place& at,
                                                std::string id,
                                                const mathml::convert_options& options,
                                                std::string& error);

/// A formula that could not be converted: one mtext holding text, its token label.
mathml::converted text_formula(const std::string& text, std::string label, const formula_place& at,
                               std::string id);

/// A formula given as text (-e): the lines of e taken from text, which the converter
/// does not give: every label takes the line of the text's first character that is
/// not white space, every closer that of its last.
void place_in_text(mathml::expression& e, std::string_view text);

}  // namespace frontends
