// Hash-consed forests for the fast engine.
#include "engine/fast_forest.h"

#include <limits>
#include <new>

namespace fast {

namespace {

template <std::size_t N, class Table, class Make>
id cons(cons_map<N>& ids, Table& table, const std::array<std::uint32_t, N>& k, Make make) {
  // Identities are 32 bits: stop before one would wrap.
  if (table.size() >= std::numeric_limits<id>::max()) throw std::bad_alloc();
  auto [it, fresh] = ids.try_emplace(k, static_cast<id>(table.size()));
  if (fresh) table.push_back(make());
  return it->second;
}

}  // namespace

forests::forests() {
  // Entry 0 of every table is the empty forest (or an unused tree).
  ptrees_.push_back({});
  plains_.push_back({});
  strees_.push_back({});
  srcs_.push_back({});
  dsts_.push_back({});
}

id forests::intern(const std::string& token) {
  if (names_.size() >= std::numeric_limits<id>::max()) throw std::bad_alloc();
  auto [it, fresh] = token_ids_.try_emplace(token, static_cast<id>(names_.size()));
  if (fresh) {
    names_.push_back(token);
    layouts_.push_back(::layout_of(token));
  }
  return it->second;
}

id forests::ptree_cons(id label, id kids, id closer) {
  return cons(ptree_ids_, ptrees_, {label, kids, closer}, [&] {
    return plain_tree{label, kids, closer};
  });
}

id forests::plain_cons(id left, id tree) {
  return cons(plain_ids_, plains_, {left, tree}, [&] {
    std::uint32_t tokens = plains_[left].tokens + 2 + plains_[ptrees_[tree].kids].tokens;
    return plain_forest{left, tree, tokens};
  });
}

id forests::stree_cons(id label, std::int32_t label_line, id kids, id closer,
                       std::int32_t closer_line) {
  std::array<std::uint32_t, 5> k{label, static_cast<std::uint32_t>(label_line), kids, closer,
                                 static_cast<std::uint32_t>(closer_line)};
  return cons(stree_ids_, strees_, k, [&] {
    id plain = ptree_cons(label, srcs_[kids].plain, closer);
    return src_tree{label, label_line, kids, closer, closer_line, plain};
  });
}

id forests::src_cons(id left, id tree) {
  return cons(src_ids_, srcs_, {left, tree}, [&] {
    const src_tree& t = strees_[tree];
    id plain = plain_cons(srcs_[left].plain, t.plain);
    std::int32_t first = left == empty ? t.label_line : srcs_[left].first_line;
    return src_forest{left, tree, plain, first, t.closer_line, plains_[plain].tokens, 0};
  });
}

id forests::dst_cons(id left, id tree, std::int32_t depth) {
  return cons(dst_ids_, dsts_, {left, tree, static_cast<std::uint32_t>(depth)}, [&] {
    id plain = plain_cons(dsts_[left].plain, tree);
    return dst_forest{left, tree, depth, plain, plains_[plain].tokens, 0, 0};
  });
}

id forests::source(const forest& tokens, const ints& lines) {
  struct open {
    id label;
    std::int32_t line;
    id kids;
  };
  std::vector<open> stack;
  id top = empty;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    id tok = intern(tokens[i]);
    if (!is_closer(tokens[i])) {
      stack.push_back({tok, lines[i], empty});
      continue;
    }
    open o = stack.back();
    stack.pop_back();
    id tree = stree_cons(o.label, o.line, o.kids, tok, lines[i]);
    id& parent = stack.empty() ? top : stack.back().kids;
    parent = src_cons(parent, tree);
  }
  return top;
}

id forests::target(const forest& tokens) {
  struct open {
    id label, kids;
  };
  std::vector<open> stack;
  id top = empty;
  for (const std::string& token : tokens) {
    id tok = intern(token);
    if (!is_closer(token)) {
      stack.push_back({tok, empty});
      continue;
    }
    open o = stack.back();
    stack.pop_back();
    id tree = ptree_cons(o.label, o.kids, tok);
    id& parent = stack.empty() ? top : stack.back().kids;
    parent = plain_cons(parent, tree);
  }
  return with_depth(top, 0);
}

// Rebuilds the trees of forest b one by one on top of base, from the longest prefix
// of b already built (memo maps {key, prefix of b} to its result); every prefix built
// is remembered. left_of walks b's snoc list, add puts one of b's trees on a forest.
namespace {

template <class Left, class Add>
id rebuild(cons_map<2>& memo, id key, id base, id b, Left left_of, Add add) {
  std::vector<id> todo;
  id done = base;
  for (id f = b; f != empty; f = left_of(f)) {
    auto it = memo.find({key, f});
    if (it != memo.end()) {
      done = it->second;
      break;
    }
    todo.push_back(f);
  }
  for (auto it = todo.rbegin(); it != todo.rend(); ++it) {
    done = add(done, *it);
    memo.emplace(std::array<std::uint32_t, 2>{key, *it}, done);
  }
  return done;
}

}  // namespace

id forests::src_concat(id a, id b) {
  return rebuild(
      src_concats_, a, a, b, [&](id f) { return srcs_[f].left; },
      [&](id done, id f) { return src_cons(done, srcs_[f].tree); });
}

id forests::dst_concat(id a, id b) {
  return rebuild(
      dst_concats_, a, a, b, [&](id f) { return dsts_[f].left; },
      [&](id done, id f) { return dst_cons(done, dsts_[f].tree, dsts_[f].depth); });
}

id forests::with_depth(id plain, std::int32_t depth) {
  return rebuild(
      depth_ids_, static_cast<std::uint32_t>(depth), empty, plain,
      [&](id f) { return plains_[f].left; },
      [&](id done, id f) { return dst_cons(done, plains_[f].tree, depth); });
}

id forests::script_rule(layout kind, id g, std::int32_t depth) {
  if (g == empty || kind == layout::none || kind == layout::fraction) return g;
  dst_forest last = dsts_[g];
  id left = last.left;
  // Sub-super scripts take the last two trees, or all of g when it holds just one.
  if (kind == layout::subsup && left != empty) {
    dst_forest before = dsts_[left];
    left = dst_cons(before.left, before.tree, depth);
  }
  return dst_cons(left, last.tree, depth);
}

id forests::kids_at_depth(id f) {
  dst_forest root = dsts_[f];
  const plain_tree& t = ptrees_[root.tree];
  // Only a fraction's interior takes the child depth before the script rule.
  std::int32_t depth = layouts_[t.label] == layout::fraction ? root.depth + 1 : root.depth;
  return with_depth(t.kids, depth);
}

// The layout depth rules on whole trees; the reference applies the same rules token by
// token in dist (engine/reference_dist.cc, insert) and match (engine/reference_match.cc).
id forests::dst_after_insert(id f) {
  if (dsts_[f].after_insert == 0) {
    id kids = kids_at_depth(f);
    dst_forest root = dsts_[f];
    layout kind = layouts_[ptrees_[root.tree].label];
    id g = script_rule(kind, dst_concat(root.left, kids), root.depth + 1);
    dsts_[f].after_insert = g + 1;
  }
  return dsts_[f].after_insert - 1;
}

id forests::dst_paired_kids(id f) {
  if (dsts_[f].paired_kids == 0) {
    id kids = kids_at_depth(f);
    dst_forest root = dsts_[f];
    id g = script_rule(layouts_[ptrees_[root.tree].label], kids, root.depth + 1);
    dsts_[f].paired_kids = g + 1;
  }
  return dsts_[f].paired_kids - 1;
}

id forests::src_reduced(id f) {
  if (srcs_[f].reduced == 0) {
    src_forest s = srcs_[f];
    id r = src_concat(s.left, strees_[s.tree].kids);
    srcs_[f].reduced = r + 1;
  }
  return srcs_[f].reduced - 1;
}

void forests::src_lines(id f, std::size_t n, ints& out) const {
  const std::size_t limit = out.size() + n;
  // Emits f's tokens from the left until limit lines are out, with a stack of what is
  // still to come: a forest, or (marked as a line) one token's line.
  struct item {
    id forest;
    std::int32_t line;
    bool is_line;
  };
  std::vector<item> todo{{f, 0, false}};
  while (!todo.empty() && out.size() < limit) {
    item it = todo.back();
    todo.pop_back();
    if (it.is_line) {
      out.push_back(it.line);
      continue;
    }
    // A snoc list runs from the right: push its trees rightmost first, so that the
    // leftmost comes out first, each as label line, children, closer line.
    for (id g = it.forest; g != empty; g = srcs_[g].left) {
      const src_tree& tree = strees_[srcs_[g].tree];
      todo.push_back({empty, tree.closer_line, true});
      todo.push_back({tree.kids, 0, false});
      todo.push_back({empty, tree.label_line, true});
    }
  }
}

}  // namespace fast
