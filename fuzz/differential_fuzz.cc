// Fuzz target: the fast engine against the reference on small well-formed forests
// built from the input bytes, on one thread and on several. Any difference in count,
// cost or any operation, anchors that are not a valid edit mapping, or a threaded
// result that differs, aborts.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

#include "engine/anchor_check.h"
#include "engine/engine.h"
#include "engine/reference.h"
#include "tests/test_util.h"

namespace {

constexpr int max_nodes = 7;

forest make_forest(FuzzedDataProvider& in) {
  auto pick = [&](std::size_t n) { return in.ConsumeIntegralInRange<std::size_t>(0, n - 1); };
  return random_forest(pick, in.ConsumeIntegralInRange(0, max_nodes));
}

bool same(const std::vector<ty>& a, const std::vector<ty>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].label != b[i].label || a[i].line1 != b[i].line1 || a[i].line2 != b[i].line2)
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  forest src = make_forest(in);
  if (src.empty()) return 0;
  forest dst = make_forest(in);
  bool small_lines = in.ConsumeBool();
  ints lines;
  for (std::size_t i = 0; i < src.size(); ++i)
    lines.push_back(small_lines ? in.ConsumeIntegralInRange(-2, 6)
                                : in.ConsumeIntegral<std::int32_t>());

  csto.clear();
  var want = dist(src, lines, dst, ints(dst.size(), 0), 0, lines.back());
  anchored full = solve(src, lines, dst, 0, lines.back());
  limits threaded;  // the threaded fill must give the same, even on a small table
  threaded.threads = in.ConsumeIntegralInRange(2, 5);
  threaded.threaded_from = 0;
  const var& got = full.script;
  if (want.count != got.count || want.cost != got.cost || !same(want.ins, got.ins) ||
      !same(want.mod, got.mod) || !same(want.del, got.del) || !check_anchors(src, dst, full).empty() ||
      !same_result(full, solve(src, lines, dst, 0, lines.back(), threaded)))
    std::abort();
  return 0;
}
