// One compared pair as a diff page shows it: both formulas marked, and its operations.
#include "view/pair_markup.h"

#include "model/char_names.h"
#include "view/formula_markup.h"
#include "view/html_escape.h"
#include "view/page_frame.h"
#include "view/text_diff.h"

namespace {

std::string lines(const ty& op, bool insert) {
  if (op.line1 == op.line2) return "on source line " + std::to_string(op.line1);
  return std::string(insert ? "between source lines " : "on source lines ") +
         std::to_string(op.line1) + " and " + std::to_string(op.line2);
}

// Escaping comes last, so a label such as <mi> is read as text and not parsed as an element.
std::string code(const std::string& label) {
  return "<code>" + html_escape(shown_label(label)) + "</code>";
}

// Elements that draw nothing of their own: a change to one of them alone changes
// the structure, not what is seen.
bool structural(const std::string& label) {
  // The whole label must match, so a tag carrying anything more than its bare name counts as
  // visible.
  return label == "<mrow>" || label == "<mstyle>" || label == "<mpadded>" ||
         label == "<semantics>" || label == "<maction>";
}

// A modify's label holds both names, and both must be structural: "<mrow> to <mstyle>" is, "<mrow>
// to <mi>" is not. A modify label without " to " never is.
bool structural(const ty& op, bool modify) {
  if (!modify) return structural(op.label);
  std::size_t to = op.label.find(" to ");
  return to != std::string::npos && structural(op.label.substr(0, to)) &&
         structural(op.label.substr(to + 4));
}

// The first letter of name selects the behaviour in entry and entries, and the whole name ends up
// in the class "op-...", so renaming a kind changes both.
struct kind_of_op {
  const char* name;  // insert, modify, delete
};

// Writes one operation as a list item whose data attributes name the ids of the nodes and the
// caret it belongs to.
void entry(std::string& out, const kind_of_op& k, const ty& op, const anchor& a,
           const std::string& prefix, const std::string& place) {
  char c = k.name[0];
  std::string what;
  if (c == 'm') {
    // "<mi> to <mn>" splits at 4: the old label is the first 4 characters, the new one starts at 4
    // + 4 = 8. Without a separator the whole label is the old one and the new one is empty.
    std::size_t to = op.label.find(" to ");
    std::string old = op.label.substr(0, to);
    std::string now = to == std::string::npos ? "" : op.label.substr(to + 4);
    what = "Modify " + code(old) + " to " + code(now);
  } else {
    what = std::string(c == 'i' ? "Insert " : "Delete ") + code(op.label);
  }
  out += "<li tabindex=\"0\" class=\"op-" + std::string(k.name) + "\"";
  // These ids must be built as pair_markup builds the id prefixes of side_marks: prefix, "s" or
  // "t", token index. An insert has no source node and a delete no target node, so that attribute
  // is left out, as it is for a negative index.
  if (a.src >= 0 && c != 'i') out += " data-s=\"" + prefix + "s" + std::to_string(a.src) + "\"";
  if (a.dst >= 0 && c != 'd') out += " data-t=\"" + prefix + "t" + std::to_string(a.dst) + "\"";
  if (!place.empty()) out += " data-at=\"" + place + "\"";
  out += ">" + what + ", weight " + number(static_cast<double>(weight(a.depth))) + ", " +
         lines(op, c == 'i') + "</li>\n";
}

// The entries of one kind that are (or are not) on structure alone.
void entries(std::string& out, const kind_of_op& k, const std::vector<ty>& ops,
             const std::vector<anchor>& at, const std::string& prefix, bool structure,
             const std::vector<std::string>& places = {}) {
  // ops, at and places run in parallel by index; where at or places is shorter, the entry is still
  // written, with a default anchor or no place.
  for (std::size_t i = 0; i < ops.size(); ++i)
    if (structural(ops[i], k.name[0] == 'm') == structure)
      entry(out, k, ops[i], i < at.size() ? at[i] : anchor{}, prefix,
            i < places.size() ? places[i] : std::string());
}

// Sets the class of each anchored token on one side, quiet for structural operations. The pointers
// are stored, not the text, so cls and quiet must outlive m; the callers pass literals. A later
// call overwrites an earlier one on the same token.
void mark(side_marks& m, const std::vector<ty>& ops, const std::vector<anchor>& at, bool source,
          bool modify, const char* cls, const char* quiet) {
  for (std::size_t i = 0; i < at.size(); ++i) {
    std::int32_t t = source ? at[i].src : at[i].dst;
    bool str = i < ops.size() && structural(ops[i], modify);
    if (t >= 0 && static_cast<std::size_t>(t) < m.cls.size()) m.cls[t] = str ? quiet : cls;
  }
}

// A null class means an unmarked token; the answer decides whether box adds the edge counter to
// the heading.
bool marked(const side_marks& m) {
  for (const char* c : m.cls)
    if (c) return true;
  return false;
}

// heading and formula are inserted as markup, so text in them must already be escaped. The
// heading's id is id + "-h", which aria-labelledby refers to.
std::string box(const std::string& id, const std::string& heading, int level,
                const std::string& formula, bool edge) {
  std::string h(1, 'h');  // (built so: GCC 12 warns wrongly on "h" + string)
  h += std::to_string(level);
  return "<section class=\"side\" id=\"" + id + "\" tabindex=\"0\" aria-labelledby=\"" + id +
         "-h\"><" + h + " id=\"" + id + "-h\">" + heading +
         (edge ? "<span class=\"edge\"></span>" : "") + "</" + h + ">\n" + formula +
         "\n</section>\n";
}

// Per label token of a forest, its parent's and its previous sibling's token (-1
// for none).
struct links {
  ints parent, previous;
};

// One pass with a stack of open nodes. For A, B, closer, C, closer, closer at 0 to 5, B and C get
// parent 0, C gets previous 1 and B gets -1. Closers keep -1 in both lists.
links links_of(const forest& f) {
  links l{ints(f.size(), -1), ints(f.size(), -1)};
  std::vector<std::int32_t> open, last(f.size() + 1, -1);  // last child of each node; [size]: top
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (is_closer(f[i])) {
      // A closer with nothing open is ignored, since popping an empty vector is undefined.
      if (!open.empty()) open.pop_back();
      continue;
    }
    std::int32_t up = open.empty() ? -1 : open.back();
    std::size_t slot = up < 0 ? f.size() : static_cast<std::size_t>(up);
    l.parent[i] = up;
    l.previous[i] = last[slot];
    last[slot] = static_cast<std::int32_t>(i);
    open.push_back(static_cast<std::int32_t>(i));
  }
  return l;
}

// Marks on one side where the nodes only the other side has go: after the node kept
// before them, else first in their kept parent, else at the start. at are the
// operations' tokens on the other side, kept the map from there to here.
void places_of(side_marks& m, const forest& here_tokens, const forest& other,
               const std::vector<anchor>& ops, bool insert, const ints& kept,
               const std::string& prefix, const char* cls, const char* glyph,
               std::vector<std::string>& ids) {
  // l walks the side that has the nodes, h checks the parents on the side that receives the marks;
  // their indices are related only through kept.
  links l = links_of(other), h = links_of(here_tokens);
  // A place in token k's element (-1: at the top) can hold a mark when it is a row.
  auto row = [&](std::int32_t k) {
    // Only a row can take one more child: elsewhere, as in a fraction, a child's position has a
    // meaning and an added caret would shift it.
    if (k < 0) return true;
    const std::string& t = here_tokens[k];
    return t.size() > 2 && t.front() == '<' && t.back() == '>' &&
           row_like(t.substr(1, t.size() - 2));
  };
  // Both lists get the size of cls, so the one bounds check against cls below covers either.
  m.after.assign(m.cls.size(), {});
  m.first.assign(m.cls.size(), {});
  auto mark = [&](const std::string& id) {
    return "<mtext id=\"" + id + "\" class=\"caret " + cls + "\">" + glyph + "</mtext>";
  };
  for (const anchor& a : ops) {
    std::int32_t t = insert ? a.dst : a.src;
    std::string id;
    if (t >= 0 && static_cast<std::size_t>(t) < other.size()) {
      // Siblings that were not kept are skipped. If y and z are both new after a kept x, z steps
      // over y and both point to the place after x.
      std::int32_t p = l.previous[t];
      while (p >= 0 && kept[p] < 0) p = l.previous[p];
      std::int32_t up = l.parent[t];
      std::vector<std::string>* at = nullptr;
      std::int32_t here = -1;
      // The parent tested is the kept sibling's parent on this side, which need not correspond to
      // t's parent. If it is not a row, the operation gets no caret; there is no fallback to the
      // parent or the start.
      if (p >= 0 && row(h.parent[kept[p]])) {
        at = &m.after, here = kept[p];
      } else if (p < 0 && up >= 0 && kept[up] >= 0 && row(kept[up])) {
        at = &m.first, here = kept[up];
      }
      if (at && here >= 0 && static_cast<std::size_t>(here) < m.cls.size()) {
        id = prefix + (at == &m.after ? "a" : "f") + std::to_string(here);
        // Operations that land on the same place share one caret and its id; writing it again
        // would duplicate the id in the page.
        if ((*at)[here].empty()) (*at)[here] = mark(id);
      } else if (p < 0 && up < 0) {
        id = prefix + "start";
        if (m.start.empty()) m.start = mark(id);
      }
    }
    // An id is pushed even when empty, to keep ids in step with ops for entries.
    ids.push_back(id);
  }
}

// Closers are left out, so each node counts once.
std::size_t labels(const forest& f) {
  std::size_t n = 0;
  for (const std::string& t : f) n += !is_closer(t);
  return n;
}

// The two sources as text, side by side with what differs marked, each with a
// copy button.
std::string sources(const page_side& src, const page_side& dst, const std::string& prefix,
                    bool open) {
  // TeX is used only when both sides have some; otherwise both fall back to MathML, so that two
  // texts in the same language are compared.
  bool tex = src.tex && dst.tex && !src.tex->empty() && !dst.tex->empty();
  std::string a = tex ? *src.tex : mathml_source(src), b = tex ? *dst.tex : mathml_source(dst);
  // With either text missing there is nothing to compare, and the whole section is dropped.
  if (a.empty() || b.empty()) return {};
  const char* name = tex ? "TeX" : "MathML";
  text_diff_html d = text_diff(a, b, tex ? diff_unit::tex : diff_unit::lines);
  // html goes in unescaped because text_diff returns markup; data-copy names the id of the pre
  // element beside the button.
  auto side = [&](const char* which, const std::string& id, const std::string& html) {
    return "<div><p>" + std::string(which) + " <button type=\"button\" data-copy=\"" + id +
           "\">Copy " + (which[0] == 'O' ? "old" : "new") + " " + name + "</button></p><pre id=\"" +
           id + "\">" + html + "</pre></div>";
  };
  return "<details class=\"source\"" + std::string(open ? " open" : "") + "><summary>" + name +
         " source of both" + (d.same ? " (the same text)" : ", what differs marked") +
         "</summary>\n<div class=\"texts\">" + side("Old", prefix + "src-text", d.old_html) +
         side("New", prefix + "dst-text", d.new_html) + "</div>\n</details>\n";
}

std::string unconverted_note(const page_side& s, const char* which) {
  if (s.unconverted.empty()) return {};
  return "<p class=\"note\">The " + std::string(which) +
         " formula could not be converted, so it is compared as its TeX text: " +
         html_escape(s.unconverted) + "</p>\n";
}

}  // namespace

// The share of nodes left untouched: 6 and 6 labels with 3 operations give 1 - 3/12 = 0.75. Two
// empty forests count as equal, which also avoids dividing by zero.
double similarity(const anchored& a, const page_side& src, const page_side& dst) {
  std::size_t n = labels(src.tokens) + labels(dst.tokens);
  return n ? 1.0 - static_cast<double>(a.script.count) / static_cast<double>(n) : 1.0;
}

// Marks both sides first, then places the carets, and only then renders, because formula_markup
// reads the finished marks.
std::string pair_markup(const anchored& a, const page_side& src, const page_side& dst,
                        const pair_place& at) {
  const var& v = a.script;
  side_marks ms{std::vector<const char*>(src.tokens.size(), nullptr), at.prefix + "s"};
  side_marks md{std::vector<const char*>(dst.tokens.size(), nullptr), at.prefix + "t"};
  mark(ms, v.del, a.del, true, false, "del", "del str");
  mark(ms, v.mod, a.mod, true, true, "mod", "mod str");
  mark(md, v.ins, a.ins, false, false, "ins", "ins str");
  mark(md, v.mod, a.mod, false, true, "mod", "mod str");
  // Where each insert goes in the source, and where each delete was in the target.
  ints src_of(dst.tokens.size(), -1), dst_of(src.tokens.size(), -1);
  // Turns the matched pairs into a lookup each way; tokens without a partner stay -1, which
  // places_of reads as not kept.
  for (const anchor& k : a.matches)
    if (k.src >= 0 && k.dst >= 0 && static_cast<std::size_t>(k.src) < dst_of.size() &&
        static_cast<std::size_t>(k.dst) < src_of.size()) {
      src_of[k.dst] = k.src;
      dst_of[k.src] = k.dst;
    }
  std::vector<std::string> ins_at, del_at;
  // The caret for an insert stands in the source, where the node is absent. The extra "-" keeps
  // ids such as "s-a5" apart from the token id "s5".
  places_of(ms, src.tokens, dst.tokens, a.ins, true, src_of, at.prefix + "s-", "ins-at",
            "\xe2\x80\xb8", ins_at);
  places_of(md, dst.tokens, src.tokens, a.del, false, dst_of, at.prefix + "t-", "del-at",
            "\xe2\x90\xa3", del_at);
  double like = similarity(a, src, dst);
  // Both conditions are needed, so a short formula with few changes keeps its marks however low
  // its similarity.
  bool replaced = v.count >= replaced_from && like < replaced_below;
  bool raw = !src.unconverted.empty() || !dst.unconverted.empty();
  std::string out = unconverted_note(src, "old") + unconverted_note(dst, "new");
  if (replaced)
    out += "<p class=\"note\">Replaced: the formulas share little (similarity " + number(like) +
           ", below " + number(replaced_below) +
           "), so they are shown side by side, unmarked; an operation below lights its "
           "nodes.</p>\n";
  // Unconverted, the change is shown by the TeX text diff below, not by marks.
  out += std::string("<div class=\"sides") + (replaced || raw ? " replaced" : "") + "\">\n" +
         box(at.prefix + "source", at.src_heading, at.level, formula_markup(src, ms), marked(ms)) +
         box(at.prefix + "target", at.dst_heading, at.level, formula_markup(dst, md), marked(md)) +
         "</div>\n";
  if (v.count == 0) {
    out += "<p class=\"same\">The formulas are the same: nothing to change.</p>\n";
  } else {
    const kind_of_op ins{"insert"}, mod{"modify"}, del{"delete"};
    std::string shown, structure;
    entries(shown, ins, v.ins, a.ins, at.prefix, false, ins_at);
    entries(shown, mod, v.mod, a.mod, at.prefix, false);
    entries(shown, del, v.del, a.del, at.prefix, false, del_at);
    entries(structure, ins, v.ins, a.ins, at.prefix, true, ins_at);
    entries(structure, mod, v.mod, a.mod, at.prefix, true);
    entries(structure, del, v.del, a.del, at.prefix, true, del_at);
    // entry writes one "<li " per operation and labels are escaped, so counting that text counts
    // the operations.
    std::size_t n = 0;
    for (std::size_t k = structure.find("<li "); k != std::string::npos;
         k = structure.find("<li ", k + 1))
      ++n;
    out +=
        "<p class=\"hint\">Operations (hover or focus one to highlight its nodes):</p>\n"
        "<ol class=\"ops\" id=\"" +
        at.prefix + "ops\">\n" + shown + "</ol>\n";
    if (n)
      out += "<details class=\"ops-structure\"><summary>Structure: " + std::to_string(n) +
             (n == 1 ? " operation" : " operations") +
             " on rows and styles alone</summary>\n<ol class=\"ops\">\n" + structure +
             "</ol>\n</details>\n";
  }
  // An unconverted side shows its sources even without operations, and opened, since the text diff
  // then carries the comparison.
  if (v.count > 0 || raw) out += sources(src, dst, at.prefix, raw);
  return out;
}
