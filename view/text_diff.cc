// Two texts compared piece by piece, by their longest common subsequence.
#include "view/text_diff.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "view/html_escape.h"

namespace {

// Above this many cells the table is not built: the middle is marked whole.
constexpr std::size_t max_cells = 4'000'000;

// Setting bit 0x20 folds upper case onto lower case. Anything below 'a' then wraps to a huge
// unsigned value, so one comparison checks both ends of the range.
bool letter(unsigned char c) { return static_cast<unsigned>((c | 0x20) - 'a') < 26u; }
// Bytes from 0x80 up count as alphanumeric, so a multi-byte UTF-8 character is never split and
// stays in one run with the letters around it.
bool alnum(unsigned char c) { return (c >= '0' && c <= '9') || letter(c) || c >= 0x80; }

// The pieces are views into s that cover it without gaps, so joined in order they give s back. In
// tex mode "\frac12" is cut into "\frac" and "12".
std::vector<std::string_view> pieces(std::string_view s, diff_unit unit) {
  std::vector<std::string_view> out;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t j = i + 1;
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (unit == diff_unit::lines) {
      while (j < s.size() && s[j - 1] != '\n') ++j;
    } else if (unit == diff_unit::tex && c == '\\') {
      while (j < s.size() && letter(static_cast<unsigned char>(s[j]))) ++j;
    } else if (alnum(c)) {
      while (j < s.size() && alnum(static_cast<unsigned char>(s[j]))) ++j;
    } else if (unit == diff_unit::words && c == ' ') {
      while (j < s.size() && s[j] == ' ') ++j;
    } else {
      while (j < s.size() && (static_cast<unsigned char>(s[j]) & 0xc0) == 0x80) ++j;
    }
    out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

// Appends pieces [from, to) of p, marked with cls when it is not null.
void put(std::string& out, const std::vector<std::string_view>& p, std::size_t from, std::size_t to,
         const char* cls) {
  if (from >= to) return;
  std::string text;
  for (std::size_t k = from; k < to; ++k) text += p[k];
  if (cls) out += std::string("<span class=\"") + cls + "\">";
  out += html_escape(text);
  if (cls) out += "</span>";
}

}  // namespace

text_diff_html text_diff(std::string_view old_text, std::string_view new_text, diff_unit unit) {
  std::vector<std::string_view> a = pieces(old_text, unit), b = pieces(new_text, unit);
  text_diff_html out;
  out.same = old_text == new_text;
  std::size_t lo = 0;
  while (lo < a.size() && lo < b.size() && a[lo] == b[lo]) ++lo;
  // Stopping at lo keeps the common end from overlapping the common start: for "+" against "++"
  // the start takes one piece, and one inserted "+" is left.
  std::size_t ea = a.size(), eb = b.size();
  while (ea > lo && eb > lo && a[ea - 1] == b[eb - 1]) --ea, --eb;
  put(out.old_html, a, 0, lo, nullptr);
  put(out.new_html, b, 0, lo, nullptr);
  std::size_t n = ea - lo, m = eb - lo;
  // The division catches a product that overflowed. A middle of 2000 by 2000 pieces still gets the
  // table, 2001 by 2000 does not.
  if (n * m > max_cells || (n && m > max_cells / n)) {
    put(out.old_html, a, lo, ea, "del");
    put(out.new_html, b, lo, eb, "ins");
  } else {
    // len[i][j]: the longest common subsequence of a[lo+i..ea) and b[lo+j..eb).
    std::vector<std::uint32_t> len((n + 1) * (m + 1), 0);
    // Row n and column m stay 0, standing for an exhausted side. The table is filled from the end
    // because each cell needs the ones below and to the right.
    auto at = [&](std::size_t i, std::size_t j) -> std::uint32_t& { return len[i * (m + 1) + j]; };
    for (std::size_t i = n; i-- > 0;)
      for (std::size_t j = m; j-- > 0;)
        at(i, j) =
            a[lo + i] == b[lo + j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
    std::size_t i = 0, j = 0;
    // Each round writes a run of equal pieces, then a run of differing ones. For "1-2" against
    // "2*3", "1-" is marked deleted, "2" is kept and "*3" is marked inserted.
    while (i < n || j < m) {
      std::size_t si = i, sj = j;
      while (i < n && j < m && a[lo + i] == b[lo + j]) ++i, ++j;
      put(out.old_html, a, lo + si, lo + i, nullptr);
      put(out.new_html, b, lo + sj, lo + j, nullptr);
      si = i, sj = j;
      while (i < n || j < m) {
        if (i < n && j < m && a[lo + i] == b[lo + j]) break;
        // Skips the piece whose loss keeps the longer common remainder; a tie skips the new side
        // first. The bounds tests come first so that at() stays inside the table.
        if (j < m && (i == n || at(i, j + 1) >= at(i + 1, j)))
          ++j;
        else
          ++i;
      }
      put(out.old_html, a, lo + si, lo + i, "del");
      put(out.new_html, b, lo + sj, lo + j, "ins");
    }
  }
  put(out.old_html, a, ea, a.size(), nullptr);
  put(out.new_html, b, eb, b.size(), nullptr);
  return out;
}
