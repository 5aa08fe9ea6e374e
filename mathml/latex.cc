// LaTeX in: KaTeX's MathML read as a MathML file, with places from the TeX.
#include "mathml/latex.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <utility>

#include "mathml/katex.h"
#include "model/utf8.h"

namespace {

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

}  // namespace

std::optional<std::string> latex_to_mathml(const std::string& tex, std::string& error) {
  std::optional<std::vector<latex::katex_result>> r =
      latex::run_katex({{unwrapped(tex), true, false}}, error);
  if (!r) {
    error = "cannot convert LaTeX: " + error;
    return std::nullopt;
  }
  latex::katex_result& k = r->front();
  if (k.kind == latex::katex_result::converted) return std::move(k.text);
  error = (k.kind == latex::katex_result::tex_error ? "TeX: " : "cannot convert LaTeX: ") + k.text;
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

namespace mathml {

namespace {

// The largest \input file read.
constexpr std::uintmax_t max_include = std::uintmax_t{64} << 20;

// Files beside the document: a relative name without "..", NAME.tex first as LaTeX
// looks for it.
latex::file_reader files_in(const std::string& dir) {
  return [dir](const std::string& name) -> std::optional<std::string> {
    std::filesystem::path p(name);
    if (name.empty() || p.is_absolute()) return std::nullopt;
    for (const auto& part : p)
      if (part == "..") return std::nullopt;
    for (std::string candidate : {name + ".tex", name}) {
      std::filesystem::path full = std::filesystem::path(dir.empty() ? "." : dir) / candidate;
      std::error_code ec;
      if (!std::filesystem::is_regular_file(full, ec)) continue;
      if (std::filesystem::file_size(full, ec) > max_include || ec) return std::nullopt;
      std::ifstream in(full, std::ios::binary);
      if (!in) continue;
      return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return std::nullopt;
  };
}

// The TeX text as one leaf label: white space dropped, but where it ends a control
// word before a letter ("\alpha b"), where "{}" keeps the two apart.
std::string tex_label(std::string_view tex) {
  std::string out;
  bool word = false;  // inside a control word
  for (std::size_t i = 0; i < tex.size(); ++i) {
    char c = tex[i];
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (is_space(c)) {
      std::size_t j = i;
      while (j < tex.size() && is_space(tex[j])) ++j;
      bool next_letter = j < tex.size() && ((tex[j] >= 'a' && tex[j] <= 'z') ||
                                            (tex[j] >= 'A' && tex[j] <= 'Z'));
      if (word && next_letter) out += "{}";
      word = false;
      i = j - 1;
      continue;
    }
    if (c == '\\') {
      out += c;
      if (i + 1 < tex.size()) out += tex[++i];
      word = i < tex.size() && ((tex[i] >= 'a' && tex[i] <= 'z') || (tex[i] >= 'A' && tex[i] <= 'Z'));
      continue;
    }
    word = word && letter;
    out += c;
  }
  if (out.empty()) return "<mtext>";
  if (out == "." || out[0] == '@') return "\\" + out;
  return out;
}

// A formula KaTeX could not convert, as its TeX text in an mtext.
converted as_tex_text(const latex::formula& f) {
  converted c;
  node math, text;
  math.name = "math";
  text.name = "mtext";
  text.text = f.tex;
  text.parent = 0;
  math.end = text.end = 2;
  math.line = text.line = f.at.line;
  math.column = text.column = f.at.column;
  math.end_line = text.end_line = f.end_line;
  c.source.nodes = {math, text};
  c.expr.tokens = {tex_label(f.tex), "@"};
  c.expr.lines = {f.at.line, f.end_line};
  c.expr.origin = {1, 1};
  c.expr.math_line = f.at.line;
  c.expr.math_end_line = f.end_line;
  c.id = f.label;
  return c;
}

// KaTeX's MathML of f, placed in the .tex file; nothing when it cannot be read.
std::optional<converted> from_katex(const latex::formula& f, const std::string& markup,
                                    const convert_options& options, std::string& error) {
  std::optional<document> d = parse(markup, syntax::xml, error);
  if (!d || d->formulas.empty()) return std::nullopt;
  converted c;
  c.source = std::move(d->formulas.front());
  for (node& n : c.source.nodes) {
    n.line = f.at.line;
    n.column = f.at.column;
    n.end_line = f.end_line;
  }
  c.expr = convert(c.source, options);
  c.id = f.label;
  return c;
}

// A short piece of a formula to name it by.
std::string excerpt(const latex::formula& f) {
  std::string t = f.written;
  for (char& c : t)
    if (is_space(c)) c = ' ';
  std::size_t cut = 60;
  while (cut < t.size() && (static_cast<unsigned char>(t[cut]) & 0xc0) == 0x80) ++cut;
  return cut < t.size() ? t.substr(0, cut) + "..." : t;
}

}  // namespace

std::optional<latex_formulas> convert_latex_document(std::string_view text,
                                                     const std::string& path,
                                                     std::string& error,
                                                     const convert_options& options,
                                                     const std::string& include_dir) {
  std::string dir = include_dir.empty() ? std::filesystem::path(path).parent_path().string()
                                        : include_dir;
  latex::document doc = latex::read_document(text, path, files_in(dir));
  latex_formulas out;
  out.notes = std::move(doc.notes);
  // Definitions and formulas in document order: each formula sees the definitions
  // before it.
  std::vector<latex::katex_item> items;
  std::vector<std::size_t> item_of(doc.formulas.size()), definition_of;
  std::size_t defs = 0;
  for (std::size_t i = 0; i < doc.formulas.size(); ++i) {
    for (; defs < doc.formulas[i].definitions; ++defs) {
      definition_of.push_back(items.size());
      items.push_back({doc.definitions[defs].tex, true, true});
    }
    item_of[i] = items.size();
    items.push_back({doc.formulas[i].tex, doc.formulas[i].display, false});
  }
  std::vector<latex::katex_result> results;
  if (!items.empty()) {
    std::optional<std::vector<latex::katex_result>> r = latex::run_katex(items, error);
    if (!r) {
      error = path + ": cannot convert LaTeX: " + error;
      return std::nullopt;
    }
    results = std::move(*r);
  }
  auto where = [&](const latex::place& p) {
    return (p.file.empty() ? path : p.file) + ":" + std::to_string(p.line) + ":" +
           std::to_string(p.column) + ": ";
  };
  for (std::size_t d = 0; d < definition_of.size(); ++d)
    if (const latex::katex_result& k = results[definition_of[d]];
        k.kind != latex::katex_result::converted)
      out.notes.push_back(where(doc.definitions[d].at) + "KaTeX cannot make this definition: " +
                          k.text);
  out.formulas.reserve(doc.formulas.size());
  for (std::size_t i = 0; i < doc.formulas.size(); ++i) {
    const latex::formula& f = doc.formulas[i];
    latex::katex_result& k = results[item_of[i]];
    std::optional<converted> c;
    std::string why = k.text;
    if (k.kind == latex::katex_result::converted) {
      c = from_katex(f, k.text, options, why);
      if (!c) why = "its MathML cannot be read: " + why;
    }
    if (!c) {
      out.notes.push_back(where(f.at) + "KaTeX cannot convert \"" + excerpt(f) +
                          "\"; it is compared as TeX text: " + why);
      out.unconverted.push_back({i, out.notes.size() - 1, latex::one_line(why)});
      c = as_tex_text(f);
    }
    out.formulas.push_back(std::move(*c));
  }
  for (std::string& n : out.notes) n = latex::one_line(n);
  out.sources = std::move(doc.formulas);
  return out;
}

}  // namespace mathml
