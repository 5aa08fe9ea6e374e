// Looking up named character references in the generated table.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "mathml/entities.h"
#include "model/utf8.h"

namespace mathml {

// Finds a name by binary search, which relies on the table's byte order, and spells UTF-8 text as
// hexadecimal character references.
const char* entity_value(std::string_view name) {
  const entity* end = entities + entity_count;
  const entity* at = std::lower_bound(entities, end, name, [](const entity& e, std::string_view n) {
    return std::string_view(e.name) < n;
  });
  return at != end && std::string_view(at->name) == name ? at->value : nullptr;
}

std::string numeric_references(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    char buf[16];
    // utf8::next also advances i, the loop's only step; the longest result, "&#x10FFFF;", needs 11
    // bytes with its NUL.
    std::snprintf(buf, sizeof buf, "&#x%X;",
                  static_cast<unsigned>(utf8::next(utf8, i).value_or(0xfffd)));
    out += buf;
  }
  return out;
}

}  // namespace mathml
