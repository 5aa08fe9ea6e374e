// LaTeX in: KaTeX through node, with a time limit.
#include "mathml/latex.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "model/run_program.h"

namespace {

// Reads TeX from standard input and writes KaTeX's MathML. Exit status 1: an error
// in the formula (the message on standard error); 3: no katex module.
const char katex_script[] = R"js(
let katex = null;
for (const where of ['katex', '/usr/share/nodejs/katex']) {
  try { katex = require(where); break; } catch (e) {}
}
if (!katex) { process.stderr.write('KaTeX is not installed'); process.exit(3); }
let tex = '';
process.stdin.setEncoding('utf8');
process.stdin.on('data', (d) => { tex += d; });
process.stdin.on('end', () => {
  let out;
  try {
    out = katex.renderToString(tex, {output: 'mathml', displayMode: true, throwOnError: true});
  } catch (e) {
    process.stderr.write(String(e && e.message ? e.message : e));
    process.exit(e instanceof katex.ParseError ? 1 : 4);
  }
  process.stdout.write(out);
});
)js";

const char install_hint[] = "install the Debian package katex (scripts/install-deps does)";

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The formula inside one pair of math delimiters, if the whole text is so wrapped.
std::string unwrapped(const std::string& tex) {
  std::size_t b = 0, e = tex.size();
  while (b < e && is_space(tex[b])) ++b;
  while (e > b && is_space(tex[e - 1])) --e;
  std::string_view t(tex.data() + b, e - b);
  for (auto [open, close] : {std::pair{"$$", "$$"}, std::pair{"\\[", "\\]"},
                             std::pair{"\\(", "\\)"}, std::pair{"$", "$"}}) {
    std::string_view o(open), c(close);
    if (t.size() >= o.size() + c.size() && t.substr(0, o.size()) == o &&
        t.substr(t.size() - c.size()) == c) {
      std::string_view inner = t.substr(o.size(), t.size() - o.size() - c.size());
      // "$a$ and $b$" is two formulas, not one wrapped.
      if (c == "$" && inner.find('$') != std::string_view::npos) break;
      if (c == "$$" && inner.find("$$") != std::string_view::npos) break;
      return std::string(inner);
    }
  }
  return tex;
}

std::string one_line(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  while (!text.empty() && is_space(text.back())) text.pop_back();
  return text;
}

}  // namespace

std::optional<std::string> latex_to_mathml(const std::string& tex, std::string& error) {
  std::vector<std::string> argv = {"node", "-e", katex_script};
  std::string program = "node";
  if (const char* other = std::getenv("MATHDIFF_LATEX_CONVERTER"); other && *other)
    argv = {program = other};
  long seconds = 30;
  if (const char* limit = std::getenv("MATHDIFF_LATEX_TIMEOUT"); limit && *limit)
    seconds = std::max(1L, std::strtol(limit, nullptr, 10));
  child_result r = run_program(argv, unwrapped(tex), std::chrono::seconds(seconds));
  switch (r.end) {
    case child_end::not_started:
      error =
          "cannot convert LaTeX: " + program + ": " + std::strerror(r.status) + "; " + install_hint;
      return std::nullopt;
    case child_end::timed_out:
      error = "cannot convert LaTeX: the converter did not finish within " +
              std::to_string(seconds) + " seconds";
      return std::nullopt;
    case child_end::signalled:
      error =
          "cannot convert LaTeX: the converter was stopped by signal " + std::to_string(r.status);
      return std::nullopt;
    case child_end::exited:
      break;
  }
  if (r.status == 0) return std::move(r.out);
  std::string said = one_line(r.err);
  if (r.status == 1)
    error = "TeX: " + (said.empty() ? std::string("the converter rejected the formula") : said);
  else if (r.status == 3)
    error = "cannot convert LaTeX: KaTeX is not installed; " + std::string(install_hint);
  else if (r.status == 127)
    error = "cannot convert LaTeX: " + program + " was not found; " + install_hint;
  else
    error = "cannot convert LaTeX: the converter failed with status " + std::to_string(r.status) +
            (said.empty() ? "" : ": " + said);
  return std::nullopt;
}

std::optional<mathml::expression> convert_latex(const std::string& tex, const std::string& name,
                                                std::string& error,
                                                const mathml::convert_options& options) {
  std::optional<std::string> markup = latex_to_mathml(tex, error);
  if (!markup) {
    error = name + ": " + error;
    return std::nullopt;
  }
  std::optional<mathml::expression> e =
      mathml::convert(*markup, mathml::syntax::xml, error, options);
  if (!e) {
    error = name + ": cannot read the converter's MathML: " + error;
    return std::nullopt;
  }
  std::int32_t first = 1, last = 1, line = 1;
  bool seen = false;
  for (char c : tex) {
    if (!is_space(c)) {
      if (!seen) first = line;
      seen = true;
      last = line;
    }
    if (c == '\n') ++line;
  }
  for (std::size_t i = 0; i < e->tokens.size(); ++i)
    e->lines[i] = e->tokens[i][0] == '@' ? last : first;
  e->math_line = first;
  e->math_end_line = last;
  return e;
}
