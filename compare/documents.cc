// The alignment of two documents' formulas, as compare/align.h pairs them.
#include "compare/documents.h"

#include <algorithm>
#include <new>

#include "compare/align.h"

namespace compare {

namespace {

// A LaTeX formula the converter could not read is compared as its TeX text.
bool is_tex_text(const formula& f) { return !f.unconverted.empty(); }

std::vector<align_formula> keys(const formula_list& f) {
  std::vector<align_formula> out;
  out.reserve(f.size());
  for (const auto& x : f) out.push_back({x->id, &x->expr.tokens, std::nullopt, is_tex_text(*x)});
  return out;
}

}  // namespace

std::size_t alignment_memory(const formula_list& x, const formula_list& y) {
  return align_memory(keys(x), keys(y));
}

std::vector<aligned> align(const formula_list& x, const formula_list& y) {
  std::optional<alignment> a = align_formulas(keys(x), keys(y));
  if (!a) throw std::bad_alloc();
  std::vector<aligned> out;
  out.reserve(a->entries.size());
  for (const align_entry& e : a->entries) {
    aligned o;
    o.kind = e.kind;
    o.moved = e.moved && e.kind == align_kind::changed;
    if (e.src != no_pos) o.src = x[e.src];
    if (e.dst != no_pos) o.dst = y[e.dst];
    out.push_back(std::move(o));
  }
  return out;
}

}  // namespace compare
