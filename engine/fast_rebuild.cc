// Rebuilding the script from the walked cells: a walk down the winners, twice.
//  1. Per cell: its script as shared operation lists, memoised, since a cell's script
//     is the same wherever it is met. Insert lines are estimated here, only for the
//     insert winners the walk meets.
//  2. Per position: the same walk with the forests carried as lists of the original
//     roots they consist of (every forest the recursion reaches is a sequence of
//     complete original subtrees), which anchors every operation to its nodes.
// Both walks keep their own stacks: the call stack does not grow with the input.
#include "engine/fast_rebuild.h"

#include <algorithm>
#include <unordered_map>

#include "engine/fast_lineno.h"
#include "engine/fast_script.h"

namespace fast {

namespace {

class scripts_of_cells {
 public:
  scripts_of_cells(forests& f, const reach& r, const walked& w)
      : f_(f), r_(r), w_(w), cols_(r.columns()) {}

  /// The script of cell (s, col), building it and every cell it needs first.
  script build(std::uint32_t s, std::uint32_t col);
  std::vector<ty> flatten(seq list, bool modify);

 private:
  struct job {
    std::uint32_t s, col;
    bool ready;
  };
  bool trivial(std::uint32_t s, std::uint32_t col) const {
    return r_.s_plain[s] == r_.col_plain[col];
  }
  std::uint64_t key(std::uint32_t s, std::uint32_t col) const {
    return std::uint64_t{s} * cols_ + col;
  }
  script get(std::uint32_t s, std::uint32_t col) const {
    return trivial(s, col) ? script{} : done_.at(key(s, col));
  }
  script compose(std::uint32_t s, std::uint32_t col);

  forests& f_;
  const reach& r_;
  const walked& w_;
  std::size_t cols_;
  std::unordered_map<std::uint64_t, script> done_;
  scripts ops_;
  line_estimate lines_{f_, ops_};
};

script scripts_of_cells::build(std::uint32_t s, std::uint32_t col) {
  std::vector<job> stack{{s, col, false}};
  while (!stack.empty()) {
    job j = stack.back();
    stack.pop_back();
    if (trivial(j.s, j.col) || done_.count(key(j.s, j.col))) continue;
    if (j.ready) {
      done_.emplace(key(j.s, j.col), compose(j.s, j.col));
      continue;
    }
    stack.push_back({j.s, j.col, true});
    const std::uint32_t rep = r_.col_rep(j.col);
    switch (w_.at(j.s, j.col).winner) {
      case pick::insert:
        stack.push_back({j.s, r_.d_col[r_.d_insert[rep]], false});
        break;
      case pick::remove:
        stack.push_back({r_.s_reduced[j.s], j.col, false});
        break;
      case pick::pairing:
        stack.push_back({r_.s_kids[j.s], r_.d_col[r_.d_kids[rep]], false});
        stack.push_back({r_.s_left[j.s], r_.d_col[r_.d_left[rep]], false});
        break;
    }
  }
  return get(s, col);
}

// A cell's script from those of the cells its winner asked for, formed as the
// recursion forms it (the same additions in the same order).
script scripts_of_cells::compose(std::uint32_t s, std::uint32_t col) {
  const std::uint32_t rep = r_.col_rep(col);
  const walked_cell& c = w_.at(s, col);
  const std::int32_t depth = first_depth(r_, c);
  script x;
  switch (c.winner) {
    case pick::insert: {
      x = get(s, r_.d_col[r_.d_insert[rep]]);
      line_bounds b = r_.bounds_at(s, c.bounds);
      std::int32_t line1 = b.lo;
      if (s != 0) {
        // The inserted root's position: the tokens of the target's left part.
        std::uint32_t at = f_.dst(f_.dst(r_.d_id[rep]).left).tokens;
        std::int32_t e = lines_.at(r_.s_id[s], at, x);
        if (e != no_line) line1 = e;
      }
      x.ins = ops_.join(x.ins, ops_.single(op{line1, b.hi, r_.d_label[rep], 0}));
      x.live_ins += line1 != 0;
      x.count += 1;
      x.cost = add_cost(x.cost, weight(depth));
      break;
    }
    case pick::remove:
      x = get(r_.s_reduced[s], col);
      x.del = ops_.join(x.del, ops_.single(op{r_.s_rootline[s], r_.s_last[s], r_.s_label[s], 0}));
      x.count += 1;
      x.cost = add_cost(x.cost, weight(depth));
      break;
    case pick::pairing: {
      script left = get(r_.s_left[s], r_.d_col[r_.d_left[rep]]);
      script kids = get(r_.s_kids[s], r_.d_col[r_.d_kids[rep]]);
      x = left;
      if (r_.s_label[s] != r_.d_label[rep]) {
        op modify{r_.s_rootline[s], r_.s_last[s], r_.s_label[s], r_.d_label[rep]};
        x.mod = ops_.join(x.mod, ops_.single(modify));
        x.count += 1;
        x.cost = add_cost(x.cost, weight(depth));
      }
      x.mod = ops_.join(x.mod, kids.mod);
      x.ins = ops_.join(x.ins, kids.ins);
      x.del = ops_.join(x.del, kids.del);
      x.live_ins += kids.live_ins;
      x.count += kids.count;
      x.cost = add_cost(x.cost, static_cast<long double>(kids.cost));
      break;
    }
  }
  return x;
}

std::vector<ty> scripts_of_cells::flatten(seq list, bool modify) {
  std::vector<ty> out;
  ops_.each(list, [&](const op& o) {
    std::string label = f_.token(o.a);
    if (modify) label += " to " + f_.token(o.b);
    out.push_back(ty{o.line1, o.line2, std::move(label)});
  });
  return out;
}

// The trees of one top-level forest by token index: children and subtree ends.
struct tree_index {
  std::vector<std::int32_t> first_child, next_sibling, end;
  std::vector<std::int32_t> roots;

  explicit tree_index(const forest& f)
      : first_child(f.size(), -1), next_sibling(f.size(), -1), end(f.size(), -1) {
    std::vector<std::int32_t> open, last_child;
    std::int32_t last_root = -1;
    for (std::size_t i = 0; i < f.size(); ++i) {
      const std::int32_t t = static_cast<std::int32_t>(i);
      if (is_closer(f[i])) {
        end[open.back()] = t;
        open.pop_back();
        last_child.pop_back();
        continue;
      }
      if (open.empty()) {
        if (last_root >= 0) next_sibling[last_root] = t;
        last_root = t;
        roots.push_back(t);
      } else {
        std::int32_t& prev = last_child.back();
        if (prev < 0)
          first_child[open.back()] = t;
        else
          next_sibling[prev] = t;
        prev = t;
      }
      open.push_back(t);
      last_child.push_back(-1);
    }
  }
};

// Persistent lists of original roots, rightmost first; 0 is the empty list.
class root_lists {
 public:
  root_lists() : cells_{{-1, 0}} {}
  std::uint32_t cons(std::int32_t root, std::uint32_t rest) {
    if (cells_.size() >= UINT32_MAX) throw std::bad_alloc();
    cells_.push_back({root, rest});
    return static_cast<std::uint32_t>(cells_.size() - 1);
  }
  std::int32_t head(std::uint32_t l) const { return cells_[l].first; }
  std::uint32_t rest(std::uint32_t l) const { return cells_[l].second; }
  /// rest followed by the children of node, as the trees of t.
  std::uint32_t with_children(const tree_index& t, std::int32_t node, std::uint32_t rest) {
    for (std::int32_t c = t.first_child[node]; c >= 0; c = t.next_sibling[c]) rest = cons(c, rest);
    return rest;
  }

 private:
  std::vector<std::pair<std::int32_t, std::uint32_t>> cells_;
};

// The positional walk: visits in the recursion's order, emitting anchors in the order
// the script lists hold their operations.
void anchor_all(const reach& r, const walked& w, std::uint32_t s, std::uint32_t d, const forest& src,
                const forest& dst, anchored& out) {
  tree_index si(src), di(dst);
  root_lists lists;
  std::uint32_t sl = 0, dl = 0;
  for (std::int32_t root : si.roots) sl = lists.cons(root, sl);
  for (std::int32_t root : di.roots) dl = lists.cons(root, dl);

  enum class kind : std::uint8_t { visit, insert, remove, pair, modify };
  struct item {
    kind k;
    std::uint32_t s, d, sl, dl;  // emits: sl and dl are node token indices
    std::int32_t depth;
  };
  std::vector<item> stack{{kind::visit, s, d, sl, dl, 0}};
  while (!stack.empty()) {
    item it = stack.back();
    stack.pop_back();
    const std::int32_t a = static_cast<std::int32_t>(it.sl), b = static_cast<std::int32_t>(it.dl);
    switch (it.k) {
      case kind::insert:
        out.ins.push_back({-1, b, it.depth});
        continue;
      case kind::remove:
        out.del.push_back({a, -1, it.depth});
        continue;
      case kind::modify:
        out.mod.push_back({a, b, it.depth});
        [[fallthrough]];
      case kind::pair:
        out.matches.push_back({a, b, it.depth});
        continue;
      case kind::visit:
        break;
    }
    if (r.s_plain[it.s] == r.d_plain[it.d]) {
      // Equal forests: tree by tree, token by token; a tree's nodes take its depth.
      for (std::uint32_t x = it.sl, y = it.dl, dd = it.d; x; x = lists.rest(x), y = lists.rest(y)) {
        std::int32_t sr = lists.head(x), dr = lists.head(y);
        for (std::int32_t i = 0; sr + i <= si.end[sr]; ++i)
          if (!is_closer(src[sr + i])) out.matches.push_back({sr + i, dr + i, r.d_depth[dd]});
        dd = r.d_left[dd];
      }
      continue;
    }
    const std::uint32_t col = r.d_col[it.d];
    const walked_cell& c = w.at(it.s, col);
    const std::int32_t depth = first_depth(r, c);
    switch (c.winner) {
      case pick::insert: {
        std::int32_t root = lists.head(it.dl);
        stack.push_back({kind::insert, 0, 0, 0, static_cast<std::uint32_t>(root), depth});
        std::uint32_t rest = lists.with_children(di, root, lists.rest(it.dl));
        stack.push_back({kind::visit, it.s, r.d_insert[it.d], it.sl, rest, 0});
        break;
      }
      case pick::remove: {
        std::int32_t root = lists.head(it.sl);
        stack.push_back({kind::remove, 0, 0, static_cast<std::uint32_t>(root), 0, depth});
        std::uint32_t rest = lists.with_children(si, root, lists.rest(it.sl));
        stack.push_back({kind::visit, r.s_reduced[it.s], it.d, rest, it.dl, 0});
        break;
      }
      case pick::pairing: {
        std::int32_t sr = lists.head(it.sl), dr = lists.head(it.dl);
        stack.push_back({kind::visit, r.s_kids[it.s], r.d_kids[it.d],
                         lists.with_children(si, sr, 0), lists.with_children(di, dr, 0), 0});
        kind k = r.s_label[it.s] != r.d_label[it.d] ? kind::modify : kind::pair;
        stack.push_back(
            {k, 0, 0, static_cast<std::uint32_t>(sr), static_cast<std::uint32_t>(dr), depth});
        stack.push_back(
            {kind::visit, r.s_left[it.s], r.d_left[it.d], lists.rest(it.sl), lists.rest(it.dl), 0});
        break;
      }
    }
  }
  std::sort(out.matches.begin(), out.matches.end(),
            [](const anchor& x, const anchor& y) { return x.src < y.src; });
}

}  // namespace

void match_equal(const forest& src, const forest& dst, std::vector<anchor>& out) {
  for (std::size_t i = 0; i < src.size() && i < dst.size(); ++i)
    if (!is_closer(src[i]))
      out.push_back({static_cast<std::int32_t>(i), static_cast<std::int32_t>(i), 0});
}

std::int32_t first_depth(const reach& r, const walked_cell& c) {
  return c.target ? r.d_depth[c.target] : empty_target_depth;
}

anchored rebuild(forests& f, const reach& r, const walked& w, std::uint32_t s, std::uint32_t d,
                 const forest& src, const forest& dst) {
  anchored out;
  scripts_of_cells cells(f, r, w);
  script x = cells.build(s, r.d_col[d]);
  out.script.cost = x.cost;
  out.script.count = x.count;
  out.script.ins = cells.flatten(x.ins, false);
  out.script.del = cells.flatten(x.del, false);
  out.script.mod = cells.flatten(x.mod, true);
  anchor_all(r, w, s, d, src, dst, out);
  return out;
}

}  // namespace fast
