// The rendered diff of two versions of a document, changes first.
//
// Entry k (from 1) has id prefix + "e<k>"; the ids inside a changed one's formulas
// start with prefix + "e<k>-", so that the page's one script highlights the nodes of
// each operation as on a one-pair page. A moved entry's stub at its old place has id
// prefix + "e<k>-from"; run r (from 1) of unchanged ones prefix + "r<r>".
#include "view/document_page.h"

#include "model/diagnostics.h"
#include "view/formula_markup.h"
#include "view/html_escape.h"
#include "view/pair_markup.h"
#include "view/text_diff.h"

namespace {

// Both strings are UTF-8 bytes written as escapes. The arrow carries its own spaces, so callers
// add none, and neither string holds a character that HTML needs escaped, so they can be joined to
// text that is already escaped.
const char arrow[] = " \xe2\x86\x92 ";
const char dash[] = "\xe2\x80\x93";

struct kind_text {
  const char* cls;   // the entry's class
  const char* name;  // as its heading starts
};

// The switch has no default, so a compiler that checks enum switches can point out a new kind;
// unchanged leaves by the break to the final return. A moved_changed entry gets two classes in one
// string, "moved changed", matching the way it is counted under both kinds.
kind_text text_of(entry_kind k) {
  switch (k) {
    case entry_kind::changed:
      return {"changed", "Changed"};
    case entry_kind::moved:
      return {"moved", "Moved"};
    case entry_kind::moved_changed:
      return {"moved changed", "Moved and changed"};
    case entry_kind::added:
      return {"added", "Added"};
    case entry_kind::removed:
      return {"removed", "Removed"};
    case entry_kind::text:
      return {"text", "Text changed"};
    case entry_kind::unchanged:
      break;
  }
  return {"unchanged", "Unchanged"};
}

// Decides both who gets a stub at the old place and who gets the link to that stub, so the two
// cannot drift apart.
bool moved(const document_entry& e) {
  return e.kind == entry_kind::moved || e.kind == entry_kind::moved_changed;
}

// Returns HTML, already escaped because a file name may hold markup characters. Callers must not
// escape it again.
std::string place(std::int32_t number, std::int32_t line, const std::string& file) {
  return html_escape(diagnostics::formula_place(number, line, "formula", file));
}

// Where the entry's formula stands in the two versions.
std::string places(const document_entry& e) {
  if (e.kind == entry_kind::added)
    return place(e.target_number, e.target_line, e.target_file) + " of the new version";
  if (e.kind == entry_kind::removed)
    return place(e.source_number, e.source_line, e.source_file) + " of the old version";
  if (e.kind == entry_kind::text) {
    if (!e.source_line) return "new version line " + std::to_string(e.target_line);
    if (!e.target_line) return "old version line " + std::to_string(e.source_line);
    return "line " + std::to_string(e.source_line) + arrow + "line " +
           std::to_string(e.target_line);
  }
  return place(e.source_number, e.source_line, e.source_file) + arrow +
         place(e.target_number, e.target_line, e.target_file);
}

// One formula drawn whole, unmarked, in a focusable box.
std::string single(const page_side& s, const std::string& id) {
  // One null mark per token, so formula_markup writes no ids or mark classes on the nodes.
  side_marks none{std::vector<const char*>(s.tokens.size(), nullptr), id + "-"};
  std::string note;
  if (!s.unconverted.empty())
    note =
        "<p class=\"note\">This formula could not be converted, so it is compared as its "
        "TeX text: " +
        html_escape(s.unconverted) + "</p>\n";
  return note + "<div class=\"side\" id=\"" + id +
         "-formula\" tabindex=\"0\" role=\"group\" "
         "aria-labelledby=\"" +
         id + "-h\">\n" + formula_markup(s, none) + "\n</div>\n";
}

// Both passages of a text entry, their differing words marked.
std::string passages(const document_entry& e) {
  // The two halves come back as HTML with the passages' own markup characters escaped, so they are
  // inserted as they are.
  text_diff_html d = text_diff(e.old_text, e.new_text, diff_unit::words);
  return "<div class=\"texts\"><div><h3>Old</h3><p>" + d.old_html +
         "</p></div><div><h3>New</h3><p>" + d.new_html + "</p></div></div>\n";
}

// The sentence around the formula, when there is one.
std::string context(const document_entry& e) {
  return e.context.empty() ? "" : "<p class=\"context\">" + html_escape(e.context) + "</p>\n";
}

// The id must be the one used by the stub, the index and the skip link, since all of them point
// here by that string. The heading takes id + "-h", which the section names as its label.
std::string entry(const document_entry& e, const std::string& id) {
  kind_text k = text_of(e.kind);
  std::string heading = "<span class=\"kind\">" + std::string(k.name) + "</span>: " + places(e);
  if (e.kind == entry_kind::unchanged) {
    // Both operands are lvalues of the same type, so this binds a reference and copies no
    // page_side. If neither side is set, the entry is just its heading and context.
    const std::optional<page_side>& shown = e.target ? e.target : e.source;
    return "<section class=\"entry unchanged\" id=\"" + id + "\" aria-labelledby=\"" + id +
           "-h\">\n<h2 id=\"" + id + "-h\">" + heading + "</h2>\n" + context(e) +
           (shown ? single(*shown, id) : "") + "</section>\n";
  }
  bool changed = e.kind == entry_kind::changed || e.kind == entry_kind::moved_changed;
  // A removed formula is drawn from the old version; other kinds prefer the new one and fall back
  // to the old.
  const std::optional<page_side>& shown =
      e.kind == entry_kind::removed ? e.source : (e.target ? e.target : e.source);
  std::string out = "<section class=\"entry " + std::string(k.cls) + "\" id=\"" + id +
                    "\" tabindex=\"-1\" aria-labelledby=\"" + id + "-h\">\n<h2 id=\"" + id +
                    "-h\">" + heading + "</h2>\n";
  if (moved(e))
    out += "<p>Moved from <a href=\"#" + id + "-from\">" +
           place(e.source_number, e.source_line, e.source_file) +
           " of the old version</a>.</p>\n";
  out += context(e);
  if (e.kind == entry_kind::text) {
    out += passages(e);
  } else if (changed && e.script && e.source && e.target) {
    // Reached only with a script and both sides present. A changed entry lacking one of them falls
    // through to a single unmarked drawing.
    const var& v = e.script->script;
    out += "<p>Edit cost " + number(v.cost) + ", " + std::to_string(v.count) +
           (v.count == 1 ? " operation" : " operations") + ".</p>\n";
    // The prefix keeps node ids unique across entries: token 3 of the target in entry e3 becomes
    // "e3-t3", and the operations name their nodes by the same prefix.
    out += pair_markup(*e.script, *e.source, *e.target,
                       {id + "-", "Old: " + place(e.source_number, e.source_line, e.source_file),
                        "New: " + place(e.target_number, e.target_line, e.target_file), 3});
  } else if (shown) {
    out += single(*shown, id);
  }
  return out + "</section>\n";
}

// At a moved formula's old place: where it went, linked.
std::string stub(const document_entry& e, const std::string& id) {
  return "<p class=\"stub\" id=\"" + id + "-from\"><a href=\"#" + id + "\">" +
         html_escape(diagnostics::formula_place(e.source_number, e.source_line, "Formula",
                                                e.source_file) +
                     " of the old version moved to " +
                     diagnostics::formula_place(e.target_number, e.target_line, "formula",
                                                e.target_file)) +
         "</a>.</p>\n";
}

// Unchanged entries [from, to) folded into one run, made live when it is opened.
std::string run(const document_diff& d, std::size_t from, std::size_t to, const std::string& id,
                const std::string& prefix) {
  // The range must not be empty, because entry to - 1 is read below. The summary gives lines of
  // the new version only.
  std::size_t n = to - from;
  std::int32_t first = d.entries[from].target_line, last = d.entries[to - 1].target_line;
  std::string what = std::to_string(n) +
                     (n == 1 ? " unchanged formula, line " : " unchanged formulas, lines ") +
                     std::to_string(first) + (n == 1 ? "" : dash + std::to_string(last));
  // In a template: neither styled nor laid out (nor printed) until the run is opened.
  std::string out =
      "<details class=\"run\" id=\"" + id + "\"><summary>" + what + "</summary>\n<template>\n";
  // Ids count from the start of the whole list, not of the run, so they agree with id_of in
  // document_page.
  for (std::size_t i = from; i < to; ++i)
    out += entry(d.entries[i], prefix + "e" + std::to_string(i + 1));
  return out + "</template>\n</details>\n";
}

std::string count(std::size_t n, const char* what, const std::string& id) {
  return "<span id=\"" + id + "\">" + std::to_string(n) + "</span> " + what;
}

}  // namespace

std::string document_page(const document_diff& d, page_form form) {
  const std::string p = id_prefix(form);
  // Turns a zero-based index into the id counted from 1. The function run builds the same string
  // itself, so the two must change together.
  auto id_of = [&](std::size_t i) { return p + "e" + std::to_string(i + 1); };
  std::string s = html_escape(side_title(d.source_title));
  std::string t = html_escape(side_title(d.target_title));
  std::string title = s + arrow + t;
  // One slot per entry_kind, indexed by the enum's value; a new kind needs a larger array.
  std::size_t n[7] = {};
  for (const document_entry& e : d.entries) ++n[static_cast<int>(e.kind)];
  auto of = [&](entry_kind k) { return n[static_cast<int>(k)]; };
  // These count under both changed and moved, so the summary's parts can add up to more than its
  // total. The summary says how many overlap.
  std::size_t both = of(entry_kind::moved_changed);
  std::size_t texts = of(entry_kind::text);
  const std::size_t entries = d.entries.size();

  // Each moved formula's stub goes before the first formula of the old version
  // that came after it there (and is not moved itself), else at the end.
  std::vector<std::vector<std::size_t>> stubs(entries + 1);
  for (std::size_t m = 0; m < entries; ++m) {
    if (!moved(d.entries[m])) continue;
    // The value entries means "not found yet" and is also the extra last slot, where a stub goes
    // when no later formula is left.
    std::size_t at = entries;
    for (std::size_t j = 0; j < entries && at == entries; ++j) {
      const document_entry& x = d.entries[j];
      // Added and text entries have source number 0, so they never match. With old numbers 3
      // (moved), 1, 2, 4 in page order, the stub of 3 goes before 4.
      if (!moved(x) && x.source_number > d.entries[m].source_number) at = j;
    }
    stubs[at].push_back(m);
  }

  // Stays at entries when nothing changed, which also turns off the skip link, the buttons and the
  // filter.
  std::size_t first_change = entries;
  for (std::size_t i = 0; i < entries && first_change == entries; ++i)
    if (d.entries[i].kind != entry_kind::unchanged) first_change = i;

  std::string out;
  if (first_change < entries)
    out += "<a class=\"skip\" href=\"#" + id_of(first_change) + "\">Skip to the first change</a>\n";
  out += "<h1>" + title + "</h1>\n";
  // Text entries are passages, not formulas: 8 entries with one passage make 7 formulas.
  const std::size_t formulas = entries - texts;
  out += "<p id=\"" + p + "summary\">" + std::to_string(formulas) +
         (formulas == 1 ? " formula: " : " formulas: ") +
         count(of(entry_kind::changed) + both, "changed", p + "n-changed") + ", " +
         count(of(entry_kind::moved) + both, "moved", p + "n-moved") +
         (both ? " (" + std::to_string(both) + " of them also changed)" : std::string()) + ", " +
         count(of(entry_kind::added), "added", p + "n-added") + ", " +
         count(of(entry_kind::removed), "removed", p + "n-removed") + ", " +
         count(of(entry_kind::unchanged), "unchanged", p + "n-unchanged") +
         (texts ? "; " + count(texts,
                               texts == 1 ? "passage of text changed" : "passages of text changed",
                               p + "n-text")
                : std::string()) +
         ".</p>\n";
  if (first_change < entries)
    out +=
        "<div class=\"tools\" role=\"group\" aria-label=\"Go through the changes\">"
        "<button type=\"button\" data-go=\"-1\" aria-keyshortcuts=\"p k\">\xe2\x86\x90 "
        "Previous change</button><button type=\"button\" data-go=\"1\" "
        "aria-keyshortcuts=\"n j\">Next change \xe2\x86\x92</button>"
        "<span class=\"keys\">or the keys n and p (j and k)</span>"
        "<button type=\"button\" data-unfold aria-pressed=\"false\">Open every run of "
        "unchanged formulas</button></div>\n";

  out += "<div class=\"layout\">\n<div class=\"stream\">\n";
  std::size_t runs = 0;
  // One pass beyond the last entry writes the stubs of the extra slot, then breaks before an entry
  // is read.
  for (std::size_t i = 0; i <= entries; ++i) {
    for (std::size_t m : stubs[i]) out += stub(d.entries[m], id_of(m));
    if (i == entries) break;
    if (d.entries[i].kind != entry_kind::unchanged) {
      out += entry(d.entries[i], id_of(i));
      continue;
    }
    std::size_t end = i + 1;
    // A run also ends where a stub is due, so the stub stands in the open between two runs instead
    // of being hidden in a closed one.
    while (end < entries && d.entries[end].kind == entry_kind::unchanged && stubs[end].empty())
      ++end;
    out += run(d, i, end, p + "r" + std::to_string(++runs), p);
    // The loop's own increment then moves on to end, the first entry after the run.
    i = end - 1;
  }
  out += "</div>\n<div class=\"index\">\n<nav class=\"changes\" aria-labelledby=\"" + p +
         "changes-h\">\n<h2 id=\"" + p + "changes-h\">Changes</h2>\n";
  struct filter {
    const char* kind;
    std::size_t count;
  };
  const filter filters[] = {{"changed", of(entry_kind::changed) + both},
                            {"moved", of(entry_kind::moved) + both},
                            {"added", of(entry_kind::added)},
                            {"removed", of(entry_kind::removed)},
                            {"text", texts}};
  if (first_change < entries) {
    out += "<fieldset class=\"filter\"><legend>Show</legend>";
    // A kind with no entries gets no checkbox.
    for (const filter& f : filters)
      if (f.count)
        out += "<label><input type=\"checkbox\" checked data-kind=\"" + std::string(f.kind) +
               "\">" + f.kind + " (" + std::to_string(f.count) + ")</label>";
    out += "</fieldset>\n<ol>\n";
    // The links follow the order of the stream, and each carries its entry's classes.
    for (std::size_t i = 0; i < entries; ++i) {
      const document_entry& e = d.entries[i];
      if (e.kind == entry_kind::unchanged) continue;
      kind_text k = text_of(e.kind);
      out += "<li class=\"" + std::string(k.cls) + "\"><a href=\"#" + id_of(i) + "\">" + k.name +
             ": " + places(e) + "</a></li>\n";
    }
    out += "</ol>\n";
  } else {
    out += "<p>Nothing changed.</p>\n";
  }
  out += "</nav>\n" + legend(p) + "</div>\n</div>\n";
  // The title is already escaped here, like the body.
  return framed(title, out, form);
}
