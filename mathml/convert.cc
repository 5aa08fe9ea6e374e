// The conversion rules: the nodes of a formula to tokens and lines.
#include "mathml/convert.h"

#include <algorithm>

#include "mathml/classes.h"
#include "mathml/hints.h"
#include "mathml/kept_attributes.h"
#include "mathml/variants.h"
#include "model/utf8.h"

namespace mathml {

namespace {

// The text without white space; a byte that starts no UTF-8 sequence is kept.
std::string without_space(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t start = i;
    std::optional<char32_t> c = utf8::next(text, i);
    if (!c || !is_unicode_space(*c)) out.append(text, start, i - start);
  }
  return out;
}

std::string leaf_label(const std::string& text, const std::string& tag) {
  std::string t = without_space(text);
  if (t.empty()) return "<" + tag + ">";
  if (t == "." || t[0] == '@') return "\\" + t;
  return t;
}

class converter {
 public:
  explicit converter(const formula& f) : nodes_(f.nodes) {}

  expression run() {
    if (nodes_.empty()) return std::move(out_);
    out_.math_line = nodes_[0].line;
    out_.math_end_line = nodes_[0].end_line;
    open_.push_back({nodes_[0].end, 0, false, false, 0});
    for (std::uint32_t i = 1;;) {
      while (!open_.empty() && i >= open_.back().end) {
        if (open_.back().emits) emit("@", nodes_[open_.back().node].end_line, open_.back().node);
        i = std::max(i, open_.back().resume);
        open_.pop_back();
      }
      if (open_.empty() || i >= nodes_.size()) break;
      i = visit(i);
    }
    return std::move(out_);
  }

 private:
  struct open {
    std::uint32_t end;  // one past its subtree
    std::int32_t node;
    bool emits;            // an element whose closer is due at its end
    bool semantics;        // a semantics element: its one child is still to choose
    std::uint32_t resume;  // where to go on at its end
  };

  // Handles node i, whose parent is open; returns the next node to visit.
  std::uint32_t visit(std::uint32_t i) {
    const node& n = nodes_[i];
    std::int32_t at = static_cast<std::int32_t>(i);
    if (open_.back().semantics) {
      if (n.name == "annotation" || n.name == "annotation-xml") return n.end;
      // The rest of the semantics element is dropped.
      open_.back().semantics = false;
      open_.back().resume = open_.back().end;
      open_.back().end = n.end;
    }
    if (n.name == "semantics") {
      open_.push_back({n.end, at, false, true, 0});
      return i + 1;
    }
    if (is_token_element(n.name)) {
      // Own text, then each child's whole text: the subtree's text in document order.
      std::string text;
      for (std::uint32_t k = i; k < n.end; ++k) text += nodes_[k].text;
      emit(leaf_label(text, n.name), n.line, at);
      emit("@", n.end_line, at);
      return n.end;
    }
    emit("<" + n.name + ">", n.line, at);
    open_.push_back({n.end, at, true, false, 0});
    return i + 1;
  }

  void emit(std::string token, std::int32_t line, std::int32_t node) {
    out_.tokens.push_back(std::move(token));
    out_.lines.push_back(line);
    out_.origin.push_back(node);
  }

  const std::vector<node>& nodes_;
  std::vector<open> open_;
  expression out_;
};

std::optional<expression> first_formula(std::optional<document> d, std::string& error,
                                        const convert_options& options) {
  if (!d) return std::nullopt;
  if (d->formulas.empty()) {
    error = std::to_string(d->last_line) + ": no <math> element";
    return std::nullopt;
  }
  return convert(d->formulas.front(), options);
}

}  // namespace

expression convert(const formula& f, const convert_options& options) {
  bool shown_differently = false;  // a mathvariant or mglyph changes a leaf
  for (const node& n : f.nodes) {
    shown_differently = shown_differently || n.name == "mglyph";
    for (const auto& a : n.attributes)
      shown_differently = shown_differently || a.first == "mathvariant";
  }
  if (!shown_differently && !options.normal.any() && options.keep_attributes.empty())
    return converter(f).run();
  formula shown = f;
  show_tokens(shown);
  expression e;
  if (options.normal.any()) {
    normalised n = normalise(shown, options.normal);
    e = converter(n.result).run();
    for (std::int32_t& at : e.origin) at = n.origin[at];  // back to the file's elements
  } else {
    e = converter(shown).run();
  }
  keep_attributes(e.tokens, e.origin, f, options.keep_attributes);
  return e;
}

std::optional<expression> convert(std::string_view text, syntax kind, std::string& error,
                                  const convert_options& options) {
  return first_formula(parse(text, kind, error), error, options);
}

std::size_t held_bytes(const expression& e, const formula& source) {
  std::size_t bytes = 0;
  for (const std::string& t : e.tokens)
    bytes += sizeof(std::string) + (t.capacity() > 15 ? t.capacity() + 1 : 0);
  bytes += e.lines.capacity() * sizeof(std::int32_t) + e.origin.capacity() * sizeof(std::int32_t);
  for (const node& n : source.nodes) {
    bytes += sizeof(node) + n.name.capacity() + n.text.capacity();
    for (const auto& [k, v] : n.attributes) bytes += 2 * sizeof(std::string) + k.size() + v.size();
  }
  return bytes;
}

std::optional<std::vector<converted>> convert_all(std::string_view text, const std::string& path,
                                                  std::optional<syntax> kind, std::string& error,
                                                  const convert_options& options, bool* none) {
  bool html_like = false;
  std::optional<document> d = parse(text, kind ? *kind : detect(path, text), error, &html_like);
  if (d && d->formulas.empty()) error = std::to_string(d->last_line) + ": no <math> element";
  if (!d || d->formulas.empty()) {
    if (std::string binary = binary_kind(text); !binary.empty()) {
      error = "1: a binary file (" + binary + "), not MathML";
    } else {
      if (d && none) *none = true;
      error += hint(text, path, html_like);
    }
    return std::nullopt;
  }
  std::vector<converted> out;
  out.reserve(d->formulas.size());
  // Counted as they are made: the elements read, then each formula's tokens.
  std::size_t held = sizeof(converted) * d->formulas.size();
  if (options.memory)
    for (const formula& f : d->formulas) held += held_bytes(expression{}, f);
  for (formula& f : d->formulas) {
    if (options.memory && held > options.memory) throw formulas_too_large{held};
    converted c{{}, convert(f, options), ""};
    if (options.memory) held += held_bytes(c.expr, formula{});
    for (const auto& [name, value] : f.nodes[0].attributes)
      if (name == "id") {
        c.id = value;
        break;
      }
    c.source = std::move(f);
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace mathml
