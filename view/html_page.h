// The rendered diff: one self-contained HTML page with both formulas side by side.
#pragma once

#include <string>

#include "model/records.h"
#include "view/page_frame.h"
#include "view/page_side.h"

/// The page for a: source and target as MathML (the original elements and their
/// presentation attributes when a formula is given, else elements rebuilt from the
/// tokens), deleted nodes marked in the source, inserted nodes in the target,
/// modified ones in both, a legend, and one focusable entry per operation that
/// highlights its nodes (see pair_markup). Loads nothing from outside and runs no
/// script but its own; every label and attribute is escaped. As a fragment, a part
/// of a host page (see framed).
std::string html_page(const anchored& a, const page_side& src, const page_side& dst,
                      page_form form = page_form::page);
