// Token input: the three lists as the program reads them on standard input.
//
// This is the one gate for token input: it refuses anything the engine's contract
// excludes (see read_input) with one line saying why.
#include "compare/token_input.h"

#include <istream>

#include "model/diagnostics.h"

namespace {

constexpr std::size_t shown_bytes = 40;

// The six white-space bytes, looked up rather than compared: words can be gigabytes.
struct space_table {
  bool is[256] = {};
  constexpr space_table() {
    for (int c = 0; c < 256; ++c) is[c] = is_token_space(static_cast<char>(c));
  }
};
constexpr space_table spaces;

bool is_space(char c) { return spaces.is[static_cast<unsigned char>(c)]; }

// Reads the next white-space-separated word; false at the end of the input. Takes
// whole runs of bytes at a time: a word may be as long as the input.
bool next_word(byte_stream& in, std::string& word) {
  word.clear();
  for (std::string_view s = in.available(); !s.empty(); s = in.available()) {
    std::size_t i = 0;
    if (word.empty())
      while (i < s.size() && is_space(s[i])) ++i;
    std::size_t j = i;
    while (j < s.size() && !is_space(s[j])) ++j;
    word.append(s.substr(i, j - i));
    in.consume(j);
    if (j < s.size() && !word.empty()) return true;
  }
  // A word cut short by a read error or the input limit is not a word.
  return !word.empty() && in.error().empty();
}

// A word as it may appear in an error line: quoted, cut short, control bytes escaped.
std::string shown(const std::string& word) {
  std::string out = diagnostics::quoted(std::string_view(word).substr(0, shown_bytes));
  if (word.size() > shown_bytes) out.insert(out.size() - 1, "...");
  return out;
}

// An optional sign and decimal digits, within 32 bits.
std::optional<std::int32_t> parse_line(const std::string& word, bool& too_big) {
  too_big = false;
  bool negative = word[0] == '-';
  std::size_t i = negative || word[0] == '+' ? 1 : 0;
  if (i == word.size()) return std::nullopt;
  for (std::size_t j = i; j < word.size(); ++j)
    if (word[j] < '0' || word[j] > '9') return std::nullopt;
  std::int64_t value = 0;
  const std::int64_t limit = negative ? -std::int64_t{INT32_MIN} : INT32_MAX;
  for (; i < word.size(); ++i) {
    value = value * 10 + (word[i] - '0');
    if (value > limit) {
      too_big = true;
      return std::nullopt;
    }
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

bool read_forest(byte_stream& in, const char* name, forest& f, std::string& error) {
  std::string word;
  while (next_word(in, word)) {
    if (word == ".") return true;
    f.push_back(word);
  }
  error = "input ends inside the " + std::string(name) + " forest after " +
          std::to_string(f.size()) + " tokens (no \".\")";
  return false;
}

bool read_lines(byte_stream& in, ints& lines, std::string& error) {
  std::string word;
  while (next_word(in, word)) {
    bool too_big;
    std::optional<std::int32_t> v = parse_line(word, too_big);
    if (!v) {
      error = "line list word " + std::to_string(lines.size() + 1) + " (" + shown(word) +
              (too_big ? ") does not fit in 32 bits" : ") is not an integer");
      return false;
    }
    if (*v == -1) return true;
    lines.push_back(*v);
  }
  error =
      "input ends inside the line list after " + std::to_string(lines.size()) + " lines (no -1)";
  return false;
}

bool check_forest(const forest& f, const char* name, std::string& error) {
  std::int64_t at = malformed_at(f);
  if (at == no_pos) return true;
  if (at == static_cast<std::int64_t>(f.size()))
    error = std::string(name) + " forest is not well formed: it ends with a node left open";
  else
    error = std::string(name) + " forest is not well formed: token " + std::to_string(at + 1) +
            " (" + shown(f[at]) + ") closes a node that was never opened";
  return false;
}

}  // namespace

std::optional<input> read_input(byte_stream& is, std::string& error) {
  input in;
  if (!read_forest(is, "source", in.src, error) || !read_forest(is, "target", in.dst, error) ||
      !read_lines(is, in.lines, error)) {
    // The input ended early because it could not be read, not because it was short.
    if (!is.error().empty()) error = "standard input: " + is.error();
    return std::nullopt;
  }
  if (in.src.empty()) {
    error = "the source forest is empty";
    return std::nullopt;
  }
  if (!check_forest(in.src, "source", error) || !check_forest(in.dst, "target", error))
    return std::nullopt;
  if (in.lines.size() != in.src.size()) {
    error = "the line list has " + std::to_string(in.lines.size()) +
            " entries but the source forest has " + std::to_string(in.src.size()) + " tokens";
    return std::nullopt;
  }
  return in;
}

std::optional<input> read_input(std::istream& is, std::string& error) {
  byte_stream in(stream_reader(is));
  return read_input(in, error);
}

