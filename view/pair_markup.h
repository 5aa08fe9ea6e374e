// One compared pair as a diff page shows it: both formulas marked, and its operations.
#pragma once

#include <string>

#include "model/records.h"
#include "view/page_side.h"

/// Headings and ids of one pair on a page.
struct pair_place {
  std::string prefix;  // of every id the pair's markup holds ("" on a one-pair page)
  std::string src_heading, dst_heading;  // the formula boxes' headings, as HTML
  int level = 2;                         // of those headings (2: h2)
};

/// The two formula boxes of a (deleted nodes marked in the source, inserted ones in
/// the target, modified ones in both), then a line saying that nothing changed, or
/// the list of operations: one focusable entry per operation naming its labels,
/// weight and source lines, with the ids of its nodes in data-s and data-t. The
/// boxes scroll and are focusable; their ids are prefix + "source" and "target".
std::string pair_markup(const anchored& a, const page_side& src, const page_side& dst,
                        const pair_place& at);
