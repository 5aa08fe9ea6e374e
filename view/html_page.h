// The rendered diff: one self-contained HTML page with both formulas side by side.
#pragma once

#include <string>

#include "model/forest.h"
#include "model/records.h"

namespace mathml {
struct formula;
}

/// One side of the page: a heading, its tokens and, in file mode, the formula they
/// were converted from with origin[i] = the index in formula->nodes of token i's
/// element (-1 where none).
struct page_side {
  std::string title;
  const forest& tokens;
  const mathml::formula* formula = nullptr;
  const ints* origin = nullptr;
};

/// The page for a: source and target as MathML (the original elements and their
/// presentation attributes when a formula is given, else elements rebuilt from the
/// tokens), deleted nodes marked in the source, inserted nodes in the target,
/// modified ones in both, a legend, and one focusable entry per operation that
/// highlights its nodes. Loads nothing from outside; every label and attribute is
/// escaped.
std::string html_page(const anchored& a, const page_side& src, const page_side& dst);
