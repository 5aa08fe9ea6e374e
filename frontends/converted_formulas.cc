// Converted formulas placed in their text.
#include "frontends/converted_formulas.h"

#include <utility>

namespace frontends {

namespace {

}  // namespace

// Builds a formula's nodes and tokens either from a converter's XML markup or, when that cannot be
// had, from its bare text as a single leaf. Both ways stamp the caller's place on the nodes, since
// markup positions mean nothing in the source text. For a formula given alone, the lines are
// instead recomputed from its text after conversion.
std::optional<mathml::converted> placed_formula(const std::string& markup, const formula_place& at,
                                                std::string id,
                                                const mathml::convert_options& options,
                                                std::string& error) {
  std::optional<mathml::document> d = mathml::parse(markup, mathml::syntax::xml, error);
  if (!d || d->formulas.empty()) return std::nullopt;
  mathml::converted c;
  c.source = std::move(d->formulas.front());
  for (mathml::node& n : c.source.nodes) {
    n.line = at.line;
    n.column = at.column;
    n.end_line = at.end_line;
  }
  c.expr = mathml::convert(c.source, options);
  c.id = std::move(id);
  return c;
}

mathml::converted text_formula(const std::string& text, std::string label, const formula_place& at,
                               std::string id) {
  mathml::converted c;
  mathml::node math, leaf;
  math.name = "math";
  leaf.name = "mtext";
  leaf.text = text;
  leaf.parent = 0;
  // One past the last node of each subtree: the leaf is node 1, so both end at 2.
  math.end = leaf.end = 2;
  math.line = leaf.line = at.line;
  math.column = leaf.column = at.column;
  math.end_line = leaf.end_line = at.end_line;
  c.source.nodes = {math, leaf};
  c.expr.tokens = {std::move(label), "@"};
  c.expr.lines = {at.line, at.end_line};
  c.expr.origin = {1, 1};
  c.expr.math_line = at.line;
  c.expr.math_end_line = at.end_line;
  c.id = std::move(id);
  return c;
}

// Text "\n a\nb\n" gives first 2 and last 3; text of white space alone leaves both at 1. Tokens
// must not be empty, as their first character tells closers from labels.
void place_in_text(mathml::expression& e, std::string_view text) {
  std::int32_t first = 1, last = 1, line = 1;
  bool seen = false;
  for (char c : text) {
    if (!is_text_space(c)) {
      if (!seen) first = line;
      seen = true;
      last = line;
    }
    if (c == '\n') ++line;
  }
  for (std::size_t i = 0; i < e.tokens.size(); ++i)
    e.lines[i] = e.tokens[i][0] == '@' ? last : first;
  e.math_line = first;
  e.math_end_line = last;
}

}  // namespace frontends
