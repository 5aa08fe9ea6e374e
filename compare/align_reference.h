// A plain aligner for small documents, following the rules of compare/align.h step by
// step with whole lists and exhaustive search, to check align_formulas against.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "compare/align.h"

/// Every alignment the rules allow for src and dst: one per choice among equally good
/// longest chains (the kept identical formulas, the chain that decides lone gaps, the
/// chain that decides moves). Features are compared as strings and candidates are not
/// bounded, so this is for a few formulas a side. Nothing when the candidate bounds of
/// rule 3 could leave a pair out (a source shares more features with the targets left,
/// or a feature with more of them, or its gap holds more of them, than the bounds let
/// through): there the two aligners may differ by design.
std::optional<std::vector<alignment>> reference_alignments(std::span<const align_formula> src,
                                                           std::span<const align_formula> dst);
