// The alignment of two documents' formulas, as compare/align.h pairs them.
#include "compare/documents.h"

#include <algorithm>
#include <map>
#include <new>

#include "compare/align.h"

namespace compare {

namespace {

std::vector<align_formula> keys(const formula_list& f) {
  std::vector<align_formula> out;
  out.reserve(f.size());
  for (const auto& x : f) out.push_back({x->id, &x->expr.tokens, std::nullopt});
  return out;
}

}  // namespace

std::size_t alignment_memory(const formula_list& x, const formula_list& y) {
  return align_memory(keys(x), keys(y));
}

namespace {

// A removed and an added formula that are the only ones left between the same two
// formulas kept in order are one formula changed, however little alike they are
// (a letter changed in a one-letter formula shares no label).
void pair_lone_gaps(alignment& a) {
  // The gap of a formula: how many in-order pairs come before it on its side.
  std::vector<std::int32_t> kept_src, kept_dst;
  for (const align_entry& e : a.entries)
    if ((e.kind == align_kind::unchanged || e.kind == align_kind::changed) && !e.moved) {
      kept_src.push_back(e.src);
      kept_dst.push_back(e.dst);
    }
  std::sort(kept_src.begin(), kept_src.end());
  std::sort(kept_dst.begin(), kept_dst.end());
  auto gap = [](const std::vector<std::int32_t>& kept, std::int32_t at) {
    return std::lower_bound(kept.begin(), kept.end(), at) - kept.begin();
  };
  std::map<std::ptrdiff_t, std::vector<std::size_t>> removed, added;  // gap -> entries
  for (std::size_t k = 0; k < a.entries.size(); ++k) {
    const align_entry& e = a.entries[k];
    if (e.kind == align_kind::removed) removed[gap(kept_src, e.src)].push_back(k);
    if (e.kind == align_kind::added) added[gap(kept_dst, e.dst)].push_back(k);
  }
  std::vector<char> gone(a.entries.size(), 0);
  for (const auto& [g, r] : removed) {
    auto it = added.find(g);
    if (r.size() != 1 || it == added.end() || it->second.size() != 1) continue;
    align_entry& e = a.entries[it->second[0]];
    e.kind = align_kind::changed;
    e.src = a.entries[r[0]].src;
    e.similarity = 0;
    gone[r[0]] = 1;
    --a.added, --a.removed, ++a.changed;
  }
  std::size_t w = 0;
  for (std::size_t k = 0; k < a.entries.size(); ++k)
    if (!gone[k]) a.entries[w++] = a.entries[k];
  a.entries.resize(w);
}

}  // namespace

std::vector<aligned> align(const formula_list& x, const formula_list& y) {
  std::optional<alignment> a = align_formulas(keys(x), keys(y));
  if (!a) throw std::bad_alloc();
  pair_lone_gaps(*a);
  std::vector<aligned> out;
  out.reserve(a->entries.size());
  for (const align_entry& e : a->entries) {
    aligned o;
    o.kind = static_cast<aligned::state>(e.kind);
    o.moved = e.moved && e.kind == align_kind::changed;
    if (e.src != no_pos) o.src = x[e.src];
    if (e.dst != no_pos) o.dst = y[e.dst];
    out.push_back(std::move(o));
  }
  return out;
}

}  // namespace compare
