// Two texts side by side as HTML, what differs between them marked: a formula's
// TeX or MathML source, or the words of a changed passage.
#pragma once

#include <string>
#include <string_view>

/// How the texts are cut into the pieces that are compared.
enum class diff_unit {
  lines,  // MathML written one element a line
  tex,    // control words, runs of letters or digits, single other characters
  words,  // runs of letters and digits, runs of spaces, single other characters
};

/// The escaped text of each side with the pieces only it has marked: in old as
/// <span class="del">, in new as <span class="ins">. Texts of more than a few
/// thousand pieces are compared by their common start and end only (the middle
/// marked whole), so that any text is written in bounded time.
struct text_diff_html {
  std::string old_html, new_html;
  bool same = false;
};
text_diff_html text_diff(std::string_view old_text, std::string_view new_text, diff_unit unit);
