// One comparison from any of the forms a pair arrives in.
#include "cli/pair.h"

#include <new>
#include <sstream>

#include "cli/driver.h"
#include "cli/formulas.h"
#include "cli/read.h"
#include "mathml/detect.h"
#include "mathml/convert.h"

namespace {

pair_result run_checked(input& in, std::size_t memory) {
  pair_result o;
  o.script = compare(in, o.error, memory, false);
  return o;
}

// Both sides converted (or the first error), then compared.
template <class Convert>
pair_result compare_converted(Convert convert, const std::string& source_name, std::size_t memory) {
  pair_result o;
  try {
    std::optional<mathml::expression> src = convert(0, o.error), dst;
    if (src) dst = convert(1, o.error);
    if (!dst) return o;
    if (src->tokens.empty()) {
      o.error = source_name + ":" + std::to_string(src->math_line) +
                ": the <math> element is empty";
      return o;
    }
    input in{std::move(src->tokens), std::move(dst->tokens), std::move(src->lines)};
    return run_checked(in, memory);
  } catch (const std::bad_alloc&) {
    return {std::nullopt, "out of memory"};
  }
}

}  // namespace

pair_result compare_tokens(const std::string& text, std::size_t memory) {
  pair_result o;
  try {
    std::istringstream is(text);
    std::optional<input> in = read_input(is, o.error);
    if (!in) return o;
    return run_checked(*in, memory);
  } catch (const std::bad_alloc&) {
    return {std::nullopt, "out of memory"};
  }
}

pair_result compare_texts(std::string_view source, std::string_view target, bool html,
                      std::size_t memory) {
  return compare_converted(
      [&](int side, std::string& error) {
        std::string_view text = side ? target : source;
        // An HTML page is read as HTML, as a file holding it would be.
        mathml::syntax kind = html ? mathml::syntax::html : mathml::detect("", text);
        std::optional<mathml::expression> e = mathml::convert(text, kind, error);
        if (!e) error = (side ? "target:" : "source:") + error;
        return e;
      },
      "source", memory);
}

pair_result compare_paths(const std::string& source, const std::string& target, std::size_t memory) {
  return compare_converted(
      [&](int side, std::string& error) -> std::optional<mathml::expression> {
        const std::string& path = side ? target : source;
        std::string text;
        if (!read_file(path, input_limit(memory), text, error)) return std::nullopt;
        std::optional<formula_list> f = file_formulas(path, text, error);
        if (!f) return std::nullopt;
        return std::move(f->front().expr);
      },
      file_name(source), memory);
}

void prepare_threads() {
  std::string ignored;
  mathml::convert("<math/>", mathml::syntax::xml, ignored);
  mathml::convert("<math></math>", mathml::syntax::html, ignored);
}
