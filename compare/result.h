// What serving a request found: per compared formula pair the anchored script with
// both token lists and their places; for documents the alignment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compare/align.h"
#include "mathml/convert.h"
#include "model/forest.h"
#include "model/place.h"
#include "model/records.h"

namespace compare {

/// One formula of a side as it was read.
struct formula {
  /// The formula's index in its file (0-based) and the line its <math> starts on (0
  /// for token input).
  std::size_t index = 0;
  std::int32_t line = 0;
  /// The file the formula is in when that is not the side itself (LaTeX's \input
  /// files: "ch.tex"); "" otherwise.
  std::string file;
  /// How it is compared (a formula compared as its TeX text: a leaf per TeX token).
  mathml::expression expr;
  /// Per token, where the start tag of its element begins (empty for token input).
  std::vector<place> places;
  /// As it is written, for the page (no nodes for token input and LaTeX).
  mathml::formula source;
  /// The id attribute of its <math> ("" when none).
  std::string id;
  /// The text it was converted from, for a notation converted to MathML (LaTeX,
  /// AsciiMath; "" otherwise), and the JSON key it goes under ("tex", "asciimath").
  std::string tex;
  std::string_view text_key;
  /// LaTeX: the control sequences the converter did not know, each drawn as a named
  /// symbol ("\sheaf").
  std::vector<std::string> unknown;
  /// Why the converter could not convert it, for a LaTeX formula compared as its TeX
  /// text ("" otherwise).
  std::string unconverted;
  /// The sentence around it in its document's text, for the page ("" when the text
  /// is not read or the formula has no place in it).
  std::string context;
};

/// One side as the writers name it: how errors and the page call it.
struct side_info {
  std::string name;  // a path, "standard input", "source"...
  std::size_t formulas = 0;  // how many formulas it holds
};

/// One compared pair of formulas.
struct pair {
  std::shared_ptr<const formula> src, dst;
  anchored script;
};

/// One formula of a document's alignment.
struct aligned {
  using state = align_kind;  // the aligner's own kinds, end to end
  state kind = state::unchanged;
  bool moved = false;  // a changed formula that also moved
  std::shared_ptr<const formula> src, dst;  // null where the side does not apply
  std::optional<anchored> script;           // for a changed formula
};

/// One changed passage of the text between the formulas: the words that were there
/// and those that are now, each side's words joined by single spaces ("" for none),
/// and the lines they start on (on a side without words, the line of its last word
/// before the passage, or of its first word when none comes before).
struct text_change {
  std::int32_t source_line = 0, target_line = 0;
  std::string old_words, new_words;
};

/// Why a request (or a batch record) failed.
enum class failure {
  none,
  input,        // the request, or a file or text it names, cannot be read or compared
  memory,       // the budget does not suffice (the comparison needs more than the
                // request's budget), or memory ran out
  refused,      // a batch record names standard input, a file that is no regular
                // file, or the batch's own input or output
  interrupted,  // stopped before its comparison was done
};

/// What a request found. On failure error holds one line without "mathdiff: error: ",
/// kind says why, and nothing else is set.
struct result {
  std::string error;
  failure kind = failure::none;
  side_info source, target;
  /// For scope first and nth: the one pair compared (with action tokens, its script
  /// is empty).
  std::optional<compare::pair> pair;
  /// For scope all: every formula of both versions in reading order.
  std::vector<aligned> alignment;
  std::size_t changed = 0, moved = 0, added = 0, removed = 0, unchanged = 0;
  /// For scope all, unless the request is for the formulas only: the changed passages
  /// of the text between the formulas, in reading order.
  std::vector<text_change> text;
  /// What the program says on standard error besides the result. Formulas compared
  /// as TeX text are one note each with a request that is verbose or for one pair
  /// (only those compared), else one note that counts them.
  std::vector<std::string> notes;

  explicit operator bool() const { return error.empty(); }
};

}  // namespace compare
