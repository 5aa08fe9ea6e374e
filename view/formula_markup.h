// One formula as MathML for a diff page, with its changed nodes marked.
#pragma once

#include <string>
#include <vector>

#include "view/page_side.h"

/// The mark of each token of a side ("del", "ins", "mod" or nullptr for none, with
/// " str" after it for a change of structure alone, kept on nodes with children
/// only) and the prefix of the ids of marked nodes: a marked token i gets id
/// prefix + i.
struct side_marks {
  std::vector<const char*> cls;
  std::string prefix;
  /// Where a node of the other side goes (an insert, shown on the source) or was (a
  /// delete, shown on the target): markup written after token i's node (after[i]),
  /// as its first child (first[i]) or before everything (start). Written only where
  /// the element around it is a row, so that no element gets a child too many.
  std::vector<std::string> after = {}, first = {};
  std::string start = {};
};

/// Whether the element named name lays its children out in a row, however many
/// there are (math, mrow, mstyle, msqrt, ...): a mark of a place fits in there.
bool row_like(const std::string& name);

/// The formula of s as a <math display="block"> element: the original elements and
/// their presentation attributes when s has a formula, else elements rebuilt from
/// the tokens. A marked token's node gets its id and class mark; a marked node with
/// children also gets class "grp", so that a changed container is drawn as itself
/// only. An mfenced is drawn as the row of fences and separators it stands for; a
/// styled letter as its Mathematical Alphanumeric character (as it is compared); a
/// marked token no one could see (an invisible operator, a space) as an mtext of
/// class "inv" naming it. The authors' colours are not drawn. Every text and
/// attribute is escaped; no recursion, so any depth is safe.
std::string formula_markup(const page_side& s, const side_marks& m);

/// The MathML source of s as text (not HTML): its own elements and all their
/// attributes, one element a line, indented by depth, a token element with its
/// text on its line; empty when s has no elements (token input, LaTeX).
std::string mathml_source(const page_side& s);
