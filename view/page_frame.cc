// What every diff page shares: head, style, script, legend, number format.
#include "view/page_frame.h"

#include <cstdio>

#include "view/sha256.h"

namespace {

const char style[] = R"(
body { font-family: sans-serif; margin: 1.5em; color: #111; background: #fff; }
h1 { font-size: 1.2em; }
h1, h2, h3, code, summary, .where { overflow-wrap: anywhere; }
.sides { display: flex; gap: 2em; align-items: flex-start; flex-wrap: wrap; }
.side { flex: 1 1 20em; min-width: 0; border: 1px solid #767676; padding: 0.5em 1em;
        overflow: auto; }
.side:focus-visible { outline: 3px solid #1a4fa0; }
.side h2, .side h3 { font-size: 1em; margin: 0 0 0.5em; }
math { font-size: 1.6em; }
/* Phantoms are compared like any node, so they are shown, faintly. */
mphantom { visibility: visible; opacity: 0.45; }
/* A changed leaf: its colours and its cue (no underline: an underlined minus
   would read as an equals sign). */
.del { background: #ffd6d6; color: #8b0000; text-decoration: line-through;
       outline: 2px dashed #b00000; padding: 2px; }
.ins { background: #d6e4ff; color: #00306e; outline: 2px solid #00306e; padding: 2px; }
.mod { background: #ffe9a8; color: #5a3b00; outline: 3px double #7a5200; padding: 2px; }
/* A changed node with children: a thin outline of its own, no room taken, and
   nothing its unchanged children would inherit or show through. */
.grp { background: transparent; color: inherit; text-decoration: none; padding: 0;
       outline-offset: 1px; }
.del.grp { outline: 1px dashed #b00000; }
.ins.grp { outline: 1px solid #00306e; }
.mod.grp { outline: 1px dotted #7a5200; }
.hl, .grp.hl { outline: 4px solid #000; background: #fff200; color: #000; }
.legend { display: flex; gap: 1em 1.5em; flex-wrap: wrap; margin: 1em 0; align-items: center; }
.legend math { font-size: 1.2em; }
.ops li { padding: 0.2em 0.4em; cursor: default; }
.ops li:focus, .ops li.hover { outline: 3px solid #000; background: #fff200; }
code { background: #f3f3f3; padding: 0 0.2em; }
.same { font-weight: bold; }
.entry { margin: 1.5em 0; padding-left: 0.8em; border-left: 6px solid #767676; }
.entry h2 { font-size: 1.05em; }
.entry.added { border-left: 6px solid #00306e; }
.entry.removed { border-left: 6px dashed #b00000; }
.entry.moved { border-left: 6px double #5b2a86; }
.entry.changed { border-left: 6px double #7a5200; }
.entry.unchanged { border-left: 1px solid #767676; }
.kind { font-weight: bold; }
@media print {
  body { margin: 0; }
  .sides { display: block; }
  .side { overflow: visible; border-color: #000; margin: 0 0 1em; }
  math { font-size: 1.1em; }
  /* Long formulas wrap between the terms of their top row instead of being cut. */
  math[display="block"], math[display="block"] > mrow:only-child {
    display: flex; flex-wrap: wrap; align-items: baseline; }
  .hint, .toc { display: none; }
}
)";

const char script[] = R"(
(() => {
  const lit = new Set();
  let hovered = null, focused = null;
  const nodes = li => [li.dataset.s, li.dataset.t]
      .map(id => id && document.getElementById(id)).filter(e => e);
  // Into view inside its formula box only, so that hovering never moves the page.
  const inBox = e => {
    const box = e.closest('.side');
    if (!box) return;
    const b = box.getBoundingClientRect(), r = e.getBoundingClientRect();
    if (r.right > b.right) box.scrollLeft += r.right - b.right + 8;
    if (r.left < b.left) box.scrollLeft -= b.left - r.left + 8;
    if (r.bottom > b.bottom) box.scrollTop += r.bottom - b.bottom + 8;
    if (r.top < b.top) box.scrollTop -= b.top - r.top + 8;
  };
  // The nodes of the hovered and of the focused entry are lit, no others.
  const update = () => {
    const want = new Set();
    for (const li of [hovered, focused]) if (li) for (const e of nodes(li)) want.add(e);
    for (const e of [...lit]) if (!want.has(e)) { e.classList.remove('hl'); lit.delete(e); }
    for (const e of want) { e.classList.add('hl'); lit.add(e); }
  };
  for (const li of document.querySelectorAll('.ops li')) {
    li.addEventListener('mouseenter', () => {
      hovered = li; li.classList.add('hover'); update(); nodes(li).forEach(inBox);
    });
    li.addEventListener('mouseleave', () => {
      if (hovered === li) hovered = null;
      li.classList.remove('hover'); update();
    });
    li.addEventListener('focus', () => {
      focused = li; update();
      for (const e of nodes(li)) e.scrollIntoView({block: 'nearest', inline: 'nearest'});
    });
    li.addEventListener('blur', () => { if (focused === li) focused = null; update(); });
  }
  // A link to an entry inside a closed <details> opens it.
  const reveal = () => {
    const t = location.hash && document.getElementById(decodeURIComponent(location.hash.slice(1)));
    for (let d = t && t.closest('details'); d; d = d.parentElement.closest('details')) d.open = true;
  };
  window.addEventListener('hashchange', reveal);
  reveal();
  // Printed, a formula still wider than its box once its top row wraps is scaled
  // down to fit.
  const print = matchMedia('print');
  const fit = () => {
    for (const m of document.querySelectorAll('.side math')) {
      m.style.zoom = '';
      if (!print.matches) continue;
      const box = m.parentElement, s = getComputedStyle(box);
      const room = box.clientWidth - parseFloat(s.paddingLeft) - parseFloat(s.paddingRight);
      if (m.scrollWidth > room) m.style.zoom = room / m.scrollWidth;
    }
  };
  print.addEventListener('change', fit);
  fit();
})();
)";

std::string hash_source(const char* text) { return "'sha256-" + base64(sha256(text)) + "'"; }

}  // namespace

std::string page_start(const std::string& title) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
         "style-src " +
         hash_source(style) + "; script-src " + hash_source(script) +
         "; base-uri 'none'; form-action 'none'\">\n<title>mathdiff: " + title +
         "</title>\n<style>" + style + "</style>\n</head>\n<body>\n<main>\n";
}

std::string page_end() {
  return "</main>\n<script>" + std::string(script) + "</script>\n</body>\n</html>\n";
}

std::string legend() {
  return "<div class=\"legend\" id=\"legend\">"
         "<span><math><mi class=\"del\">x</mi></math> deleted: red, struck through, "
         "dashed outline</span>"
         "<span><math><mi class=\"ins\">x</mi></math> inserted: blue, solid outline</span>"
         "<span><math><mi class=\"mod\">x</mi></math> modified: amber, double outline</span>"
         "<span><math><mrow class=\"del grp\"><mi>x</mi></mrow><mrow class=\"ins grp\">"
         "<mi>y</mi></mrow><mrow class=\"mod grp\"><mi>z</mi></mrow></math> "
         "a changed group: a thin dashed, solid or dotted outline around it; what it "
         "holds keeps its own marks</span>"
         "</div>\n";
}

std::string number(double d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", d);
  return buf;
}

std::string side_title(const std::string& title) { return title == "-" ? "standard input" : title; }
