// A file's formulas as plain lines, for tools that only know line diffs.
#include "cli/textconv.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <ostream>

#include "cli/driver.h"
#include "cli/memory_limit.h"
#include "cli/read.h"
#include "mathml/convert.h"
#include "mathml/detect.h"
#include "mathml/document.h"
#include "model/utf8.h"

namespace {

// The characters that print as nothing or as a blank.
const char* invisible_name(char32_t c) {
  switch (c) {
    case 0x00A0: return "NO-BREAK SPACE";
    case 0x00AD: return "SOFT HYPHEN";
    case 0x200B: return "ZERO WIDTH SPACE";
    case 0x200C: return "ZERO WIDTH NON-JOINER";
    case 0x200D: return "ZERO WIDTH JOINER";
    case 0x2060: return "WORD JOINER";
    case 0x2061: return "FUNCTION APPLICATION";
    case 0x2062: return "INVISIBLE TIMES";
    case 0x2063: return "INVISIBLE SEPARATOR";
    case 0x2064: return "INVISIBLE PLUS";
    case 0xFEFF: return "ZERO WIDTH NO-BREAK SPACE";
    default: return c < 0x20 || c == 0x7f ? "CONTROL" : nullptr;
  }
}

std::string code(char32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
  return buf;
}

// label with each invisible character written as "U+2062 INVISIBLE TIMES" (in
// brackets inside a longer label), each byte outside UTF-8 as "[byte 0xFF]".
std::string readable(std::string_view label) {
  std::size_t end = 0;
  std::optional<char32_t> first = utf8::next(label, end);
  if (first && end == label.size() && invisible_name(*first))
    return code(*first) + " " + invisible_name(*first);
  std::string out;
  for (std::size_t i = 0; i < label.size();) {
    std::size_t start = i;
    std::optional<char32_t> c = utf8::next(label, i);
    if (!c) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "[byte 0x%02X]", static_cast<unsigned char>(label[start]));
      out += buf;
    } else if (const char* name = invisible_name(*c)) {
      out += '[';
      out += code(*c);
      out += ' ';
      out += name;
      out += ']';
    } else {
      out.append(label, start, i - start);
    }
  }
  return out;
}

std::string nodes(const mathml::expression& e, std::size_t number) {
  std::string text = "formula " + std::to_string(number) + ", line " +
                     std::to_string(e.math_line) + "\n";
  std::size_t depth = 0;
  for (const std::string& t : e.tokens) {
    if (t[0] == '@') {
      --depth;
      continue;
    }
    text += std::string(2 * depth, ' ') + readable(t) + "\n";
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

}  // namespace

int textconv(const std::string& path, std::ostream& out, std::ostream& err) {
  return respond(
      [&](outcome& r) {
        std::string text;
        if (!read_file(path, input_limit(memory_limit()), text, r.error)) return;
        if (text.find('\0') < std::min<std::size_t>(text.size(), 8000)) {
          r.text = "binary file, " + std::to_string(text.size()) + " bytes, checksum " +
                   checksum(text) + "\n";
          return;
        }
        std::string error;
        std::optional<mathml::document> d =
            mathml::parse(text, mathml::detect(path, text), error);
        if (!d) err << "mathdiff: warning: " << file_name(path) << ":" << error
                    << "; written as it is\n";
        // A page without formulas is shown as it is: its changes must not vanish.
        if (!d || d->formulas.empty()) {
          r.text = std::move(text);
          return;
        }
        for (std::size_t i = 0; i < d->formulas.size(); ++i)
          r.text += nodes(mathml::convert(d->formulas[i]), i);
      },
      false, out, err);
}
