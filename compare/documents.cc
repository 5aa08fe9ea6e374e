// The alignment of two documents' formulas: by id, then by the longest common
// subsequence of whole formulas, then the unpaired ones between two paired ones in
// order as changed.
#include "compare/documents.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>

namespace compare {

namespace {

// Beyond this many cells the alignment keeps only the common start and end.
constexpr std::size_t max_cells = std::size_t{1} << 26;

bool same(const std::shared_ptr<const formula>& a, const std::shared_ptr<const formula>& b) {
  return a->expr.tokens == b->expr.tokens;
}

// Pairs equal formulas of the unpaired ones, a[i] with b[j], by longest common
// subsequence; src_of[j] receives the partner of b[j].
void align(const formula_list& x, const formula_list& y, const std::vector<int>& a,
           const std::vector<int>& b, std::vector<int>& src_of) {
  std::size_t lo = 0, n = a.size(), m = b.size();
  while (lo < n && lo < m && same(x[a[lo]], y[b[lo]])) src_of[b[lo]] = a[lo], ++lo;
  while (n > lo && m > lo && same(x[a[n - 1]], y[b[m - 1]])) src_of[b[m - 1]] = a[n - 1], --n, --m;
  std::size_t rows = n - lo, cols = m - lo;
  if (rows == 0 || cols == 0 || rows * cols > max_cells) return;
  // len[i][j]: the longest common subsequence of the rows from i and the columns from j.
  std::vector<std::uint32_t> len((rows + 1) * (cols + 1), 0);
  auto at = [&](std::size_t i, std::size_t j) -> std::uint32_t& { return len[i * (cols + 1) + j]; };
  for (std::size_t i = rows; i-- > 0;)
    for (std::size_t j = cols; j-- > 0;)
      at(i, j) = same(x[a[lo + i]], y[b[lo + j]]) ? at(i + 1, j + 1) + 1
                                                  : std::max(at(i + 1, j), at(i, j + 1));
  for (std::size_t i = 0, j = 0; i < rows && j < cols;) {
    if (same(x[a[lo + i]], y[b[lo + j]])) {
      src_of[b[lo + j]] = a[lo + i];
      ++i, ++j;
    } else if (at(i + 1, j) >= at(i, j + 1)) {
      ++i;
    } else {
      ++j;
    }
  }
}

// src_of[j]: the source formula paired with target formula j, or -1.
std::vector<int> pair_formulas(const formula_list& x, const formula_list& y) {
  std::vector<int> src_of(y.size(), -1);
  std::vector<char> taken(x.size(), 0);
  std::map<std::string, int> target_ids;
  for (std::size_t j = y.size(); j-- > 0;)
    if (!y[j]->id.empty()) target_ids[y[j]->id] = static_cast<int>(j);
  for (std::size_t i = 0; i < x.size(); ++i) {
    auto it = x[i]->id.empty() ? target_ids.end() : target_ids.find(x[i]->id);
    if (it == target_ids.end() || src_of[it->second] >= 0) continue;
    src_of[it->second] = static_cast<int>(i);
    taken[i] = 1;
  }
  std::vector<int> a, b;  // the formulas left unpaired by id
  for (std::size_t i = 0; i < x.size(); ++i)
    if (!taken[i]) a.push_back(static_cast<int>(i));
  for (std::size_t j = 0; j < y.size(); ++j)
    if (src_of[j] < 0) b.push_back(static_cast<int>(j));
  align(x, y, a, b, src_of);
  // Between two paired formulas (in order on both sides), the unpaired ones on both
  // sides pair in order as changed formulas.
  for (std::size_t i = 0; i < x.size(); ++i) taken[i] = 0;
  for (int i : src_of)
    if (i >= 0) taken[i] = 1;
  int last_src = -1, last_dst = -1;
  for (int j = 0; j <= static_cast<int>(y.size()); ++j) {
    bool end = j == static_cast<int>(y.size());
    if (!end && (src_of[j] < 0 || src_of[j] < last_src)) continue;
    int upto = end ? static_cast<int>(x.size()) : src_of[j];
    int i = last_src + 1;
    for (int k = last_dst + 1; k < j; ++k) {
      if (src_of[k] >= 0) continue;
      while (i < upto && taken[i]) ++i;
      if (i == upto) break;
      src_of[k] = i;
      taken[i++] = 1;
    }
    last_src = upto, last_dst = j;
  }
  return src_of;
}

}  // namespace

std::vector<aligned> align(const formula_list& x, const formula_list& y) {
  std::vector<int> src_of = pair_formulas(x, y);
  // Changed and added formulas in target order; each removed one after the entry of
  // the nearest paired source formula before it.
  std::vector<int> dst_of(x.size(), -1);
  for (std::size_t j = 0; j < y.size(); ++j)
    if (src_of[j] >= 0) dst_of[src_of[j]] = static_cast<int>(j);
  std::vector<std::tuple<int, int, aligned>> order;
  int before = -1;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (dst_of[i] >= 0) {
      before = dst_of[i];
    } else {
      aligned e;
      e.kind = aligned::state::removed;
      e.src = x[i];
      order.push_back({2 * before + 1, static_cast<int>(i), std::move(e)});
    }
  }
  for (std::size_t j = 0; j < y.size(); ++j) {
    int i = src_of[j];
    aligned e;
    e.dst = y[j];
    if (i >= 0) {
      e.src = x[i];
      e.kind = same(x[i], y[j]) ? aligned::state::unchanged : aligned::state::changed;
    } else {
      e.kind = aligned::state::added;
    }
    order.push_back({2 * static_cast<int>(j), i, std::move(e)});
  }
  std::stable_sort(order.begin(), order.end(), [](const auto& p, const auto& q) {
    return std::tie(std::get<0>(p), std::get<1>(p)) < std::tie(std::get<0>(q), std::get<1>(q));
  });
  std::vector<aligned> out;
  out.reserve(order.size());
  for (auto& t : order) out.push_back(std::move(std::get<2>(t)));
  return out;
}

}  // namespace compare
