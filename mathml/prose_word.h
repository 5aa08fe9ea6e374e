// A word of a document's prose: the text between its formulas, as a reader reads it.
#pragma once

#include <cstdint>
#include <string>

namespace mathml {

/// One word with the line it starts on. A paragraph's end is a word of its own whose
/// text is paragraph_end, and a formula's place one whose text is formula_mark: they
/// part passages but are never shown.
struct prose_word {
  std::string text;
  std::int32_t line = 0;
};

inline constexpr const char* paragraph_end = "\n";
inline constexpr const char* formula_mark = "\x1f";

}  // namespace mathml
