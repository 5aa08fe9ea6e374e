// The forests one comparison can reach, found breadth first without recursion.
#include "engine/fast_reach.h"

#include <limits>

namespace fast {

namespace {

// Bytes per forest made, its hash table entries and the arrays here included (roughly).
constexpr std::size_t bytes_per_forest = 200;
// Marks an identity that has no number yet; of never hands this value out.
constexpr std::uint32_t unseen = std::numeric_limits<std::uint32_t>::max();

// Dense numbers for identities, handed out in the order they are first met.
struct numbering {
  std::vector<std::uint32_t> dense;  // by identity
  std::vector<id> ids;               // by dense number
  std::uint32_t of(id x) {
    if (dense.size() <= x) dense.resize(std::size_t{x} + 1, unseen);
    if (dense[x] == unseen) {
      if (ids.size() >= unseen) throw std::bad_alloc();
      dense[x] = static_cast<std::uint32_t>(ids.size());
      ids.push_back(x);
    }
    return dense[x];
  }
  /// Numbers x and then, consecutively, the forests that next(x), next(next(x)), ...
  /// give, as far as they are new: requests walk these chains, so the table keeps
  /// their cells close together.
  template <class Next>
  std::uint32_t chain(id x, Next next) {
    std::uint32_t first = of(x);
    for (id y = x; y != empty;) {
      y = next(y);
      // Stopping at a numbered forest loses nothing, because the loops in reachable visit every
      // number and ask for its successor themselves. empty is numbered beforehand, so a chain that
      // reaches it ends there.
      if (dense.size() > y && dense[y] != unseen) break;
      of(y);
    }
    return first;
  }
};

std::size_t held(const forests& f) {
  return (f.src_count() + f.dst_count() + f.plain_count()) * bytes_per_forest;
}

void check(const forests& f, std::size_t memory_limit) {
  std::size_t bytes = held(f);
  if (memory_limit && bytes > memory_limit) throw too_large{bytes, memory_limit};
}

}  // namespace

reach reachable(forests& f, id s, id d, line_bounds top, std::size_t memory_limit) {
  reach r;
  numbering src;
  auto reduce = [&](id x) { return f.src_reduced(x); };
  auto insert = [&](id x) { return f.dst_after_insert(x); };
  // empty must come first to get number 0, which the zeros pushed below refer to.
  src.of(empty);
  src.chain(s, reduce);
  // ids is both queue and numbering: the calls below append to it while i advances, and each pass
  // pushes one entry to every s_ array filled here, so position i in them describes forest i.
  for (std::size_t i = 0; i < src.ids.size(); ++i) {
    id x = src.ids[i];
    if (i % 4096 == 0) check(f, memory_limit);
    if (x == empty) {
      r.s_left.push_back(0), r.s_kids.push_back(0), r.s_reduced.push_back(0);
      r.s_plain.push_back(empty), r.s_label.push_back(empty);
      r.s_first.push_back(0), r.s_rootline.push_back(0), r.s_last.push_back(0);
      continue;
    }
    id reduced = f.src_reduced(x);
    // Copies, since the chain calls below can make further forests in f while these are still
    // being read.
    const src_forest sf = f.src(x);
    const src_tree root = f.stree(sf.tree);
    r.s_left.push_back(src.chain(sf.left, reduce));
    r.s_kids.push_back(src.chain(root.kids, reduce));
    r.s_reduced.push_back(src.of(reduced));
    r.s_plain.push_back(sf.plain), r.s_label.push_back(root.label);
    r.s_first.push_back(sf.first_line), r.s_rootline.push_back(root.label_line);
    r.s_last.push_back(sf.last_line);
  }
  r.s_id = std::move(src.ids);

  numbering dst;
  dst.of(empty);
  dst.chain(d, insert);
  for (std::size_t i = 0; i < dst.ids.size(); ++i) {
    id x = dst.ids[i];
    if (i % 4096 == 0) check(f, memory_limit);
    if (x == empty) {
      r.d_left.push_back(0), r.d_kids.push_back(0), r.d_insert.push_back(0);
      r.d_plain.push_back(empty), r.d_label.push_back(empty), r.d_depth.push_back(0);
      continue;
    }
    id kids = f.dst_paired_kids(x), inserted = f.dst_after_insert(x);
    const dst_forest df = f.dst(x);
    r.d_left.push_back(dst.chain(df.left, insert));
    r.d_kids.push_back(dst.chain(kids, insert));
    r.d_insert.push_back(dst.of(inserted));
    r.d_plain.push_back(df.plain), r.d_label.push_back(f.ptree(df.tree).label);
    r.d_depth.push_back(df.depth);
  }
  r.d_id = std::move(dst.ids);

  numbering cols;
  std::vector<std::uint32_t> targets_in;  // per column, how many targets so far
  for (std::size_t i = 0; i < r.d_id.size(); ++i) {
    std::uint32_t c = cols.of(r.d_plain[i]);
    r.d_col.push_back(c);
    // Column numbers are consecutive, so c equals the size exactly when the column is new.
    if (c == targets_in.size()) targets_in.push_back(0);
    r.d_variant.push_back(targets_in[c]++);
  }
  r.col_plain = std::move(cols.ids);
  // A counting sort: targets in columns 0, 1, 1, 2 give col_start 0, 1, 3, 4, and target 2,
  // variant 1 of column 1, lands at 1 + 1 = 2. Targets keep ascending order within a column, so
  // col_rep gives the lowest.
  r.col_start.assign(r.col_plain.size() + 1, 0);
  for (std::size_t c = 0; c < targets_in.size(); ++c)
    r.col_start[c + 1] = r.col_start[c] + targets_in[c];
  r.col_targets.resize(r.d_id.size());
  for (std::size_t i = 0; i < r.d_id.size(); ++i)
    r.col_targets[r.col_start[r.d_col[i]] + r.d_variant[i]] = static_cast<std::uint32_t>(i);

  // The distinct bounds per source forest, numbered as they are first handed on.
  std::vector<std::vector<line_bounds>> per(r.s_id.size());
  cons_map<3> known;
  auto number = [&](std::uint32_t to, line_bounds b) {
    std::array<std::uint32_t, 3> k{to, static_cast<std::uint32_t>(b.lo),
                                   static_cast<std::uint32_t>(b.hi)};
    // The size is read before the push, so new bounds get the index they are about to take in
    // per[to]; a repeat returns the earlier index.
    auto [it, fresh] = known.try_emplace(k, static_cast<id>(per[to].size()));
    if (fresh) per[to].push_back(b);
    return it->second;
  };
  // s was numbered right after empty, so it is 1 unless it is empty itself.
  const std::uint32_t top_s = s == empty ? 0 : 1;
  r.top_bounds = number(top_s, top);
  for (std::uint32_t p = 0; p < r.s_id.size(); ++p) {
    line_bounds left{r.s_first[p], r.s_rootline[p]}, rest{r.s_rootline[p], r.s_last[p]};
    r.p_left_bounds.push_back(p ? number(r.s_left[p], left) : 0);
    r.p_kids_bounds.push_back(p ? number(r.s_kids[p], rest) : 0);
    r.p_reduced_bounds.push_back(p ? number(r.s_reduced[p], rest) : 0);
  }
  r.bounds_start.assign(r.s_id.size() + 1, 0);
  for (std::size_t i = 0; i < per.size(); ++i) {
    r.bounds_start[i + 1] = r.bounds_start[i] + static_cast<std::uint32_t>(per[i].size());
    r.bounds.insert(r.bounds.end(), per[i].begin(), per[i].end());
  }
  r.bytes = held(f);
  // Catches growth since the last periodic check.
  check(f, memory_limit);
  return r;
}

}  // namespace fast
