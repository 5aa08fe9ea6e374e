// Fuzz target: the fast engine against the reference on small well-formed forests
// built from the input bytes. Any difference in count, cost or any operation aborts.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

#include "engine/engine.h"
#include "engine/reference.h"

namespace {

const char* const labels[] = {"a",      "b",       "x",       "2",        "<mrow>",
                              "<mfrac>", "<msub>", "<msup>", "<msubsup>", "<MFRAC>",
                              "<msup",   "<mi>"};
const char* const closers[] = {"@", "@", "@x", "@1"};
constexpr int max_nodes = 7;
constexpr int max_depth = 6;

forest make_forest(FuzzedDataProvider& in) {
  forest f;
  int nodes = in.ConsumeIntegralInRange(0, max_nodes), open = 0;
  while (nodes > 0 || open > 0) {
    bool opens = nodes > 0 && open < max_depth && (open == 0 || in.ConsumeBool());
    if (opens) {
      f.push_back(labels[in.ConsumeIntegralInRange<std::size_t>(0, std::size(labels) - 1)]);
      ++open, --nodes;
    } else {
      f.push_back(closers[in.ConsumeIntegralInRange<std::size_t>(0, std::size(closers) - 1)]);
      --open;
    }
  }
  return f;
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
    lines.push_back(small_lines ? in.ConsumeIntegralInRange(-2, 6) : in.ConsumeIntegral<std::int32_t>());

  csto.clear();
  var want = dist(src, lines, dst, ints(dst.size(), 0), 0, lines.back());
  var got = solve(src, lines, dst, 0, lines.back()).script;
  if (want.count != got.count || want.cost != got.cost || !same(want.ins, got.ins) ||
      !same(want.mod, got.mod) || !same(want.del, got.del))
    std::abort();
  return 0;
}
