// LaTeX in: KaTeX's MathML read as a MathML file, with places from the TeX.
#include "frontends/latex.h"

#include <filesystem>
#include <set>
#include <string_view>
#include <utility>

#include "frontends/latex_packages.h"
#include "frontends/latex_rewrites.h"
#include "frontends/katex.h"
#include "model/utf8.h"

namespace {

using frontends::is_text_space;

// The formula inside one pair of math delimiters, if the whole text is so wrapped.
std::string unwrapped(const std::string& tex) {
  std::size_t b = 0, e = tex.size();
  while (b < e && is_text_space(tex[b])) ++b;
  while (e > b && is_text_space(tex[e - 1])) --e;
  std::string_view t(tex.data() + b, e - b);
  // The two-character "$$" has to be tried before "$": in "$$x$$" the single pair would find "$x$"
  // inside, take it for several formulas and leave the text wrapped.
  for (auto [open, close] : {std::pair{"$$", "$$"}, std::pair{"\\[", "\\]"},
                             std::pair{"\\(", "\\)"}, std::pair{"$", "$"}}) {
    std::string_view o(open), c(close);
    // The length test keeps the two delimiters from overlapping: a lone "$" both starts and ends
    // with "$" but is no pair, while "$$" passes as an empty formula in single dollars.
    if (t.size() >= o.size() + c.size() && t.substr(0, o.size()) == o &&
        t.substr(t.size() - c.size()) == c) {
      std::string_view inner = t.substr(o.size(), t.size() - o.size() - c.size());
      // "$a$ and $b$" is two formulas, not one wrapped.
      if (c == "$" && inner.find('$') != std::string_view::npos) break;
      if (c == "$$" && inner.find("$$") != std::string_view::npos) break;
      return std::string(inner);
    }
  }
  // Text that is not wrapped goes back as it came, with its outer white space.
  return tex;
}

using frontends::conversion_item;
using frontends::conversion_result;

// The definitions every formula sees first.
std::vector<conversion_item> standard_items() {
  std::vector<conversion_item> items;
  for (const std::string& d : frontends::latex_standard_definitions())
    items.push_back({d, true, true});
  return items;
}

}  // namespace

std::optional<std::string> latex_to_mathml(const std::string& tex, std::string& error,
                                           std::vector<std::string>* unknown,
                                           std::size_t max_output) {
  std::vector<conversion_item> items = standard_items();
  // The formula goes last, after the definitions it may use, which is why its result is read from
  // the back of the list below.
  items.push_back({frontends::latex_rewritten(unwrapped(tex)), true, false});
  std::optional<std::vector<conversion_result>> r =
      latex::run_katex(items, error, nullptr, max_output);
  if (!r) {
    error = "cannot convert LaTeX: " + error;
    return std::nullopt;
  }
  conversion_result& k = r->back();
  // Handed over before the outcome is looked at, so the caller's list is replaced on a failed
  // conversion too.
  if (unknown) *unknown = std::move(k.unknown);
  if (k.kind == conversion_result::converted) return std::move(k.text);
  error = (k.kind == conversion_result::input_error ? "TeX: " : "cannot convert LaTeX: ") + k.text;
  return std::nullopt;
}

std::optional<mathml::expression> convert_latex(const std::string& tex, const std::string& name,
                                                std::string& error,
                                                const mathml::convert_options& options,
                                                std::vector<std::string>* unknown) {
  std::optional<std::string> markup =
      latex_to_mathml(tex, error, unknown, options.converter_output);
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
  frontends::place_in_text(*e, tex);
  return e;
}

namespace mathml {

namespace {

// The TeX text as one leaf label: white space dropped, but where it ends a control
// word before a letter ("\alpha b"), where "{}" keeps the two apart.
std::string tex_label(std::string_view tex) {
  std::string out;
  bool word = false;  // inside a control word
  for (std::size_t i = 0; i < tex.size(); ++i) {
    char c = tex[i];
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (is_text_space(c)) {
      std::size_t j = i;
      while (j < tex.size() && is_text_space(tex[j])) ++j;
      bool next_letter = j < tex.size() && ((tex[j] >= 'a' && tex[j] <= 'z') ||
                                            (tex[j] >= 'A' && tex[j] <= 'Z'));
      // "\alpha b" becomes "\alpha{}b", while "\frac 1 2" becomes "\frac12" and "a b" becomes
      // "ab", since there nothing can run together.
      if (word && next_letter) out += "{}";
      word = false;
      // Stops on the last white space character, because the loop's own increment then steps to j.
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
  // A leaf needs a label with at least one character, and a leading "@" would make place_in_text
  // take it for a closer; "@x" therefore becomes "\@x".
  if (out.empty()) return "<mtext>";
  if (out == "." || out[0] == '@') return "\\" + out;
  return out;
}

// A short piece of a formula to name it by.
std::string excerpt(const latex::formula& f) {
  std::string t = f.written;
  for (char& c : t)
    if (is_text_space(c)) c = ' ';
  // The cut is in bytes and moves on past UTF-8 continuation bytes: a two-byte character at bytes
  // 59 and 60 moves it to 61, so no character is split.
  std::size_t cut = 60;
  while (cut < t.size() && (static_cast<unsigned char>(t[cut]) & 0xc0) == 0x80) ++cut;
  return cut < t.size() ? t.substr(0, cut) + "..." : t;
}

// A package's macros are written for TeX, not KaTeX: the formulas they keep from
// converting are tried again without them (the standard and the document's own
// definitions only), in one more run.
// Its output is bounded by what the first run left of max_output (0: no bound of its own).
void retry_without_packages(const std::vector<conversion_item>& items, std::size_t begin,
                            std::size_t end, std::vector<conversion_result>& results,
                            std::size_t max_output) {
  constexpr std::size_t none = static_cast<std::size_t>(-1);
  std::vector<conversion_item> again;
  std::vector<std::size_t> from;  // per item of again, its index in items (none: a definition)
  bool failed = false;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i >= begin && i < end) continue;
    // Only formulas rejected for their input are worth another try; converted ones and those that
    // failed otherwise keep their first result. Definitions are all repeated, in their old order,
    // except the packages' in [begin, end).
    if (!items[i].definition && results[i].kind != conversion_result::input_error) continue;
    failed = failed || !items[i].definition;
    again.push_back(items[i]);
    from.push_back(items[i].definition ? none : i);
  }
  if (begin == end || !failed) return;
  std::size_t used = 0;
  for (const conversion_result& k : results) used += k.text.size();
  // Leaves here when nothing remains of the bound, since a difference of 0 passed to run_katex
  // would mean no bound. Error messages count as used output as well.
  if (max_output && used >= max_output) return;
  std::string ignored;
  std::optional<std::vector<conversion_result>> r =
      latex::run_katex(again, ignored, nullptr, max_output ? max_output - used : 0);
  // A second run that fails as a whole is no error for the document: the first results stand.
  if (!r) return;
  // Only successes are copied back, so a formula that fails again keeps the message of its first
  // run. Results of repeated definitions are dropped.
  for (std::size_t k = 0; k < from.size(); ++k)
    if (from[k] != none && (*r)[k].kind == conversion_result::converted)
      results[from[k]] = std::move((*r)[k]);
}

}  // namespace

std::optional<frontends::document_formulas> convert_latex_document(std::string_view text,
                                                     const std::string& path,
                                                     std::string& error,
                                                     const convert_options& options,
                                                     const frontends::document_files& files) {
  std::string dir = !files.folder.empty() ? files.folder
                                          : std::filesystem::path(path).parent_path().string();
  std::string text_read = frontends::document_commands_as_newcommand(text);
  latex::document doc = latex::read_document(text_read, path, files.include, files.self);
  if (!doc.error.empty()) {
    error = latex::one_line(doc.error);
    return std::nullopt;
  }
  frontends::document_formulas out;
  out.is_formula = doc.is_formula;
  std::vector<latex::definition> packages = frontends::package_definitions(text_read, dir, out.notes);
  out.notes.insert(out.notes.end(), doc.notes.begin(), doc.notes.end());
  // Definitions and formulas in document order: each formula sees the definitions
  // before it, those of the packages the document loads first.
  // The commands the packages and the document define keep their own meaning.
  std::set<std::string> defined;
  // All names are gathered before anything is rewritten, so a command defined late in the document
  // is also left alone in the formulas before it.
  for (const std::vector<latex::definition>* list : {&packages, &doc.definitions})
    for (const latex::definition& d : *list)
      if (std::string name = frontends::defined_name(d.tex); !name.empty()) defined.insert(name);
  std::vector<conversion_item> items = standard_items();
  for (const latex::definition& d : packages)
    if (std::string tex = frontends::latex_definition_rewritten(d.tex, defined); !tex.empty())
      items.push_back({std::move(tex), true, true});
  // Package definitions fill the items from the end of the standard ones up to here, the range the
  // retry leaves out.
  const std::size_t first_own = items.size();
  // Both map to indexes in items, and so in results. With 3 standard and 2 package items, then a
  // definition and two formulas, first_own is 5, definition_of is {5} and item_of is {6, 7}.
  std::vector<std::size_t> item_of(doc.formulas.size()), definition_of;
  std::size_t defs = 0;
  for (std::size_t i = 0; i < doc.formulas.size(); ++i) {
    // The formula's count says how many document definitions come before it, and defs only moves
    // forward, so each is sent once. Those after the last formula are not sent. One rewritten to
    // nothing still takes its slot here, unlike a package's, to keep definition_of in step with
    // doc.definitions.
    for (; defs < doc.formulas[i].definitions; ++defs) {
      definition_of.push_back(items.size());
      items.push_back(
          {frontends::latex_definition_rewritten(doc.definitions[defs].tex, defined), true, true});
    }
    item_of[i] = items.size();
    items.push_back(
        {frontends::latex_rewritten(doc.formulas[i].tex, defined), doc.formulas[i].display, false});
  }
  std::vector<conversion_result> results;
  bool fallback = false;
  // Without formulas no definition was queued from the document either, so the converter need not
  // run and the loops below never read the empty results.
  if (!doc.formulas.empty()) {
    std::optional<std::vector<conversion_result>> r =
        latex::run_katex(items, error, &fallback, options.converter_output);
    if (!r) {
      error = path + ": cannot convert LaTeX: " + error;
      return std::nullopt;
    }
    results = std::move(*r);
    // The range is in items of the first run; standard_items() must give the same number of
    // entries here as when items was built.
    retry_without_packages(items, standard_items().size(), first_own, results,
                           options.converter_output);
  }
  if (fallback)
    out.notes.push_back(path + ": converted by the Debian package katex, an older KaTeX than "
                        "the npm one scripts/install-deps installs: its MathML differs in places");
  auto where = [&](const latex::place& p) {
    return (p.file.empty() ? path : p.file) + ":" + std::to_string(p.line) + ":" +
           std::to_string(p.column) + ": ";
  };
  // These are results of the first run, as the retry replaces formulas only. A definition that the
  // rewriting emptied gets no note.
  for (std::size_t d = 0; d < definition_of.size(); ++d)
    if (const conversion_result& k = results[definition_of[d]];
        k.kind != conversion_result::converted && !items[definition_of[d]].text.empty())
      out.notes.push_back(where(doc.definitions[d].at) + "KaTeX cannot make this definition: " +
                          k.text);
  out.formulas.reserve(doc.formulas.size());
  for (std::size_t i = 0; i < doc.formulas.size(); ++i) {
    const latex::formula& f = doc.formulas[i];
    conversion_result& k = results[item_of[i]];
    std::optional<converted> c;
    // Starts as the converter's message and is overwritten by placed_formula if the markup turns
    // out unreadable, so both kinds of failure reach the one fallback below with their reason.
    std::string why = k.text;
    // Pushed for failed formulas too, because unknown is indexed like formulas.
    out.unknown.push_back(std::move(k.unknown));
    const frontends::formula_place at{f.at.line, f.at.column, f.end_line};
    if (k.kind == conversion_result::converted) {
      c = frontends::placed_formula(k.text, at, f.label, options, why);
      if (!c) why = "its MathML cannot be read: " + why;
    }
    if (!c) {
      out.notes.push_back(where(f.at) + "KaTeX cannot convert \"" + excerpt(f) +
                          "\"; it is compared as TeX text: " + why);
      // Refers to the note just added by its index, so notes may be appended after this but not
      // removed or reordered; the final pass over them edits each in place.
      out.unconverted.push_back({i, out.notes.size() - 1, latex::one_line(why)});
      c = frontends::text_formula(f.tex, tex_label(f.tex), at, f.label);
    }
    out.formulas.push_back(std::move(*c));
  }
  for (std::string& n : out.notes) n = latex::one_line(n);
  // Moving these out has to wait until here: the notes above still read each formula's written
  // text and file.
  for (latex::formula& f : doc.formulas) {
    out.written.push_back(std::move(f.written));
    out.files.push_back(std::move(f.at.file));
  }
  return out;
}

}  // namespace mathml
