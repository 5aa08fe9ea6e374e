// The plain aligner: each rule of compare/align.h over whole lists, every tie tried.
#include "compare/align_reference.h"

#include <algorithm>
#include <cctype>
#include <tuple>
#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace {

using index = std::int32_t;
using sides = std::span<const align_formula>;

// A source index s tied to a target index t. identical records token equality, and score holds the
// likeness, set to 1 where the tokens are equal; by_id marks a pair made by rule 1, which rule 2
// must not make again.
struct pairing {
  index s, t;
  bool identical, by_id;
  double score;
};

// The list has to stay sorted, repeats included, because likeness intersects two of them with a
// linear merge. symbols counts leaves, or TeX tokens for a TeX formula, and is what tiny looks at.
struct features {
  std::vector<std::string> list;  // sorted
  std::size_t symbols = 0;
};

bool is_wrapper(const std::string& label) {
  // A wrapper is matched with or without attributes: the name must be followed by > or a space, so
  // a longer element name that merely begins the same way is not taken for one.
  for (std::string w : {"<mrow", "<mstyle", "<semantics"})
    if (label == w + ">" || label.rfind(w + " ", 0) == 0) return true;
  return false;
}

std::vector<std::string> tex_tokens(const std::string& tex) {
  std::vector<std::string> out;
  auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
  for (std::size_t i = 0; i < tex.size();) {
    std::size_t j = i + 1;
    // A backslash takes a run of letters, or else one character, so \alpha+\{ gives \alpha, + and
    // \{. A backslash at the very end stays a token by itself.
    if (tex[i] == '\\' && j < tex.size()) {
      if (letter(tex[j])) {
        while (j < tex.size() && letter(tex[j])) ++j;
      } else {
        ++j;
      }
    }
    while (j < tex.size() && (static_cast<unsigned char>(tex[j]) & 0xc0) == 0x80) ++j;
    // By now j has also passed any UTF-8 continuation bytes, so a multibyte character, even after
    // a backslash, is never split between tokens.
    out.push_back(tex.substr(i, j - i));
    i = j;
  }
  return out;
}

features features_of(const align_formula& x) {
  forest f = *x.tokens;
  features out;
  const std::string top = "(top)";
  if (x.tex_text) {
    std::string before = top;
    for (const std::string& label : f) {
      if (is_closer(label)) continue;
      for (const std::string& t : tex_tokens(label)) {
        out.list.push_back("L" + t);
        // The L and P prefixes keep single labels and pairs from being equal, and the \x1f
        // separator keeps ab,c apart from a,bc. The first token is paired with (top), so n tokens
        // give 2n features.
        out.list.push_back("P" + before + "\x1f" + t);
        before = t;
        ++out.symbols;
      }
    }
  } else {
    // Peel the wrappers whose closer is the last token.
    for (;;) {
      if (f.size() < 2 || !is_wrapper(f.front())) break;
      // Depth returns to 0 at the closer of the first node, and end is one past it. The wrapper is
      // peeled only when that is the end of the list: with a sibling after it, removing the first
      // and last tokens would cut two different nodes. An empty <mrow> peels to nothing, which
      // leaves the feature list empty for rule 4.
      int depth = 0;
      std::size_t end = 0;
      for (std::size_t k = 0; k < f.size() && end == 0; ++k) {
        depth += is_closer(f[k]) ? -1 : 1;
        if (depth == 0) end = k + 1;
      }
      if (end != f.size()) break;
      f = forest(f.begin() + 1, f.end() - 1);
    }
    // open holds the ancestors of the token being read, so its back is the parent. A leaf is
    // pushed too and popped by its own closer. For a row of a and b, the row is already peeled,
    // leaving La, Lb and their two pairs with (top), and 2 symbols.
    std::vector<std::string> open;
    for (std::size_t k = 0; k < f.size(); ++k) {
      if (is_closer(f[k])) {
        if (!open.empty()) open.pop_back();
        continue;
      }
      if (k + 1 < f.size() && is_closer(f[k + 1])) ++out.symbols;
      out.list.push_back("L" + f[k]);
      out.list.push_back("P" + (open.empty() ? top : open.back()) + "\x1f" + f[k]);
      open.push_back(f[k]);
    }
  }
  std::sort(out.list.begin(), out.list.end());
  return out;
}

double likeness(const features& a, const features& b) {
  std::size_t n = a.list.size() + b.list.size();
  // Two formulas without features count as fully alike, which also avoids dividing by zero. When
  // just one list is empty the result is 0.
  if (n == 0) return 1;
  std::vector<std::string> common;
  // On sorted lists with repeats this keeps the smaller count of each feature, as a multiset
  // intersection needs. For x against x y the lists hold 2 and 4 features with 2 in common, so the
  // likeness is 4/6, about 0.67.
  std::set_intersection(a.list.begin(), a.list.end(), b.list.begin(), b.list.end(),
                        std::back_inserter(common));
  return 2.0 * static_cast<double>(common.size()) / static_cast<double>(n);
}

bool tiny(const features& f) { return f.symbols <= tiny_symbols; }

// (identical, pairs, -displacement), compared as a tuple.
std::tuple<std::int64_t, std::int64_t, std::int64_t> score_of(const std::vector<pairing>& links,
                                                              const std::vector<char>& in) {
  std::int64_t identical = 0, pairs = 0, displacement = 0;
  for (std::size_t k = 0; k < links.size(); ++k)
    if (in[k]) identical += links[k].identical, ++pairs, displacement += std::abs(links[k].s - links[k].t);
  // Displacement is negated so that a larger tuple is better in all three places, and the tuple
  // order makes identical pairs outweigh the number of pairs, and that outweigh distance.
  return {identical, pairs, -displacement};
}

// Every chain (increasing on both sides) of the best score, as membership flags.
std::vector<std::vector<char>> best_chains(const std::vector<pairing>& links) {
  // Exhaustive search: n links that are all in order already have 2^n chains to visit, so this
  // suits small inputs only. The flags in a result follow the order of links, and callers must
  // index them with that same list.
  std::vector<std::vector<char>> best;
  // Starting below any real score lets the empty chain, scored {0, 0, 0}, be recorded. The result
  // therefore has at least one chain even when there are no links, and the loops over it in
  // reference_alignments run at least once.
  std::tuple<std::int64_t, std::int64_t, std::int64_t> top{-1, -1, 0};
  std::vector<char> in(links.size(), 0);
  auto walk = [&](auto&& self, index last_s, index last_t) -> void {
    // The chain is scored at each step and not just when it can grow no further. A strictly better
    // score discards the chains gathered so far; an equal one joins them.
    auto score = score_of(links, in);
    if (score > top) top = score, best.clear();
    if (score == top) best.push_back(in);
    for (std::size_t k = 0; k < links.size(); ++k)
      if (!in[k] && links[k].s > last_s && links[k].t > last_t) {
        in[k] = 1;
        self(self, links[k].s, links[k].t);
        // The flag is cleared on the way back so that in again describes the caller's chain before
        // the next link is tried.
        in[k] = 0;
      }
  };
  walk(walk, -1, -1);
  // A chain is found once per order of its links only when they are taken in order,
  // which the walk does; drop repeats all the same.
  std::sort(best.begin(), best.end());
  best.erase(std::unique(best.begin(), best.end()), best.end());
  return best;
}

bool ids_name_formulas(sides src, sides dst) {
  std::size_t same = 0, shifted = 0;
  for (const align_formula& a : src) {
    if (a.id.empty()) continue;
    // The first target holding the id stands for it here, even where the id repeats.
    const align_formula* b = nullptr;
    for (const align_formula& y : dst)
      if (y.id == a.id) {
        b = &y;
        break;
      }
    if (b == nullptr) continue;
    if (*a.tokens == *b->tokens) {
      ++same;
      continue;
    }
    // Old p1=x, p2=y against new p1=z, p2=x, p3=y: both source formulas turn up under another id,
    // so shifted is 2 and same is 0, and the ids are ignored.
    shifted += std::any_of(dst.begin(), dst.end(), [&](const align_formula& y) {
      return !y.id.empty() && y.id != a.id && *y.tokens == *a.tokens;
    });
  }
  // A tie favours the ids. Without any ids both counts are 0 and the answer is true, which is
  // harmless because rule 1 skips empty ids.
  return shifted <= same;
}

// The two maps and the list describe the same pairs, with no_pos for a formula still free. pair
// does not check that its ends are free; callers test both maps first, or an earlier pair would be
// left half overwritten.
struct state {
  std::vector<index> dst_of, src_of;
  std::vector<pairing> pairs;
  void pair(pairing p) {
    dst_of[p.s] = p.t, src_of[p.t] = p.s;
    pairs.push_back(p);
  }
};

// The gap number is how many marks lie below k, so marks must be ascending. With marks 3 and 7,
// index 2 is in gap 0, 5 in gap 1 and 9 in gap 2. Equal numbers on the source and target side mean
// the same gap, since both sides list the same chain.
std::ptrdiff_t gap_of(const std::vector<index>& marks, index k) {
  return std::lower_bound(marks.begin(), marks.end(), k) - marks.begin();
}

struct edge {
  double score;
  bool moved;
  std::int64_t distance;
  index s, t;
  // Smaller means taken earlier, so the score comparison is reversed. Ending on s and t leaves no
  // two different pairs tied, which makes the greedy order fully determined.
  bool operator<(const edge& o) const {
    if (score != o.score) return score > o.score;
    if (moved != o.moved) return !moved;
    if (distance != o.distance) return distance < o.distance;
    return s != o.s ? s < o.s : t < o.t;
  }
};

// Rule 3 with the landmarks given; false when the candidate bounds could bind.
bool pair_similar(sides src, sides dst, const std::vector<features>& fs,
                  const std::vector<features>& fd, const std::vector<pairing>& landmarks,
                  state& st) {
  // landmarks must be a chain sorted by source; its targets then ascend as well, and as and at can
  // both be searched by gap_of.
  std::vector<index> as, at;
  for (const pairing& l : landmarks) as.push_back(l.s), at.push_back(l.t);
  std::vector<edge> edges;
  std::ptrdiff_t last_gap = -1;
  index last_s = no_pos, last_t = no_pos;
  for (std::size_t i = 0; i < src.size(); ++i) {
    if (st.dst_of[i] != no_pos) continue;
    index s = static_cast<index>(i);
    std::ptrdiff_t g = gap_of(as, s);
    // Crossing a landmark drops the previous source's best target, so the expected place is
    // measured afresh from the landmark.
    if (g != last_gap) last_gap = g, last_t = no_pos;
    // After a landmark (3, 5), source 5 is expected at 5 + 2 = 7. If its best candidate turns out
    // to be 9, source 6 is expected at 10. Before the first landmark the distance is counted
    // backwards from it, and with no landmarks the index itself is used.
    std::int64_t e = last_t != no_pos ? std::int64_t{last_t} + (s - last_s)
                     : g > 0          ? std::int64_t{at[g - 1]} + (s - as[g - 1])
                     : as.empty()     ? s
                                      : std::int64_t{at[0]} - (as[0] - s);
    std::size_t in_gap = 0;
    std::map<std::string, std::size_t> holders;  // shared feature -> targets left holding it
    std::set<std::string> own(fs[i].list.begin(), fs[i].list.end());
    std::vector<edge> mine;
    for (std::size_t j = 0; j < dst.size(); ++j) {
      if (st.src_of[j] != no_pos) continue;
      index t = static_cast<index>(j);
      bool moved = gap_of(at, t) != g;
      in_gap += !moved;
      for (const std::string& f : std::set<std::string>(fd[j].list.begin(), fd[j].list.end()))
        if (own.count(f)) ++holders[f];
      if (moved && (tiny(fs[i]) || tiny(fd[j]))) continue;
      double score = likeness(fs[i], fd[j]);
      if (score < (moved ? moved_min : in_place_min)) continue;
      mine.push_back({score, moved, t > e ? t - e : e - t, s, t});
    }
    // Within these limits a search using the bounds would leave out no candidate, so the full scan
    // is comparable with it. Counting covers unpaired targets whatever their likeness. Pairs are
    // made only after this loop, so returning false leaves st unchanged.
    if (in_gap > static_cast<std::size_t>(in_place_candidates) ||
        holders.size() > static_cast<std::size_t>(rare_features))
      return false;
    for (const auto& h : holders)
      if (h.second > static_cast<std::size_t>(rare_candidates)) return false;
    if (!mine.empty()) {
      last_s = s;
      // The best candidate under the edge order guides the next source even if the greedy pass
      // later gives that target to another formula.
      last_t = std::min_element(mine.begin(), mine.end())->t;
    }
    edges.insert(edges.end(), mine.begin(), mine.end());
  }
  std::sort(edges.begin(), edges.end());
  // Edges come best first, so one whose source or target is already taken has lost to a pair at
  // least as good and is passed over.
  for (const edge& y : edges)
    if (st.dst_of[y.s] == no_pos && st.src_of[y.t] == no_pos) st.pair({y.s, y.t, false, false, y.score});
  return true;
}

// Rule 4 with the kept chain given.
void pair_lone_gaps(sides src, sides dst, const std::vector<features>& fs,
                    const std::vector<features>& fd, const std::vector<char>& in_chain, state& st) {
  // in_chain matches st.pairs as it is on entry. The kept indices are copied out before st.pair
  // appends to that list. Sorting the sides separately keeps them matched, because a chain ascends
  // on both.
  std::vector<index> kept_s, kept_t;
  for (std::size_t k = 0; k < st.pairs.size(); ++k)
    if (in_chain[k]) kept_s.push_back(st.pairs[k].s), kept_t.push_back(st.pairs[k].t);
  std::sort(kept_s.begin(), kept_s.end());
  std::sort(kept_t.begin(), kept_t.end());
  // The upper bound is inclusive since k kept pairs leave k + 1 gaps, counting those before the
  // first and after the last.
  for (std::size_t g = 0; g <= kept_s.size(); ++g) {
    std::vector<index> left_s, left_t;
    for (std::size_t i = 0; i < src.size(); ++i)
      if (st.dst_of[i] == no_pos && gap_of(kept_s, static_cast<index>(i)) == static_cast<std::ptrdiff_t>(g))
        left_s.push_back(static_cast<index>(i));
    for (std::size_t j = 0; j < dst.size(); ++j)
      if (st.src_of[j] == no_pos && gap_of(kept_t, static_cast<index>(j)) == static_cast<std::ptrdiff_t>(g))
        left_t.push_back(static_cast<index>(j));
    if (left_s.size() != 1 || left_t.size() != 1) continue;
    const features &a = fs[left_s[0]], &b = fd[left_t[0]];
    double score = likeness(a, b);
    // x against y shares no feature and scores 0, yet pairs because both are tiny. The stored
    // score is still the measured likeness.
    if (score >= in_place_min || (tiny(a) && tiny(b)) || a.list.empty() || b.list.empty())
      st.pair({left_s[0], left_t[0], false, false, score});
  }
}

alignment entries_of(const state& st, const std::vector<char>& in_chain) {
  std::size_t n = st.dst_of.size(), m = st.src_of.size();
  std::vector<align_entry> at_target(m);
  std::vector<index> link_of(n, no_pos);
  for (std::size_t k = 0; k < st.pairs.size(); ++k) {
    const pairing& l = st.pairs[k];
    align_entry& e = at_target[l.t];
    e.src = l.s, e.dst = l.t, e.moved = !in_chain[k], e.by_id = l.by_id, e.similarity = l.score;
    // A changed pair outside the chain keeps kind changed and shows its move only through the
    // moved flag.
    e.kind = !l.identical ? align_kind::changed : e.moved ? align_kind::moved : align_kind::unchanged;
    link_of[l.s] = static_cast<index>(k);
  }
  alignment out;
  auto removed_after = [&](index target) {  // the removed ones whose kept source before is target's
    // before is the target of the last in-chain source passed, with -1 for none. Moved pairs do
    // not update it, so removals are not attached to them. Old a, b, c against new a, c puts the
    // removed b right after target 0.
    index before = -1;
    for (std::size_t i = 0; i < n; ++i) {
      if (link_of[i] == no_pos) {
        if (before == target) {
          out.entries.push_back({align_kind::removed, static_cast<index>(i), no_pos, false, false, 0});
          ++out.removed;
        }
      } else if (in_chain[link_of[i]]) {
        before = st.pairs[link_of[i]].t;
      }
    }
  };
  removed_after(-1);
  for (std::size_t j = 0; j < m; ++j) {
    align_entry e = at_target[j];
    if (st.src_of[j] == no_pos) e = {align_kind::added, no_pos, static_cast<index>(j), false, false, 0};
    ++(e.kind == align_kind::unchanged ? out.unchanged
       : e.kind == align_kind::moved   ? out.moved
       : e.kind == align_kind::changed ? out.changed
                                       : out.added);
    out.entries.push_back(e);
    removed_after(static_cast<index>(j));
  }
  return out;
}

}  // namespace

// Returns the alignments reached by following each tie between best chains, possibly with repeats.
// One chain for which the candidate bounds could bind makes the whole result empty, as the set
// would be incomplete. Two empty sides give a single alignment without entries.
std::optional<std::vector<alignment>> reference_alignments(sides src, sides dst) {
  std::vector<features> fs, fd;
  for (const align_formula& f : src) fs.push_back(features_of(f));
  for (const align_formula& f : dst) fd.push_back(features_of(f));
  state base{std::vector<index>(src.size(), no_pos), std::vector<index>(dst.size(), no_pos), {}};
  // Rule 1.
  if (ids_name_formulas(src, dst)) {
    std::map<std::string_view, std::size_t> used;
    for (std::size_t i = 0; i < src.size(); ++i) {
      if (src[i].id.empty()) continue;
      std::size_t k = used[src[i].id]++;
      // k drops only on targets with this id, because the id test comes first. For the second
      // formula of an id k is 1: the first match lowers it to 0 and the second one pairs. If the
      // target has fewer, the source stays free for the later rules.
      for (std::size_t j = 0; j < dst.size(); ++j)
        if (dst[j].id == src[i].id && k-- == 0) {
          bool same = *src[i].tokens == *dst[j].tokens;
          base.pair({static_cast<index>(i), static_cast<index>(j), same, true,
                     same ? 1 : likeness(fs[i], fd[j])});
          break;
        }
    }
  }
  // Rule 2: every pair of identical formulas left may be kept.
  std::vector<pairing> links = base.pairs;
  // Twins give a link for each combination, so two against two give four. The chain's strict
  // increase on both sides then lets a formula be used once at most.
  for (std::size_t i = 0; i < src.size(); ++i)
    for (std::size_t j = 0; j < dst.size(); ++j)
      if (base.dst_of[i] == no_pos && base.src_of[j] == no_pos && *src[i].tokens == *dst[j].tokens)
        links.push_back({static_cast<index>(i), static_cast<index>(j), true, false, 1});
  std::vector<alignment> out;
  for (const std::vector<char>& chain : best_chains(links)) {
    // Starting from base keeps the id pairs that this chain leaves out: they remain paired but do
    // not serve as landmarks.
    state st = base;
    std::vector<pairing> landmarks;
    std::set<forest> kept;
    for (std::size_t k = 0; k < links.size(); ++k) {
      if (!chain[k]) continue;
      landmarks.push_back(links[k]);
      // Id pairs are already in base, and they do not mark their token group as kept, since rule 2
      // groups only the formulas rule 1 left.
      if (links[k].by_id) continue;
      st.pair(links[k]);
      kept.insert(*src[links[k].s].tokens);
    }
    // links lists the id pairs first, so the chain's members are not yet in source order, which
    // pair_similar relies on.
    std::sort(landmarks.begin(), landmarks.end(), [](const pairing& a, const pairing& b) { return a.s < b.s; });
    // A group with no member kept pairs what is left of it in order.
    for (std::size_t i = 0; i < src.size(); ++i) {
      if (st.dst_of[i] != no_pos || kept.count(*src[i].tokens)) continue;
      // Sources go in ascending order and take the first free equal target, which pairs the k-th
      // left with the k-th left.
      for (std::size_t j = 0; j < dst.size(); ++j)
        if (st.src_of[j] == no_pos && *src[i].tokens == *dst[j].tokens && base.src_of[j] == no_pos) {
          st.pair({static_cast<index>(i), static_cast<index>(j), true, false, 1});
          break;
        }
    }
    // Rule 3.
    if (!pair_similar(src, dst, fs, fd, landmarks, st)) return std::nullopt;
    // Rule 4, then the moves, each under every best chain.
    for (const std::vector<char>& kept_chain : best_chains(st.pairs)) {
      // Rule 4 depends on which chain is kept, so each choice works on its own copy. Its new pairs
      // can change the best chain, which is why the chains are searched again before moves are
      // decided.
      state lone = st;
      pair_lone_gaps(src, dst, fs, fd, kept_chain, lone);
      for (const std::vector<char>& final_chain : best_chains(lone.pairs))
        out.push_back(entries_of(lone, final_chain));
    }
  }
  return out;
}
