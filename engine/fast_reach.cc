// The forests one comparison can reach, found breadth first without recursion.
#include "engine/fast_reach.h"

#include <limits>

namespace fast {

namespace {

// Bytes per forest made, its hash table entries and the arrays here included (roughly).
constexpr std::size_t bytes_per_forest = 200;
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
};

std::size_t held(const forests& f) {
  return (f.src_count() + f.dst_count() + f.plain_count()) * bytes_per_forest;
}

void check(const forests& f, std::size_t memory_limit) {
  std::size_t bytes = held(f);
  if (memory_limit && bytes > memory_limit) throw too_large{bytes, memory_limit};
}

}  // namespace

reach reachable(forests& f, id s, id d, std::size_t memory_limit) {
  reach r;
  numbering src;
  src.of(empty);
  src.of(s);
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
    const src_forest sf = f.src(x);
    const src_tree root = f.stree(sf.tree);
    r.s_left.push_back(src.of(sf.left));
    r.s_kids.push_back(src.of(root.kids));
    r.s_reduced.push_back(src.of(reduced));
    r.s_plain.push_back(sf.plain), r.s_label.push_back(root.label);
    r.s_first.push_back(sf.first_line), r.s_rootline.push_back(root.label_line);
    r.s_last.push_back(sf.last_line);
  }
  r.s_id = std::move(src.ids);

  numbering dst;
  dst.of(empty);
  dst.of(d);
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
    r.d_left.push_back(dst.of(df.left));
    r.d_kids.push_back(dst.of(kids));
    r.d_insert.push_back(dst.of(inserted));
    r.d_plain.push_back(df.plain), r.d_label.push_back(f.ptree(df.tree).label);
    r.d_depth.push_back(df.depth);
  }
  r.d_id = std::move(dst.ids);

  numbering cols;
  for (std::size_t i = 0; i < r.d_id.size(); ++i) {
    std::uint32_t c = cols.of(r.d_plain[i]);
    r.d_col.push_back(c);
    if (c == r.col_rep.size()) r.col_rep.push_back(static_cast<std::uint32_t>(i));
  }
  r.col_plain = std::move(cols.ids);
  r.bytes = held(f);
  check(f, memory_limit);
  return r;
}

}  // namespace fast
