// Reference forest distance: three candidates per request, memoised in csto.
#include "engine/reference.h"

std::vector<cost1> csto;

namespace {

template <class T>
void remove_root(std::vector<T>& v, std::int32_t r) {
  v.erase(v.begin() + r);
  v.pop_back();
}

}  // namespace

var dist(forest src, ints srclines, forest dst, ints dstdepths, std::int32_t lo,
         std::int32_t hi) {
  if (src == dst) return var{};
  for (auto it = csto.rbegin(); it != csto.rend(); ++it)
    if (it->src == src && it->dst == dst && it->srclines == srclines) return it->res;

  // Pair, then insert, then delete: the order decides which request fills csto first.
  var p = !src.empty() && !dst.empty() ? match(src, srclines, dst, dstdepths) : unavailable();

  var ins = unavailable();
  std::int32_t d = empty_target_depth;
  if (!dst.empty()) {
    std::int32_t r = form(dst);
    std::string t = dst[r];
    d = dstdepths[r];
    forest g = dst;
    ints depths = dstdepths;
    // The same depth rules as the fast engine's forests (dst_after_insert in
    // engine/fast_forest.cc): fraction interior, then the script rule on what remains.
    std::int32_t l = child_depth(t, d);
    fraction_rule(t, r, l, depths);
    remove_root(g, r);
    remove_root(depths, r);
    script_rule(t, g, l, depths);
    ins = dist(src, srclines, g, depths, lo, hi);
    std::int32_t line1 = lo;
    if (!src.empty()) {
      std::int32_t e = lineno(srclines, r, ins);
      if (e != -1) line1 = e;
    }
    add_op(ins, &var::ins, ty{line1, hi, t}, d);
  }

  var del = unavailable();
  if (!src.empty()) {
    std::int32_t r = form(src);
    std::string t = src[r];
    std::int32_t lo2 = srclines[r], hi2 = srclines.back();
    forest rest = src;
    ints rest_lines = srclines;
    remove_root(rest, r);
    remove_root(rest_lines, r);
    del = dist(rest, rest_lines, dst, dstdepths, lo2, hi2);
    add_op(del, &var::del, ty{lo2, hi2, t}, d);
  }

  var best = min(p, ins, del);
  csto.push_back(cost1{best, std::move(src), std::move(dst), std::move(srclines)});
  return best;
}
