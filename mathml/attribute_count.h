// A bound on the attributes of one element: libxml2 checks each new attribute
// name against all earlier ones of the element, so its time grows with the square.
#pragma once

#include <cstddef>
#include <string_view>

namespace mathml {

/// The most attributes one start tag may have.
constexpr std::size_t max_attributes = 1000;

/// The offset of the '<' of the first start tag in text (outside comments, CDATA
/// sections, processing instructions and declarations) that has more than
/// max_attributes attributes; npos when there is none. Linear in text.
std::size_t crowded_tag(std::string_view text);

}  // namespace mathml
