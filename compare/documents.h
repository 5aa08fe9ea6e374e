// The alignment of two documents' formulas.
#pragma once

#include <memory>
#include <vector>

#include "compare/result.h"

namespace compare {

using formula_list = std::vector<std::shared_ptr<const formula>>;

/// Every formula of x and y, aligned as compare/align.h says, except that a removed and
/// an added formula that are the only ones left between the same two formulas kept in
/// order are one changed formula: unchanged, moved, changed (and perhaps moved), added
/// or removed, in reading order (the new version's
/// order, each removed formula after the entry of the nearest formula before it that
/// kept its place). Scripts are not computed.
std::vector<aligned> align(const formula_list& x, const formula_list& y);

/// An upper bound on the bytes align takes for x and y, known before it starts.
std::size_t alignment_memory(const formula_list& x, const formula_list& y);

}  // namespace compare
