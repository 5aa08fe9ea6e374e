// A word of a document's prose: the text between its formulas, as a reader reads it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

/// The words of a text as a scanner finds them: characters join the word being read,
/// white space ends it, paragraph ends and formula marks are words of their own (a
/// paragraph end never twice, nor first or last).
class prose_words {
 public:
  std::int32_t line = 1;  // where the scanner is
  bool blank = false;     // nothing but white space since the last line end

  void add(std::string_view s) {
    if (word_.empty()) word_line_ = line;
    word_ += s;
    blank = false;
  }
  void end_word() {
    if (!word_.empty()) out_.push_back({std::move(word_), word_line_});
    word_.clear();
  }
  void word(std::string w) {
    end_word();
    out_.push_back({std::move(w), line});
    blank = false;
  }
  void paragraph() {
    end_word();
    if (!out_.empty() && out_.back().text != paragraph_end) out_.push_back({paragraph_end, line});
  }
  void formula() { word(formula_mark); }
  /// White space: a line end after a blank line ends a paragraph.
  void space(char c) {
    end_word();
    if (c != '\n') return;
    if (blank) paragraph();
    blank = true;
  }
  std::vector<prose_word> finish() {
    paragraph();
    if (!out_.empty() && out_.back().text == paragraph_end) out_.pop_back();
    return std::move(out_);
  }

 private:
  std::string word_;
  std::int32_t word_line_ = 1;
  std::vector<prose_word> out_;
};

}  // namespace mathml
