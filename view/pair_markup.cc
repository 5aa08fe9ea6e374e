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

std::string code(const std::string& label) {
  return "<code>" + html_escape(shown_label(label)) + "</code>";
}

// Elements that draw nothing of their own: a change to one of them alone changes
// the structure, not what is seen.
bool structural(const std::string& label) {
  return label == "<mrow>" || label == "<mstyle>" || label == "<mpadded>" ||
         label == "<semantics>" || label == "<maction>";
}

bool structural(const ty& op, bool modify) {
  if (!modify) return structural(op.label);
  std::size_t to = op.label.find(" to ");
  return to != std::string::npos && structural(op.label.substr(0, to)) &&
         structural(op.label.substr(to + 4));
}

struct kind_of_op {
  const char* name;  // insert, modify, delete
};

void entry(std::string& out, const kind_of_op& k, const ty& op, const anchor& a,
           const std::string& prefix) {
  char c = k.name[0];
  std::string what;
  if (c == 'm') {
    std::size_t to = op.label.find(" to ");
    std::string old = op.label.substr(0, to);
    std::string now = to == std::string::npos ? "" : op.label.substr(to + 4);
    what = "Modify " + code(old) + " to " + code(now);
  } else {
    what = std::string(c == 'i' ? "Insert " : "Delete ") + code(op.label);
  }
  out += "<li tabindex=\"0\" class=\"op-" + std::string(k.name) + "\"";
  if (a.src >= 0 && c != 'i') out += " data-s=\"" + prefix + "s" + std::to_string(a.src) + "\"";
  if (a.dst >= 0 && c != 'd') out += " data-t=\"" + prefix + "t" + std::to_string(a.dst) + "\"";
  out += ">" + what + ", weight " + number(static_cast<double>(weight(a.depth))) + ", " +
         lines(op, c == 'i') + "</li>\n";
}

// The entries of one kind that are (or are not) on structure alone.
void entries(std::string& out, const kind_of_op& k, const std::vector<ty>& ops,
             const std::vector<anchor>& at, const std::string& prefix, bool structure) {
  for (std::size_t i = 0; i < ops.size(); ++i)
    if (structural(ops[i], k.name[0] == 'm') == structure)
      entry(out, k, ops[i], i < at.size() ? at[i] : anchor{}, prefix);
}

void mark(side_marks& m, const std::vector<ty>& ops, const std::vector<anchor>& at, bool source,
          bool modify, const char* cls, const char* quiet) {
  for (std::size_t i = 0; i < at.size(); ++i) {
    std::int32_t t = source ? at[i].src : at[i].dst;
    bool str = i < ops.size() && structural(ops[i], modify);
    if (t >= 0 && static_cast<std::size_t>(t) < m.cls.size()) m.cls[t] = str ? quiet : cls;
  }
}

bool marked(const side_marks& m) {
  for (const char* c : m.cls)
    if (c) return true;
  return false;
}

std::string box(const std::string& id, const std::string& heading, int level,
                const std::string& formula, bool edge) {
  std::string h(1, 'h');  // (built so: GCC 12 warns wrongly on "h" + string)
  h += std::to_string(level);
  return "<section class=\"side\" id=\"" + id + "\" tabindex=\"0\" aria-labelledby=\"" + id +
         "-h\"><" + h + " id=\"" + id + "-h\">" + heading +
         (edge ? "<span class=\"edge\"></span>" : "") + "</" + h + ">\n" + formula +
         "\n</section>\n";
}

std::size_t labels(const forest& f) {
  std::size_t n = 0;
  for (const std::string& t : f) n += !is_closer(t);
  return n;
}

// The two sources as text, side by side with what differs marked, each with a
// copy button.
std::string sources(const page_side& src, const page_side& dst, const std::string& prefix,
                    bool open) {
  bool tex = src.tex && dst.tex && !src.tex->empty() && !dst.tex->empty();
  std::string a = tex ? *src.tex : mathml_source(src), b = tex ? *dst.tex : mathml_source(dst);
  if (a.empty() || b.empty()) return {};
  const char* name = tex ? "TeX" : "MathML";
  text_diff_html d = text_diff(a, b, tex ? diff_unit::tex : diff_unit::lines);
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

double similarity(const anchored& a, const page_side& src, const page_side& dst) {
  std::size_t n = labels(src.tokens) + labels(dst.tokens);
  return n ? 1.0 - static_cast<double>(a.script.count) / static_cast<double>(n) : 1.0;
}

std::string pair_markup(const anchored& a, const page_side& src, const page_side& dst,
                        const pair_place& at) {
  const var& v = a.script;
  side_marks ms{std::vector<const char*>(src.tokens.size(), nullptr), at.prefix + "s"};
  side_marks md{std::vector<const char*>(dst.tokens.size(), nullptr), at.prefix + "t"};
  mark(ms, v.del, a.del, true, false, "del", "del str");
  mark(ms, v.mod, a.mod, true, true, "mod", "mod str");
  mark(md, v.ins, a.ins, false, false, "ins", "ins str");
  mark(md, v.mod, a.mod, false, true, "mod", "mod str");
  double like = similarity(a, src, dst);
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
         box(at.prefix + "source", at.src_heading, at.level, formula_markup(src, ms),
             marked(ms)) +
         box(at.prefix + "target", at.dst_heading, at.level, formula_markup(dst, md),
             marked(md)) +
         "</div>\n";
  if (v.count == 0) {
    out += "<p class=\"same\">The formulas are the same: nothing to change.</p>\n";
  } else {
    const kind_of_op ins{"insert"}, mod{"modify"}, del{"delete"};
    std::string shown, structure;
    entries(shown, ins, v.ins, a.ins, at.prefix, false);
    entries(shown, mod, v.mod, a.mod, at.prefix, false);
    entries(shown, del, v.del, a.del, at.prefix, false);
    entries(structure, ins, v.ins, a.ins, at.prefix, true);
    entries(structure, mod, v.mod, a.mod, at.prefix, true);
    entries(structure, del, v.del, a.del, at.prefix, true);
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
  if (v.count > 0 || raw) out += sources(src, dst, at.prefix, raw);
  return out;
}
