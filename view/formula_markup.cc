// One formula as MathML for a diff page, with its changed nodes marked.
#include "view/formula_markup.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "mathml/classes.h"
#include "mathml/document.h"
#include "mathml/variants.h"
#include "model/char_names.h"
#include "model/utf8.h"
#include "view/html_escape.h"

namespace {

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
// links, styles that could load resources) is left out, and so are the authors'
// colours (mathcolor, mathbackground), which could imitate or hide a mark.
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

std::string node_attrs(const side_marks& m, std::int32_t token, bool group) {
  if (token < 0 || static_cast<std::size_t>(token) >= m.cls.size() || !m.cls[token]) return {};
  // A quiet mark ("str") is for a changed node that holds others; alone it is marked as
  // any leaf.
  std::string cls = m.cls[token];
  if (std::size_t quiet = cls.find(" str"); quiet != std::string::npos && !group)
    cls.erase(quiet);
  return " id=\"" + m.prefix + std::to_string(token) + "\" class=\"" + cls +
         (group ? " grp\"" : "\"");
}

// The names of text's characters when all of them are invisible (an invisible
// operator, a space), so that a marked one can be drawn as a visible, named mark;
// empty when any character shows itself.
std::string invisible_name(std::string_view text) {
  std::string names;
  for (std::size_t i = 0; i < text.size();) {
    std::optional<char32_t> c = utf8::next(text, i);
    std::string_view name = c ? char_name(*c) : std::string_view();
    if (name.empty()) return {};
    if (!names.empty()) names += ' ';
    for (char k : name) names += static_cast<char>(k >= 'A' && k <= 'Z' ? k - 'A' + 'a' : k);
  }
  return names;
}

// A marked token whose text cannot be seen: an mtext naming it, in its mark.
std::string named_mark(const std::string& names, const std::string& attrs) {
  return "<mtext" + attrs.substr(0, attrs.size() - 1) + " inv\">\xe2\x80\xb9" + names +
         "\xe2\x80\xba</mtext>";
}

// What an mfenced stands for (MathML 3): an opening fence, the children with
// separators between them (the last one repeated when there are too few), and a
// closing fence. Browsers that follow MathML Core draw none of these.
struct fences {
  std::string open = "(", close = ")";
  std::vector<std::string> separators{","};

  std::string separator(std::size_t k) const {
    if (separators.empty()) return {};
    return "<mo separator=\"true\">" + html_escape(separators[std::min(k, separators.size() - 1)]) +
           "</mo>";
  }
};

fences fences_of(const std::vector<std::pair<std::string, std::string>>& attrs) {
  fences f;
  for (const auto& [key, value] : attrs) {
    if (key == "open") f.open = value;
    if (key == "close") f.close = value;
    if (key == "separators") {
      f.separators.clear();
      for (std::size_t i = 0; i < value.size();) {
        std::size_t at = i;
        std::optional<char32_t> c = utf8::next(value, i);
        if (c && mathml::is_xml_space(*c)) continue;
        f.separators.push_back(value.substr(at, i - at));
      }
    }
  }
  return f;
}

std::string fence(const std::string& text, const char* form) {
  if (text.empty()) return {};
  return std::string("<mo fence=\"true\" form=\"") + form + "\">" + html_escape(text) + "</mo>";
}

// An element being written: where it ends, what closes it and, for an mfenced, its
// fences and how many of its children have begun.
struct frame {
  std::size_t end;
  std::string close;
  std::int32_t fenced = -1;  // index into the fences list, -1 for no mfenced
  std::size_t children = 0;
  bool row = false;  // its children are laid out in a row (any number of them)
};

}  // namespace

bool row_like(const std::string& name) {
  return name == "math" || name == "mrow" || name == "mstyle" || name == "msqrt" ||
         name == "mtd" || name == "mpadded" || name == "mphantom" || name == "menclose" ||
         name == "merror";
}

namespace {

const std::string& caret(const std::vector<std::string>& at, std::int32_t token) {
  static const std::string none;
  return token >= 0 && static_cast<std::size_t>(token) < at.size() ? at[token] : none;
}

// Pushes the frame of token's element named name: its closer, then the mark of
// what goes after it when the element around it is a row.
void push(std::vector<frame>& open, std::size_t end, std::string close, const std::string& name,
          const side_marks& m, std::int32_t token) {
  if (open.empty() || open.back().row) close += caret(m.after, token);
  frame f{end, std::move(close)};
  f.row = row_like(name);
  open.push_back(std::move(f));
}

// Before a child of the innermost open element: a separator when that is an
// mfenced and the child is not its first.
void before_child(std::string& out, std::vector<frame>& open, const std::vector<fences>& fs) {
  if (open.empty() || open.back().fenced < 0) return;
  if (open.back().children++ > 0) out += fs[open.back().fenced].separator(open.back().children - 2);
}

// Opens an mfenced shown as a row, pushing its frame.
void open_fenced(std::string& out, std::vector<frame>& open, std::vector<fences>& fs, fences f,
                 const std::string& attrs, std::size_t end) {
  out += "<mrow" + attrs + ">" + fence(f.open, "prefix");
  std::string close = fence(f.close, "postfix") + "</mrow>";
  fs.push_back(std::move(f));
  open.push_back({end, std::move(close), static_cast<std::int32_t>(fs.size() - 1), 0});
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

// Elements rebuilt from tokens.
std::string rebuilt(const forest& f, const side_marks& m) {
  std::string out;
  std::vector<frame> open;  // end unused: closers end elements here
  std::vector<fences> fs;
  for (std::size_t i = 0; i < f.size(); ++i) {
    const std::string& t = f[i];
    if (is_closer(t)) {
      if (!open.empty()) {
        out += open.back().close;
        open.pop_back();
      }
      continue;
    }
    before_child(out, open, fs);
    bool leaf = i + 1 < f.size() && is_closer(f[i + 1]);
    std::string attrs = node_attrs(m, static_cast<std::int32_t>(i), !leaf);
    std::string name = is_tag(t) ? shown_element(t.substr(1, t.size() - 2)) : "";
    if (name == "mfenced") {
      open_fenced(out, open, fs, fences{}, attrs, 0);
    } else if (!name.empty() && name != "math") {
      out += "<" + name + attrs + ">";
      if (row_like(name)) out += caret(m.first, static_cast<std::int32_t>(i));
      push(open, 0, "</" + name + ">", name, m, static_cast<std::int32_t>(i));
    } else if (leaf) {
      std::string text = shown_text(t);
      const char* el = is_tag(t) ? "mtext" : token_element(text);
      std::string names = attrs.empty() ? "" : invisible_name(text);
      if (!names.empty())
        out += named_mark(names, attrs);
      else
        out += std::string("<") + el + attrs + ">" + html_escape(text) + "</" + el + ">";
      push(open, 0, "", el, m, static_cast<std::int32_t>(i));
    } else {
      // A label with children that is no element: a row headed by the label.
      out += "<mrow" + attrs + "><mtext>" + html_escape(shown_text(t)) + "</mtext>";
      push(open, 0, "</mrow>", "mrow", m, static_cast<std::int32_t>(i));
    }
  }
  return "<math display=\"block\">" + m.start + out + "</math>";
}

// The formula's own elements with their presentation attributes, its token
// elements' text as it is compared: a styled letter as its Mathematical
// Alphanumeric character (browsers draw mathvariant only as "normal").
std::string original(const mathml::formula& written, const ints& origin, const side_marks& m) {
  bool styled = false;
  for (const mathml::node& n : written.nodes)
    for (const auto& a : n.attributes) styled = styled || a.first == "mathvariant";
  std::optional<mathml::formula> shown;
  if (styled) mathml::show_tokens(shown.emplace(written));
  const mathml::formula& g = shown ? *shown : written;
  ints token_of(g.nodes.size(), -1), label_of(g.nodes.size(), -1);
  for (std::size_t i = 0; i < origin.size() && i < m.cls.size(); ++i)
    if (origin[i] >= 0 && static_cast<std::size_t>(origin[i]) < g.nodes.size()) {
      if (m.cls[i]) token_of[origin[i]] = static_cast<std::int32_t>(i);
      // A label comes before its closer, which points at the same element.
      if (label_of[origin[i]] < 0) label_of[origin[i]] = static_cast<std::int32_t>(i);
    }
  std::string out;
  std::vector<frame> open;
  std::vector<fences> fs;
  for (std::size_t i = 0; i < g.nodes.size(); ++i) {
    while (!open.empty() && open.back().end <= i) {
      out += open.back().close;
      open.pop_back();
    }
    before_child(out, open, fs);
    const mathml::node& n = g.nodes[i];
    std::size_t end = std::max<std::size_t>(n.end, i + 1);
    std::string name = shown_element(n.name);
    if (name.empty()) name = "mrow";
    if (i == 0) name = "math";
    bool fenced = name == "mfenced";
    std::string attrs;
    for (const auto& [key, value] : n.attributes)
      if (attributes.count(key) &&
          !(fenced && (key == "open" || key == "close" || key == "separators")))
        attrs += " " + key + "=\"" + html_escape(value) + "\"";
    if (i == 0) attrs += " display=\"block\"";
    std::string marked = node_attrs(m, token_of[i], end > i + 1);
    attrs += marked;
    if (fenced) {
      open_fenced(out, open, fs, fences_of(n.attributes), attrs, end);
      continue;
    }
    if (!marked.empty() && end == i + 1 && token_elements.count(name)) {
      std::string names = invisible_name(n.text);
      if (!names.empty()) {
        out += named_mark(names, marked);
        push(open, end, "", name, m, label_of[i]);
        continue;
      }
    }
    out += "<" + name + attrs + ">";
    if (token_elements.count(name)) {
      // An upright letter is compared as "x[upright]" and drawn as x, its mathvariant
      // kept.
      std::string_view text = n.text, mark = mathml::upright_mark;
      if (shown && text.size() > mark.size() && text.substr(text.size() - mark.size()) == mark)
        text.remove_suffix(mark.size());
      out += html_escape(text);
    }
    if (i == 0) out += m.start;
    if (i > 0 && row_like(name)) out += caret(m.first, label_of[i]);
    push(open, end, "</" + name + ">", name, m, label_of[i]);
  }
  while (!open.empty()) {
    out += open.back().close;
    open.pop_back();
  }
  return out;
}

}  // namespace

std::string formula_markup(const page_side& s, const side_marks& m) {
  if (s.formula && s.origin && !s.formula->nodes.empty()) return original(*s.formula, *s.origin, m);
  if (s.tokens.empty()) return "<p>(empty)</p>";
  return rebuilt(s.tokens, m);
}

std::string mathml_source(const page_side& s) {
  if (!s.formula || s.formula->nodes.empty()) return {};
  const std::vector<mathml::node>& nodes = s.formula->nodes;
  std::string out;
  std::vector<std::pair<std::size_t, std::string>> open;  // end, closing line
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    while (!open.empty() && open.back().first <= i) {
      out += open.back().second;
      open.pop_back();
    }
    const mathml::node& n = nodes[i];
    std::string indent(2 * open.size(), ' ');
    std::string tag = "<" + n.name;
    for (const auto& [key, value] : n.attributes) tag += " " + key + "=\"" + value + "\"";
    std::size_t end = std::max<std::size_t>(n.end, i + 1);
    if (token_elements.count(n.name) || end == i + 1) {
      out += indent + tag + ">" + n.text + "</" + n.name + ">\n";
      i = end - 1;
      continue;
    }
    out += indent + tag + ">\n";
    open.emplace_back(end, indent + "</" + n.name + ">\n");
  }
  while (!open.empty()) {
    out += open.back().second;
    open.pop_back();
  }
  return out;
}
