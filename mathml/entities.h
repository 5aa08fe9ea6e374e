// Named character references: the HTML5 table, which includes MathML's.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mathml {

struct entity {
  const char* name;   // as written after '&', with its ';' where the standard has one
  const char* value;  // UTF-8
};

/// The table, sorted by name (byte order).
extern const entity entities[];
extern const std::size_t entity_count;

/// The UTF-8 value of the reference written as "&" + name (name including any
/// final ';'), or nullptr when the table has no such name.
const char* entity_value(std::string_view name);

/// utf8 written as numeric character references ("&#x3B1;"), which every parser
/// reads the same; a byte that starts no UTF-8 sequence becomes U+FFFD.
std::string numeric_references(std::string_view utf8);

}  // namespace mathml
