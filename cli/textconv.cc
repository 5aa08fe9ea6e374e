// A file's formulas and the text between them as plain lines, for tools that only know
// line diffs.
#include "cli/textconv.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <ostream>

#include "cli/driver.h"
#include "compare/memory_limit.h"
#include "compare/read.h"
#include "compare/serve.h"
#include "mathml/entities.h"
#include "model/char_names.h"
#include "model/utf8.h"

namespace {

// Indentation stops at this depth; a deeper node's line names its depth instead, so
// that the output grows with the number of nodes, not with their depths.
constexpr std::size_t deepest_indent = 32;

std::string nodes(const mathml::expression& e, std::size_t number) {
  std::string text = "formula " + std::to_string(number) + ", line " +
                     std::to_string(e.math_line) + "\n";
  std::size_t depth = 0;
  for (const std::string& t : e.tokens) {
    if (t[0] == '@') {
      --depth;
      continue;
    }
    text.append(2 * std::min(depth, deepest_indent), ' ');
    if (depth > deepest_indent) text += "(depth " + std::to_string(depth) + ") ";
    text += shown_label(t) + "\n";
    ++depth;
  }
  return text;
}

// 64-bit FNV-1a: enough to tell two versions of a binary file apart.
std::string checksum(const std::string& s) {
  std::uint64_t h = 0xcbf29ce484222325u;
  for (unsigned char c : s) h = (h ^ c) * 0x100000001b3u;
  char buf[24];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

// Where each line of text starts, by byte.
std::vector<std::size_t> line_starts(const std::string& text) {
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') starts.push_back(i + 1);
  return starts;
}

// The byte at a 1-based line and column in characters; npos when there is none.
std::size_t offset_of(const std::string& text, const std::vector<std::size_t>& starts,
                      std::int32_t line, std::int32_t column) {
  if (line < 1 || static_cast<std::size_t>(line) > starts.size()) return std::string::npos;
  std::size_t i = starts[line - 1];
  for (std::int32_t c = 1; c < column && i < text.size() && text[i] != '\n'; ++c) {
    std::size_t n = utf8::length_at(text, i);
    i += n ? n : 1;
  }
  return i;
}

// Past the end of the <math> element that starts at begin and ends on end_line: past
// its closing tag, or its own "/>".
std::size_t element_end(const std::string& text, const std::vector<std::size_t>& starts,
                        std::size_t begin, std::int32_t end_line) {
  std::size_t tag_end = text.find('>', begin);
  if (tag_end == std::string::npos) return text.size();
  if (tag_end > begin && text[tag_end - 1] == '/') return tag_end + 1;
  std::size_t from = end_line >= 1 && static_cast<std::size_t>(end_line) <= starts.size()
                         ? std::max(starts[end_line - 1], tag_end)
                         : tag_end;
  for (std::size_t at = text.find("</", from); at != std::string::npos;
       at = text.find("</", at + 2)) {
    std::size_t close = text.find('>', at);
    if (close == std::string::npos) break;
    std::string_view name(text.data() + at + 2, close - at - 2);
    std::size_t colon = name.rfind(':');
    if (colon != std::string_view::npos) name.remove_prefix(colon + 1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
    if (name == "math" || name == "MATH") return close + 1;
  }
  return text.size();
}

bool is_block_end(std::string_view tag) {
  for (std::string_view b : {"p", "div", "li", "tr", "br", "h1", "h2", "h3", "h4", "h5", "h6",
                             "section", "title", "dt", "dd", "blockquote", "pre", "table"})
    if (tag == b) return true;
  return false;
}

// The character a reference at text[at] ("&amp;", "&#233;", "&eacute;") stands for,
// moving at past it; nothing (at unmoved) when it is no reference.
std::optional<std::string> reference(const std::string& text, std::size_t& at,
                                     std::size_t end) {
  constexpr std::size_t longest = 40;  // past the longest name of the table
  std::size_t semi = text.find(';', at + 1);
  if (semi == std::string::npos || semi >= end || semi - at > longest) return std::nullopt;
  std::string_view name(text.data() + at + 1, semi - at - 1);
  std::string out;
  if (!name.empty() && name[0] == '#') {
    bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
    std::string_view digits = name.substr(hex ? 2 : 1);
    char32_t c = 0;
    for (char d : digits) {
      int v = d >= '0' && d <= '9' ? d - '0'
              : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
              : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10 : -1;
      if (v < 0 || c > 0x10ffff) return std::nullopt;
      c = c * (hex ? 16 : 10) + static_cast<char32_t>(v);
    }
    // What a parser makes of a reference to no character: U+FFFD.
    if (digits.empty()) return std::nullopt;
    if (c == 0 || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) c = 0xfffd;
    utf8::append(out, c);
  } else {
    const char* value = mathml::entity_value(std::string(name) + ";");
    if (!value) return std::nullopt;
    out = value;
  }
  at = semi;
  return out;
}

// The prose of text[begin, end) as lines: one per paragraph (blank lines and the ends
// of block elements part them), markup dropped, character references written as the
// characters they stand for, and white space made single spaces. Without markup
// (LaTeX) only blank lines part paragraphs and every character is kept.
std::string prose(const std::string& text, std::size_t begin, std::size_t end, bool markup) {
  std::string out, line;
  auto flush = [&] {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (!line.empty()) out += "text: " + line + "\n";
    line.clear();
  };
  bool newline = false;
  for (std::size_t i = begin; i < end; ++i) {
    char c = text[i];
    if (markup && c == '&') {
      if (std::optional<std::string> ch = reference(text, i, end)) {
        newline = false;
        bool space = ch->size() == 1 && static_cast<unsigned char>((*ch)[0]) <= ' ';
        if (!space) line += *ch;  // a line end written "&#10;" keeps the line one line
        else if (!line.empty() && line.back() != ' ') line += ' ';
        continue;
      }
    }
    if (markup && c == '<') {
      std::size_t close = text.find('>', i);
      if (close == std::string::npos || close >= end) close = end - 1;
      std::string_view tag(text.data() + i + 1, close - i - 1);
      bool closing = !tag.empty() && tag[0] == '/';
      if (closing) tag.remove_prefix(1);
      std::size_t stop = tag.find_first_of(" \t\r\n/>");
      std::string name(tag.substr(0, stop));
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) {
        return static_cast<char>(std::tolower(ch));
      });
      if (is_block_end(name)) flush();
      else if (!line.empty() && line.back() != ' ') line += ' ';
      i = close;
      newline = false;
      continue;
    }
    if (c == '\n') {
      if (newline) flush();  // a blank line ends a paragraph
      newline = true;
      if (!line.empty() && line.back() != ' ') line += ' ';
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r') {
      if (!line.empty() && line.back() != ' ') line += ' ';
      continue;
    }
    newline = false;
    line += c;
  }
  flush();
  return out;
}

// Past the closing delimiter of the formula whose content, as written, begins at
// content after the opening one at begin: LaTeX's "$", "$$", "\\)", "\\]" or
// "\\end{NAME}", else the opening one mirrored (a backtick closes a backtick).
std::size_t tex_end(const std::string& text, std::size_t begin, std::size_t content,
                    const std::string& written) {
  std::size_t at = content + written.size();
  if (text.compare(at, 5, "\\end{") == 0) {
    std::size_t close = text.find('}', at);
    return close == std::string::npos ? text.size() : close + 1;
  }
  for (std::string_view d : {"$$", "\\)", "\\]", "$"})
    if (text.compare(at, d.size(), d) == 0) return at + d.size();
  std::string closing = text.substr(begin, content - begin);
  std::replace(closing.begin(), closing.end(), '(', ')');
  std::replace(closing.begin(), closing.end(), '[', ']');
  if (!closing.empty() && text.compare(at, closing.size(), closing) == 0) return at + closing.size();
  return at;
}

// Where formula f is in text: its start and its end, or nothing when it is not in
// this text (a formula of an \input file, a formula the reader cannot place).
std::optional<std::pair<std::size_t, std::size_t>> span_of(
    const compare::formula& f, const std::string& text, const std::vector<std::size_t>& starts) {
  if (f.source.nodes.empty()) return std::nullopt;
  const mathml::node& math = f.source.nodes[0];
  std::size_t begin = offset_of(text, starts, math.line, math.column);
  if (begin == std::string::npos) return std::nullopt;
  if (f.tex.empty()) return std::make_pair(begin, element_end(text, starts, begin, math.end_line));
  // A converted notation: the content as written follows the opening delimiter
  // ("\\begin{align*}" at most a few dozen bytes).
  constexpr std::size_t longest_opening = 40;
  std::size_t content = text.find(f.tex, begin);
  if (content == std::string::npos || content - begin > longest_opening) return std::nullopt;
  return std::make_pair(begin, tex_end(text, begin, content, f.tex));
}

}  // namespace

int textconv(const std::string& path, const frontends::notation* read, std::ostream& out,
             std::ostream& err) {
  return respond(
      [&](outcome& r) {
        std::string text;
        const std::size_t limit = input_limit(memory_limit());
        if (path == "-") {
          byte_stream in(fd_reader(STDIN_FILENO), limit);
          if (!read_rest(in, text)) {
            r.error = file_name(path) + ": " + in.error();
            return;
          }
        } else if (!read_file(path, limit, text, r.error)) {
          return;
        }
        if (text.find('\0') < std::min<std::size_t>(text.size(), 8000)) {
          r.text = "binary file, " + std::to_string(text.size()) + " bytes, checksum " +
                   checksum(text) + "\n";
          return;
        }
        compare::request how;
        how.memory = memory_limit();
        how.read = read;
        std::string error;
        auto formulas = compare::read_formulas(compare::side::text(text, path), how, error);
        if (!formulas)
          err << "mathdiff: warning: " << error << "; written as it is\n";
        // A page without formulas is shown as it is: its changes must not vanish.
        if (!formulas || formulas->empty()) {
          r.text = std::move(text);
          return;
        }
        // Each formula as its nodes, the text before, between and after them as
        // paragraphs, so that an edit to either shows as a changed line.
        std::vector<std::size_t> starts = line_starts(text);
        const bool markup = (*formulas)[0]->tex.empty();
        std::size_t at = 0;
        for (std::size_t i = 0; i < formulas->size(); ++i) {
          const compare::formula& f = *(*formulas)[i];
          if (auto span = span_of(f, text, starts); span && span->first >= at) {
            r.text += prose(text, at, span->first, markup);
            at = span->second;
          }
          r.text += nodes(f.expr, i + 1);
        }
        r.text += prose(text, at, text.size(), markup);
      },
      false, out, err);
}
