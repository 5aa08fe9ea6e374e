// A file's formulas as plain lines, for tools that only know line diffs.
#include "cli/textconv.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <ostream>

#include "cli/driver.h"
#include "compare/memory_limit.h"
#include "compare/read.h"
#include "mathml/convert.h"
#include "mathml/detect.h"
#include "mathml/document.h"
#include "model/char_names.h"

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

}  // namespace

int textconv(const std::string& path, std::ostream& out, std::ostream& err) {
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
