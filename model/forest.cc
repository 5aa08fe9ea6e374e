// Token forests: locating the rightmost trees, and the layout depth rules.
#include "model/forest.h"

// Finds trees in a flat token list, where a label opens a node and a token starting with '@'
// closes it. form scans from the right for the last tree's root; last2 cuts that tree off and
// calls form again. script_rule uses these positions to choose which depths to overwrite, while
// shape_of and malformed_at read the tokens from left to right.
bool is_closer(const std::string& token) { return !token.empty() && token[0] == '@'; }

std::int32_t form(forest f) {
  std::int64_t sum = 0;
  // Only the counts have to balance here, so {"@", "x"} passes and yields 0; malformed_at is the
  // check for order.
  for (const std::string& t : f) sum += is_closer(t) ? -1 : 1;
  if (sum != 0 || f.empty()) return no_pos;
  // From the right, closers count up and labels down: for a @ b @ the run is 1 at index 3 and 0 at
  // index 2, the root.
  std::int64_t run = 0;
  for (std::int64_t i = static_cast<std::int64_t>(f.size()) - 1; i >= 0; --i) {
    run += is_closer(f[i]) ? 1 : -1;
    if (run == 0) return static_cast<std::int32_t>(i);
  }
  return no_pos;  // unreachable: a balanced forest always returns to 0
}

std::int32_t last2(forest f) {
  std::int32_t r = form(f);
  if (r == no_pos) return no_pos;
  f.resize(r);
  return form(std::move(f));
}

layout layout_of(const std::string& label) {
  if (label == "<mfrac>") return layout::fraction;
  if (label == "<msub>" || label == "<msup>") return layout::script;
  if (label == "<msubsup>") return layout::subsup;
  return layout::none;
}

std::int32_t child_depth(const std::string& t, std::int32_t d) {
  return layout_of(t) == layout::none ? d : d + 1;
}

void fraction_rule(const std::string& t, std::int32_t r, std::int32_t l, ints& depths) {
  if (layout_of(t) != layout::fraction) return;
  for (std::size_t i = r + 1; i + 1 < depths.size(); ++i) depths[i] = l;
}

void script_rule(const std::string& t, const forest& g, std::int32_t l, ints& depths) {
  std::int32_t start;
  switch (layout_of(t)) {
    case layout::script:
      start = form(g);
      break;
    case layout::subsup:
      start = last2(g);
      break;
    default:
      return;
  }
  // As a size_t, -1 would be huge and the loop would set nothing, so no_pos is turned into 0
  // first.
  if (start == no_pos) start = 0;
  for (std::size_t i = start; i < depths.size(); ++i) depths[i] = l;
}

tree_shape shape_of(const forest& f) {
  tree_shape s;
  s.parent.assign(f.size(), -1);
  s.position.assign(f.size(), 0);
  ints open, children{0};  // children[k]: children seen so far of open[k-1] (k=0: roots)
  for (std::size_t i = 0; i < f.size(); ++i) {
    // Both lists are popped together, which keeps children one entry longer than open, so
    // children.back() exists even at root level.
    if (is_closer(f[i])) {
      if (!open.empty()) {
        open.pop_back();
        children.pop_back();
      }
      continue;
    }
    s.parent[i] = open.empty() ? -1 : open.back();
    s.position[i] = children.back()++;
    open.push_back(static_cast<std::int32_t>(i));
    children.push_back(0);
  }
  return s;
}

std::int64_t malformed_at(const forest& f) {
  std::int64_t open = 0;
  for (std::size_t i = 0; i < f.size(); ++i) {
    open += is_closer(f[i]) ? -1 : 1;
    if (open < 0) return static_cast<std::int64_t>(i);
  }
  return open == 0 ? no_pos : static_cast<std::int64_t>(f.size());
}
