// The comparison layer: reading the sides, choosing the formulas, running the engine.
#include "compare/serve.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <new>

#include "compare/align.h"
#include "compare/documents.h"
#include "compare/includes.h"
#include "compare/prose.h"
#include "compare/token_input.h"
#include "engine/engine.h"
#include "frontends/notations.h"
#include "mathml/html_text.h"
#include "mathml/normalise.h"
#include "model/diagnostics.h"

namespace compare {

namespace {

// One side read and converted: its name and every formula it holds, and for two
// documents' text the words between them.
struct loaded {
  side_info info;
  formula_list formulas;
  std::vector<std::string> notes;
  std::vector<mathml::prose_word> words;
  /// The notes of the formulas compared as TeX text, by formula index.
  std::vector<std::pair<std::size_t, std::string>> tex_notes;
  /// The whole text is one formula: it has no text between formulas.
  bool one_formula = false;
};

std::vector<place> places_of(const mathml::formula& f, const mathml::expression& e) {
  std::vector<place> out(e.origin.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    std::int32_t n = e.origin[i];
    if (n >= 0 && static_cast<std::size_t>(n) < f.nodes.size())
      out[i] = {f.nodes[n].line, f.nodes[n].column};
  }
  return out;
}

std::string name_of(const side& s) {
  return s.kind == side::from::text ? s.name : file_name(s.value);
}

// The bytes of MathML the converter may write for a side when the sides read before
// it hold used bytes: as a MathML file's input limit, of what the budget leaves.
std::size_t input_limit_after(const request& r, std::size_t used) {
  return r.memory == 0 ? 0 : input_limit(r.memory > used ? r.memory - used : 1);
}

// What a byte of input may become at most in tokens, lines and nodes (see input_limit).
constexpr std::size_t bytes_per_input_byte = 16;

// The whole text of a side within the input limit; error "NAME: what".
std::optional<std::string> text_of(const side& s, const request& r, std::string& error) {
  const std::size_t limit = input_limit(r.memory);
  if (s.kind == side::from::text) {
    if (limit && s.value.size() > limit) {
      error = name_of(s) + ": too large: " + std::to_string(s.value.size()) +
              " bytes, more than the input limit of " + std::to_string(limit) + " bytes";
      return std::nullopt;
    }
    return s.value;
  }
  std::string text;
  if (s.value == "-") {
    byte_stream in(r.standard_input, limit);
    if (!read_rest(in, text)) {
      error = file_name(s.value) + ": " + in.error();
      return std::nullopt;
    }
  } else if (!read_file(s.value, limit, text, error)) {
    return std::nullopt;
  }
  return text;
}

std::shared_ptr<formula> from_converted(mathml::converted&& c, std::size_t index) {
  auto f = std::make_shared<formula>();
  f->index = index;
  f->line = c.expr.math_line;
  f->places = places_of(c.source, c.expr);
  f->expr = std::move(c.expr);
  f->source = std::move(c.source);
  f->id = std::move(c.id);
  return f;
}

// A text in a notation that takes formulas as text: one formula, when the sides read
// before it hold used bytes.
std::optional<loaded> load_formula(const frontends::notation& n, const side& s,
                                   const std::string& text, const request& r, std::size_t used,
                                   std::string& error) {
  mathml::convert_options convert = r.convert;
  convert.converter_output = input_limit_after(r, used);
  std::vector<std::string> unknown;
  std::optional<mathml::expression> e = n.read_formula(text, name_of(s), error, convert, &unknown);
  if (!e) return std::nullopt;
  auto f = std::make_shared<formula>();
  f->unknown = std::move(unknown);
  f->line = e->math_line;
  f->expr = std::move(*e);
  f->tex = text;
  f->text_key = n.text_key;
  loaded l{{name_of(s), 1}, {}, {}, {}, {}};
  l.formulas.push_back(std::move(f));
  l.one_formula = true;
  return l;
}

// A formula compared as its TeX text, one leaf, as one leaf per TeX token, so that a
// change shows token by token. A token "." or one that starts with "@" gets a "\"
// before it, as a leaf does.
void split_tex_text(mathml::expression& e) {
  if (e.tokens.size() != 2 || e.tokens[0] == "<mtext>") return;  // "<mtext>": empty
  std::string text = e.tokens[0];
  std::int32_t line = e.lines.empty() ? e.math_line : e.lines.front();
  std::int32_t end = e.lines.empty() ? e.math_end_line : e.lines.back();
  std::int32_t node = e.origin.empty() ? 0 : e.origin.front();
  e.tokens.clear(), e.lines.clear(), e.origin.clear();
  for (std::string_view t : tex_tokens(text)) {
    std::string label(t);
    if (label == "." || label[0] == '@') label.insert(0, 1, '\\');
    e.tokens.push_back(std::move(label));
    e.tokens.push_back("@");
    e.lines.insert(e.lines.end(), {line, end});
    e.origin.insert(e.origin.end(), {node, node});
  }
}

// How a document side's included files are read: from its folder, within what is left
// of its input limit; a text and standard input have no folder unless one is given.
latex::file_reader includes_of(const side& s, const std::string& text, const request& r,
                               std::string& self) {
  if (!s.no_includes.empty()) return no_include_reader(s.no_includes);
  std::string folder = s.dir;
  if (folder.empty() && s.kind == side::from::file && s.value != "-") {
    std::size_t slash = s.value.rfind('/');
    folder = slash == std::string::npos ? "." : s.value.substr(0, slash + 1);
    self = slash == std::string::npos ? s.value : s.value.substr(slash + 1);
  }
  if (folder.empty())
    return no_include_reader(s.kind == side::from::text
                                 ? "a document given as text has no folder to read it from"
                                 : "a document on standard input has no folder to read it from");
  return include_reader(folder, input_limit(r.memory), text.size());
}

// A document's formulas, or a text that is a formula rather than a document as one
// formula itself; a document without any holds none.
std::optional<loaded> load_document(const frontends::notation& n, const side& s,
                                    const std::string& text, const request& r, std::size_t used,
                                    std::string& error) {
  const std::string path = s.kind == side::from::file && s.value != "-" ? s.value : name_of(s);
  frontends::document_files files;
  files.include = includes_of(s, text, r, files.self);
  files.folder = s.dir;
  mathml::convert_options convert = r.convert;
  // The converter's MathML is read as a file of MathML is: within the input limit.
  convert.converter_output = input_limit_after(r, used);
  std::optional<frontends::document_formulas> doc =
      n.read_document(text, path, error, convert, files);
  if (!doc) return std::nullopt;
  if (doc->is_formula) return load_formula(n, s, text, r, used, error);
  loaded l{{name_of(s), doc->formulas.size()}, {}, {}, {}, {}};
  for (std::size_t i = 0; i < doc->formulas.size(); ++i) {
    std::shared_ptr<formula> f = from_converted(std::move(doc->formulas[i]), i);
    f->tex = std::move(doc->written[i]);
    f->unknown = std::move(doc->unknown[i]);
    f->file = std::move(doc->files[i]);
    f->text_key = n.text_key;
    l.formulas.push_back(std::move(f));
  }
  // A formula's note goes with the formula: the request decides which are said.
  std::vector<char> own(doc->notes.size(), 0);
  for (const auto& u : doc->unconverted) {
    auto f = std::const_pointer_cast<formula>(l.formulas[u.formula]);
    f->unconverted = u.reason;
    split_tex_text(f->expr);
    f->places = places_of(f->source, f->expr);
    l.tex_notes.push_back({u.formula, doc->notes[u.note]});
    own[u.note] = 1;
  }
  for (std::size_t k = 0; k < doc->notes.size(); ++k)
    if (!own[k]) l.notes.push_back(std::move(doc->notes[k]));
  return l;
}

// The notation of a side: the request's, or, when it leaves the reading to the input,
// the one its name's extension says (a file, or a text named as one: *.tex is LaTeX).
const frontends::notation* read_of(const side& s, const request& r) {
  if (r.read) return r.read;
  return frontends::notation_of_file(s.kind == side::from::text ? s.name : s.value);
}

// A side refused for want of memory: reading it would need need bytes.
std::nullopt_t refused(const side& s, const request& r, std::size_t need, std::string& error,
                       bool& out_of_memory) {
  error = name_of(s) + ": reading it needs about " + readable_size(need) +
          " of memory with the formulas read before it, more than --max-memory " +
          size_option(r.memory) + " allows";
  out_of_memory = true;
  return std::nullopt;
}

// The formulas of a side's text in notation n (null: markup, told by the text), when
// the sides read before it hold used bytes.
std::optional<loaded> load_formulas(const frontends::notation* n, const side& s,
                                    const std::string& text, const request& r, std::size_t used,
                                    std::string& error, bool& out_of_memory) {
  if (n && !n->markup) {
    // A text is a formula, unless every formula of two documents is asked for.
    if (s.kind == side::from::text && r.scope.kind != scope::what::all)
      return load_formula(*n, s, text, r, used, error);
    return load_document(*n, s, text, r, used, error);
  }
  // A text is named like a file in errors ("source:LINE: what"), and an HTML page is
  // read as HTML, as a file holding it would be.
  const std::string path = s.kind == side::from::text ? s.name : s.value;
  mathml::convert_options convert = r.convert;
  convert.memory = r.memory == 0 ? 0 : r.memory > used ? r.memory - used : 1;
  bool none = false;  // read, but holds no formula
  std::optional<std::vector<mathml::converted>> all;
  try {
    all = mathml::convert_all(text, path, n ? n->markup : std::nullopt, error, convert, &none);
  } catch (const mathml::formulas_too_large& t) {
    return refused(s, r, used + t.needed, error, out_of_memory);
  }
  if (!all) {
    if (r.none_is_empty && r.scope.kind == scope::what::all && none) {
      error.clear();
      return loaded{{name_of(s), 0}, {}, {}, {}, {}};
    }
    error = file_name(path) + ":" + error;
    return std::nullopt;
  }
  loaded l{{name_of(s), all->size()}, {}, {}, {}, {}};
  l.formulas.reserve(all->size());
  for (std::size_t i = 0; i < all->size(); ++i)
    l.formulas.push_back(from_converted(std::move((*all)[i]), i));
  return l;
}

// A side, when those read before it hold used bytes; out_of_memory set when the
// budget cannot hold it.
std::optional<loaded> load(const side& s, const request& r, std::size_t used, std::string& error,
                           bool& out_of_memory) {
  if (s.absent) return loaded{{name_of(s), 0}, {}, {}, {}, {}};
  std::optional<std::string> text = text_of(s, r, error);
  if (!text) return std::nullopt;
  // Counted before it is converted, and as it is: the formulas read before it hold
  // used bytes.
  if (std::size_t need = used + text->size() * bytes_per_input_byte; r.memory && need > r.memory)
    return refused(s, r, need, error, out_of_memory);
  const frontends::notation* n = read_of(s, r);
  // An editor's byte order mark is no part of the formulas.
  if (n && !n->markup && text->rfind("\xef\xbb\xbf", 0) == 0) text->erase(0, 3);
  std::optional<loaded> l = load_formulas(n, s, *text, r, used, error, out_of_memory);
  if (l && r.scope.kind == scope::what::all && !r.formulas_only && !l->one_formula) {
    auto prose = n ? n->read_prose : mathml::markup_prose;
    if (prose) l->words = prose(*text);
    for (auto& [i, c] : formula_contexts(l->words, l->formulas))
      std::const_pointer_cast<formula>(l->formulas[i])->context = std::move(c);
  }
  return l;
}

bool load_tokens(const request& r, loaded& source, loaded& target, std::string& error) {
  std::optional<input> checked = read_input(*r.token_input, error);
  if (!checked) return false;
  if (!r.convert.keep_attributes.empty()) {
    error = "keep_attributes needs MathML input: token input has no attributes";
    return false;
  }
  if (r.convert.normal.any()) {
    ints no_lines;
    mathml::normalise_tokens(checked->src, checked->lines, r.convert.normal);
    mathml::normalise_tokens(checked->dst, no_lines, r.convert.normal);
    if (checked->src.empty()) {
      error = "the source forest is empty after normalisation";
      return false;
    }
  }
  auto src = std::make_shared<formula>(), dst = std::make_shared<formula>();
  src->expr.tokens = std::move(checked->src);
  src->expr.lines = std::move(checked->lines);
  dst->expr.tokens = std::move(checked->dst);
  source.info = {"source", 1};
  source.formulas = {std::move(src)};
  target.info = {"target", 1};
  target.formulas = {std::move(dst)};
  return true;
}

// Two significant digits, rounded up: a figure a limit can be set to.
std::string readable(std::size_t bytes) {
  static const char* const units[] = {"bytes", "KB", "MB", "GB", "TB"};
  double v = static_cast<double>(bytes);
  int u = 0;
  while (v >= 1024 && u < 4) v /= 1024, ++u;
  char buf[48];
  if (u > 0 && v < 10)
    std::snprintf(buf, sizeof buf, "%.1f %s", std::ceil(v * 10) / 10, units[u]);
  else
    std::snprintf(buf, sizeof buf, "%.0f %s", std::ceil(v), units[u]);
  return buf;
}

// What the script and its report take per node at most: an operation with its label
// and anchor, and a line of the report.
constexpr std::size_t script_bytes_per_node = 160;

// The bytes a formula holds while it is compared: its tokens with their lines, origins
// and places, and its elements as written.
std::size_t held_bytes(const formula& f) {
  return sizeof(formula) + f.tex.capacity() + f.context.capacity() +
         f.places.capacity() * sizeof(place) +
         mathml::held_bytes(f.expr, f.source);
}

// What every formula read from the two sides holds: all of them stay while any pair
// of them is compared.
std::size_t held_bytes(const loaded& x, const loaded& y) {
  std::size_t bytes = 0;
  for (const loaded* l : {&x, &y})
    for (const auto& f : l->formulas) bytes += held_bytes(*f);
  return bytes;
}

std::optional<anchored> run_engine(const formula& s, const formula& d, const request& r,
                                   std::size_t resident, std::string& error,
                                   failure& kind) {
  // The budget is the whole request's: what the formulas read hold (resident) comes
  // off it, and room for the script (at most one operation per node) and its report.
  const std::size_t nodes = (s.expr.tokens.size() + d.expr.tokens.size()) / 2;
  const std::size_t held = resident + nodes * script_bytes_per_node;
  limits lim;
  lim.memory = r.memory == 0 ? 0 : r.memory > held ? r.memory - held : 1;
  lim.progress = r.progress;
  lim.cancel = r.cancel;
  lim.threads = r.threads;
  const mathml::expression& e = s.expr;
  std::int32_t lo = e.lines.empty() ? e.math_line : 0;
  std::int32_t hi = e.lines.empty() ? e.math_end_line : e.lines.back();
  try {
    return solve(e.tokens, e.lines, d.expr.tokens, lo, hi, lim);
  } catch (const too_large& t) {
    const std::size_t needed =
        t.needed > std::numeric_limits<std::size_t>::max() - held ? t.needed : t.needed + held;
    error = "comparing these needs about " + readable_size(needed) +
            " of memory, more than --max-memory " + size_option(r.memory) + " allows";
    kind = failure::memory;
  }
  return std::nullopt;
}

std::string where(const formula& f) { return diagnostics::formula_place(f.index + 1, f.line); }

// Formula k (from 1) of a side, or an error naming what it holds.
std::shared_ptr<const formula> pick(const loaded& l, std::size_t k, std::string& error) {
  if (k >= 1 && k <= l.formulas.size()) return l.formulas[k - 1];
  error = l.info.name + ": there is no formula " + std::to_string(k) +
          " (formulas are numbered from 1; it holds " + std::to_string(l.formulas.size()) + ")";
  return nullptr;
}

void serve_pair(const request& r, const loaded& x, const loaded& y, result& out) {
  std::size_t n = r.scope.kind == scope::what::nth ? r.scope.n : 1;
  std::size_t m = r.scope.kind == scope::what::nth ? r.scope.m : 1;
  std::shared_ptr<const formula> s = pick(x, n, out.error), d;
  if (s) d = pick(y, m, out.error);
  if (!d) return;
  if (r.scope.kind == scope::what::first) {
    std::string said;
    for (const loaded* l : {&x, &y})
      if (l->formulas.size() > 1)
        said += (said.empty() ? "" : " and ") + l->info.name + " holds " +
                std::to_string(l->formulas.size());
    if (!said.empty())
      out.notes.push_back(said + " formulas; the first was compared (--all compares every " +
                          "one, --nth N picks one)");
  }
  compare::pair p{s, d, {}};
  if (r.action == action::compare) {
    std::optional<anchored> a =
        run_engine(*s, *d, r, held_bytes(x, y), out.error, out.kind);
    if (!a) return;
    p.script = std::move(*a);
  }
  out.pair = std::move(p);
}

void serve_documents(const request& r, const loaded& x, const loaded& y, result& out) {
  if (std::size_t need = alignment_memory(x.formulas, y.formulas); r.memory && need > r.memory) {
    out.error = "aligning these documents needs about " + readable_size(need) +
                " of memory, more than --max-memory " + size_option(r.memory) + " allows";
    out.kind = failure::memory;
    return;
  }
  out.alignment = align(x.formulas, y.formulas);
  const std::size_t resident = held_bytes(x, y);
  out.text = compare_prose(x.words, y.words);
  for (aligned& e : out.alignment) {
    switch (e.kind) {
      case aligned::state::unchanged: ++out.unchanged; break;
      case aligned::state::moved: ++out.moved; break;
      case aligned::state::added: ++out.added; break;
      case aligned::state::removed: ++out.removed; break;
      case aligned::state::changed: {
        ++out.changed;
        if (r.action != action::compare) break;
        std::string why;
        e.script = run_engine(*e.src, *e.dst, r, resident, why, out.kind);
        if (!e.script) {
          out.error = where(*e.src) + " -> " + where(*e.dst) + ": " + why;
          return;
        }
        break;
      }
    }
  }
}

// The control sequences the converter drew as named symbols, each once, in order.
std::string unknown_names(const loaded& x, const loaded& y) {
  std::vector<std::string_view> seen;
  std::string out;
  for (const loaded* l : {&x, &y})
    for (const std::shared_ptr<const formula>& f : l->formulas)
      for (const std::string& name : f->unknown)
        if (std::find(seen.begin(), seen.end(), name) == seen.end()) {
          seen.push_back(name);
          out += (out.empty() ? "" : ", ") + name;
        }
  return out;
}

// The notes of the formulas compared as TeX text: for one pair those of the two
// compared, else each when verbose, or one that counts them.
void tex_text_notes(const request& r, const loaded& x, const loaded& y, result& out) {
  if (r.scope.kind != scope::what::all) {
    if (!out.pair) return;
    for (const auto& [l, f] : {std::pair{&x, out.pair->src.get()}, std::pair{&y, out.pair->dst.get()}})
      for (const auto& [index, note] : l->tex_notes)
        if (index == f->index && !f->unconverted.empty()) out.notes.push_back(note);
    return;
  }
  std::size_t count = x.tex_notes.size() + y.tex_notes.size();
  if (r.verbose) {
    for (const loaded* l : {&x, &y})
      for (const auto& n : l->tex_notes) out.notes.push_back(n.second);
  } else if (count > 0) {
    out.notes.push_back(std::to_string(count) +
                        (count == 1 ? " formula could not be converted and was compared as TeX text; "
                                      "--verbose names it"
                                    : " formulas could not be converted and were compared as TeX "
                                      "text; --verbose lists them"));
  }
}

void serve_checked(const request& r, result& out) {
  std::optional<loaded> x, y;
  if (r.token_input) {
    x.emplace();
    y.emplace();
    if (!load_tokens(r, *x, *y, out.error)) return;
  } else {
    // What each side holds counts as it is read: one past the budget stops the rest.
    std::size_t held = 0;
    for (auto [s, l] : {std::pair{&r.source, &x}, std::pair{&r.target, &y}}) {
      bool out_of_memory = false;
      *l = load(*s, r, held, out.error, out_of_memory);
      if (out_of_memory) out.kind = failure::memory;
      if (!*l) return;
      for (const auto& f : (*l)->formulas) held += held_bytes(*f);
      if (r.memory && held > r.memory) {
        out.error = "reading these needs about " + readable_size(held) +
                    " of memory, more than --max-memory " + size_option(r.memory) + " allows";
        out.kind = failure::memory;
        return;
      }
    }
  }
  out.source = x->info;
  out.target = y->info;
  for (const loaded* l : {&*x, &*y}) out.notes.insert(out.notes.end(), l->notes.begin(), l->notes.end());
  if (std::string names = unknown_names(*x, *y); !names.empty())
    out.notes.push_back("the converter does not know " + names +
                        "; each is compared as a named symbol");
  if (r.scope.kind == scope::what::all)
    serve_documents(r, *x, *y, out);
  else
    serve_pair(r, *x, *y, out);
  tex_text_notes(r, *x, *y, out);
}

}  // namespace

std::optional<std::vector<std::shared_ptr<const formula>>> read_formulas(const side& s,
                                                                       const request& r,
                                                                       std::string& error) {
  try {
    request whole = r;
    whole.scope.kind = scope::what::all;
    whole.none_is_empty = true;
    whole.formulas_only = true;
    std::string why;
    bool out_of_memory = false;
    std::optional<loaded> l = load(s, whole, 0, why, out_of_memory);
    if (l) return l->formulas;
    error = why;
  } catch (const std::bad_alloc&) {
    error = diagnostics::out_of_memory;
  }
  return std::nullopt;
}

result serve(const request& r) {
  result out;
  try {
    serve_checked(r, out);
  } catch (const std::bad_alloc&) {
    out.error = diagnostics::out_of_memory;
    out.kind = failure::memory;
  } catch (const cancelled&) {
    out.error = "interrupted";
    out.kind = failure::interrupted;
  } catch (...) {
    out.error = diagnostics::current_exception_message();
  }
  if (!out.error.empty()) {
    result failed;
    failed.error = std::move(out.error);
    failed.kind = out.kind == failure::none ? failure::input : out.kind;
    out = std::move(failed);
  }
  return out;
}

void prepare_threads() {
  std::string ignored;
  mathml::convert("<math/>", mathml::syntax::xml, ignored);
  mathml::convert("<math></math>", mathml::syntax::html, ignored);
}

std::string readable_size(std::size_t bytes) { return readable(bytes); }

std::string size_option(std::size_t bytes) {
  static const char* const units[] = {"", "K", "M", "G", "T"};
  int u = 0;
  while (u < 4 && bytes && bytes % 1024 == 0) bytes /= 1024, ++u;
  return std::to_string(bytes) + units[u];
}

}  // namespace compare
