// The rendered diff of one pair.
//
// Every node of a forest that an operation touches carries id prefix + "s<token>"
// (source) or prefix + "t<token>" (target) and a class naming its mark: "del", "ins"
// or "mod". The operation entries name those ids in data-s and data-t; the page's
// one script highlights them on hover and focus.
#include "view/html_page.h"

#include "view/html_escape.h"
#include "view/pair_markup.h"

std::string html_page(const anchored& a, const page_side& src, const page_side& dst,
                      page_form form) {
  const var& v = a.script;
  std::string p = id_prefix(form);
  std::string s = html_escape(side_title(src.title)), d = html_escape(side_title(dst.title));
  std::string title = s + " \xe2\x86\x92 " + d;
  std::string out = "<h1>" + title + "</h1>\n";
  out += "<p id=\"" + p + "summary\">Edit cost " + number(v.cost) + ", " + std::to_string(v.count) +
         (v.count == 1 ? " operation" : " operations") + ".</p>\n";
  out += legend(p);
  out += pair_markup(a, src, dst, {p, "Source: " + s, "Target: " + d, 2});
  return framed(title, out, form);
}
