// One comparison from any of the forms a pair arrives in.
#include "cli/pair.h"

#include <new>
#include <sstream>

#include "cli/driver.h"
#include "cli/formulas.h"
#include "cli/read.h"
#include "mathml/convert.h"

namespace {

// Turns a pair given as token text, MathML strings or file paths into one pair_result that carries
// either a script or an error. Token text goes through read_input, while the two MathML forms
// differ only in the function they hand to compare_converted, which takes the first formula of
// each side. Both routes meet in run_checked, which compares first and moves the token lists into
// the result afterwards, since compare still reads them. Running out of memory comes back as an
// error line instead of an exception.
pair_result run_checked(input& in, std::size_t memory) {
  pair_result o;
  o.script = compare(in, o.error, memory, false);
  o.src = std::move(in.src);
  o.dst = std::move(in.dst);
  return o;
}

// The first formula of both sides (or the first error), then compared.
template <class Convert>
pair_result compare_converted(Convert convert, std::size_t memory) {
  try {
    pair_result failed;
    std::optional<formula_list> src = convert(0, failed.error), dst;
    // The target is read only after the source succeeded; dst stays empty otherwise, so the one
    // test below covers a failure on either side.
    if (src) dst = convert(1, failed.error);
    if (!dst) return failed;
    formula_entry& s = src->front();
    formula_entry& d = dst->front();
    // The places are worked out while the expressions are whole, because the next statement moves
    // their tokens and lines away.
    std::vector<place> sp = places_of(s.source, s.expr), dp = places_of(d.source, d.expr);
    input in{std::move(s.expr.tokens), std::move(d.expr.tokens), std::move(s.expr.lines),
             s.expr.math_line, s.expr.math_end_line};
    pair_result o = run_checked(in, memory);
    o.src_places = std::move(sp);
    o.dst_places = std::move(dp);
    return o;
  } catch (const std::bad_alloc&) {
    pair_result o;
    o.error = "out of memory";
    return o;
  }
}

}  // namespace

// Needs a result that holds a script, so callers look at the error first. Token input has no
// places, and the report then gets null for them.
std::string pair_json(const pair_result& r) {
  return json_report(*r.script, {r.src, r.src_places ? &*r.src_places : nullptr},
                     {r.dst, r.dst_places ? &*r.dst_places : nullptr});
}

pair_result compare_tokens(const std::string& text, std::size_t memory) {
  try {
    pair_result failed;
    std::istringstream is(text);
    std::optional<input> in = read_input(is, failed.error);
    if (!in) return failed;
    return run_checked(*in, memory);
  } catch (const std::bad_alloc&) {
    pair_result o;
    o.error = "out of memory";
    return o;
  }
}

pair_result compare_texts(std::string_view source, std::string_view target, bool html,
                          std::size_t memory) {
  return compare_converted(
      [&](int side, std::string& error) {
        // Named like files: errors read "source:LINE: what"; an HTML page is read as
        // HTML, as a file holding it would be.
        std::string text(side ? target : source);
        return file_formulas(side ? "target" : "source", text, error,
                             html ? std::optional(mathml::syntax::html) : std::nullopt);
      },
      memory);
}

pair_result compare_paths(const std::string& source, const std::string& target,
                          std::size_t memory) {
  return compare_converted(
      [&](int side, std::string& error) -> std::optional<formula_list> {
        const std::string& path = side ? target : source;
        std::string text;
        if (!read_file(path, input_limit(memory), text, error)) return std::nullopt;
        return file_formulas(path, text, error);
      },
      memory);
}

void prepare_threads() {
  std::string ignored;
  mathml::convert("<math/>", mathml::syntax::xml, ignored);
  mathml::convert("<math></math>", mathml::syntax::html, ignored);
}
