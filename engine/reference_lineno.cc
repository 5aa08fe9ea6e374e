// Reference insert line estimate: replay the partial script on a copy of the lines.
#include <algorithm>

#include "engine/reference.h"

std::int32_t lineno(ints lines, std::int32_t index, var partial) {
  lines.push_back(no_line);
  for (const ty& op : partial.ins) {
    if (op.line1 == 0) continue;
    for (std::size_t p = 0; p < lines.size(); ++p) {
      if (lines[p] < op.line1) {
        // The break is needed: the vector has just grown, and going on could insert the same pair
        // again ahead of a later smaller entry.
        lines.insert(lines.begin() + p, {op.line1, op.line2});
        break;
      }
    }
  }
  // A delete removes the first entry equal to each of its two lines; a value not found is skipped.
  for (const ty& op : partial.del) {
    if (op.line1 == 0) continue;
    for (std::int32_t v : {op.line1, op.line2}) {
      auto it = std::find(lines.begin(), lines.end(), v);
      if (it != lines.end()) lines.erase(it);
    }
  }
  if (index < 0 || static_cast<std::size_t>(index) >= lines.size()) return no_line;
  return lines[index];
}
