// What every diff page shares: frame, style, script, legend, number format.
//
// Every rule of the style starts with ".mathdiff", the element that holds a result,
// so that a fragment styles nothing of its host page; the page adds the few rules of
// its own document (html, body) in front of it.
#include "view/page_frame.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>

#include "view/sha256.h"

namespace {

// Holds the style sheet and the script as text and wraps a finished body in them, either as a
// whole page or as a fragment for a host page. Both forms share the same style and script; the
// page adds its own document rules and a content policy built from hashes of the very text it
// embeds. The script finds nodes by the ids and data attributes in the body, so a body needs its
// prefix from id_prefix first, used throughout, and is passed to framed last.
const char page_style[] = R"(
html { color-scheme: light dark; }
body { margin: 0; }
)";

// Colours are custom properties, so the dark scheme only redefines those and leaves the rules
// alone. Order matters where selectors weigh the same: .grp follows .del, .ins and .mod to undo
// their fill, and .grp.str follows the three group outlines to turn them grey. The script depends
// on names used here: it sets hl and hover, switches hide-KIND classes on the root, and reads
// whether .sides is sticky. The raw literal ends at the first closing parenthesis followed by a
// double quote, so the sheet must not contain that pair.
const char style[] = R"(
.mathdiff { --fg: #111; --bg: #fff; --line: #767676; --quiet: #6b6b6b; --focus: #1a4fa0;
  --del-bg: #ffd6d6; --del-fg: #8b0000; --del-line: #b00000;
  --ins-bg: #d6e4ff; --ins-fg: #00306e; --ins-line: #00306e;
  --mod-bg: #ffe9a8; --mod-fg: #5a3b00; --mod-line: #7a5200;
  --moved-line: #5b2a86; --code-bg: #f0f0f0; --hl-bg: #fff200; --hl-fg: #000; --hl-line: #000;
  font-family: sans-serif; line-height: 1.4; color: var(--fg); background: var(--bg);
  padding: 1em 1.5em; text-align: left; }
@media (prefers-color-scheme: dark) {
  .mathdiff { --fg: #e8e8e8; --bg: #141414; --line: #8f8f8f; --quiet: #9a9a9a; --focus: #8ab4ff;
    --del-bg: #4a1414; --del-fg: #ffd0d0; --del-line: #ff8a8a;
    --ins-bg: #12284d; --ins-fg: #d6e4ff; --ins-line: #8ab4ff;
    --mod-bg: #443300; --mod-fg: #ffe9a8; --mod-line: #e0b040;
    --moved-line: #c9a0f0; --code-bg: #262626; --hl-line: #fff; }
}
.mathdiff h1 { font-size: 1.2em; margin: 0 0 0.5em; }
.mathdiff h1, .mathdiff h2, .mathdiff h3, .mathdiff code, .mathdiff summary, .mathdiff a {
  overflow-wrap: anywhere; }
.mathdiff a { color: var(--focus); }
.mathdiff :focus-visible { outline: 3px solid var(--focus); outline-offset: 2px; }
.mathdiff button, .mathdiff summary, .mathdiff label, .mathdiff nav a {
  min-height: 24px; min-width: 24px; box-sizing: border-box; }
.mathdiff button { font: inherit; padding: 0.15em 0.7em; color: var(--fg);
  background: var(--code-bg); border: 1px solid var(--line); border-radius: 3px; }
.mathdiff input[type="checkbox"] { width: 24px; height: 24px; margin: 0 0.3em 0 0;
  vertical-align: middle; }
.mathdiff summary { padding: 0.2em 0; cursor: pointer; }
.mathdiff .skip { position: absolute; left: 1em; top: -4em; padding: 0.3em 0.6em;
  background: var(--bg); z-index: 2; }
.mathdiff .skip:focus { top: 0.3em; }
.mathdiff .tools { display: flex; flex-wrap: wrap; gap: 0.5em; align-items: center;
  margin: 0.5em 0 1em; }
.mathdiff .keys { color: var(--quiet); }
/* Side by side, both boxes as tall as the taller: their rows level (see the script). */
.mathdiff .sides { display: flex; gap: 1em 2em; align-items: stretch; flex-wrap: wrap; }
.mathdiff .side { flex: 1 1 20em; min-width: 0; border: 1px solid var(--line);
  padding: 0.5em 1em; overflow: auto; }
/* While the operations of a long list are gone through, their formulas stay in view. */
@media (min-width: 40em) and (min-height: 500px) {
  .mathdiff .sides { position: sticky; top: 0; z-index: 1; background: var(--bg);
    padding: 0.3em 0; }
  .mathdiff .side { max-height: 40vh; }
}
.mathdiff .side > h2, .mathdiff .side > h3 { font-size: 1em; margin: 0 0 0.5em;
  position: sticky; left: 0; }
.mathdiff .edge { font-weight: normal; margin-left: 0.5em; }
.mathdiff .edge:not(:empty) { padding: 0 0.3em; border: 1px dashed var(--line); }
.mathdiff math { font-size: 1.6em; }
/* Phantoms are compared like any node, so they are shown, faintly. */
.mathdiff mphantom { visibility: visible; opacity: 0.45; }
/* A changed leaf: its colours and its cue by shape (no underline: an underlined
   minus would read as an equals sign). */
.mathdiff .del { background: var(--del-bg); color: var(--del-fg);
  text-decoration: line-through; outline: 2px dashed var(--del-line); padding: 2px; }
.mathdiff .ins { background: var(--ins-bg); color: var(--ins-fg);
  outline: 2px solid var(--ins-line); padding: 2px; }
.mathdiff .mod { background: var(--mod-bg); color: var(--mod-fg);
  outline: 3px double var(--mod-line); padding: 2px; }
/* Where an insert goes (in the source) and where a delete was (in the target). */
.mathdiff .caret { font-family: sans-serif; font-weight: bold; padding: 0 1px; }
.mathdiff .ins-at { color: var(--ins-line); outline: 1px solid var(--ins-line); }
.mathdiff .del-at { color: var(--del-line); outline: 1px dashed var(--del-line); }
.mathdiff .replaced .caret { display: none; }
/* A mark of a character no one can see: its name, small. */
.mathdiff .inv { font-size: 0.5em; font-family: sans-serif; }
/* A changed node with children: a thin outline of its own, no room taken, and
   nothing its unchanged children would inherit or show through. */
.mathdiff .grp { background: transparent; color: inherit; text-decoration: none; padding: 0;
  outline-offset: 1px; }
.mathdiff .del.grp { outline: 1px dashed var(--del-line); }
.mathdiff .ins.grp { outline: 1px solid var(--ins-line); }
.mathdiff .mod.grp { outline: 1px dotted var(--mod-line); }
/* A change of structure alone (a row or style around what is kept): quieter. */
.mathdiff .grp.str { outline-color: var(--quiet); }
.mathdiff .hl, .mathdiff .grp.hl { outline: 4px solid var(--hl-line); background: var(--hl-bg);
  color: var(--hl-fg); }
/* A formula that shares too little with the other to mark: old and new side by side. */
/* (Their room is kept, so that lighting one moves nothing.) */
.mathdiff .replaced .del, .mathdiff .replaced .ins, .mathdiff .replaced .mod {
  background: transparent; color: inherit; text-decoration: none; outline: none; }
.mathdiff .replaced .hl { outline: 4px solid var(--hl-line); background: var(--hl-bg);
  color: var(--hl-fg); }
.mathdiff .legend { display: flex; gap: 0.6em 1.5em; flex-wrap: wrap; margin: 1em 0;
  align-items: center; }
.mathdiff .legend math { font-size: 1.2em; }
.mathdiff .ops li { padding: 0.2em 0.4em; cursor: default; }
.mathdiff .ops li:focus, .mathdiff .ops li.hover { outline: 3px solid var(--hl-line);
  background: var(--hl-bg); color: var(--hl-fg); }
.mathdiff .ops li:focus code, .mathdiff .ops li.hover code { background: transparent; }
.mathdiff .ops-structure > summary { color: var(--quiet); }
.mathdiff code { background: var(--code-bg); padding: 0 0.2em; }
.mathdiff .same { font-weight: bold; }
.mathdiff .layout { display: grid; grid-template-columns: minmax(0, 1fr) 19rem; gap: 2em;
  align-items: start; }
.mathdiff .index { position: sticky; top: 0; max-height: 100vh; overflow: auto;
  padding: 0 0.3em 1em 0; }
.mathdiff .index h2 { font-size: 1em; margin: 0.5em 0; }
.mathdiff .index ol { padding-left: 1.8em; margin: 0.5em 0; }
.mathdiff .index li a { display: block; padding: 0.1em 0; }
.mathdiff .filter { border: 1px solid var(--line); margin: 0.5em 0; padding: 0.2em 0.6em; }
.mathdiff .filter label { display: inline-flex; align-items: center; margin: 0.15em 0.8em 0.15em 0; }
@media (max-width: 60em) { .mathdiff .layout { display: block; }
  .mathdiff .index { position: static; max-height: none; } }
.mathdiff .entry { margin: 0 0 1.5em; padding-left: 0.8em; border-left: 6px solid var(--line);
  scroll-margin-top: 0.5em; }
.mathdiff .entry:focus { outline: 3px solid var(--focus); outline-offset: 2px; }
.mathdiff .entry h2 { font-size: 1.05em; margin: 0.2em 0 0.5em; }
.mathdiff .entry.added { border-left: 6px solid var(--ins-line); }
.mathdiff .entry.removed { border-left: 6px dashed var(--del-line); }
.mathdiff .entry.moved { border-left: 6px double var(--moved-line); }
.mathdiff .entry.changed { border-left: 6px double var(--mod-line); }
.mathdiff .entry.text { border-left: 6px dotted var(--mod-line); }
.mathdiff .entry.unchanged { border-left: 1px solid var(--line); margin: 0.5em 0;
  content-visibility: auto; contain-intrinsic-size: auto 5em; }
.mathdiff .entry.unchanged h2 { font-size: 1em; font-weight: normal; }
.mathdiff .run { margin: 0 0 1.5em; padding-left: 0.8em; border-left: 1px solid var(--line); }
.mathdiff .stub { margin: 0 0 1.5em; padding: 0.2em 0.8em; border-left: 6px double var(--moved-line);
  border-top: 1px dashed var(--moved-line); border-bottom: 1px dashed var(--moved-line); }
.mathdiff .stub a, .mathdiff .entry p a { display: inline-block; min-height: 24px; }
.mathdiff .kind { font-weight: bold; }
.mathdiff .note { border-left: 3px solid var(--mod-line); padding-left: 0.5em; }
.mathdiff .context { color: var(--quiet); font-style: italic; }
.mathdiff .texts { display: flex; gap: 1em 2em; flex-wrap: wrap; }
.mathdiff .texts > * { flex: 1 1 20em; min-width: 0; }
.mathdiff pre { white-space: pre-wrap; overflow-wrap: anywhere; background: var(--code-bg);
  padding: 0.4em; margin: 0.3em 0; }
.mathdiff pre .del, .mathdiff .texts .del { outline-width: 1px; padding: 0; }
.mathdiff pre .ins, .mathdiff .texts .ins { outline-width: 1px; padding: 0; }
.mathdiff.hide-changed .entry.changed, .mathdiff.hide-changed .index li.changed,
.mathdiff.hide-moved .entry.moved, .mathdiff.hide-moved .index li.moved,
.mathdiff.hide-moved .stub, .mathdiff.hide-added .entry.added,
.mathdiff.hide-added .index li.added, .mathdiff.hide-removed .entry.removed,
.mathdiff.hide-removed .index li.removed, .mathdiff.hide-text .entry.text,
.mathdiff.hide-text .index li.text { display: none; }
/* Forced colours drop backgrounds: the outlines' shapes and the strike keep the
   marks apart, the highlight takes the system's. */
@media (forced-colors: active) {
  .mathdiff .hl, .mathdiff .grp.hl, .mathdiff .ops li:focus, .mathdiff .ops li.hover {
    outline-color: Highlight; }
}
@media print {
  .mathdiff { padding: 0; }
  .mathdiff .layout { display: block; }
  .mathdiff .sides { display: block; position: static; }
  .mathdiff .side { max-height: none; }
  .mathdiff .side { overflow: visible; border-color: #000; margin: 0 0 1em; }
  .mathdiff math { font-size: 1.1em; }
  /* Long formulas wrap between the terms of their top row instead of being cut. */
  .mathdiff math[display="block"], .mathdiff math[display="block"] > mrow:only-child {
    display: flex; flex-wrap: wrap; align-items: baseline; }
  /* The changes only, each kept whole on a sheet where it fits. */
  .mathdiff .hint, .mathdiff .changes, .mathdiff .tools, .mathdiff .skip, .mathdiff .run,
  .mathdiff .source, .mathdiff .edge { display: none; }
  .mathdiff .entry, .mathdiff .stub { break-inside: avoid; }
}
)";

// Must stand after the body inside its .mathdiff element, because it runs when the parser reaches
// it and looks up the boxes and rows at once. Toggle, mouseenter and mouseleave do not bubble, so
// they are caught at the root in the capture phase. level clears its earlier padding before it
// measures, or the padding would add up at each resize; a row reaching 20px above its baseline
// beside one reaching 30px gets 10px more on top. The text must never contain a closing script
// tag, which would end the element early.
const char script[] = R"(
(() => {
  // The result this script belongs to: its parent, or where a host runs scripts
  // without telling which (a notebook), the last result not yet bound; once only.
  const here = document.currentScript;
  const root = here && here.parentElement && here.parentElement.matches('.mathdiff')
      ? here.parentElement : [...document.querySelectorAll('.mathdiff:not([data-bound])')].pop();
  if (!root || root.hasAttribute('data-bound')) return;
  root.setAttribute('data-bound', '');
  const page = root.hasAttribute('data-page');
  const byId = id => (id ? document.getElementById(id) : null);
  const shown = e => e.getClientRects().length > 0;
  const opOf = e => (e && e.closest ? e.closest('.ops li') : null);
  // A folded run holds its entries in a template, made live when it opens.
  const live = d => {
    const t = d.querySelector(':scope > template');
    if (t) t.replaceWith(t.content);
  };
  root.addEventListener('toggle', ev => {
    if (ev.target.matches && ev.target.matches('details.run') && ev.target.open) live(ev.target);
  }, true);
  // The element of id, made live first when a folded run holds it.
  const find = id => {
    if (!id) return null;
    const e = document.getElementById(id);
    if (e) return e;
    for (const t of root.querySelectorAll('details.run > template'))
      if (t.content.getElementById(id)) { live(t.parentElement); return document.getElementById(id); }
    return null;
  };
  // Opens the folded runs and entries that hold e.
  const unfold = e => {
    for (let d = e && e.closest('details'); d; d = d.parentElement.closest('details')) {
      live(d);
      d.open = true;
    }
  };
  const lit = new Set();
  let hovered = null, focused = null;
  const nodes = li => [li.dataset.s, li.dataset.t, li.dataset.at].map(byId).filter(e => e);
  // The nodes of the hovered and of the focused operation are lit, no others.
  const update = () => {
    const want = new Set();
    for (const li of [hovered, focused]) if (li) for (const e of nodes(li)) want.add(e);
    for (const e of [...lit]) if (!want.has(e)) { e.classList.remove('hl'); lit.delete(e); }
    for (const e of want) { e.classList.add('hl'); lit.add(e); }
  };
  // Into view inside its formula box only, so that lighting a node never moves the page.
  const inBox = e => {
    const box = e.closest('.side');
    if (!box) return;
    const b = box.getBoundingClientRect(), r = e.getBoundingClientRect();
    if (r.right > b.right) box.scrollLeft += r.right - b.right + 8;
    if (r.left < b.left) box.scrollLeft -= b.left - r.left + 8;
    if (r.bottom > b.bottom) box.scrollTop += r.bottom - b.bottom + 8;
    if (r.top < b.top) box.scrollTop -= b.top - r.top + 8;
  };
  root.addEventListener('mouseenter', ev => {
    const li = ev.target;
    if (!li.matches || !li.matches('.ops li')) return;
    hovered = li; li.classList.add('hover'); update(); nodes(li).forEach(inBox);
  }, true);
  root.addEventListener('mouseleave', ev => {
    const li = ev.target;
    if (!li.matches || !li.matches('.ops li')) return;
    if (hovered === li) hovered = null;
    li.classList.remove('hover'); update();
  }, true);
  // A focused operation stays in view with its entry; its formula boxes come into
  // view too where both fit, and its nodes into view inside their boxes.
  root.addEventListener('focusin', ev => {
    const li = opOf(ev.target);
    if (!li) return;
    focused = li; update();
    const ns = nodes(li);
    ns.forEach(inBox);
    const sides = li.closest('.entry, .mathdiff').querySelector('.sides');
    if (!sides) return;
    const s = sides.getBoundingClientRect(), l = li.getBoundingClientRect();
    if (getComputedStyle(sides).position === 'sticky') {
      if (l.top < s.bottom && l.bottom > s.top) scrollBy(0, l.top - s.bottom - 8);
    } else if (s.top < 0 && l.bottom - s.top + 8 <= innerHeight) {
      scrollBy(0, s.top - 8);
    } else if (s.bottom > innerHeight && s.bottom - l.top + 8 <= innerHeight) {
      scrollBy(0, s.bottom - innerHeight + 8);
    }
    ns.forEach(inBox);
  });
  root.addEventListener('focusout', ev => {
    const li = opOf(ev.target);
    if (li && focused === li) { focused = null; update(); }
  });
  // From change to change: each is focused and brought to the top of the view.
  const stops = () => {
    const entries = [...root.querySelectorAll('.entry:not(.unchanged)')];
    return (entries.length ? entries : [...root.querySelectorAll('.ops li')]).filter(shown);
  };
  const go = step => {
    const list = stops();
    if (!list.length) return;
    const a = document.activeElement;
    let i = list.findIndex(e => e === a || e.contains(a));
    if (i >= 0) {
      i = Math.min(Math.max(i + step, 0), list.length - 1);
    } else if (step > 0) {
      i = list.findIndex(e => e.getBoundingClientRect().top >= 0);
      if (i < 0) i = list.length - 1;
    } else {
      i = list.length - 1;
      while (i > 0 && list[i].getBoundingClientRect().top >= 0) --i;
    }
    const t = list[i];
    t.focus({preventScroll: true});
    t.scrollIntoView({block: 'start'});
  };
  (page ? document : root).addEventListener('keydown', ev => {
    if (ev.altKey || ev.ctrlKey || ev.metaKey || ev.defaultPrevented) return;
    const t = ev.target;
    if (t && (t.isContentEditable || /^(INPUT|TEXTAREA|SELECT)$/.test(t.tagName || ''))) return;
    const step = {n: 1, j: 1, p: -1, k: -1}[ev.key];
    if (step) { ev.preventDefault(); go(step); }
  });
  // Copies text: by the clipboard interface where the page may use it, else by a
  // selection copied the older way.
  const copyBySelection = text => {
    const t = document.createElement('textarea');
    t.value = text; root.append(t); t.select();
    try { document.execCommand('copy'); } finally { t.remove(); }
  };
  const copy = text => {
    if (navigator.clipboard && window.isSecureContext)
      navigator.clipboard.writeText(text).catch(() => copyBySelection(text));
    else
      copyBySelection(text);
  };
  root.addEventListener('click', ev => {
    const b = ev.target.closest && ev.target.closest('button, a[href^="#"]');
    if (!b || !root.contains(b)) return;
    if (b.dataset.go) go(+b.dataset.go);
    if (b.dataset.copy) { const e = byId(b.dataset.copy); if (e) copy(e.textContent); }
    if (b.hasAttribute('data-unfold')) {
      const open = b.getAttribute('aria-pressed') !== 'true';
      for (const d of root.querySelectorAll('details.run')) { if (open) live(d); d.open = open; }
      b.setAttribute('aria-pressed', String(open));
    }
    // A link into a folded run opens it, every time it is followed.
    if (b.localName === 'a') {
      const t = find(decodeURIComponent(b.getAttribute('href').slice(1)));
      if (!t) return;
      ev.preventDefault();
      unfold(t);
      t.scrollIntoView({block: 'start'});
      if (t.tabIndex >= 0 || t.hasAttribute('tabindex')) t.focus({preventScroll: true});
      if (page) history.pushState(null, '', b.getAttribute('href'));
    }
  });
  root.addEventListener('change', ev => {
    const k = ev.target.dataset && ev.target.dataset.kind;
    if (k) root.classList.toggle('hide-' + k, !ev.target.checked);
  });
  const reveal = () => {
    const t = location.hash && find(decodeURIComponent(location.hash.slice(1)));
    if (t && root.contains(t)) { unfold(t); t.scrollIntoView({block: 'start'}); }
  };
  if (page) { window.addEventListener('hashchange', reveal); reveal(); }
  // The marks scrolled out of a box, counted at its edge, for the boxes in view.
  const edge = box => {
    const label = box.querySelector('.edge');
    if (!label) return;
    const b = box.getBoundingClientRect();
    const from = b.left + box.clientLeft, to = from + box.clientWidth;
    const top = b.top + box.clientTop, bottom = top + box.clientHeight;
    let left = 0, right = 0, up = 0, down = 0;
    if (box.scrollWidth > box.clientWidth + 1 || box.scrollHeight > box.clientHeight + 1)
      for (const m of box.querySelectorAll('.del, .ins, .mod')) {
        const r = m.getBoundingClientRect();
        if (r.left >= to - 1) ++right; else if (r.right <= from + 1) ++left;
        else if (r.top >= bottom - 1) ++down; else if (r.bottom <= top + 1) ++up;
      }
    const n = k => k + (k === 1 ? ' change' : ' changes');
    label.textContent = [left ? '\u2190 ' + n(left) : '', right ? n(right) + ' \u2192' : '',
                         up ? n(up) + ' \u2191' : '', down ? n(down) + ' \u2193' : '']
        .filter(s => s).join(', ');
  };
  const seen = new Set();
  const watch = new IntersectionObserver(list => {
    for (const x of list) {
      if (!x.isIntersecting) { seen.delete(x.target); continue; }
      seen.add(x.target);
      edge(x.target);
    }
  });
  for (const box of root.querySelectorAll('.side')) {
    if (!box.querySelector('.edge')) continue;
    watch.observe(box);
    box.addEventListener('scroll', () => edge(box), {passive: true});
  }
  addEventListener('resize', () => seen.forEach(edge));
  // Printed, a formula still wider than its box once its top row wraps is scaled
  // down to fit: the formulas printed only (the changes), read all at once, then
  // written, so that the page is laid out once.
  const print = matchMedia('print');
  const zoomed = new Set();
  const fit = () => {
    for (const m of zoomed) m.style.zoom = '';
    zoomed.clear();
    if (!print.matches) return;
    const wide = [];
    for (const m of root.querySelectorAll('.side math')) {
      if (!shown(m)) continue;
      const box = m.parentElement, s = getComputedStyle(box);
      const room = box.clientWidth - parseFloat(s.paddingLeft) - parseFloat(s.paddingRight);
      if (m.scrollWidth > room) wide.push([m, room / m.scrollWidth]);
    }
    for (const [m, z] of wide) { m.style.zoom = z; zoomed.add(m); }
  };
  print.addEventListener('change', fit);
  if (print.matches) fit();
  // Side by side, the rows of two tables are drawn level: each pair of rows (by
  // their order) as tall as the taller, their baselines at one height, by padding
  // the cells of the shorter. Baselines are found by a zero-sized probe in a cell.
  const rowsOf = box => {
    const t = box.querySelector('math mtable');
    return t ? [...t.children].filter(r => r.localName === 'mtr') : [];
  };
  const padded = new Map();  // a .sides: the cells it padded
  const level = sides => {
    for (const c of padded.get(sides) || []) c.style.paddingTop = c.style.paddingBottom = '';
    padded.delete(sides);
    const boxes = sides.querySelectorAll(':scope > .side');
    if (boxes.length !== 2 || print.matches || !shown(sides)) return;
    const [a, b] = boxes;
    if (Math.abs(a.getBoundingClientRect().top - b.getBoundingClientRect().top) > 1) return;
    const ra = rowsOf(a), rb = rowsOf(b), n = Math.min(ra.length, rb.length);
    if (n < 2) return;
    const rows = [...ra.slice(0, n), ...rb.slice(0, n)];
    const probes = rows.map(r => {
      const cell = r.querySelector(':scope > mtd');
      if (!cell) return null;
      const p = document.createElementNS('http://www.w3.org/1998/Math/MathML', 'mspace');
      cell.appendChild(p);
      return p;
    });
    const got = rows.map((r, k) => {
      if (!probes[k]) return null;
      const q = r.getBoundingClientRect(), base = probes[k].getBoundingClientRect().top;
      const cells = [...r.querySelectorAll(':scope > mtd')].map(c => {
        const s = getComputedStyle(c);
        return [c, parseFloat(s.paddingTop), parseFloat(s.paddingBottom)];
      });
      return {up: base - q.top, down: q.bottom - base, cells};
    });
    for (const p of probes) if (p) p.remove();
    const mine = [];
    for (let i = 0; i < n; ++i) {
      const x = got[i], y = got[n + i];
      if (!x || !y) continue;
      const up = Math.max(x.up, y.up), down = Math.max(x.down, y.down);
      for (const r of [x, y])
        for (const [c, top, bottom] of r.cells) {
          c.style.paddingTop = top + up - r.up + 'px';
          c.style.paddingBottom = bottom + down - r.down + 'px';
          mine.push(c);
        }
    }
    padded.set(sides, mine);
    edge(a);
    edge(b);
  };
  const levelled = new Set();
  const near = new IntersectionObserver(list => {
    for (const x of list)
      if (x.isIntersecting && !levelled.has(x.target)) { levelled.add(x.target); level(x.target); }
  });
  for (const sides of root.querySelectorAll('.sides')) if (rowsOf(sides).length) near.observe(sides);
  const relevel = () => levelled.forEach(level);
  addEventListener('resize', relevel);
  print.addEventListener('change', relevel);
  if (document.fonts) document.fonts.ready.then(relevel);
})();
)";

// Builds a hash source for the content policy: the base64 of the SHA-256 digest, within the single
// quotes that the policy syntax requires. The browser hashes the exact text between the tags, so
// the argument has to be that text byte for byte, including the line break that each raw literal
// starts with. The hash is computed at run time, so an edit to the style or the script needs no
// constant updated by hand.
std::string hash_source(const std::string& text) { return "'sha256-" + base64(sha256(text)) + "'"; }

// Lower-case hexadecimal without leading zeros or a 0x: 255 gives ff and 0 gives 0. The length
// therefore varies, so a caller that joins the result to other digits needs a separator, as
// id_prefix has.
std::string hex(std::uint64_t v) {
  // A 64-bit value takes at most 16 digits and the terminating null, 17 bytes in all.
  char buf[20];
  // The cast makes the argument match %llx, since std::uint64_t is unsigned long on some platforms
  // and unsigned long long on others.
  std::snprintf(buf, sizeof buf, "%llx", static_cast<unsigned long long>(v));
  return buf;
}

}  // namespace

// Puts body between the style and the script, in the wrapper that form asks for. Title and body
// are inserted as they stand, so both must already be valid markup, with & and < in plain text
// escaped by the caller. The title is used by the page only; a fragment ignores it.
std::string framed(const std::string& title, const std::string& body, page_form form) {
  // The fragment leaves out page_style, whose html and body rules would restyle the host page, and
  // it sets no policy, since that belongs to the host's document. Without data-page the script
  // listens for keys on this element only and leaves the address and history alone. The script is
  // a direct child of the div because that is how it finds the result it belongs to; moved
  // elsewhere, it would fall back to the last result not yet bound.
  if (form == page_form::fragment)
    return "<div class=\"mathdiff\" lang=\"en\">\n<style>" + std::string(style) + "</style>\n" +
           body + "<script>" + script + "</script>\n</div>\n";
  // One string serves both the hash and the style element. If the two differed by a single byte,
  // the browser would refuse the style and show the page unstyled.
  std::string sheet = std::string(page_style) + style;
  // The policy comes before the style and the script because a policy in a meta element governs
  // only what follows it. It allows no loading from anywhere and just the one style and one script
  // whose hashes it lists. A body must therefore do without style attributes, inline event
  // handlers and external images, as the browser would block them; the script may still set
  // element.style, which the policy does not cover. The data-page attribute turns on the parts of
  // the script that use the address, the history and keys pressed anywhere in the document.
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
         "style-src " +
         hash_source(sheet) + "; script-src " + hash_source(script) +
         "; base-uri 'none'; form-action 'none'\">\n<title>mathdiff: " + title +
         "</title>\n<style>" + sheet +
         "</style>\n</head>\n<body>\n<main class=\"mathdiff\" "
         "data-page>\n" +
         body + "<script>" + script + "</script>\n</main>\n</body>\n</html>\n";
}

// Gives the text that goes before every id of one result, so that several fragments in one host
// page do not share ids. Each call for a fragment returns a new prefix, so call it once per result
// and use the same value for the ids and for whatever refers to them. With a run value of 0x1f,
// the first two calls give md1f-1- and md1f-2-.
std::string id_prefix(page_form form) {
  // A page is a document of its own, so its ids need no prefix and stay the same from run to run,
  // which keeps links into a saved page working.
  if (form == page_form::page) return {};
  // Random per process (pages saved from earlier runs may share a host page), then
  // counted.
  static const std::uint64_t run = [] {
    // Runs once per process: the initialization of a local static happens on the first call for a
    // fragment, and other threads wait for it.
    std::random_device r;
    // Each draw gives an unsigned int, commonly 32 bits, so two are joined to fill 64. The first
    // is widened before the shift, as shifting a 32-bit value by 32 is undefined. Draws of 1 and 2
    // give 0x100000002.
    std::uint64_t v = (static_cast<std::uint64_t>(r()) << 32) ^ r();
    // The clock is mixed in because the standard lets std::random_device be a deterministic
    // generator, which would give each process the same two draws.
    return v ^
           static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }();
  // Atomic, so that threads writing fragments at the same time get different numbers. It starts at
  // 0 and is incremented before use, so the first fragment is number 1.
  static std::atomic<std::uint64_t> count{0};
  // The hyphen between the two numbers keeps them apart: without it, run 1 with count 23 and run
  // 12 with count 3 would both read 123. The leading letters also let the id stand in a CSS
  // selector without escaping, which an id starting with a digit could not.
  return "md" + hex(run) + "-" + std::to_string(++count) + "-";
}

// Explains the marks with small live samples that carry the same classes as the marks in the
// formulas, so their look follows the style sheet by itself. The words beside them do not: they
// name the outline shapes and colours by hand, so a change to .del, .ins, .mod, .grp or the carets
// in the style has to be repeated here. The prefix is used for the id alone and must be the one
// the rest of the result uses.
std::string legend(const std::string& prefix) {
  // The characters outside ASCII are written as UTF-8 bytes in hex escapes. Such an escape takes
  // in every hex digit that follows it, so text starting with a digit or a letter from a to f has
  // to begin a new string literal after one.
  return "<div class=\"legend\" id=\"" + prefix +
         "legend\">"
         "<span><math><mi class=\"del\">x</mi></math> deleted: struck through, dashed "
         "outline (red)</span>"
         "<span><math><mi class=\"ins\">x</mi></math> inserted: solid outline (blue)</span>"
         "<span><math><mi class=\"mod\">x</mi></math> modified: double outline (amber)</span>"
         "<span><math><mrow class=\"del grp\"><mi>x</mi></mrow><mrow class=\"ins grp\">"
         "<mi>y</mi></mrow><mrow class=\"mod grp\"><mi>z</mi></mrow></math> "
         "a changed group: a thin dashed, solid or dotted outline around it; what it "
         "holds keeps its own marks</span>"
         "<span><math><mrow class=\"ins grp str\"><mi>x</mi></mrow></math> a change of "
         "structure alone (a row or style around what is kept): the same outline, grey"
         "</span>"
         "<span><math><mi>a</mi><mtext class=\"caret ins-at\">\xe2\x80\xb8</mtext><mi>b</mi>"
         "</math> where an insert goes, in the source; <math><mi>a</mi><mtext class=\"caret "
         "del-at\">\xe2\x90\xa3</mtext><mi>b</mi></math> where a delete was, in the "
         "target</span>"
         "<span><math><mtext class=\"ins inv\">\xe2\x80\xb9invisible times\xe2\x80\xba"
         "</mtext></math> a changed character no one can see, by its name</span>"
         "<span>The formulas' own colours (mathcolor, mathbackground) are not drawn, so "
         "that every colour is a mark.</span>"
         "</div>\n";
}

// Formats for reading, with at most six significant digits and no trailing zeros: 1.5 stays 1.5,
// 2.0 becomes 2, 0.7142857142857143 becomes 0.714286 and 1234567 becomes 1.23457e+06. The JSON
// report uses json_value::number instead, which keeps enough digits to read back the same double.
std::string number(double d) {
  // The longest results of %g, such as -1.23457e-308, take 13 characters, so 32 bytes leave ample
  // room.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", d);
  return buf;
}

// A lone hyphen is the customary command-line name for standard input and would say little as a
// heading. Any other title is returned unchanged and unescaped, so it still has to be escaped
// before it goes into markup.
std::string side_title(const std::string& title) { return title == "-" ? "standard input" : title; }
