// Comparing the text between the formulas of two documents, word by word.
#pragma once

#include <vector>

#include "compare/result.h"
#include "mathml/prose_word.h"

namespace compare {

/// The changed passages from old_words to new_words. Paragraphs that are the same on
/// both sides are matched first (a longest common subsequence of them, each paragraph
/// a candidate for the first 64 equal ones of the other side), then the words of each
/// run of differing paragraphs (a shortest edit script); a passage is a run of words
/// removed and added between two matched ones. Where a run's words would take more
/// than max_prose_edits edits, the run is one passage. Paragraph ends part words but
/// are never words of a passage.
std::vector<text_change> compare_prose(const std::vector<mathml::prose_word>& old_words,
                                       const std::vector<mathml::prose_word>& new_words);

inline constexpr int max_prose_edits = 1000;

}  // namespace compare
