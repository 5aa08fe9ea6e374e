// The diff pages of a comparison's results.
#include "view/result_pages.h"

#include "view/document_page.h"
#include "view/html_page.h"

namespace {

// Why the converter could not convert f, from the note naming its place; "" when
// it converted f. Such a formula is its TeX text in one mtext.
std::string unconverted(const compare::formula& f, const std::vector<std::string>& notes) {
  const std::vector<mathml::node>& g = f.source.nodes;
  if (f.tex.empty() || g.size() != 2 || g[1].name != "mtext" || g[1].text != f.tex) return {};
  // The note names the formula by its place and the start of its TeX (white space
  // as spaces, 60 bytes and "..."), as the LaTeX reader writes it.
  std::string excerpt = f.tex;
  for (char& c : excerpt)
    if (c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') c = ' ';
  std::size_t cut = 60;
  while (cut < excerpt.size() && (static_cast<unsigned char>(excerpt[cut]) & 0xc0) == 0x80) ++cut;
  if (cut < excerpt.size()) excerpt = excerpt.substr(0, cut) + "...";
  std::string at(1, ':');  // (built so: GCC 12 warns wrongly on ":" + string)
  at += std::to_string(g[0].line) + ":" + std::to_string(g[0].column) +
        ": KaTeX cannot convert \"" + excerpt + "\"; it is compared as TeX text: ";
  for (const std::string& n : notes)
    if (std::size_t k = n.find(at); k != std::string::npos) return n.substr(k + at.size());
  return "the converter did not convert it";
}

}  // namespace

page_side page_of(const std::string& title, const compare::formula& f,
                  const std::vector<std::string>& notes) {
  page_side s{title, f.expr.tokens};
  if (!f.source.nodes.empty()) {
    s.formula = &f.source;
    s.origin = &f.expr.origin;
  }
  if (!f.tex.empty()) s.tex = &f.tex;
  s.unconverted = unconverted(f, notes);
  return s;
}

std::string pair_page(const compare::pair& p, const std::string& source_title,
                      const std::string& target_title, page_form form) {
  return html_page(p.script, page_of(source_title, *p.src), page_of(target_title, *p.dst), form);
}

std::string documents_page(const compare::result& r, const std::string& source_title,
                           const std::string& target_title, page_form form) {
  using state = compare::aligned::state;
  document_diff d;
  d.source_title = source_title;
  d.target_title = target_title;
  for (const compare::aligned& a : r.alignment) {
    document_entry e;
    switch (a.kind) {
      case state::unchanged: e.kind = entry_kind::unchanged; break;
      case state::moved: e.kind = entry_kind::moved; break;
      case state::changed: e.kind = a.moved ? entry_kind::moved_changed : entry_kind::changed; break;
      case state::added: e.kind = entry_kind::added; break;
      case state::removed: e.kind = entry_kind::removed; break;
    }
    if (a.src) {
      e.source_number = static_cast<std::int32_t>(a.src->index + 1);
      e.source_line = a.src->line;
      e.source_file = a.src->file;
    }
    if (a.dst) {
      e.target_number = static_cast<std::int32_t>(a.dst->index + 1);
      e.target_line = a.dst->line;
      e.target_file = a.dst->file;
    }
    if (a.script) e.script = &*a.script;
    bool both = a.kind == state::changed;
    // Unchanged and moved ones are shown once, from the new version.
    if (a.src && (both || a.kind == state::removed)) e.source.emplace(page_of(source_title, *a.src, r.notes));
    if (a.dst) e.target.emplace(page_of(target_title, *a.dst, r.notes));
    d.entries.push_back(std::move(e));
  }
  return document_page(d, form);
}
