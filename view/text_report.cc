// The plain-text reports.
#include "view/text_report.h"

#include <sstream>

#include "model/char_names.h"
#include "model/diagnostics.h"

namespace {

// Writes comparison results as plain text, coloured on request. A single pair gives its cost and
// its non-empty operation sections. Two documents give one block per formula that is not
// unchanged, with the single-pair report nested under changed ones, then the changed text passages
// and the count of unchanged formulas.
const char* const green = "\033[32m";
const char* const yellow = "\033[33m";
const char* const red = "\033[31m";
const char* const plain = "\033[m";

// A null color writes no escape codes. With equal lines an entry reads "Ins- x on 4.", with
// different ones "Ins- x between 3 and 5.".
void write_ops(std::ostringstream& out, const std::vector<ty>& ops, const char* tag,
               const char* differ, const char* color) {
  for (const ty& op : ops) {
    if (color) out << color;
    out << tag << op.label;
    if (op.line1 != op.line2)
      out << differ << op.line1 << " and " << op.line2 << ".";
    else
      out << " on " << op.line1 << ".";
    // Resets before the line end, so the colour does not run into the next line.
    if (color) out << plain;
    out << "\n";
  }
}

}  // namespace

std::string report(const var& v, bool color) {
  std::ostringstream out;
  out << "Edit Cost is: " << v.cost << "\n";
  if (!v.ins.empty()) {
    out << "The Insert operations are : \n";
    write_ops(out, v.ins, "Ins- ", " between ", color ? green : nullptr);
  }
  if (!v.mod.empty()) {
    out << "\nThe Modify operations are : \n";
    write_ops(out, v.mod, "Mod- ", " on ", color ? yellow : nullptr);
  }
  if (!v.del.empty()) {
    out << "\nThe Delete operations are : \n";
    write_ops(out, v.del, "Del- ", " on ", color ? red : nullptr);
  }
  return out.str();
}

std::string formula_place(const char* what, const compare::formula& f) {
  // A formula of an included file is named by that file: "(ch.tex:3)".
  return diagnostics::formula_place(f.index + 1, f.line, what, f.file);
}

// TeX source wins when there is any; otherwise the formula is rebuilt from its tokens.
std::string formula_line(const compare::formula& f) {
  if (!f.tex.empty()) {
    // One line, and no control byte reaches the terminal: written as notes write it.
    std::string one;
    // Each line break byte becomes a space, so "\r\n" gives two. Tabs are kept, and other control
    // bytes are written as hex.
    for (char c : f.tex) {
      unsigned char b = static_cast<unsigned char>(c);
      if (c == '\n' || c == '\r') {
        one += ' ';
      } else if (c != '\t' && diagnostics::is_control(b)) {
        diagnostics::append_hex(one, b);
      } else {
        one += c;
      }
    }
    return one;
  }
  // Nodes as "label(children)", leaves as their label; a character a reader cannot
  // see by its name in brackets.
  std::string out;
  const forest& t = f.expr.tokens;
  // A node is its label, its children, then a closer. With ")" for a closer, the tokens m a ) b )
  // ) give "m(a b)": a closer right after a label prints nothing, and one after another closer
  // ends a parent.
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (is_closer(t[i])) {
      if (i > 0 && !is_closer(t[i - 1])) continue;  // a leaf's closer
      out += ')';
      continue;
    }
    if (i > 0 && !out.empty() && out.back() != '(') out += ' ';
    std::string label = shown_label(t[i]);
    // Brackets need a label that differs from the token, so a token itself spelled "U+0041" stays
    // bare if its label is unchanged.
    out += label != t[i] && label.rfind("U+", 0) == 0 ? "[" + label + "]" : label;
    if (i + 1 < t.size() && !is_closer(t[i + 1])) out += '(';
  }
  return out.empty() ? "(empty)" : out;
}

std::string documents_report(const compare::result& r, bool color) {
  using kind = compare::aligned::state;
  std::string out;
  for (const compare::aligned& e : r.alignment) {
    if (e.kind == kind::unchanged) continue;
    if (!out.empty()) out += "\n";
    switch (e.kind) {
      case kind::changed:
        // A changed entry must hold both sides and a script, as all three are dereferenced without
        // a check.
        out += formula_place("Formula", *e.src) + " -> " + formula_place("formula", *e.dst) +
               (e.moved ? ", moved:\n" : ":\n") + report(e.script->script, color);
        break;
      case kind::moved:
        out += formula_place("Moved formula", *e.src) + " -> " +
               formula_place("formula", *e.dst) + "\n";
        break;
      case kind::added:
        out += formula_place("Added formula", *e.dst) + ": " + formula_line(*e.dst) + "\n";
        break;
      case kind::removed:
        out += formula_place("Removed formula", *e.src) + ": " + formula_line(*e.src) + "\n";
        break;
      case kind::unchanged:
        break;
    }
  }
  // The text between the formulas: one line per changed passage, in one block.
  for (std::size_t k = 0; k < r.text.size(); ++k) {
    const compare::text_change& t = r.text[k];
    // Blocks end with a line end, so one more makes the empty line; it is added only before the
    // first passage, and only when something precedes it.
    if (k == 0 && !out.empty()) out += "\n";
    out += "Text line " + std::to_string(t.source_line) + " -> line " + std::to_string(t.target_line) +
           ": " + (t.old_words.empty() ? "(nothing)" : t.old_words) + " -> " +
           (t.new_words.empty() ? "(nothing)" : t.new_words) + "\n";
  }
  if (r.unchanged) {
    if (!out.empty()) out += "\n";
    out += std::to_string(r.unchanged) + (r.unchanged == 1 ? " formula" : " formulas") +
           " unchanged\n";
  }
  return out;
}
