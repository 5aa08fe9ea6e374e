// One compared pair as a diff page shows it: both formulas marked, and its operations.
#include "view/pair_markup.h"

#include "model/char_names.h"
#include "view/formula_markup.h"
#include "view/html_escape.h"
#include "view/page_frame.h"

namespace {

std::string lines(const ty& op, bool insert) {
  if (op.line1 == op.line2) return "on source line " + std::to_string(op.line1);
  return std::string(insert ? "between source lines " : "on source lines ") +
         std::to_string(op.line1) + " and " + std::to_string(op.line2);
}

std::string code(const std::string& label) {
  return "<code>" + html_escape(shown_label(label)) + "</code>";
}

void entries(std::string& out, const char* kind, const std::vector<ty>& ops,
             const std::vector<anchor>& at, const std::string& prefix) {
  for (std::size_t i = 0; i < ops.size(); ++i) {
    const ty& op = ops[i];
    anchor a = i < at.size() ? at[i] : anchor{};
    std::string what;
    if (kind[0] == 'm') {
      std::size_t to = op.label.find(" to ");
      std::string old = op.label.substr(0, to);
      std::string now = to == std::string::npos ? "" : op.label.substr(to + 4);
      what = "Modify " + code(old) + " to " + code(now);
    } else {
      what = std::string(kind[0] == 'i' ? "Insert " : "Delete ") + code(op.label);
    }
    out += "<li tabindex=\"0\" class=\"op-" + std::string(kind) + "\"";
    if (a.src >= 0 && kind[0] != 'i')
      out += " data-s=\"" + prefix + "s" + std::to_string(a.src) + "\"";
    if (a.dst >= 0 && kind[0] != 'd')
      out += " data-t=\"" + prefix + "t" + std::to_string(a.dst) + "\"";
    out += ">" + what + ", weight " + number(static_cast<double>(weight(a.depth))) + ", " +
           lines(op, kind[0] == 'i') + "</li>\n";
  }
}

void mark(side_marks& m, const std::vector<anchor>& at, bool source, const char* cls) {
  for (const anchor& a : at) {
    std::int32_t t = source ? a.src : a.dst;
    if (t >= 0 && static_cast<std::size_t>(t) < m.cls.size()) m.cls[t] = cls;
  }
}

std::string box(const std::string& id, const std::string& heading, int level,
                const std::string& formula) {
  std::string h(1, 'h');  // (built so: GCC 12 warns wrongly on "h" + string)
  h += std::to_string(level);
  return "<section class=\"side\" id=\"" + id + "\" tabindex=\"0\" aria-labelledby=\"" + id +
         "-h\"><" + h + " id=\"" + id + "-h\">" + heading + "</" + h + ">\n" + formula +
         "\n</section>\n";
}

}  // namespace

std::string pair_markup(const anchored& a, const page_side& src, const page_side& dst,
                        const pair_place& at) {
  const var& v = a.script;
  side_marks ms{std::vector<const char*>(src.tokens.size(), nullptr), at.prefix + "s"};
  side_marks md{std::vector<const char*>(dst.tokens.size(), nullptr), at.prefix + "t"};
  mark(ms, a.del, true, "del");
  mark(ms, a.mod, true, "mod");
  mark(md, a.ins, false, "ins");
  mark(md, a.mod, false, "mod");
  std::string out = "<div class=\"sides\">\n" +
                    box(at.prefix + "source", at.src_heading, at.level, formula_markup(src, ms)) +
                    box(at.prefix + "target", at.dst_heading, at.level, formula_markup(dst, md)) +
                    "</div>\n";
  if (v.count == 0) {
    out += "<p class=\"same\">The formulas are the same: nothing to change.</p>\n";
  } else {
    out +=
        "<p class=\"hint\">Operations (hover or focus one to highlight its nodes):</p>\n"
        "<ol class=\"ops\" id=\"" +
        at.prefix + "ops\">\n";
    entries(out, "insert", v.ins, a.ins, at.prefix);
    entries(out, "modify", v.mod, a.mod, at.prefix);
    entries(out, "delete", v.del, a.del, at.prefix);
    out += "</ol>\n";
  }
  return out;
}
