// Comparing the prose of two documents: paragraphs first, then the words of those
// that differ, each by a shortest edit script (Myers' algorithm).
#include "compare/prose.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace compare {

namespace {

using word_list = std::vector<mathml::prose_word>;
using matches = std::vector<std::pair<int, int>>;  // (old index, new index), increasing

// A longest common subsequence of [0, n) and [0, m) under same(i, j), or nothing when
// the shortest edit script is longer than max_prose_edits.
std::optional<matches> common(int n, int m, const std::function<bool(int, int)>& same) {
  matches out;
  int pre = 0;
  while (pre < n && pre < m && same(pre, pre)) out.push_back({pre, pre}), ++pre;
  int suf = 0;
  while (suf < n - pre && suf < m - pre && same(n - 1 - suf, m - 1 - suf)) ++suf;
  const int N = n - pre - suf, M = m - pre - suf;
  auto eq = [&](int x, int y) { return same(pre + x, pre + y); };
  // trace[d][k + d]: the furthest x on diagonal k after d edits.
  std::vector<std::vector<int>> trace;
  std::vector<int> v{0, 0, 0};  // diagonals -1, 0, 1 before any edit
  int found = -1;
  for (int d = 0; d <= std::min(N + M, max_prose_edits) && found < 0; ++d) {
    std::vector<int> next(2 * static_cast<std::size_t>(d) + 1);
    auto at = [&](const std::vector<int>& row, int dd, int k) { return row[static_cast<std::size_t>(k + dd)]; };
    for (int k = -d; k <= d; k += 2) {
      int x;
      if (d == 0) x = 0;
      else if (k == -d || (k != d && at(v, d - 1, k - 1) < at(v, d - 1, k + 1))) x = at(v, d - 1, k + 1);
      else x = at(v, d - 1, k - 1) + 1;
      int y = x - k;
      while (x < N && y < M && eq(x, y)) ++x, ++y;
      next[static_cast<std::size_t>(k + d)] = x;
      if (x >= N && y >= M) found = d;
    }
    trace.push_back(next);
    v = std::move(next);
  }
  if (found < 0) return std::nullopt;
  matches middle;
  int x = N, y = M;
  for (int d = found; d > 0; --d) {
    const std::vector<int>& before = trace[static_cast<std::size_t>(d - 1)];
    auto at = [&](int k) { return before[static_cast<std::size_t>(k + d - 1)]; };
    int k = x - y;
    int prev_k = (k == -d || (k != d && at(k - 1) < at(k + 1))) ? k + 1 : k - 1;
    int prev_x = at(prev_k), prev_y = prev_x - prev_k;
    int start_x = prev_k == k + 1 ? prev_x : prev_x + 1;
    while (x > start_x) middle.push_back({--x, --y});
    x = prev_x, y = prev_y;
  }
  while (x > 0 && y > 0) middle.push_back({--x, --y});
  std::reverse(middle.begin(), middle.end());
  for (auto [a, b] : middle) out.push_back({pre + a, pre + b});
  for (int k = suf; k > 0; --k) out.push_back({n - k, m - k});
  return out;
}

// A longest common subsequence of [0, a.size()) and [0, b.size()) where keys are
// equal and same(i, j) holds, from the candidate pairs (each of a with at most
// max_repeats of b of its key): their longest chain (Hunt and Szymanski).
matches common_by_key(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b,
                      const std::function<bool(int, int)>& same) {
  constexpr std::size_t max_repeats = 64;
  std::unordered_map<std::uint64_t, std::vector<int>> where;
  for (std::size_t j = 0; j < b.size(); ++j) {
    std::vector<int>& w = where[b[j]];
    if (w.size() < max_repeats) w.push_back(static_cast<int>(j));
  }
  std::vector<std::pair<int, int>> pairs;  // by old index, then new index descending
  for (std::size_t i = 0; i < a.size(); ++i)
    if (auto it = where.find(a[i]); it != where.end())
      for (auto j = it->second.rbegin(); j != it->second.rend(); ++j)
        if (same(static_cast<int>(i), *j)) pairs.push_back({static_cast<int>(i), *j});
  // tails[k]: the pair ending the best chain of k + 1 pairs found so far (least target).
  std::vector<int> tails, before(pairs.size(), -1);
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    auto at = std::lower_bound(tails.begin(), tails.end(), pairs[k].second,
                               [&](int p, int j) { return pairs[static_cast<std::size_t>(p)].second < j; });
    if (at != tails.begin()) before[k] = at[-1];
    if (at == tails.end()) tails.push_back(static_cast<int>(k));
    else *at = static_cast<int>(k);
  }
  matches out;
  for (int k = tails.empty() ? -1 : tails.back(); k >= 0; k = before[static_cast<std::size_t>(k)])
    out.push_back(pairs[static_cast<std::size_t>(k)]);
  std::reverse(out.begin(), out.end());
  return out;
}

bool is_end(const mathml::prose_word& w) { return w.text == mathml::paragraph_end; }

// The paragraphs of words: [begin, end) ranges without their ends.
std::vector<std::pair<int, int>> paragraphs(const word_list& w) {
  std::vector<std::pair<int, int>> out;
  int begin = 0;
  for (int k = 0; k <= static_cast<int>(w.size()); ++k)
    if (k == static_cast<int>(w.size()) || is_end(w[static_cast<std::size_t>(k)])) {
      if (k > begin) out.push_back({begin, k});
      begin = k + 1;
    }
  return out;
}

bool is_mark(const mathml::prose_word& w) { return w.text == mathml::formula_mark; }

// The words at those places, formula marks left out.
std::string joined(const word_list& w, const std::vector<int>& at) {
  std::string out;
  for (int k : at) {
    if (is_mark(w[static_cast<std::size_t>(k)])) continue;
    if (!out.empty()) out += ' ';
    out += w[static_cast<std::size_t>(k)].text;
  }
  return out;
}

// The passages between old words [a0, a1) and new words [b0, b1), paragraph ends left
// out; the lines before them are a_line and b_line.
void passages(const word_list& a, int a0, int a1, const word_list& b, int b0, int b1,
              std::int32_t a_line, std::int32_t b_line, std::vector<text_change>& out) {
  std::vector<int> xa, xb;
  for (int k = a0; k < a1; ++k)
    if (!is_end(a[static_cast<std::size_t>(k)])) xa.push_back(k);
  for (int k = b0; k < b1; ++k)
    if (!is_end(b[static_cast<std::size_t>(k)])) xb.push_back(k);
  std::optional<matches> m = common(static_cast<int>(xa.size()), static_cast<int>(xb.size()), [&](int i, int j) {
    return a[static_cast<std::size_t>(xa[static_cast<std::size_t>(i)])].text ==
           b[static_cast<std::size_t>(xb[static_cast<std::size_t>(j)])].text;
  });
  if (!m) m.emplace();  // too different: one passage
  m->push_back({static_cast<int>(xa.size()), static_cast<int>(xb.size())});
  int i = 0, j = 0;
  for (auto [mi, mj] : *m) {
    if (mi > i || mj > j) {
      std::vector<int> old_at, new_at;  // without formula marks
      for (int k = i; k < mi; ++k)
        if (!is_mark(a[static_cast<std::size_t>(xa[static_cast<std::size_t>(k)])])) old_at.push_back(xa[static_cast<std::size_t>(k)]);
      for (int k = j; k < mj; ++k)
        if (!is_mark(b[static_cast<std::size_t>(xb[static_cast<std::size_t>(k)])])) new_at.push_back(xb[static_cast<std::size_t>(k)]);
      text_change c;
      c.source_line = old_at.empty() ? a_line : a[static_cast<std::size_t>(old_at[0])].line;
      c.target_line = new_at.empty() ? b_line : b[static_cast<std::size_t>(new_at[0])].line;
      c.old_words = joined(a, old_at);
      c.new_words = joined(b, new_at);
      if (!old_at.empty() || !new_at.empty()) out.push_back(std::move(c));
    }
    if (mi < static_cast<int>(xa.size())) {
      a_line = a[static_cast<std::size_t>(xa[static_cast<std::size_t>(mi)])].line;
      b_line = b[static_cast<std::size_t>(xb[static_cast<std::size_t>(mj)])].line;
    }
    i = mi + 1, j = mj + 1;
  }
}

// The line of the last word before k, or of the first word when none comes before.
std::int32_t line_before(const word_list& w, int k) {
  if (w.empty()) return 1;
  if (k <= 0) return w.front().line;
  return w[static_cast<std::size_t>(std::min<int>(k, static_cast<int>(w.size())) - 1)].line;
}

}  // namespace

std::vector<text_change> compare_prose(const word_list& a, const word_list& b) {
  std::vector<std::pair<int, int>> pa = paragraphs(a), pb = paragraphs(b);
  auto hash_of = [](const word_list& w, std::pair<int, int> p) {
    std::uint64_t h = 1469598103934665603ULL;
    for (int k = p.first; k < p.second; ++k)
      h = (h ^ std::hash<std::string>()(w[static_cast<std::size_t>(k)].text)) * 1099511628211ULL;
    return h;
  };
  std::vector<std::uint64_t> ha, hb;
  for (auto p : pa) ha.push_back(hash_of(a, p));
  for (auto p : pb) hb.push_back(hash_of(b, p));
  std::optional<matches> m = common_by_key(ha, hb, [&](int i, int j) {
    auto [a0, a1] = pa[static_cast<std::size_t>(i)];
    auto [b0, b1] = pb[static_cast<std::size_t>(j)];
    if (ha[static_cast<std::size_t>(i)] != hb[static_cast<std::size_t>(j)] || a1 - a0 != b1 - b0) return false;
    for (int k = 0; k < a1 - a0; ++k)
      if (a[static_cast<std::size_t>(a0 + k)].text != b[static_cast<std::size_t>(b0 + k)].text) return false;
    return true;
  });
  m->push_back({static_cast<int>(pa.size()), static_cast<int>(pb.size())});
  std::vector<text_change> out;
  int i = 0, j = 0;
  for (auto [mi, mj] : *m) {
    if (mi > i || mj > j) {
      // The words from the end of the last matched paragraph to the next one.
      int a0 = i > 0 ? pa[static_cast<std::size_t>(i - 1)].second : 0;
      int a1 = mi < static_cast<int>(pa.size()) ? pa[static_cast<std::size_t>(mi)].first : static_cast<int>(a.size());
      int b0 = j > 0 ? pb[static_cast<std::size_t>(j - 1)].second : 0;
      int b1 = mj < static_cast<int>(pb.size()) ? pb[static_cast<std::size_t>(mj)].first : static_cast<int>(b.size());
      passages(a, a0, a1, b, b0, b1, line_before(a, a0), line_before(b, b0), out);
    }
    i = mi + 1, j = mj + 1;
  }
  return out;
}

namespace {

bool ends_sentence(const std::string& w) {
  return !w.empty() && (w.back() == '.' || w.back() == '?' || w.back() == '!');
}

// The sentence around the formula mark at words[at], clipped to context_words words
// on either side; "" when it holds no word but formulas.
std::string context_at(const word_list& words, std::size_t at) {
  const auto limit = static_cast<std::size_t>(context_words);
  std::size_t from = at, to = at + 1;
  bool cut_before = false, cut_after = false;
  while (from > 0) {
    const std::string& w = words[from - 1].text;
    if (w == mathml::paragraph_end || ends_sentence(w)) break;
    if (at - from == limit) {
      cut_before = true;
      break;
    }
    --from;
  }
  while (to < words.size() && words[to].text != mathml::paragraph_end) {
    if (to - at - 1 == limit) {
      cut_after = true;
      break;
    }
    if (ends_sentence(words[to++].text)) break;
  }
  bool any = false;
  for (std::size_t k = from; k < to; ++k) any = any || !is_mark(words[k]);
  if (!any) return "";
  // Punctuation that follows a formula is a word of its own: written against it.
  std::string out;
  auto put = [&out](std::string_view w) {
    if (!out.empty() && std::string_view(".,;:!?)").find(w.front()) == std::string_view::npos)
      out += ' ';
    out += w;
  };
  if (cut_before) put("\xe2\x80\xa6");
  for (std::size_t k = from; k < to; ++k)
    put(k == at ? "[formula]" : is_mark(words[k]) ? "[\xe2\x80\xa6]" : words[k].text);
  if (cut_after) put("\xe2\x80\xa6");
  return out;
}

}  // namespace

std::vector<std::pair<std::size_t, std::string>> formula_contexts(
    const word_list& words, const std::vector<std::shared_ptr<const formula>>& formulas) {
  std::vector<std::pair<std::size_t, std::string>> out;
  std::size_t w = 0;
  for (std::size_t f = 0; f < formulas.size(); ++f) {
    if (!formulas[f]->file.empty()) continue;
    const std::int32_t line = formulas[f]->line;
    while (w < words.size() && (!is_mark(words[w]) || words[w].line < line)) ++w;
    if (w == words.size()) break;
    if (words[w].line != line) continue;
    if (std::string c = context_at(words, w++); !c.empty()) out.emplace_back(f, std::move(c));
  }
  return out;
}

}  // namespace compare
