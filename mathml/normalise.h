// Normalisation: differences that do not change what a formula says, taken out
// before comparing (grouping, invisible operators and spacing, style wrappers).
#pragma once

#include <cstdint>
#include <vector>

#include "mathml/document.h"
#include "model/forest.h"

namespace mathml {

/// Which differences are taken out.
struct normalisation {
  /// An mrow with exactly one child is replaced by that child; an mrow inside an
  /// mrow or inside an element whose content is an inferred row (math, msqrt,
  /// mstyle, mtd, menclose, mpadded, mphantom, merror) is spliced into it.
  bool grouping = false;
  /// mo elements whose whole text is one of U+2061 to U+2064 are dropped, and so
  /// are mspace elements.
  bool invisible = false;
  /// mstyle, mpadded and mphantom are replaced by their children; where that would
  /// put several children (or none) in the place of one argument, such as a
  /// numerator, they become one mrow instead, so that no argument moves.
  bool style = false;

  bool any() const { return grouping || invisible || style; }
};

/// A formula after normalisation, with, per node, the index of the node of the
/// original formula it is (so that positions still point at the file).
struct normalised {
  formula result;
  std::vector<std::int32_t> origin;
};

/// f under the rules of how. A semantics element is replaced by its first child
/// that is not an annotation, as the conversion does; elements inside token
/// elements are kept as they are. Nodes keep their lines; what is removed takes
/// its start and end lines with it.
normalised normalise(const formula& f, const normalisation& how);

/// The same rules on a token forest (token input), which has no attributes and no
/// element names for leaves: a leaf whose text is one invisible operator counts as
/// such an mo. Removed labels and closers take their lines with them; lines may
/// be empty (a target).
void normalise_tokens(forest& tokens, ints& lines, const normalisation& how);

}  // namespace mathml
