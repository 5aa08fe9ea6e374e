// The plain-text reports: one pair's cost and operations, and the alignment of two
// documents' formulas.
#pragma once

#include <string>

#include "compare/result.h"
#include "model/records.h"

/// The cost line and the Insert, Modify and Delete sections. With color, each
/// operation line is coloured as a terminal shows it: inserts green, modifies
/// yellow, deletes red.
std::string report(const var& v, bool color = false);

/// A formula as a person reads it in a report: its numbers count from 1.
std::string formula_place(const char* what, const compare::formula& f);

/// A formula on one line: its LaTeX source, or its tokens separated by spaces.
std::string formula_line(const compare::formula& f);

/// Two documents' alignment, one block per changed, moved, added or removed formula,
/// blocks separated by an empty line:
///   Formula 3 (line 40) -> formula 4 (line 42):        (", moved" when it moved too)
///   <the single-pair report>
///
///   Moved formula 3 (line 120) -> formula 7 (line 300)
///
///   Added formula 5 (line 50): TOKENS
///
///   Removed formula 2 (line 30): TOKENS
///
///   Text line 12 -> line 12: sum -> total             (one line per changed passage;
///   Text line 15 -> line 15: (nothing) -> also        "(nothing)" where no words were
///                                                      or are)
///
///   12 formulas unchanged
/// The last line is left out when no formula is unchanged.
std::string documents_report(const compare::result& r, bool color = false);
