// The notations mathdiff reads, one row each: everything that differs between them
// is in its row, so that every interface (--read-as and its short flags, -e, batch
// text keys, the library, Python, help; the man page and README checked against it)
// and the hints can come from this one table, and a new notation is its front-end
// file and one row here (the README's Layout says the steps).
//
//   for (const frontends::notation& n : frontends::notations()) ...   // every row
//   const frontends::notation* n = frontends::find_notation("latex");  // one by name
//
// A row either names a markup syntax (MathML read by mathml::convert_all) or gives
// a formula reader and a document reader (a converter to MathML, frontends/*.h).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/converted_formulas.h"
#include "mathml/convert.h"
#include "mathml/prose_word.h"

namespace frontends {

/// A formula given as text (-e): its expression; on failure error is "NAME: what".
/// unknown, when given, receives the names drawn as named symbols.
/// options.converter_output bounds the converter's output (0: its own bound).
using formula_reader = std::optional<mathml::expression> (*)(const std::string& text,
                                                             const std::string& name,
                                                             std::string& error,
                                                             const mathml::convert_options& options,
                                                             std::vector<std::string>* unknown);

/// A document named path: every formula, its included files read through files. On
/// failure (the document cannot be read, the converter cannot run) error is "NAME:
/// what". options.converter_output bounds the converter's output (0: its own bound).
using document_reader = std::optional<document_formulas> (*)(std::string_view text,
                                                             const std::string& path,
                                                             std::string& error,
                                                             const mathml::convert_options& options,
                                                             const document_files& files);

struct notation {
  std::string_view name = {};   // --read-as NAME, read_as in batch records and Python
  std::string_view title = {};  // in messages: "LaTeX"
  std::string_view flag = {};   // the short form of --read-as NAME: "--latex"
  /// What --help says of the short form, after "--read-as NAME: ".
  std::string_view help = {};
  /// A file name ending so is read in this notation when the reading is left to the
  /// input (".tex"); "" for none.
  std::string_view extension = {};
  /// Whether a side may be the formula itself (-e; batch text keys).
  bool formula_text = false;
  /// The JSON key under which an added or removed formula's source text is given.
  std::string_view text_key = {};
  /// Read as markup with this syntax (MathML, HTML), else by the readers below.
  std::optional<mathml::syntax> markup = {};
  formula_reader read_formula = nullptr;
  document_reader read_document = nullptr;
  /// What its hint looks for, in words, and the test (null: no hint of its own).
  std::string_view evidence = {};
  bool (*looks_like)(std::string_view text) = nullptr;
  /// The words of a document's text between its formulas, compared with --all (null:
  /// its text is not compared).
  std::vector<mathml::prose_word> (*read_prose)(std::string_view text) = nullptr;
};

/// Every row, in the order hints test them and lists show them.
std::span<const notation> notations();

/// The row named name, or null.
const notation* find_notation(std::string_view name);

/// The row a file of this name is read as when the reading is left to the input
/// (its extension), or null.
const notation* notation_of_file(std::string_view path);

/// Words as a sentence lists them: "a", "a or b", "a, b or c" (with last "and": "and").
std::string in_words(const std::vector<std::string>& words, std::string_view last = "or");

/// A value of every row (with only: of the rows it accepts), in table order:
///   listed([](const notation& n) { return std::string(n.flag); })  // every short flag
std::vector<std::string> listed(std::string (*value)(const notation& n),
                                bool (*only)(const notation& n) = nullptr);

}  // namespace frontends
