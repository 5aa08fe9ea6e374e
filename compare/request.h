// What one comparison is asked to do: both sides, how they are read, what is taken out
// of them, which formulas, and within what memory.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "compare/read.h"
#include "mathml/convert.h"

namespace frontends {
struct notation;
}

namespace compare {

/// One side of a comparison.
struct side {
  enum class from {
    file,  // value is a path; "-" is standard input
    text,  // value is the text itself; name is how errors name it
  };
  from kind = from::file;
  std::string value;
  std::string name;
  /// For a file: it is known to be absent (a document added or deleted); it then
  /// holds no formula.
  bool absent = false;
  /// For a LaTeX document: where its \input and \include files are ("": beside the
  /// file; a text or standard input has no folder, and its files are not read).
  std::string dir;
  /// For a LaTeX document: why its \input and \include files are not read, said in
  /// a note for each ("": they are read).
  std::string no_includes;

  /// The file at path ("-": standard input).
  static side file(std::string path) {
    side s;
    s.value = std::move(path);
    return s;
  }
  /// A text, named in errors as a file of that name would be.
  static side text(std::string text, std::string name) {
    side s;
    s.kind = from::text;
    s.value = std::move(text);
    s.name = std::move(name);
    return s;
  }
};

/// Which formulas of the two sides are compared.
struct scope {
  enum class what { first, nth, all };
  what kind = what::first;
  /// With nth: formula n of the source and m of the target, numbered from 1.
  std::size_t n = 1, m = 1;
};

/// What is made of the formulas: the comparison, or only their token lists.
enum class action { compare, tokens };

struct request {
  /// Token input: both sides and the source lines in one text, as on standard input
  /// (source tokens ".", target tokens ".", lines, -1), read from this stream when it
  /// is set (its own limit applies); source and target are then unused.
  byte_stream* token_input = nullptr;
  side source, target;
  /// How both sides are read: in this row of frontends/notations.h, or (null, the
  /// reading "detect") by each side's name and content.
  const frontends::notation* read = nullptr;
  mathml::convert_options convert;
  compare::scope scope;
  compare::action action = action::compare;
  /// Bytes the whole request may use (0: no limit).
  std::size_t memory = 0;
  /// Threads one comparison may use (0 and 1: one).
  unsigned threads = 1;
  /// With scope all: a side without any formula holds none, rather than being an error.
  bool none_is_empty = false;
  /// With scope all: compare the formulas only, not the text between them.
  bool formulas_only = false;
  /// Name every formula compared as TeX text in a note of its own.
  bool verbose = false;
  /// Standard input, for a file named "-".
  read_fn standard_input;
  /// Called now and then while a long comparison fills its table.
  std::function<void(std::uint64_t done, std::uint64_t total)> progress;
  /// When set and it turns true, a comparison under way stops with an error.
  const std::atomic<bool>* cancel = nullptr;
};

}  // namespace compare
