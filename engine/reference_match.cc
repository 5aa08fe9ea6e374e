// Reference pairing candidate: pair the rightmost roots, compare left parts, then children.
#include "engine/reference.h"

var match(forest src, ints srclines, forest dst, ints dstdepths) {
  var result;
  if (src == dst) return result;
  std::int32_t r = form(src), s = form(dst);
  if (r < 0 || s < 0) return unavailable();
  std::int32_t first = srclines.front(), rootline = srclines[r], last = srclines.back();
  ty modify{rootline, last, src[r] + " to " + dst[s]};

  std::int32_t d = dstdepths[s];
  ints depths = dstdepths;
  // The same depth rules as the fast engine's forests (dst_paired_kids in
  // engine/fast_forest.cc): fraction interior, then the script rule on the children.
  std::int32_t l = child_depth(dst[s], d);
  fraction_rule(dst[s], s, l, depths);
  bool same = src[r] == dst[s];

  std::size_t n = src.size(), m = dst.size();
  forest src_left(src.begin(), src.begin() + r);
  ints src_left_lines(srclines.begin(), srclines.begin() + r);
  forest src_kids(src.begin() + r + 1, src.begin() + (n - 1));
  ints src_kids_lines(srclines.begin() + r + 1, srclines.begin() + (n - 1));
  forest dst_left(dst.begin(), dst.begin() + s);
  ints dst_left_depths(dstdepths.begin(), dstdepths.begin() + s);
  forest dst_kids(dst.begin() + s + 1, dst.begin() + (m - 1));
  ints dst_kids_depths(depths.begin() + s + 1, depths.begin() + (m - 1));
  script_rule(dst[s], dst_kids, l, dst_kids_depths);

  // Left parts before children: the order decides which request fills csto first.
  result = dist(src_left, src_left_lines, dst_left, dst_left_depths, first, rootline);
  var c = dist(src_kids, src_kids_lines, dst_kids, dst_kids_depths, rootline, last);
  if (!same) add_op(result, &var::mod, modify, d);
  append(result, c);
  return result;
}
