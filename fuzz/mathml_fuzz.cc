// Fuzz target over the MathML front end: any bytes, read as XML and as HTML, give
// either an error line or a well-formed forest with one line per token.
#include <cstdlib>
#include <string>

#include "mathml/convert.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  for (mathml::syntax kind : {mathml::syntax::xml, mathml::syntax::html}) {
    std::string error;
    std::optional<mathml::expression> e = mathml::convert(text, kind, error);
    if (!e) {
      if (error.empty() || error.find('\n') != std::string::npos) std::abort();
      continue;
    }
    if (e->tokens.size() != e->lines.size() || malformed_at(e->tokens) != no_pos) std::abort();
    for (const std::string& t : e->tokens)
      if (t.empty() || t.find_first_of(" \t\n\v\f\r") != std::string::npos || t == ".") std::abort();
  }
  return 0;
}
