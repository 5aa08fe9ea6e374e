// The alignment of two documents' formulas.
#pragma once

#include <memory>
#include <vector>

#include "compare/result.h"

namespace compare {

using formula_list = std::vector<std::shared_ptr<const formula>>;

/// Every formula of x and y, aligned: unchanged, moved, changed, added or removed, in
/// reading order (the new version's order, each removed formula after the entry of
/// the nearest formula before it that it was paired with). Scripts are not computed.
std::vector<aligned> align(const formula_list& x, const formula_list& y);

}  // namespace compare
