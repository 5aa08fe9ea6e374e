// The few lexical rules of TeX that the document reader, the rewrites and the package
// reader share: letters, white space, control sequences, braced and bracketed groups.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace frontends::tex {

inline bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '@';
}
inline bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

/// The end of the control sequence whose backslash is at i: a control word, or the
/// backslash and one character (a whole UTF-8 sequence).
inline std::size_t control_end(std::string_view t, std::size_t i) {
  std::size_t j = i + 1;
  if (j >= t.size()) return j;
  if (!is_letter(t[j])) {
    ++j;
    while (j < t.size() && (static_cast<unsigned char>(t[j]) & 0xc0) == 0x80) ++j;
    return j;
  }
  while (j < t.size() && is_letter(t[j])) ++j;
  return j;
}

/// Past the group whose opener (open: '{' or '[') is at i, nested groups counted (a
/// "]" inside braces does not close a bracket); npos when it is not closed.
inline std::size_t group_end(std::string_view t, std::size_t i, char open = '{') {
  const char close = open == '{' ? '}' : ']';
  int depth = 0, braces = 0;
  for (std::size_t j = i; j < t.size(); ++j) {
    char c = t[j];
    if (c == '\\') {
      j = control_end(t, j) - 1;
    } else if (open == '[' && c == '{') {
      ++braces;
    } else if (open == '[' && c == '}') {
      --braces;
    } else if (c == open) {
      ++depth;
    } else if (c == close && braces == 0 && --depth == 0) {
      return j + 1;
    }
  }
  return std::string_view::npos;
}

inline std::string trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return std::string(s);
}

}  // namespace frontends::tex
