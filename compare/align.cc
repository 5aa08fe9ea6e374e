// Aligning the formulas of two versions: ids, identical formulas, similar ones, moves.
#include "compare/align.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace {

using index = std::int32_t;
using sides = std::span<const align_formula>;

// How many pairs of groups with differing counts the chain may choose from, at most.
std::size_t identical_candidates(std::size_t n, std::size_t m) {
  return 4 * (n + m) + identical_group_cap;
}

std::uint64_t mix(std::uint64_t x) {  // splitmix64's finaliser
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

std::uint64_t label_hash(const std::string& s) {
  std::uint64_t h = 0xcbf29ce484222325ULL;  // FNV-1a
  for (unsigned char c : s) h = (h ^ c) * 0x100000001b3ULL;
  return mix(h ^ s.size());
}

// Two formulas paired, or that may be paired.
struct link {
  index s, t;
  bool identical;
};

// A chain is better with more identical pairs, then more pairs, then less displacement.
struct chain_score {
  std::int64_t identical = 0, pairs = 0, displacement = 0;
  bool operator<(const chain_score& o) const {
    if (identical != o.identical) return identical < o.identical;
    if (pairs != o.pairs) return pairs < o.pairs;
    return displacement > o.displacement;
  }
};

// Prefix maxima over target positions, for the longest chain.
class prefix_best {
 public:
  explicit prefix_best(std::size_t n) : tree_(n + 1) {}
  // The best (score, link) at a position below t; link -1 when there is none.
  std::pair<chain_score, index> below(index t) const {
    std::pair<chain_score, index> best{{}, -1};
    for (std::size_t k = static_cast<std::size_t>(t); k > 0; k -= k & (~k + 1))
      if (best.first < tree_[k].first) best = tree_[k];
    return best;
  }
  void raise(index t, chain_score score, index link) {
    for (std::size_t k = static_cast<std::size_t>(t) + 1; k < tree_.size(); k += k & (~k + 1))
      if (tree_[k].first < score) tree_[k] = {score, link};
  }

 private:
  std::vector<std::pair<chain_score, index>> tree_;
};

// in_chain[k]: links[k] is in the best chain of links increasing on both sides; every
// target lies in [first, first + targets).
std::vector<char> best_chain(const std::vector<link>& links, std::size_t targets, index first = 0) {
  std::vector<index> order(links.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = static_cast<index>(k);
  // Targets descending within one source, so two links of one source never chain.
  std::sort(order.begin(), order.end(), [&](index a, index b) {
    return links[a].s != links[b].s ? links[a].s < links[b].s : links[a].t > links[b].t;
  });
  prefix_best best(targets);
  std::vector<index> prev(links.size(), -1);
  for (index k : order) {
    const link& l = links[k];
    auto [score, before] = best.below(l.t - first);
    score.pairs += 1;
    score.identical += l.identical;
    score.displacement += l.s > l.t ? l.s - l.t : l.t - l.s;
    prev[k] = before;
    best.raise(l.t - first, score, k);
  }
  std::vector<char> in_chain(links.size(), 0);
  for (index k = best.below(static_cast<index>(targets)).second; k >= 0; k = prev[k])
    in_chain[k] = 1;
  return in_chain;
}

// A formula's features: its labels and parent-child label pairs, hashed, sorted; and
// how many symbols (leaves) it holds.
struct signature {
  std::vector<std::uint32_t> features;
  std::size_t symbols = 0;
};

// Rows, styles and semantics only wrap what they hold.
bool is_wrapper(const std::string& label) {
  for (std::string_view w : {"<mrow", "<mstyle", "<semantics"})
    if (label.size() > w.size() && label.compare(0, w.size(), w) == 0 &&
        (label[w.size()] == '>' || label[w.size()] == ' '))
      return true;
  return false;
}

// One past the closer of the tree whose root is f[at].
std::size_t tree_end(const forest& f, std::size_t at) {
  std::ptrdiff_t depth = 0;
  for (std::size_t k = at; k < f.size(); ++k) {
    depth += is_closer(f[k]) ? -1 : 1;
    if (depth == 0) return k + 1;
  }
  return f.size();
}

signature signature_of(const align_formula& x) {
  const forest& f = *x.tokens;
  signature sig;
  constexpr std::uint64_t top = 0x5bd1e9955bd1e995ULL;  // the parent of the roots
  if (x.tex_text) {  // its TeX tokens, each with the one before it
    std::uint64_t before = top;
    for (std::size_t k = 0; k < f.size(); ++k) {
      if (is_closer(f[k])) continue;
      for (std::string_view t : tex_tokens(f[k])) {
        std::uint64_t h = label_hash(std::string(t));
        sig.features.push_back(static_cast<std::uint32_t>(h));
        sig.features.push_back(static_cast<std::uint32_t>(mix(before * 31 + h)));
        before = h;
        ++sig.symbols;
      }
    }
    std::sort(sig.features.begin(), sig.features.end());
    return sig;
  }
  // Without the wrappers around the whole formula.
  std::size_t first = 0, last = f.size();
  while (last - first >= 2 && is_wrapper(f[first]) && tree_end(f, first) == last) ++first, --last;
  sig.features.reserve(2 * (last - first));
  std::vector<std::uint64_t> open;
  for (std::size_t k = first; k < last; ++k) {
    const std::string& token = f[k];
    if (is_closer(token)) {
      if (!open.empty()) open.pop_back();
      continue;
    }
    sig.symbols += k + 1 < last && is_closer(f[k + 1]);
    std::uint64_t h = label_hash(token), parent = open.empty() ? top : open.back();
    sig.features.push_back(static_cast<std::uint32_t>(h));
    sig.features.push_back(static_cast<std::uint32_t>(mix(parent * 31 + h)));
    open.push_back(h);
  }
  std::sort(sig.features.begin(), sig.features.end());
  return sig;
}

bool tiny(const signature& s) { return s.symbols <= tiny_symbols; }

double dice(const signature& a, const signature& b) {
  std::size_t n = a.features.size() + b.features.size(), common = 0;
  if (n == 0) return 1;
  for (std::size_t i = 0, j = 0; i < a.features.size() && j < b.features.size();) {
    if (a.features[i] < b.features[j]) {
      ++i;
    } else if (b.features[j] < a.features[i]) {
      ++j;
    } else {
      ++common, ++i, ++j;
    }
  }
  return 2.0 * static_cast<double>(common) / static_cast<double>(n);
}

// The alignment being built: partners so far and every pair made.
struct state {
  std::vector<index> dst_of, src_of;
  std::vector<link> pairs;
  std::vector<char> by_id;
  std::vector<double> similarity;
  void pair(index s, index t, bool identical, bool id = false, double score = 1) {
    dst_of[s] = t, src_of[t] = s;
    pairs.push_back({s, t, identical});
    by_id.push_back(id);
    similarity.push_back(score);
  }
};

std::vector<std::uint64_t> hashes(sides f) {
  std::vector<std::uint64_t> h(f.size());
  for (std::size_t i = 0; i < f.size(); ++i) h[i] = f[i].hash ? *f[i].hash : formula_hash(*f[i].tokens);
  return h;
}

// Whether the ids name formulas rather than places: not when more formulas carry an id
// that holds other tokens in the other version while their own tokens are found there
// under another id, than carry an id that holds the same tokens there.
bool ids_name_formulas(sides src, sides dst, const std::vector<std::uint64_t>& hs,
                       const std::vector<std::uint64_t>& hd) {
  std::unordered_map<std::string_view, index> by_id;
  std::unordered_multimap<std::uint64_t, index> by_hash;
  for (std::size_t j = 0; j < dst.size(); ++j)
    if (!dst[j].id.empty()) {
      by_id.try_emplace(dst[j].id, static_cast<index>(j));
      by_hash.emplace(hd[j], static_cast<index>(j));
    }
  std::size_t same = 0, shifted = 0;
  for (std::size_t i = 0; i < src.size(); ++i) {
    if (src[i].id.empty()) continue;
    auto it = by_id.find(src[i].id);
    if (it == by_id.end()) continue;
    index j = it->second;
    if (hs[i] == hd[j] && *src[i].tokens == *dst[j].tokens) {
      ++same;
      continue;
    }
    auto [first, last] = by_hash.equal_range(hs[i]);
    shifted += std::any_of(first, last, [&](const auto& h) {
      return dst[h.second].id != src[i].id && *dst[h.second].tokens == *src[i].tokens;
    });
  }
  return shifted <= same;
}

void pair_ids(sides src, sides dst, const std::vector<std::uint64_t>& hs,
              const std::vector<std::uint64_t>& hd, state& st) {
  std::unordered_map<std::string_view, std::vector<index>> targets;
  for (std::size_t j = 0; j < dst.size(); ++j)
    if (!dst[j].id.empty()) targets[dst[j].id].push_back(static_cast<index>(j));
  if (targets.empty()) return;
  std::unordered_map<std::string_view, std::size_t> used;
  for (std::size_t i = 0; i < src.size(); ++i) {
    if (src[i].id.empty()) continue;
    auto it = targets.find(src[i].id);
    if (it == targets.end()) continue;
    std::size_t k = used[src[i].id]++;
    if (k >= it->second.size()) continue;
    index j = it->second[k];
    bool same = hs[i] == hd[j] && *src[i].tokens == *dst[j].tokens;
    double score = same ? 1 : dice(signature_of(src[i]), signature_of(dst[j]));
    st.pair(static_cast<index>(i), j, same, true, score);
  }
}

// Formulas of equal tokens among the unpaired ones.
struct group {
  std::vector<index> s, t;
};

std::vector<group> identical_groups(sides src, sides dst, const std::vector<std::uint64_t>& hs,
                                    const std::vector<std::uint64_t>& hd, const state& st) {
  std::vector<group> groups;
  std::unordered_map<std::uint64_t, std::vector<index>> by_hash;  // hash -> groups
  for (std::size_t i = 0; i < src.size(); ++i) {
    if (st.dst_of[i] != no_pos) continue;
    std::vector<index>& gs = by_hash[hs[i]];
    auto g = std::find_if(gs.begin(), gs.end(), [&](index k) {
      return *src[groups[k].s[0]].tokens == *src[i].tokens;
    });
    if (g == gs.end()) {
      gs.push_back(static_cast<index>(groups.size()));
      groups.emplace_back();
      g = gs.end() - 1;
    }
    groups[*g].s.push_back(static_cast<index>(i));
  }
  for (std::size_t j = 0; j < dst.size(); ++j) {
    if (st.src_of[j] != no_pos) continue;
    auto it = by_hash.find(hd[j]);
    if (it == by_hash.end()) continue;
    for (index k : it->second)
      if (*src[groups[k].s[0]].tokens == *dst[j].tokens) {
        groups[k].t.push_back(static_cast<index>(j));
        break;
      }
  }
  return groups;
}

// A part of both versions: sources [s0, s1) against targets [t0, t1).
struct region {
  index s0, s1, t0, t1;
};

// Pairs identical formulas (rule 2); returns the in-order chain of the pairs so far.
std::vector<link> pair_identical(sides src, sides dst, const std::vector<std::uint64_t>& hs,
                                 const std::vector<std::uint64_t>& hd, state& st) {
  std::vector<group> groups = identical_groups(src, dst, hs, hd, st);
  // The group of each unpaired formula that the other side holds too, else -1.
  std::vector<index> group_s(src.size(), -1), group_t(dst.size(), -1);
  for (std::size_t k = 0; k < groups.size(); ++k) {
    if (groups[k].s.empty() || groups[k].t.empty()) continue;
    for (index s : groups[k].s) group_s[s] = static_cast<index>(k);
    for (index t : groups[k].t) group_t[t] = static_cast<index>(k);
  }
  std::vector<char> kept(groups.size(), 0);  // a member of the group is kept in order
  std::vector<link> chain, fixed = st.pairs;
  std::vector<region> work{{0, static_cast<index>(src.size()), 0, static_cast<index>(dst.size())}};
  std::unordered_map<index, std::size_t> local;  // group -> position in members
  std::vector<group> members;
  std::vector<index> which;  // the groups of members
  while (!work.empty()) {
    region r = work.back();
    work.pop_back();
    local.clear(), members.clear(), which.clear();
    for (index s = r.s0; s < r.s1; ++s)
      if (group_s[s] >= 0 && st.dst_of[s] == no_pos) {
        auto [it, added] = local.try_emplace(group_s[s], members.size());
        if (added) members.emplace_back(), which.push_back(group_s[s]);
        members[it->second].s.push_back(s);
      }
    for (index t = r.t0; t < r.t1; ++t)
      if (group_t[t] >= 0 && st.src_of[t] == no_pos)
        if (auto it = local.find(group_t[t]); it != local.end()) members[it->second].t.push_back(t);
    // The groups to choose from, fewest pairs first: rare formulas anchor the rest.
    std::vector<std::pair<std::size_t, std::size_t>> cross;  // (pairs, member)
    for (std::size_t k = 0; k < members.size(); ++k)
      if (!members[k].t.empty()) cross.push_back({members[k].s.size() * members[k].t.size(), k});
    if (cross.empty() && fixed.empty()) continue;
    std::sort(cross.begin(), cross.end());
    std::vector<link> links = fixed;
    std::size_t cap = identical_candidates(static_cast<std::size_t>(r.s1 - r.s0),
                                           static_cast<std::size_t>(r.t1 - r.t0));
    std::size_t taken = 0, total = 0;
    for (; taken < cross.size() && cross[taken].first <= identical_group_cap &&
           total + cross[taken].first <= cap;
         ++taken) {
      total += cross[taken].first;
      const group& g = members[cross[taken].second];
      for (index s : g.s)
        for (index t : g.t) links.push_back({s, t, true});
    }
    // A group too large to choose from offers its members in order, the k-th with the
    // k-th; the gaps then choose among what is left of it.
    for (std::size_t k = taken; k < cross.size(); ++k) {
      const group& g = members[cross[k].second];
      for (std::size_t x = 0; x < std::min(g.s.size(), g.t.size()); ++x) links.push_back({g.s[x], g.t[x], true});
    }
    std::vector<char> in_chain = best_chain(links, static_cast<std::size_t>(r.t1 - r.t0), r.t0);
    std::vector<link> found;
    for (std::size_t k = 0; k < links.size(); ++k)
      if (in_chain[k]) found.push_back(links[k]);
    std::sort(found.begin(), found.end(), [](const link& a, const link& b) { return a.s < b.s; });
    // The gaps between what was found, searched again for the groups not chosen.
    bool again = taken < cross.size();
    link before{r.s0 - 1, r.t0 - 1, true};
    for (std::size_t k = 0; k <= found.size(); ++k) {
      link after = k < found.size() ? found[k] : link{r.s1, r.t1, true};
      if (again && after.s - before.s > 1 && after.t - before.t > 1)
        work.push_back({before.s + 1, after.s, before.t + 1, after.t});
      before = after;
    }
    for (std::size_t k = 0; k < found.size(); ++k) {
      const link& l = found[k];
      chain.push_back(l);
      if (st.dst_of[l.s] != no_pos) continue;  // paired by id
      kept[group_s[l.s]] = 1;
      st.pair(l.s, l.t, true);
    }
    fixed.clear();
  }
  std::sort(chain.begin(), chain.end(), [](const link& a, const link& b) { return a.s < b.s; });
  // A group none of whose members is kept pairs what is left of it in order: moved.
  for (std::size_t k = 0; k < groups.size(); ++k) {
    if (kept[k]) continue;
    const group& g = groups[k];
    for (std::size_t a = 0, b = 0;; ++a, ++b) {
      while (a < g.s.size() && st.dst_of[g.s[a]] != no_pos) ++a;
      while (b < g.t.size() && st.src_of[g.t[b]] != no_pos) ++b;
      if (a == g.s.size() || b == g.t.size()) break;
      st.pair(g.s[a], g.t[b], true);
    }
  }
  return chain;
}

// Up to count positions of [first, last) (positions into value, ascending, so value
// ascends too) whose value is nearest to e, into out; the earlier one on a tie.
void nearest(const index* first, const index* last, const std::vector<index>& value,
             std::int64_t e, int count, std::vector<index>& out) {
  const index* r = std::lower_bound(first, last, e, [&](index p, std::int64_t x) { return value[p] < x; });
  const index* l = r;
  for (int k = 0; k < count && (l != first || r != last); ++k) {
    if (r == last || (l != first && e - value[l[-1]] <= value[*r] - e))
      out.push_back(*--l);
    else
      out.push_back(*r++);
  }
}

// A possible changed pair.
struct edge {
  double score;
  bool moved;
  std::int64_t distance;
  index s, t;
  bool operator<(const edge& o) const {
    if (score != o.score) return score > o.score;
    if (moved != o.moved) return !moved;
    if (distance != o.distance) return distance < o.distance;
    return s != o.s ? s < o.s : t < o.t;
  }
};

// The unpaired targets, indexed for the search, and the landmarks: the chain's pairs.
struct target_index {
  std::vector<index> as, at;        // the landmarks' sources and targets, ascending
  std::vector<index> left, pos;     // the unpaired targets; 0, 1, ... into left
  std::vector<std::ptrdiff_t> gap;  // of each of left: how many landmark targets before it
  std::vector<signature> sig;
  // Which of left hold a feature: post_pos[k] holds post_feature[k]; by feature, then
  // position.
  std::vector<std::uint32_t> post_feature;
  std::vector<index> post_pos;

  // The candidates for a source formula in gap g expected at target position e.
  void candidates(std::ptrdiff_t g, std::int64_t e, const signature& of, std::vector<index>& out) const {
    out.clear();
    auto range = std::equal_range(gap.begin(), gap.end(), g);
    nearest(pos.data() + (range.first - gap.begin()), pos.data() + (range.second - gap.begin()), left,
            e, in_place_candidates, out);
    // The targets holding the source's rarest features.
    std::vector<std::pair<std::size_t, std::size_t>> lists;  // (length, start)
    for (std::size_t k = 0; k < of.features.size(); ++k) {
      if (k > 0 && of.features[k] == of.features[k - 1]) continue;
      auto r = std::equal_range(post_feature.begin(), post_feature.end(), of.features[k]);
      if (r.first != r.second)
        lists.push_back({static_cast<std::size_t>(r.second - r.first),
                         static_cast<std::size_t>(r.first - post_feature.begin())});
    }
    std::size_t take = std::min<std::size_t>(lists.size(), rare_features);
    std::partial_sort(lists.begin(), lists.begin() + static_cast<std::ptrdiff_t>(take), lists.end());
    for (std::size_t k = 0; k < take; ++k) {
      const index* first = post_pos.data() + lists[k].second;
      nearest(first, first + lists[k].first, left, e, rare_candidates, out);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
  }
};

std::ptrdiff_t gap_of(const std::vector<index>& marks, index k) {
  return std::lower_bound(marks.begin(), marks.end(), k) - marks.begin();
}

target_index index_targets(sides dst, const std::vector<link>& chain, const state& st) {
  target_index x;
  for (const link& l : chain) x.as.push_back(l.s), x.at.push_back(l.t);
  for (std::size_t j = 0; j < dst.size(); ++j)
    if (st.src_of[j] == no_pos) x.left.push_back(static_cast<index>(j));
  x.pos.reserve(x.left.size()), x.gap.reserve(x.left.size()), x.sig.reserve(x.left.size());
  std::vector<std::pair<std::uint32_t, index>> postings;
  for (std::size_t k = 0; k < x.left.size(); ++k) {
    x.pos.push_back(static_cast<index>(k));
    x.gap.push_back(gap_of(x.at, x.left[k]));
    x.sig.push_back(signature_of(dst[x.left[k]]));
    const std::vector<std::uint32_t>& f = x.sig[k].features;
    for (std::size_t i = 0; i < f.size(); ++i)
      if (i == 0 || f[i] != f[i - 1]) postings.push_back({f[i], static_cast<index>(k)});
  }
  std::sort(postings.begin(), postings.end());
  x.post_feature.reserve(postings.size()), x.post_pos.reserve(postings.size());
  for (const auto& [feature, k] : postings) x.post_feature.push_back(feature), x.post_pos.push_back(k);
  return x;
}

// Pairs changed formulas by similarity (rule 3), with the chain's pairs as landmarks.
void pair_similar(sides src, sides dst, const std::vector<link>& chain, state& st) {
  target_index x = index_targets(dst, chain, st);
  if (x.left.empty()) return;
  std::vector<edge> edges;
  std::vector<index> cands;
  // The last source of the current gap with a candidate, and its best one.
  std::ptrdiff_t last_gap = -1;
  index last_s = no_pos, last_t = no_pos;
  for (std::size_t i = 0; i < src.size(); ++i) {
    if (st.dst_of[i] != no_pos) continue;
    index s = static_cast<index>(i);
    std::ptrdiff_t g = gap_of(x.as, s);
    if (g != last_gap) last_gap = g, last_t = no_pos;
    // Where s is expected in the target: as far from the last source's best candidate
    // as from that source, else as far from a landmark as in the source. Following the
    // best candidates keeps the place right where many formulas before s are gone.
    std::int64_t e = last_t != no_pos ? std::int64_t{last_t} + (s - last_s)
                     : g > 0          ? std::int64_t{x.at[g - 1]} + (s - x.as[g - 1])
                     : x.as.empty()   ? s
                                      : std::int64_t{x.at[0]} - (x.as[0] - s);
    signature sig = signature_of(src[i]);
    x.candidates(g, e, sig, cands);
    std::size_t first = edges.size();
    for (index k : cands) {
      bool moved = x.gap[k] != g;
      if (moved && (tiny(sig) || tiny(x.sig[k]))) continue;
      double min = moved ? moved_min : in_place_min;
      std::size_t a = sig.features.size(), b = x.sig[k].features.size();
      // Dice is at most 2 min(a, b) / (a + b): skip the merge when that is too low.
      if (2.0 * static_cast<double>(std::min(a, b)) < min * static_cast<double>(a + b)) continue;
      double score = dice(sig, x.sig[k]);
      if (score < min) continue;
      std::int64_t d = x.left[k] > e ? x.left[k] - e : e - x.left[k];
      edges.push_back({score, moved, d, s, x.left[k]});
    }
    if (edges.size() > first) {
      last_s = s;
      last_t = std::min_element(edges.begin() + static_cast<std::ptrdiff_t>(first), edges.end())->t;
    }
  }
  std::sort(edges.begin(), edges.end());
  for (const edge& y : edges)
    if (st.dst_of[y.s] == no_pos && st.src_of[y.t] == no_pos) st.pair(y.s, y.t, false, false, y.score);
}

// A removed and an added formula alone between the same two formulas kept in order
// are one changed formula when alike in place, both tiny, or one empty (rule 4).
void pair_lone_gaps(sides src, sides dst, state& st) {
  std::vector<char> in_chain = best_chain(st.pairs, dst.size());
  std::vector<index> kept_s, kept_t;
  for (std::size_t k = 0; k < st.pairs.size(); ++k)
    if (in_chain[k]) kept_s.push_back(st.pairs[k].s), kept_t.push_back(st.pairs[k].t);
  std::sort(kept_s.begin(), kept_s.end());
  std::sort(kept_t.begin(), kept_t.end());
  // Per gap: how many formulas are left in it on each side, and the last of them.
  std::vector<index> count_s(kept_s.size() + 1, 0), count_t(kept_s.size() + 1, 0);
  std::vector<index> one_s(kept_s.size() + 1, no_pos), one_t(kept_s.size() + 1, no_pos);
  for (std::size_t i = 0; i < src.size(); ++i)
    if (st.dst_of[i] == no_pos) {
      std::ptrdiff_t g = gap_of(kept_s, static_cast<index>(i));
      ++count_s[g], one_s[g] = static_cast<index>(i);
    }
  for (std::size_t j = 0; j < dst.size(); ++j)
    if (st.src_of[j] == no_pos) {
      std::ptrdiff_t g = gap_of(kept_t, static_cast<index>(j));
      ++count_t[g], one_t[g] = static_cast<index>(j);
    }
  for (std::size_t g = 0; g < count_s.size(); ++g) {
    if (count_s[g] != 1 || count_t[g] != 1) continue;
    signature a = signature_of(src[one_s[g]]), b = signature_of(dst[one_t[g]]);
    double score = dice(a, b);
    bool empty = a.features.empty() || b.features.empty();
    if (score >= in_place_min || (tiny(a) && tiny(b)) || empty) st.pair(one_s[g], one_t[g], false, false, score);
  }
}

// The entries in a reader's order, with the moves decided by the best chain of all pairs.
alignment entries_of(const state& st) {
  std::vector<char> in_chain = best_chain(st.pairs, st.src_of.size());
  std::size_t n = st.dst_of.size(), m = st.src_of.size();
  std::vector<align_entry> at_target(m);
  std::vector<index> link_of(n, no_pos);
  for (std::size_t k = 0; k < st.pairs.size(); ++k) {
    const link& l = st.pairs[k];
    align_entry& e = at_target[l.t];
    e.src = l.s, e.dst = l.t, e.moved = !in_chain[k], e.by_id = st.by_id[k];
    e.similarity = st.similarity[k];
    e.kind = !l.identical ? align_kind::changed : e.moved ? align_kind::moved : align_kind::unchanged;
    link_of[l.s] = static_cast<index>(k);
  }
  // removed_after[j + 1]: the removed formulas after the entry of target j.
  std::vector<std::vector<index>> removed_after(m + 1);
  index before = -1;
  for (std::size_t i = 0; i < n; ++i) {
    if (link_of[i] == no_pos)
      removed_after[before + 1].push_back(static_cast<index>(i));
    else if (in_chain[link_of[i]])
      before = st.pairs[link_of[i]].t;
  }
  alignment out;
  out.entries.reserve(n + m - st.pairs.size());
  auto removed = [&](std::size_t k) {
    for (index i : removed_after[k]) {
      out.entries.push_back({align_kind::removed, i, no_pos, false, false, 0});
      ++out.removed;
    }
  };
  removed(0);
  for (std::size_t j = 0; j < m; ++j) {
    align_entry e = at_target[j];
    if (st.src_of[j] == no_pos) e = {align_kind::added, no_pos, static_cast<index>(j), false, false, 0};
    ++(e.kind == align_kind::unchanged ? out.unchanged
       : e.kind == align_kind::moved   ? out.moved
       : e.kind == align_kind::changed ? out.changed
                                       : out.added);
    out.entries.push_back(e);
    removed(j + 1);
  }
  return out;
}

std::size_t tokens_of(sides f) {
  std::size_t n = 0;
  for (const align_formula& x : f) n += x.tokens->size();
  return n;
}

}  // namespace

std::vector<std::string_view> tex_tokens(std::string_view tex) {
  std::vector<std::string_view> out;
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  for (std::size_t i = 0; i < tex.size();) {
    std::size_t j = i + 1;
    if (tex[i] == '\\' && j < tex.size()) {
      if (letter(tex[j]))
        while (j < tex.size() && letter(tex[j])) ++j;
      else
        ++j;
    }
    while (j < tex.size() && (static_cast<unsigned char>(tex[j]) & 0xc0) == 0x80) ++j;
    out.push_back(tex.substr(i, j - i));
    i = j;
  }
  return out;
}

std::uint64_t formula_hash(const forest& tokens) {
  std::uint64_t h = mix(tokens.size());
  for (const std::string& t : tokens) h = mix(h ^ label_hash(t));
  return h;
}

std::size_t align_memory(sides src, sides dst) {
  std::size_t n = src.size(), m = dst.size();
  // Vectors that grow by push_back may hold twice what they use: growth counts 2.
  constexpr std::size_t growth = 2, map_entry = 128;  // a hash map's node, bucket, value
  constexpr std::size_t candidates = in_place_candidates + rare_features * rare_candidates;
  // Per source: hash, partner, entry and place if removed, group, id, and the edges
  // of its candidates.
  constexpr std::size_t per_src = 8 + 4 + 4 + growth * (sizeof(align_entry) + 4) +
                                  growth * (4 + sizeof(std::vector<index>) * 2) + 2 * map_entry +
                                  growth * candidates * 32;
  // Per target: hash, partner, entry, place, group, id, search index with signature,
  // and a node of the chain's tree.
  constexpr std::size_t per_dst = 8 + 4 + 2 * sizeof(align_entry) + sizeof(std::vector<index>) +
                                  growth * 4 + map_entry + 16 + sizeof(signature) + 32;
  // Pairs and the links the chain chooses from, each with its order, back pointer and flag.
  std::size_t pairs = std::min(n, m), links = pairs + identical_candidates(n, m);
  // Features: two per label, held for the unpaired targets with their postings (and
  // those sorted as pairs, growing), for one source at a time with its lists.
  std::size_t longest = 0;
  for (const align_formula& f : src) longest = std::max(longest, f.tokens->size());
  std::size_t features = (8 + 8 + growth * 8 * 2) * tokens_of(dst) + (8 + 16 * 2) * longest;
  return n * per_src + m * per_dst + pairs * growth * 24 + links * (growth * 12 + 24) + features + 4096;
}

std::optional<alignment> align_formulas(sides src, sides dst, std::size_t budget) {
  if (budget != 0 && align_memory(src, dst) > budget) return std::nullopt;
  std::vector<std::uint64_t> hs = hashes(src), hd = hashes(dst);
  state st{std::vector<index>(src.size(), no_pos), std::vector<index>(dst.size(), no_pos), {}, {}, {}};
  if (ids_name_formulas(src, dst, hs, hd)) pair_ids(src, dst, hs, hd, st);
  std::vector<link> chain = pair_identical(src, dst, hs, hd, st);
  pair_similar(src, dst, chain, st);
  pair_lone_gaps(src, dst, st);
  return entries_of(st);
}
