// Comparing the text between the formulas of two documents, word by word.
#pragma once

#include <memory>
#include <string>
#include <utility>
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

/// The words a reader sees around the formulas of a side, by formula index (those with
/// none left out): for a formula whose
/// place in words is found (a formula mark on the formula's line, marks and formulas
/// both taken in reading order), its sentence, at most context_words words on either
/// side and never past a paragraph's end, with "[formula]" for it and "[…]" for other
/// formulas, "…" where words were left off; none around formulas alone. Formulas of
/// other files ("ch.tex") have no place in words.
std::vector<std::pair<std::size_t, std::string>> formula_contexts(
    const std::vector<mathml::prose_word>& words,
    const std::vector<std::shared_ptr<const formula>>& formulas);

inline constexpr int context_words = 12;

}  // namespace compare
