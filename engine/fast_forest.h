// Hash-consed forests for the fast engine: every subforest the recursion reaches has
// a small integer identity, so two forests are equal exactly when their ids are.
//
// A forest is a snoc list: (trees before the rightmost one, rightmost tree). Ids are
// indices into the tables below; 0 is the empty forest in every table.
//   plain forests: tokens only (what the memo key compares for the target);
//   source forests: tokens and lines (the memo key for the source);
//   target forests: tokens and depths. Depths are uniform within every top-level
//   tree of a target forest (the layout rules only ever set whole trees), so a
//   depth per tree is exact.
#pragma once

#include <array>
#include <limits>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/forest.h"

namespace fast {

using id = std::uint32_t;
constexpr id empty = 0;

struct plain_tree {
  id label, kids, closer;  // token, plain forest, token
};
struct plain_forest {
  id left, tree;
  std::uint32_t tokens;
};
struct src_tree {
  id label;
  std::int32_t label_line;
  id kids;
  id closer;
  std::int32_t closer_line;
  id plain;
};
struct src_forest {
  id left, tree, plain;
  std::int32_t first_line, last_line;
  std::uint32_t tokens;
  id reduced;  // the forest with its rightmost root removed, once known (+1)
};
struct dst_forest {
  id left;
  id tree;  // plain tree
  std::int32_t depth;
  id plain;
  std::uint32_t tokens;
  id after_insert;  // the target an insert of the rightmost root goes on with (+1)
  id paired_kids;   // the children a pairing of the rightmost root goes on with (+1)
};

template <std::size_t N>
struct key_hash {
  std::size_t operator()(const std::array<std::uint32_t, N>& k) const {
    std::uint64_t h = 0x9e3779b97f4a7c15ull;
    for (std::uint32_t v : k) h = (h ^ v) * 0xff51afd7ed558ccdull, h ^= h >> 32;
    return h;
  }
};
/// A hash map from N identities to one, in one open-addressed block: forests are
/// made by the million, and a node per entry costs more to make and to free than the
/// forest itself.
template <std::size_t N>
class cons_map {
 public:
  using key = std::array<std::uint32_t, N>;
  struct slot {
    key first;
    id second;
  };
  using iterator = slot*;

  /// The entry of k, made with v when there is none; whether it was made.
  std::pair<slot*, bool> try_emplace(const key& k, id v) {
    if (2 * (size_ + 1) > slots_.size()) grow();
    slot* s = place(k);
    if (s->second != vacant) return {s, false};
    *s = {k, v};
    ++size_;
    return {s, true};
  }
  void emplace(const key& k, id v) { try_emplace(k, v); }
  slot* find(const key& k) {
    if (slots_.empty()) return end();
    slot* s = place(k);
    return s->second == vacant ? end() : s;
  }
  slot* end() { return nullptr; }
  std::size_t size() const { return size_; }

 private:
  static constexpr id vacant = std::numeric_limits<id>::max();
  // The slot holding k, or the vacant one where it would go.
  slot* place(const key& k) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = key_hash<N>{}(k) & mask;; i = (i + 1) & mask)
      if (slots_[i].second == vacant || slots_[i].first == k) return &slots_[i];
  }
  void grow() {
    std::vector<slot> old(std::max<std::size_t>(16, 2 * slots_.size()), slot{{}, vacant});
    old.swap(slots_);
    for (const slot& s : old)
      if (s.second != vacant) *place(s.first) = s;
  }
  std::vector<slot> slots_;
  std::size_t size_ = 0;
};

/// All forests of one request, with the operations the recursion needs on them.
class forests {
 public:
  forests();

  /// The source forest of the input (well formed, one line per token).
  id source(const forest& tokens, const ints& lines);
  /// The target forest of the input (well formed), all depths 0.
  id target(const forest& tokens);

  const std::string& token(id t) const { return names_[t]; }
  layout layout_of(id token) const { return layouts_[token]; }
  const plain_tree& ptree(id t) const { return ptrees_[t]; }
  const src_tree& stree(id t) const { return strees_[t]; }
  const src_forest& src(id f) const { return srcs_[f]; }
  const dst_forest& dst(id f) const { return dsts_[f]; }
  std::size_t src_count() const { return srcs_.size(); }
  std::size_t dst_count() const { return dsts_.size(); }
  std::size_t plain_count() const { return plains_.size(); }

  /// The source forest without its rightmost root: left part, then the root's children.
  id src_reduced(id f);
  /// The target an insert of the rightmost root recurses on, depths already set.
  id dst_after_insert(id f);
  /// The rightmost root's children as a pairing recurses on them, depths already set.
  id dst_paired_kids(id f);

  /// Appends to out the lines of the first n tokens of source forest f (all if fewer).
  /// Iterative: the depth of f does not reach the call stack.
  void src_lines(id f, std::size_t n, ints& out) const;

 private:
  id intern(const std::string& token);
  id plain_cons(id left, id tree);
  id ptree_cons(id label, id kids, id closer);
  id src_cons(id left, id tree);
  id stree_cons(id label, std::int32_t label_line, id kids, id closer, std::int32_t closer_line);
  id dst_cons(id left, id tree, std::int32_t depth);
  id src_concat(id a, id b);
  id dst_concat(id a, id b);
  id with_depth(id plain, std::int32_t depth);
  id script_rule(layout kind, id g, std::int32_t depth);
  id kids_at_depth(id f);

  std::vector<std::string> names_;
  std::vector<layout> layouts_;
  std::unordered_map<std::string, id> token_ids_;
  std::vector<plain_tree> ptrees_;
  std::vector<plain_forest> plains_;
  std::vector<src_tree> strees_;
  std::vector<src_forest> srcs_;
  std::vector<dst_forest> dsts_;
  cons_map<3> ptree_ids_;
  cons_map<2> plain_ids_;
  cons_map<5> stree_ids_;
  cons_map<2> src_ids_;
  cons_map<3> dst_ids_;
  cons_map<2> src_concats_, dst_concats_, depth_ids_;
};

}  // namespace fast
