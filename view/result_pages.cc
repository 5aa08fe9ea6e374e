// The diff pages of a comparison's results.
#include "view/result_pages.h"

#include "view/document_page.h"
#include "view/html_page.h"

// Turns comparison results into the inputs of the page writers. Each formula becomes a page_side,
// and an alignment becomes a list of entries, formulas first and changed text after them. A
// page_side points into its formula's source, origin and TeX instead of copying them, so the
// result must outlive the page being built.
page_side page_of(const std::string& title, const compare::formula& f) {
  page_side s{title, f.expr.tokens};
  if (!f.source.nodes.empty()) {
    s.formula = &f.source;
    s.origin = &f.expr.origin;
  }
  if (!f.tex.empty()) s.tex = &f.tex;
  s.unconverted = f.unconverted;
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
      // The move of a changed formula is a separate flag on the alignment, folded here into one
      // entry kind.
      case state::changed: e.kind = a.moved ? entry_kind::moved_changed : entry_kind::changed; break;
      case state::added: e.kind = entry_kind::added; break;
      case state::removed: e.kind = entry_kind::removed; break;
    }
    if (a.src) {
      // Indexes count from 0 and shown numbers from 1, so index 2 is shown as formula 3.
      e.source_number = static_cast<std::int32_t>(a.src->index + 1);
      e.source_line = a.src->line;
      e.source_file = a.src->file;
    }
    if (a.dst) {
      e.target_number = static_cast<std::int32_t>(a.dst->index + 1);
      e.target_line = a.dst->line;
      e.target_file = a.dst->file;
    }
    // Borrowed from r.alignment, which stays alive until document_page returns.
    if (a.script) e.script = &*a.script;
    bool both = a.kind == state::changed;
    // Unchanged and moved ones are shown once, from the new version.
    if (a.src && (both || a.kind == state::removed)) e.source.emplace(page_of(source_title, *a.src));
    if (a.dst) e.target.emplace(page_of(target_title, *a.dst));
    // The new version's context wins; a removed formula has only the old one.
    e.context = a.dst ? a.dst->context : a.src ? a.src->context : "";
    d.entries.push_back(std::move(e));
  }
  // Text entries carry lines and words but no formula numbers or sides.
  for (const compare::text_change& c : r.text) {
    document_entry e;
    e.kind = entry_kind::text;
    e.source_line = c.source_line;
    e.target_line = c.target_line;
    e.old_text = c.old_words;
    e.new_text = c.new_words;
    d.entries.push_back(std::move(e));
  }
  return document_page(d, form);
}
