// The rendered diff of two versions of a document.
//
// Entry k (from 1) has id "e<k>"; the ids inside a changed one's formulas start with
// "e<k>-", so that the page's one script highlights the nodes of each operation as
// on a one-pair page.
#include "view/document_page.h"

#include "view/formula_markup.h"
#include "view/html_escape.h"
#include "view/page_frame.h"
#include "view/pair_markup.h"

namespace {

const char arrow[] = " \xe2\x86\x92 ";

struct kind_text {
  const char* cls;   // the entry's class
  const char* name;  // as its heading starts
};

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
    case entry_kind::unchanged:
      break;
  }
  return {"unchanged", "Unchanged"};
}

std::string entry_id(std::size_t i) {
  std::string id(1, 'e');  // (built so: GCC 12 warns wrongly on "e" + string)
  return id += std::to_string(i + 1);
}

std::string place(std::int32_t number, std::int32_t line, const std::string& file) {
  return "formula " + std::to_string(number) +
         (file.empty() ? " (line " : " (" + html_escape(file) + ":") + std::to_string(line) + ")";
}

// Where the entry's formula stands in the two versions.
std::string places(const document_entry& e) {
  if (e.kind == entry_kind::added)
    return place(e.target_number, e.target_line, e.target_file) + " of the new version";
  if (e.kind == entry_kind::removed)
    return place(e.source_number, e.source_line, e.source_file) + " of the old version";
  return place(e.source_number, e.source_line, e.source_file) + arrow +
         place(e.target_number, e.target_line, e.target_file);
}

// One formula drawn whole, unmarked, in a focusable box.
std::string single(const page_side& s, const std::string& id) {
  side_marks none{std::vector<const char*>(s.tokens.size(), nullptr), id + "-"};
  return "<div class=\"side\" id=\"" + id +
         "-formula\" tabindex=\"0\" role=\"group\" "
         "aria-labelledby=\"" +
         id + "-h\">\n" + formula_markup(s, none) + "\n</div>\n";
}

std::string entry(const document_entry& e, const std::string& id) {
  kind_text k = text_of(e.kind);
  std::string heading = "<span class=\"kind\">" + std::string(k.name) + "</span>: " + places(e);
  bool changed = e.kind == entry_kind::changed || e.kind == entry_kind::moved_changed;
  const std::optional<page_side>& shown =
      e.kind == entry_kind::removed ? e.source : (e.target ? e.target : e.source);
  if (e.kind == entry_kind::unchanged)
    return "<details class=\"entry unchanged\" id=\"" + id + "\"><summary id=\"" + id + "-h\">" +
           heading + "</summary>\n" + (shown ? single(*shown, id) : "") + "</details>\n";
  std::string out = "<section class=\"entry " + std::string(k.cls) + "\" id=\"" + id +
                    "\" aria-labelledby=\"" + id + "-h\">\n<h2 id=\"" + id + "-h\">" + heading +
                    "</h2>\n";
  if (changed && e.script && e.source && e.target) {
    const var& v = e.script->script;
    out += "<p>Edit cost " + number(v.cost) + ", " + std::to_string(v.count) +
           (v.count == 1 ? " operation" : " operations") + ".</p>\n";
    out += pair_markup(*e.script, *e.source, *e.target,
                       {id + "-", "Old: " + place(e.source_number, e.source_line, e.source_file),
                        "New: " + place(e.target_number, e.target_line, e.target_file), 3});
  } else if (shown) {
    out += single(*shown, id);
  }
  return out + "</section>\n";
}

}  // namespace

std::string document_page(const document_diff& d) {
  std::string s = html_escape(side_title(d.source_title));
  std::string t = html_escape(side_title(d.target_title));
  std::string title = s + arrow + t;
  std::size_t count[6] = {};
  for (const document_entry& e : d.entries) ++count[static_cast<int>(e.kind)];
  auto of = [&](entry_kind k) { return count[static_cast<int>(k)]; };
  std::size_t both = of(entry_kind::moved_changed);
  std::string out = page_start(title);
  out += "<h1>" + title + "</h1>\n";
  out += "<p id=\"summary\">" + std::to_string(d.entries.size()) +
         (d.entries.size() == 1 ? " formula: " : " formulas: ") + "<span id=\"n-changed\">" +
         std::to_string(of(entry_kind::changed) + both) + "</span> changed, <span id=\"n-moved\">" +
         std::to_string(of(entry_kind::moved) + both) + "</span> moved" +
         (both ? " (" + std::to_string(both) + " of them also changed)" : std::string()) +
         ", <span id=\"n-added\">" + std::to_string(of(entry_kind::added)) +
         "</span> added, <span id=\"n-removed\">" + std::to_string(of(entry_kind::removed)) +
         "</span> removed, <span id=\"n-unchanged\">" + std::to_string(of(entry_kind::unchanged)) +
         "</span> unchanged.</p>\n";
  out += legend();
  out += "<nav class=\"toc\" aria-label=\"Formulas\">\n<ol>\n";
  for (std::size_t i = 0; i < d.entries.size(); ++i)
    out += "<li><a href=\"#" + entry_id(i) + "\">" + text_of(d.entries[i].kind).name + ": " +
           places(d.entries[i]) + "</a></li>\n";
  out += "</ol>\n</nav>\n";
  for (std::size_t i = 0; i < d.entries.size(); ++i) out += entry(d.entries[i], entry_id(i));
  return out + page_end();
}
