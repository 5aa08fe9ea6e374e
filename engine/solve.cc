// The fast engine: the same requests in the same order as the reference, on
// hash-consed forests, with shared results and a memo table indexed by forest ids.
#include <sys/resource.h>

#include <algorithm>
#include <new>

#include "engine/engine.h"
#include "engine/fast_forest.h"
#include "engine/fast_lineno.h"
#include "engine/fast_script.h"

namespace fast {

namespace {

constexpr std::int32_t empty_target_depth = 0;
constexpr std::int32_t no_line = -1;  // the estimate found no line

// A candidate before it is chosen: its parts, so that only the winner is built.
struct candidate {
  std::int32_t count = unavailable_count;
  double cost = 0.0;
  script base;       // the recursive result the candidate extends (pairing: left parts)
  script kids;       // pairing only: the children's result
  bool has_op = false;
  op extra{};        // the candidate's own operation
  std::uint32_t at = 0;  // insert only: the target position of the inserted root
};

// Peak resident memory of the process, in bytes.
std::size_t peak_resident() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<std::size_t>(usage.ru_maxrss) * 1024;
}

class engine {
 public:
  engine(forests& f, std::size_t memory_limit) : f_(f), memory_limit_(memory_limit) {}

  script dist(id s, id d, std::int32_t lo, std::int32_t hi);
  std::vector<ty> flatten(seq list, bool modify);
  std::size_t entries() const { return results_.size(); }

 private:
  candidate match(id s, id d);
  script build_pairing(const candidate& p);
  std::uint32_t& slot(id s, id dplain);

  forests& f_;
  std::size_t memory_limit_;
  scripts ops_;
  std::vector<std::vector<std::uint32_t>> memo_;  // [source][target plain] -> result + 1
  std::vector<script> results_;
  line_estimate lines_{f_, ops_};
};

std::uint32_t& engine::slot(id s, id dplain) {
  if (memo_.size() <= s) memo_.resize(s + 1);
  std::vector<std::uint32_t>& row = memo_[s];
  if (row.size() <= dplain) row.resize(dplain + 1);
  return row[dplain];
}

script engine::dist(id s, id d, std::int32_t lo, std::int32_t hi) {
  const id dplain = f_.dst(d).plain;
  if (f_.src(s).plain == dplain) return script{};
  if (std::uint32_t r = slot(s, dplain)) return results_[r - 1];

  // Pair, then insert, then delete: the order decides which request is stored first.
  candidate p;
  if (s != empty && d != empty) p = match(s, d);

  candidate ins;
  std::int32_t depth = empty_target_depth;
  if (d != empty) {
    const dst_forest root = f_.dst(d);
    depth = root.depth;
    ins.base = dist(s, f_.dst_after_insert(d), lo, hi);
    ins.count = ins.base.count + 1;
    ins.cost = add_cost(ins.base.cost, weight(depth));
    // line1 is filled in only if the insert wins: the choice never looks at it.
    ins.extra = op{lo, hi, f_.ptree(root.tree).label, 0};
    ins.at = f_.dst(root.left).tokens;
  }

  candidate del;
  if (s != empty) {
    const src_forest sf = f_.src(s);
    const src_tree root = f_.stree(sf.tree);
    del.base = dist(f_.src_reduced(s), d, root.label_line, sf.last_line);
    del.count = del.base.count + 1;
    del.cost = add_cost(del.base.cost, weight(depth));
    del.extra = op{root.label_line, sf.last_line, root.label, 0};
  }

  script best;
  if (ins.count <= p.count && ins.count <= del.count) {
    if (s != empty) {
      std::int32_t e = lines_.at(s, ins.at, ins.base);
      if (e != no_line) ins.extra.line1 = e;
    }
    best = ins.base;
    best.ins = ops_.join(best.ins, ops_.single(ins.extra));
    best.live_ins += ins.extra.line1 != 0;
    best.count = ins.count, best.cost = ins.cost;
  } else if (del.count <= ins.count && del.count <= p.count) {
    best = del.base;
    best.del = ops_.join(best.del, ops_.single(del.extra));
    best.count = del.count, best.cost = del.cost;
  } else {
    best = build_pairing(p);
  }
  results_.push_back(best);
  slot(s, dplain) = static_cast<std::uint32_t>(results_.size());
  // Between two checks memory grows by a few megabytes at most.
  constexpr std::size_t check_every = 1 << 16;
  if (memory_limit_ && results_.size() % check_every == 0 && peak_resident() > memory_limit_)
    throw std::bad_alloc();
  return best;
}

candidate engine::match(id s, id d) {
  const src_forest sf = f_.src(s);
  const src_tree sroot = f_.stree(sf.tree);
  const dst_forest df = f_.dst(d);
  const id dlabel = f_.ptree(df.tree).label;
  const std::int32_t rootline = sroot.label_line;

  candidate p;
  p.has_op = sroot.label != dlabel;
  p.extra = op{rootline, sf.last_line, sroot.label, dlabel};
  id kids = f_.dst_paired_kids(d);
  // Left parts before children: the order decides which request is stored first.
  p.base = dist(sf.left, df.left, sf.first_line, rootline);
  p.kids = dist(sroot.kids, kids, rootline, sf.last_line);
  p.count = p.base.count;
  p.cost = p.base.cost;
  if (p.has_op) {
    p.count += 1;
    p.cost = add_cost(p.cost, weight(df.depth));
  }
  p.count += p.kids.count;
  p.cost = add_cost(p.cost, static_cast<long double>(p.kids.cost));
  return p;
}

script engine::build_pairing(const candidate& p) {
  script r;
  r.count = p.count;
  r.cost = p.cost;
  r.mod = p.base.mod;
  if (p.has_op) r.mod = ops_.join(r.mod, ops_.single(p.extra));
  r.mod = ops_.join(r.mod, p.kids.mod);
  r.ins = ops_.join(p.base.ins, p.kids.ins);
  r.live_ins = p.base.live_ins + p.kids.live_ins;
  r.del = ops_.join(p.base.del, p.kids.del);
  return r;
}

std::vector<ty> engine::flatten(seq list, bool modify) {
  std::vector<ty> out;
  ops_.each(list, [&](const op& o) {
    std::string label = f_.token(o.a);
    if (modify) label += " to " + f_.token(o.b);
    out.push_back(ty{o.line1, o.line2, std::move(label)});
  });
  return out;
}

}  // namespace

}  // namespace fast

var solve(const forest& src, const ints& srclines, const forest& dst, std::size_t* entries,
          std::size_t memory_limit) {
  fast::forests f;
  fast::id s = f.source(src, srclines);
  fast::id d = f.target(dst);
  fast::engine e(f, memory_limit);
  fast::script r = e.dist(s, d, 0, srclines.back());
  if (entries) *entries = e.entries();
  var v;
  v.cost = r.cost;
  v.count = r.count;
  v.ins = e.flatten(r.ins, false);
  v.del = e.flatten(r.del, false);
  v.mod = e.flatten(r.mod, true);
  return v;
}
