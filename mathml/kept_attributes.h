// Attributes that change what a formula says (linethickness="0", notation, ...),
// written into the labels so that a change in them is reported.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mathml/document.h"
#include "model/forest.h"

namespace mathml {

/// The names of a --keep-attributes list ("a,b,c"); empty names are left out.
std::vector<std::string> attribute_names(const std::string& list);

/// For every label of tokens (origin[t]: the index in f of the element token t
/// came from) whose element has any of the attributes names: "[NAME=value]" per
/// attribute, in the order of names, goes before the final '>' of an element's
/// label and after the leaf of a token element. White space at either end of a
/// value is dropped and each run inside it becomes one "_" (a token holds none);
/// '[', ']', '=', '_' and '\' in a value are escaped with a '\', so that different
/// values never give the same label.
void keep_attributes(forest& tokens, const std::vector<std::int32_t>& origin, const formula& f,
                     const std::vector<std::string>& names);

}  // namespace mathml
