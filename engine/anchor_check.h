// Test helper: checks that an anchored script is a valid edit mapping of its forests.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "model/forest.h"
#include "model/records.h"

/// "" when the anchors of a hold together, else what is wrong: every operation sits on
/// a node with the label it names; no node is deleted, inserted or modified twice;
/// matches, deletes and inserts cover each node exactly once and form an ordered edit
/// mapping (one to one, preserving ancestry and sibling order); its unit cost and the
/// number of operations both equal the count; modifies are the matches whose labels differ.
inline std::string check_anchors(const forest& src, const forest& dst, const anchored& a) {
  const var& v = a.script;
  if (a.ins.size() != v.ins.size() || a.del.size() != v.del.size() || a.mod.size() != v.mod.size())
    return "anchor lists and operation lists differ in length";
  auto node = [](const forest& f, std::int32_t i) {
    return i >= 0 && static_cast<std::size_t>(i) < f.size() && !is_closer(f[i]);
  };
  for (std::size_t i = 0; i < v.del.size(); ++i)
    if (!node(src, a.del[i].src) || src[a.del[i].src] != v.del[i].label)
      return "delete " + std::to_string(i) + " is not on a node labelled " + v.del[i].label;
  for (std::size_t i = 0; i < v.ins.size(); ++i)
    if (!node(dst, a.ins[i].dst) || dst[a.ins[i].dst] != v.ins[i].label)
      return "insert " + std::to_string(i) + " is not on a node labelled " + v.ins[i].label;
  for (std::size_t i = 0; i < v.mod.size(); ++i)
    if (!node(src, a.mod[i].src) || !node(dst, a.mod[i].dst) ||
        src[a.mod[i].src] + " to " + dst[a.mod[i].dst] != v.mod[i].label)
      return "modify " + std::to_string(i) + " is not on nodes " + v.mod[i].label;

  // Each node exactly once among matches and deletes (source), matches and inserts (target).
  std::vector<int> seen_src(src.size()), seen_dst(dst.size());
  for (const anchor& m : a.matches) {
    if (!node(src, m.src) || !node(dst, m.dst)) return "a match is not on two nodes";
    ++seen_src[m.src], ++seen_dst[m.dst];
  }
  for (const anchor& d : a.del) ++seen_src[d.src];
  for (const anchor& n : a.ins) ++seen_dst[n.dst];
  for (std::size_t i = 0; i < src.size(); ++i)
    if (!is_closer(src[i]) && seen_src[i] != 1)
      return "source node " + std::to_string(i) + " is covered " + std::to_string(seen_src[i]) +
             " times";
  for (std::size_t i = 0; i < dst.size(); ++i)
    if (!is_closer(dst[i]) && seen_dst[i] != 1)
      return "target node " + std::to_string(i) + " is covered " + std::to_string(seen_dst[i]) +
             " times";
  std::vector<std::pair<std::int32_t, std::int32_t>> mods;
  for (const anchor& m : a.mod) mods.push_back({m.src, m.dst});

  // Ordered: the mapping keeps both preorder (label position) and postorder (closer
  // position), which is keeping ancestry and left-to-right order.
  auto closers = [](const forest& f) {
    std::vector<std::int32_t> close(f.size(), -1), open;
    for (std::size_t i = 0; i < f.size(); ++i) {
      if (!is_closer(f[i])) {
        open.push_back(static_cast<std::int32_t>(i));
      } else {
        close[open.back()] = static_cast<std::int32_t>(i);
        open.pop_back();
      }
    }
    return close;
  };
  std::vector<std::int32_t> sc = closers(src), dc = closers(dst);
  std::vector<anchor> m = a.matches;
  for (std::size_t i = 1; i < m.size(); ++i)
    if (m[i - 1].src >= m[i].src) return "matches are not in source order";
  for (std::size_t i = 1; i < m.size(); ++i)
    if (m[i - 1].dst >= m[i].dst) return "matches break the order of the target's labels";
  std::sort(m.begin(), m.end(),
            [&](const anchor& x, const anchor& y) { return sc[x.src] < sc[y.src]; });
  for (std::size_t i = 1; i < m.size(); ++i)
    if (dc[m[i - 1].dst] >= dc[m[i].dst]) return "matches break ancestry (closer order)";

  std::size_t relabelled = 0;
  std::vector<std::pair<std::int32_t, std::int32_t>> differing;
  for (const anchor& x : a.matches)
    if (src[x.src] != dst[x.dst]) ++relabelled, differing.push_back({x.src, x.dst});
  std::sort(mods.begin(), mods.end());
  if (mods != differing) return "modifies are not the matches whose labels differ";
  std::size_t ops = v.ins.size() + v.del.size() + v.mod.size();
  if (static_cast<std::size_t>(v.count) != ops) return "count is not the number of operations";
  if (a.ins.size() + a.del.size() + relabelled != ops)
    return "unit cost of the mapping is not the count";
  return "";
}

/// Whether two results are the same in every field: cost, count, every operation with
/// its lines, and every anchor with its depth.
inline bool same_result(const anchored& a, const anchored& b) {
  auto same_ops = [](const std::vector<ty>& x, const std::vector<ty>& y) {
    return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](const ty& p, const ty& q) {
      return p.label == q.label && p.line1 == q.line1 && p.line2 == q.line2;
    });
  };
  auto same_anchors = [](const std::vector<anchor>& x, const std::vector<anchor>& y) {
    return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](const anchor& p, const anchor& q) {
      return p.src == q.src && p.dst == q.dst && p.depth == q.depth;
    });
  };
  return a.script.cost == b.script.cost && a.script.count == b.script.count &&
         same_ops(a.script.ins, b.script.ins) && same_ops(a.script.del, b.script.del) &&
         same_ops(a.script.mod, b.script.mod) && same_anchors(a.ins, b.ins) &&
         same_anchors(a.del, b.del) && same_anchors(a.mod, b.mod) &&
         same_anchors(a.matches, b.matches);
}
