// The rendered diff: one self-contained HTML page with both formulas side by side.
//
// Every node of a forest that an operation touches carries id "s<token>" (source) or
// "t<token>" (target) and a class naming its mark: "del", "ins" or "mod". The
// operation entries name those ids in data-s and data-t; a small inline script
// highlights them on hover and focus.
#include "view/html_page.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <unordered_set>

#include "mathml/document.h"
#include "model/char_names.h"
#include "view/html_escape.h"

namespace {

const char style[] = R"(
body { font-family: sans-serif; margin: 1.5em; color: #111; background: #fff; }
h1 { font-size: 1.2em; }
.sides { display: flex; gap: 2em; align-items: flex-start; flex-wrap: wrap; }
.side { flex: 1 1 20em; border: 1px solid #999; padding: 0.5em 1em; overflow-x: auto; }
.side h2 { font-size: 1em; margin: 0 0 0.5em; }
math { font-size: 1.6em; }
/* Phantoms are compared like any node, so they are shown, faintly. */
mphantom { visibility: visible; opacity: 0.45; }
.del { background: #ffd6d6; color: #8b0000; text-decoration: line-through;
       outline: 2px dashed #b00000; padding: 2px; }
.ins { background: #d6e4ff; color: #00306e; border-bottom: 3px solid #00306e;
       padding: 2px 2px 4px; }
.mod { background: #ffe9a8; color: #5a3b00; outline: 3px double #7a5200; padding: 2px; }
.hl { outline: 4px solid #000 !important; background: #fff200 !important; }
.legend { display: flex; gap: 1.5em; flex-wrap: wrap; margin: 1em 0; align-items: center; }
.legend math { font-size: 1.2em; }
#ops li { padding: 0.2em 0.4em; cursor: default; }
#ops li:focus, #ops li.hl { outline: 3px solid #000; background: #fff200; }
code { background: #f3f3f3; padding: 0 0.2em; }
.same { font-weight: bold; }
)";

const char script[] = R"(
for (const li of document.querySelectorAll('#ops li')) {
  const mark = on => {
    for (const id of [li.dataset.s, li.dataset.t]) {
      const e = id && document.getElementById(id);
      if (e) e.classList.toggle('hl', on);
    }
  };
  li.addEventListener('mouseenter', () => mark(true));
  li.addEventListener('mouseleave', () => mark(false));
  li.addEventListener('focus', () => mark(true));
  li.addEventListener('blur', () => mark(false));
}
)";

// Elements of MathML Core (and a few of MathML 3 that browsers treat as rows).
const std::unordered_set<std::string_view> elements = {
    "math",        "annotation", "annotation-xml", "merror",
    "mfrac",       "mi",         "mmultiscripts",  "mn",
    "mo",          "mover",      "mpadded",        "mphantom",
    "mprescripts", "mroot",      "mrow",           "ms",
    "mspace",      "msqrt",      "mstyle",         "msub",
    "msubsup",     "msup",       "mtable",         "mtd",
    "mtext",       "mtr",        "munder",         "munderover",
    "semantics",   "none",       "menclose",       "mfenced",
    "mlabeledtr"};

const std::unordered_set<std::string_view> token_elements = {"mi",    "mn", "mo",
                                                             "mtext", "ms", "annotation"};

// Presentation attributes kept from the document; anything else (event handlers,
// links, styles that could load resources) is left out.
const std::unordered_set<std::string_view> attributes = {"accent",
                                                         "accentunder",
                                                         "align",
                                                         "bevelled",
                                                         "close",
                                                         "columnalign",
                                                         "columnlines",
                                                         "columnspacing",
                                                         "columnspan",
                                                         "columnwidth",
                                                         "denomalign",
                                                         "depth",
                                                         "dir",
                                                         "displaystyle",
                                                         "encoding",
                                                         "fence",
                                                         "form",
                                                         "frame",
                                                         "framespacing",
                                                         "height",
                                                         "largeop",
                                                         "linethickness",
                                                         "lquote",
                                                         "lspace",
                                                         "mathbackground",
                                                         "mathcolor",
                                                         "mathsize",
                                                         "mathvariant",
                                                         "maxsize",
                                                         "minsize",
                                                         "movablelimits",
                                                         "notation",
                                                         "numalign",
                                                         "open",
                                                         "rowalign",
                                                         "rowlines",
                                                         "rowspacing",
                                                         "rowspan",
                                                         "rquote",
                                                         "rspace",
                                                         "scriptlevel",
                                                         "scriptminsize",
                                                         "scriptsizemultiplier",
                                                         "selection",
                                                         "separator",
                                                         "separators",
                                                         "stretchy",
                                                         "subscriptshift",
                                                         "superscriptshift",
                                                         "symmetric",
                                                         "voffset",
                                                         "width"};

// The element a node is shown as: its own, or a row for one that browsers would
// show only in part (maction shows one child, but all are compared); empty for a
// name that is no MathML element.
std::string shown_element(const std::string& name) {
  if (elements.count(name)) return name;
  if (name == "maction") return "mrow";
  return {};
}

struct marks {
  std::vector<const char*> cls;  // per token: mark class or nullptr
  char prefix;                   // 's' or 't'
};

std::string node_attrs(const marks& m, std::int32_t token) {
  if (token < 0 || static_cast<std::size_t>(token) >= m.cls.size() || !m.cls[token]) return {};
  return std::string(" id=\"") + m.prefix + std::to_string(token) + "\" class=\"" + m.cls[token] +
         "\"";
}

bool is_tag(const std::string& label) {
  return label.size() > 2 && label.front() == '<' && label.back() == '>';
}

std::string shown_text(const std::string& label) {
  if (label == "\\." || label.rfind("\\@", 0) == 0) return label.substr(1);
  return label;
}

const char* token_element(const std::string& text) {
  unsigned char c = static_cast<unsigned char>(text[0]);
  if (c >= '0' && c <= '9') return "mn";
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80) {
    // Non-ASCII operators (U+2000 to U+2BFF) still render as operators.
    if (c == 0xe2 && text.size() >= 2) {
      unsigned char c2 = static_cast<unsigned char>(text[1]);
      if (c2 >= 0x80 && c2 <= 0xaf) return "mo";
    }
    return "mi";
  }
  return "mo";
}

// Elements rebuilt from tokens; one pass, no recursion, so any depth is safe.
std::string rebuilt(const forest& f, const marks& m) {
  std::string out;
  std::vector<std::string> open;
  for (std::size_t i = 0; i < f.size(); ++i) {
    const std::string& t = f[i];
    if (is_closer(t)) {
      if (!open.empty()) {
        if (!open.back().empty()) out += "</" + open.back() + ">";
        open.pop_back();
      }
      continue;
    }
    std::string attrs = node_attrs(m, static_cast<std::int32_t>(i));
    bool leaf = i + 1 < f.size() && is_closer(f[i + 1]);
    std::string name = is_tag(t) ? shown_element(t.substr(1, t.size() - 2)) : "";
    if (!name.empty() && name != "math") {
      out += "<" + name + attrs + ">";
      open.push_back(name);
    } else if (leaf) {
      std::string text = shown_text(t);
      const char* el = is_tag(t) ? "mtext" : token_element(text);
      out += std::string("<") + el + attrs + ">" + html_escape(text) + "</" + el + ">";
      open.push_back("");
    } else {
      // A label with children that is no element: a row headed by the label.
      out += "<mrow" + attrs + "><mtext>" + html_escape(shown_text(t)) + "</mtext>";
      open.push_back("mrow");
    }
  }
  return out;
}

// The formula's own elements with their presentation attributes.
std::string original(const mathml::formula& g, const ints& origin, const marks& m) {
  ints token_of(g.nodes.size(), -1);
  for (std::size_t i = 0; i < origin.size() && i < m.cls.size(); ++i)
    if (origin[i] >= 0 && static_cast<std::size_t>(origin[i]) < g.nodes.size() && m.cls[i])
      token_of[origin[i]] = static_cast<std::int32_t>(i);
  std::string out;
  std::vector<std::pair<std::uint32_t, std::string>> open;  // end, name
  for (std::size_t i = 0; i < g.nodes.size(); ++i) {
    while (!open.empty() && open.back().first <= i) {
      out += "</" + open.back().second + ">";
      open.pop_back();
    }
    const mathml::node& n = g.nodes[i];
    std::string name = shown_element(n.name);
    if (name.empty()) name = "mrow";
    if (i == 0) name = "math";
    out += "<" + name;
    for (const auto& [key, value] : n.attributes)
      if (attributes.count(key)) out += " " + key + "=\"" + html_escape(value) + "\"";
    if (i == 0) out += " display=\"block\"";
    out += node_attrs(m, token_of[i]) + ">";
    if (token_elements.count(name)) out += html_escape(n.text);
    open.push_back({std::max<std::uint32_t>(n.end, static_cast<std::uint32_t>(i + 1)), name});
  }
  while (!open.empty()) {
    out += "</" + open.back().second + ">";
    open.pop_back();
  }
  return out;
}

std::string number(double d) {
  char buf[32];
  auto end = std::to_chars(buf, buf + sizeof buf, d).ptr;
  return std::string(buf, end);
}

std::string formula_html(const page_side& s, const marks& m) {
  if (s.formula && s.origin && !s.formula->nodes.empty()) return original(*s.formula, *s.origin, m);
  if (s.tokens.empty()) return "<p>(empty)</p>";
  return "<math display=\"block\">" + rebuilt(s.tokens, m) + "</math>";
}

std::string lines(const ty& op, bool insert) {
  if (op.line1 == op.line2) return "on source line " + std::to_string(op.line1);
  return std::string(insert ? "between source lines " : "on source lines ") +
         std::to_string(op.line1) + " and " + std::to_string(op.line2);
}

std::string code(const std::string& label) {
  return "<code>" + html_escape(shown_label(label)) + "</code>";
}

void entries(std::string& out, const char* kind, const std::vector<ty>& ops,
             const std::vector<anchor>& at) {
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
    if (a.src >= 0 && kind[0] != 'i') out += " data-s=\"s" + std::to_string(a.src) + "\"";
    if (a.dst >= 0 && kind[0] != 'd') out += " data-t=\"t" + std::to_string(a.dst) + "\"";
    out += ">" + what + ", weight " + number(static_cast<double>(weight(a.depth))) + ", " +
           lines(op, kind[0] == 'i') + "</li>\n";
  }
}

void mark(marks& m, const std::vector<anchor>& at, bool source, const char* cls) {
  for (const anchor& a : at) {
    std::int32_t t = source ? a.src : a.dst;
    if (t >= 0 && static_cast<std::size_t>(t) < m.cls.size()) m.cls[t] = cls;
  }
}

}  // namespace

std::string html_page(const anchored& a, const page_side& src, const page_side& dst) {
  const var& v = a.script;
  marks ms{std::vector<const char*>(src.tokens.size(), nullptr), 's'};
  marks md{std::vector<const char*>(dst.tokens.size(), nullptr), 't'};
  mark(ms, a.del, true, "del");
  mark(ms, a.mod, true, "mod");
  mark(md, a.ins, false, "ins");
  mark(md, a.mod, false, "mod");
  std::string title = html_escape(src.title) + " \xe2\x86\x92 " + html_escape(dst.title);
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "style-src 'unsafe-inline'; script-src 'unsafe-inline'\">\n"
      "<title>mathdiff: " +
      title + "</title>\n<style>" + style + "</style>\n</head>\n<body>\n";
  out += "<h1>" + title + "</h1>\n";
  out += "<p id=\"summary\">Edit cost " + number(v.cost) + ", " + std::to_string(v.count) +
         (v.count == 1 ? " operation" : " operations") + ".</p>\n";
  out += "<div class=\"sides\">\n<section class=\"side\" id=\"source\"><h2>Source: " +
         html_escape(src.title) + "</h2>\n" + formula_html(src, ms) + "\n</section>\n";
  out += "<section class=\"side\" id=\"target\"><h2>Target: " + html_escape(dst.title) + "</h2>\n" +
         formula_html(dst, md) + "\n</section>\n</div>\n";
  out +=
      "<div class=\"legend\" id=\"legend\">"
      "<span><math><mi class=\"del\">x</mi></math> deleted: struck through, "
      "dashed outline</span>"
      "<span><math><mi class=\"ins\">x</mi></math> inserted: underlined</span>"
      "<span><math><mi class=\"mod\">x</mi></math> modified: double outline</span>"
      "</div>\n";
  if (v.count == 0) {
    out += "<p class=\"same\">The formulas are the same: nothing to change.</p>\n";
  } else {
    out += "<p>Operations (hover or focus one to highlight its nodes):</p>\n<ol id=\"ops\">\n";
    entries(out, "insert", v.ins, a.ins);
    entries(out, "modify", v.mod, a.mod);
    entries(out, "delete", v.del, a.del);
    out += "</ol>\n";
  }
  out += "<script>" + std::string(script) + "</script>\n</body>\n</html>\n";
  return out;
}
