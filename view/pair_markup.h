// One compared pair as a diff page shows it: both formulas marked, and its operations.
#pragma once

#include <string>

#include "model/records.h"
#include "view/page_side.h"

/// Headings and ids of one pair on a page.
struct pair_place {
  std::string prefix;                    // of every id the pair's markup holds
  std::string src_heading, dst_heading;  // the formula boxes' headings, as HTML
  int level = 2;                         // of those headings (2: h2)
};

/// Below this similarity (1 - operations / nodes of both), and from replaced_from
/// operations on, a pair is shown as replaced: both formulas side by side, their
/// marks drawn only while an operation is lit, since marks on most of the nodes of
/// both say less than the two formulas do.
constexpr double replaced_below = 0.65;
constexpr int replaced_from = 8;

/// The two formula boxes of a (deleted nodes marked in the source, inserted ones in
/// the target, modified ones in both; a change of structure alone, such as a row
/// or a style around kept content, marked "str"), then a line saying that nothing
/// changed, or the list of operations: one focusable entry per operation naming
/// its labels, weight and source lines, with the ids of its nodes in data-s and
/// data-t, those on structure alone in a folded list of their own. When the sides
/// have their TeX or MathML source, a folded text diff of the two with a copy
/// button for each; when a side's LaTeX could not be converted, a note saying why
/// and that diff shown open. The boxes scroll, count the marks scrolled out of them
/// at their edge and are focusable; their ids are prefix + "source" and "target".
std::string pair_markup(const anchored& a, const page_side& src, const page_side& dst,
                        const pair_place& at);

/// The similarity of the pair: 1 - operations / (labels of both sides).
double similarity(const anchored& a, const page_side& src, const page_side& dst);
