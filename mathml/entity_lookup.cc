// Looking up named character references in the generated table.
#include <algorithm>
#include <cstring>

#include "mathml/entities.h"

namespace mathml {

const char* entity_value(std::string_view name) {
  const entity* end = entities + entity_count;
  const entity* at = std::lower_bound(entities, end, name, [](const entity& e, std::string_view n) {
    return std::string_view(e.name) < n;
  });
  return at != end && std::string_view(at->name) == name ? at->value : nullptr;
}

}  // namespace mathml
