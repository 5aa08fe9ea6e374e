// Fuzz target over the MathML front end: any bytes, read as XML and as HTML, and
// as XML again with every normalisation rule and kept attributes, give either an
// error line or a well-formed forest with one line and one origin per token; the
// rules on the plain tokens give a well-formed forest too.
#include <cstdlib>
#include <string>

#include "mathml/convert.h"
#include "mathml/normalise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  mathml::convert_options all;
  all.normal.grouping = all.normal.invisible = all.normal.style = true;
  all.keep_attributes = {"mathcolor", "notation", "linethickness"};
  for (int pass = 0; pass < 3; ++pass) {
    mathml::syntax kind = pass == 1 ? mathml::syntax::html : mathml::syntax::xml;
    std::string error;
    std::optional<mathml::expression> e =
        mathml::convert(text, kind, error, pass == 2 ? all : mathml::convert_options{});
    if (!e) {
      if (error.empty() || error.find('\n') != std::string::npos) std::abort();
      continue;
    }
    if (e->tokens.size() != e->lines.size() || e->tokens.size() != e->origin.size() ||
        malformed_at(e->tokens) != no_pos)
      std::abort();
    if (pass == 0) {
      forest tokens = e->tokens;
      ints lines = e->lines;
      mathml::normalise_tokens(tokens, lines, all.normal);
      if (tokens.size() != lines.size() || malformed_at(tokens) != no_pos) std::abort();
    }
    for (const std::string& t : e->tokens)
      if (t.empty() || t.find_first_of(" \t\n\v\f\r") != std::string::npos || t == ".") std::abort();
  }
  return 0;
}
