// Fuzz target over the MathML front end: any bytes, read as XML and as HTML, and
// as XML again with every normalisation rule and kept attributes, give either an
// error line without control characters or a well-formed forest with one line and one origin per token (the
// rules on the plain tokens give a well-formed forest too); and when
// file mode compares two documents, their --tokens text read back by the token
// mode gives the same report. The input is the source document, then optionally
// "\n--\n" and the target (a one-token formula when there is none).
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cli/program.h"
#include "mathml/convert.h"
#include "mathml/normalise.h"
#include "tests/test_util.h"

namespace {

void check_conversion(const std::string& text) {
  mathml::convert_options all;
  all.normal.grouping = all.normal.invisible = all.normal.style = true;
  all.keep_attributes = {"mathcolor", "notation", "linethickness"};
  for (int pass = 0; pass < 3; ++pass) {
    mathml::syntax kind = pass == 1 ? mathml::syntax::html : mathml::syntax::xml;
    std::string error;
    std::optional<mathml::expression> e =
        mathml::convert(text, kind, error, pass == 2 ? all : mathml::convert_options{});
    if (!e) {
      // One line, and no control character to reach a terminal.
      if (error.empty()) std::abort();
      for (char c : error)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) std::abort();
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
      if (t.empty() || t.find_first_of(" \t\n\v\f\r") != std::string::npos || t == ".")
        std::abort();
  }
}

run_result call(const std::vector<std::string>& args, const std::string& input = "") {
  std::ostringstream out, err;
  environment env{text_reader(input), false, 0};
  int status = program(args, env, out, err);
  return {status, out.str(), err.str()};
}

// A directory of this process's own, removed at exit.
const std::string& dir() {
  static const std::string* d = [] {
    auto* path = new std::string(  // never freed: the exit handler needs it
        (std::filesystem::temp_directory_path() / ("mathml_fuzz." + std::to_string(getpid())))
            .string());
    std::filesystem::create_directories(*path);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(dir(), ignored);
    });
    return path;
  }();
  return *d;
}

// File mode against the token mode over --tokens, for both syntaxes.
void check_round_trip(const std::string& source, const std::string& target) {
  for (const char* ending : {".mml", ".html"}) {
    std::string a = dir() + "/a" + ending, b = dir() + "/b" + ending;
    std::ofstream(a, std::ios::binary) << source;
    std::ofstream(b, std::ios::binary) << target;
    run_result files = call({a, b});
    if (files.status != 0) continue;
    run_result tokens = call({"--tokens", a, b});
    if (tokens.status != 0) std::abort();
    // Token lists carry no lines for an empty source, so token input refuses one.
    if (tokens.out.rfind(".\n", 0) == 0) continue;
    run_result again = call({}, tokens.out);
    if (again.status != 0 || again.out != files.out) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  check_conversion(text);
  std::size_t cut = text.find("\n--\n");
  if (cut == std::string::npos)
    check_round_trip(text, "<math><mi>x</mi></math>");
  else
    check_round_trip(text.substr(0, cut), text.substr(cut + 4));
  return 0;
}
