#!/usr/bin/env python3
"""Renders the diff pages in headless Chromium and checks them from the rendered page.

Chromium is driven through its DevTools protocol on a pipe. For the --html page of
every example and of a few corpus pairs, and for a sample document diff page: every
marked node is laid out with non-zero size and carries the cues its legend entry
shows (a changed group only a thin outline); every unchanged node is plain (its
colour, nothing painted through it); one entry per operation, each highlighting
nodes that exist and bringing them into view, the highlight staying while the entry
has focus; nothing loads from outside and no script runs but the page's own (one
planted in the page is refused); the page fits a phone's width; printed, every
formula fits its box; an mfenced is drawn as the row it stands for; axe-core finds
no serious or critical accessibility violation. On document pages, changes first: on
a 1,500-formula page at 1280x900 the first change is on the first screen, the keys
n, p (j, k), the buttons, the skip link and Tab lead from change to change, the
filter and the print view hold (load and print times are reported, not tested);
styled letters, edge counts, replaced formulas, carets, sources, dark and forced
colours, a LaTeX pair through KaTeX, and two results in one notebook-like page.
Each document entry shows the sentence around its formula; side by side, the two
boxes of a pair are level, and so are the rows of two tables.

usage: html_browser_test.py MATHDIFF ROOT [--document-sample EXE] [--corpus DIR]
       html_browser_test.py MATHDIFF ROOT --screenshot PNG [--document-sample EXE
                            --document-screenshot PNG]   (the README's pictures)
axe-core is read from $MATHDIFF_AXE, else from where scripts/install-deps puts it.
"""
import argparse
import base64
import json
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time

TIME_LIMIT = 60
PLANTED = "<script>window.pwned=1</script>"
# Real pairs of the shared corpus with many operations (nested inserted rows).
CORPUS_PAIRS = ("0004", "0342")


class Chromium:
    """Headless Chromium driven through the DevTools protocol on fds 3 and 4."""

    def __init__(self, profile):
        path = next((p for p in map(shutil.which, ("chromium", "chromium-browser")) if p), None)
        if not path:
            sys.exit("FAIL: no chromium found (scripts/install-deps installs it)")
        to_child, self._w = os.pipe()
        self._r, from_child = os.pipe()
        args = [path, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--user-data-dir=" + profile, "--remote-debugging-pipe"]
        if os.geteuid() == 0:
            args.append("--no-sandbox")
        args.append("about:blank")

        def fds():  # the pipe ends as fds 3 (commands in) and 4 (answers out)
            a, b = os.dup(to_child), os.dup(from_child)
            os.dup2(a, 3)
            os.dup2(b, 4)
            os.set_inheritable(3, True)
            os.set_inheritable(4, True)

        self.proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL, preexec_fn=fds, close_fds=False)
        os.close(to_child)
        os.close(from_child)
        self._buf = b""
        self._id = 0
        self._events = []

    def send(self, method, params=None, session=None):
        self._id += 1
        msg = {"id": self._id, "method": method, "params": params or {}}
        if session:
            msg["sessionId"] = session
        os.write(self._w, json.dumps(msg).encode() + b"\0")
        while True:
            m = self._next()
            if m.get("id") == self._id:
                if "error" in m:
                    raise RuntimeError(f"{method}: {m['error']}")
                return m.get("result", {})
            self._events.append(m)

    def _wait_event(self, method, session):
        for i, m in enumerate(self._events):
            if m.get("method") == method and m.get("sessionId") == session:
                return self._events.pop(i)
        while True:
            m = self._next()
            if m.get("method") == method and m.get("sessionId") == session:
                return m
            self._events.append(m)

    def _next(self):
        deadline = time.monotonic() + TIME_LIMIT
        while b"\0" not in self._buf:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self._r], [], [], left)[0]:
                raise TimeoutError("the browser did not answer in time")
            chunk = os.read(self._r, 1 << 20)
            if not chunk:
                raise RuntimeError("the browser ended")
            self._buf += chunk
        msg, self._buf = self._buf.split(b"\0", 1)
        return json.loads(msg)

    def open(self, path, width=1000, height=700, mobile=False, media=None):
        """A new tab showing the file at path; returns its session."""
        self._events = []
        target = self.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        s = self.send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        self.send("Page.enable", session=s)
        self.send("Emulation.setFocusEmulationEnabled", {"enabled": True}, s)
        self.send("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": mobile}, s)
        if media:
            self.send("Emulation.setEmulatedMedia", {"media": media}, s)
        self.send("Page.navigate", {"url": "file://" + path}, s)
        self._wait_event("Page.loadEventFired", s)
        return s

    def evaluate(self, session, expression):
        r = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                           "awaitPromise": True}, session)
        if "exceptionDetails" in r:
            raise RuntimeError("script failed: " + json.dumps(r["exceptionDetails"])[:400])
        return r["result"].get("value")

    def close(self):
        try:
            self.send("Browser.close")
            self.proc.wait(timeout=10)
        except (RuntimeError, TimeoutError, OSError, subprocess.TimeoutExpired):
            self.proc.kill()
            self.proc.wait()
        os.close(self._r)
        os.close(self._w)


# Run in the page: marks, plain unchanged nodes, entries. Returns what it found.
CHECK = r"""
(() => {
  const MATHML = 'http://www.w3.org/1998/Math/MathML';
  const problems = [];
  const cues = e => {
    const s = getComputedStyle(e);
    return {decoration: s.textDecorationLine, outline: s.outlineStyle, bottom: s.borderBottomStyle,
            background: s.backgroundColor, color: s.color};
  };
  const kinds = ['del', 'ins', 'mod', 'del.grp', 'ins.grp', 'mod.grp', 'caret.ins-at', 'caret.del-at'];
  const legend = {};
  for (const k of kinds) {
    const e = document.querySelector('#legend .' + k);
    if (e) legend[k] = cues(e); else problems.push('legend has no ' + k);
  }
  // The cue each mark shows besides its colours; no underline (a minus would read as =).
  const cue = {del: c => c.decoration.includes('line-through') && c.outline === 'dashed',
               ins: c => c.outline === 'solid' && c.decoration === 'none' && c.bottom === 'none',
               mod: c => c.outline === 'double',
               'del.grp': c => c.outline === 'dashed', 'ins.grp': c => c.outline === 'solid',
               'mod.grp': c => c.outline === 'dotted',
               'caret.ins-at': c => c.outline === 'solid', 'caret.del-at': c => c.outline === 'dashed'};
  const plain = getComputedStyle(document.querySelector('.mathdiff')).color;
  document.querySelectorAll('details').forEach(d => d.open = true);
  const boxes = [...document.querySelectorAll('.side')];
  const marks = {};
  for (const box of boxes) {
    if (box.tabIndex !== 0) problems.push(box.id + ' scrolls but is not focusable');
    const math = box.querySelector('math');
    if (math && !getComputedStyle(math).display.includes('math'))
      problems.push(box.id + ' <math> is not laid out as MathML');
    const count = marks[box.id] = {};
    for (const e of box.querySelectorAll('*')) {
      if (e.namespaceURI !== MATHML || e.localName === 'math') continue;
      const cls = e.getAttribute('class');
      const name = box.id + ' ' + e.localName + '#' + e.id + '.' + cls;
      if (cls) {
        // A quiet group (structure alone) and a named invisible character are marked as
        // their kind is.
        const kind = cls.split(' ').filter(k => k !== 'str' && k !== 'inv').join('.');
        count[kind] = (count[kind] || 0) + 1;
        const r = e.getBoundingClientRect();
        if (!(r.width > 0 && r.height > 0) && !(kind.startsWith('caret') && e.closest('.replaced')))
          problems.push(name + ' has no size');
        if (getComputedStyle(e).visibility !== 'visible') problems.push(name + ' is hidden');
        const c = cues(e), l = legend[kind];
        if (!l) { problems.push(name + ' has a mark the legend does not name'); continue; }
        if (e.closest('.replaced') && kind.startsWith('caret')) {
          if (r.width) problems.push(name + ' marks a place in a replaced formula');
          continue;
        }
        if (e.closest('.replaced')) {
          // Shown side by side, unmarked: no cage of outlines.
          if (c.outline !== 'none') problems.push(name + ' is outlined in a replaced formula');
          continue;
        }
        for (const k of Object.keys(l))
          if (c[k] !== l[k]) problems.push(name + ' ' + k + ' ' + c[k] + ' not ' + l[k]);
        if (!cue[kind](c)) problems.push(name + ' lacks the cue of ' + kind);
        if (kind.endsWith('grp') && parseFloat(getComputedStyle(e).outlineWidth) > 1)
          problems.push(name + ' is outlined thickly');
      } else if (!e.closest('[mathcolor],[mathbackground]')) {
        // Unchanged: its own colour, and nothing painted over or through it.
        if (getComputedStyle(e).color !== plain) problems.push(name + ' unchanged but coloured');
        for (let a = e; a && a !== box; a = a.parentElement) {
          const t = getComputedStyle(a);
          if (t.backgroundColor !== 'rgba(0, 0, 0, 0)' || t.textDecorationLine !== 'none') {
            problems.push(name + ' unchanged but styled by ' + a.localName + '.' + a.getAttribute('class'));
            break;
          }
        }
      }
    }
  }
  const within = (e, b) => {
    const r = e.getBoundingClientRect(), o = b.getBoundingClientRect();
    return r.right > o.left && r.left < o.right && r.bottom > o.top && r.top < o.bottom;
  };
  const inView = e => {
    const r = e.getBoundingClientRect();
    return r.bottom > 0 && r.top < innerHeight && r.right > 0 && r.left < innerWidth;
  };
  const home = () => { for (const b of boxes) b.scrollLeft = b.scrollTop = 0; scrollTo(0, 0); };
  const entries = [...document.querySelectorAll('.ops li')];
  for (const li of entries) {
    const what = 'entry "' + li.textContent + '"';
    if (li.tabIndex !== 0) problems.push(what + ' is not focusable');
    const ids = [li.dataset.s, li.dataset.t].filter(id => id);
    const nodes = ids.map(id => document.getElementById(id));
    if (!ids.length || nodes.some(n => !n)) { problems.push(what + ' names no node'); continue; }
    const lit = () => nodes.every(n => n.classList.contains('hl'));
    const dark = () => nodes.every(n => !n.classList.contains('hl'));
    const before = nodes.map(n => getComputedStyle(n).outlineWidth);
    home();
    li.focus();
    if (!lit() || nodes.some((n, i) => getComputedStyle(n).outlineWidth === before[i]))
      problems.push('focus does not highlight ' + ids);
    if (!nodes.every(n => within(n, n.closest('.side')) && inView(n)))
      problems.push('focus does not bring ' + ids + ' into view');
    if (!inView(li)) problems.push('focus takes ' + what + ' out of view');
    li.dispatchEvent(new MouseEvent('mouseenter'));
    li.dispatchEvent(new MouseEvent('mouseleave'));
    if (!lit()) problems.push('the mouse leaving ends the highlight of focused ' + ids);
    li.blur();
    if (!dark()) problems.push('blur leaves ' + ids + ' highlighted');
    home();
    li.dispatchEvent(new MouseEvent('mouseenter'));
    if (!lit()) problems.push('hover does not highlight ' + ids);
    if (!nodes.every(n => within(n, n.closest('.side'))))
      problems.push('hover does not bring ' + ids + ' into view in its box');
    li.dispatchEvent(new MouseEvent('mouseleave'));
    if (!dark()) problems.push('the mouse leaving leaves ' + ids + ' highlighted');
  }
  home();
  const meta = document.querySelector('meta[http-equiv="Content-Security-Policy"]');
  return {problems, marks, entries: entries.length, scripts: document.scripts.length,
          resources: performance.getEntriesByType('resource').length,
          pwned: window.pwned === undefined ? 0 : 1,
          policy: meta ? meta.content : '',
          viewport: !!document.querySelector('meta[name="viewport"]'),
          main: !!document.querySelector('main'),
          text: boxes.map(b => b.id + ':' + b.textContent).join('|'),
          summary: (document.getElementById('summary') || {}).textContent || ''};
})()
"""

AXE_RUN = r"""
axe.run(document, {resultTypes: ['violations']}).then(r => r.violations
  .filter(v => v.impact === 'serious' || v.impact === 'critical')
  .map(v => v.impact + ' ' + v.id + ': ' + v.nodes.slice(0, 3).map(n => n.target.join(' ')).join(', ')))
"""


def axe_source():
    path = os.environ.get("MATHDIFF_AXE") or os.path.join(
        os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"),
        "mathdiff", "npm", "node_modules", "axe-core", "axe.min.js")
    if not os.path.isfile(path):
        sys.exit(f"FAIL: no axe-core at {path} (scripts/install-deps installs it)")
    with open(path, encoding="utf-8") as f:
        return f.read()


def mathdiff(bin_, options, files, stdin_path, cwd=None):
    stdin = open(stdin_path, "rb") if stdin_path else subprocess.DEVNULL
    got = subprocess.run([bin_] + options + files, stdin=stdin, capture_output=True,
                         timeout=TIME_LIMIT, cwd=cwd)
    if got.returncode not in (0, 1):
        raise RuntimeError(got.stderr.decode("utf-8", "replace"))
    return got.stdout


def write(work, name, page):
    path = os.path.join(work, name + ".html")
    with open(path, "w", encoding="utf-8") as f:
        f.write(page)
    return path


def common_problems(page, out, axe, b, session):
    """What every page must hold to: resources, scripts, policy, landmarks, axe."""
    problems = list(out["problems"])
    if re.search(r"<(link|img|iframe|object|embed)\b|\ssrc=|url\(", page):
        problems.append("the page refers to an outside resource")
    if out["scripts"] != 2 or out["pwned"] or out["resources"]:
        problems.append("the page runs or loads something it must not")
    if "unsafe-inline" in out["policy"] or "script-src 'sha256-" not in out["policy"]:
        problems.append("the policy allows scripts by more than their hash: " + out["policy"])
    if not out["viewport"] or not out["main"]:
        problems.append("no viewport or no <main>")
    if re.search(r"\d\.\d{7,}", out["summary"] + page):
        problems.append("a number with more digits than the text report shows")
    b.evaluate(session, axe)
    b.evaluate(session, "(document.querySelector('[data-unfold]') || {click() {}}).click();"
                        "document.querySelectorAll('details').forEach(d => d.open = true)")
    problems += b.evaluate(session, AXE_RUN)
    return problems


def check_pair(b, axe, bin_, name, files, stdin_path, work):
    page = mathdiff(bin_, ["--html"], files, stdin_path).decode("utf-8")
    result = json.loads(mathdiff(bin_, ["--json"], files, stdin_path))
    report = mathdiff(bin_, [], files, stdin_path).decode("utf-8", "replace")
    s = b.open(write(work, name, page.replace("</body>", PLANTED + "</body>")))
    out = b.evaluate(s, CHECK)
    problems = common_problems(page, out, axe, b, s)
    ops = len(result["insert"]) + len(result["modify"]) + len(result["delete"])
    if out["entries"] != ops:
        problems.append(f"{out['entries']} entries for {ops} operations")
    want = {"source": {"del": len(result["delete"]), "mod": len(result["modify"])},
            "target": {"ins": len(result["insert"]), "mod": len(result["modify"])}}
    for side, counts in want.items():
        have = out["marks"].get(side, {})
        for cls, n in counts.items():
            got = have.get(cls, 0) + have.get(cls + ".grp", 0)
            if got != n:
                problems.append(f"{side} has {got} {cls} marks, not {n}")
        extra = {k.split(".")[0] for k in have} - set(counts) - {"caret"}
        if extra:
            problems.append(f"{side} has marks {sorted(extra)}")
    cost = re.search(r"Edit Cost is: (\S+)", report).group(1)
    if f"Edit cost {cost}," not in out["summary"]:
        problems.append(f"the page's cost is not the report's {cost}: {out['summary']}")
    if ops == 0 and "nothing to change" not in page:
        problems.append("an unchanged pair does not say so")
    if stdin_path and ("Source: source" in page or "standard input" not in page):
        problems.append("standard input is not named so")
    if name == "nasty.in":
        for text in ("<script>window.pwned=1</script>", "</math><b>bold</b>", "a&b", "'single'"):
            if text not in out["text"]:
                problems.append(f"label {text!r} is not shown as text")
    return problems


def check_document(b, axe, sample, work, argv=None):
    page = subprocess.run(argv or [sample], capture_output=True, check=True,
                          timeout=TIME_LIMIT).stdout.decode("utf-8")
    path = write(work, "document", page.replace("</body>", PLANTED + "</body>"))
    s = b.open(path)
    found = b.evaluate(s, r"""(() => {
      const links = [...document.querySelectorAll('nav.changes a')].map(a => a.getAttribute('href'));
      // Folded runs hold their entries in templates, made live when opened.
      const templates = [...document.querySelectorAll('details.run > template')];
      const entries = [...document.querySelectorAll('.entry')].concat(
          templates.flatMap(t => [...t.content.querySelectorAll('.entry')]));
      const changes = entries.filter(e => !e.classList.contains('unchanged'));
      const kinds = {};
      for (const e of entries) for (const k of e.classList) if (k !== 'entry') kinds[k] = (kinds[k] || 0) + 1;
      const n = k => +document.getElementById('n-' + k).textContent;
      const problems = [];
      if (links.join() !== changes.map(e => '#' + e.id).join())
        problems.push('the index links to ' + links.length + ' entries, not to the ' + changes.length + ' changes');
      for (const h of links) if (!document.getElementById(h.slice(1))) problems.push('link to nothing: ' + h);
      for (const k of ['changed', 'moved', 'added', 'removed', 'unchanged'])
        if ((kinds[k] || 0) !== n(k)) problems.push(k + ': ' + (kinds[k] || 0) + ' entries, summary says ' + n(k));
      for (const e of entries) {
        const drawn = e.querySelectorAll('math').length, marked = e.querySelectorAll('math [class]').length;
        if (e.classList.contains('text')) {
          if (drawn || !e.querySelector('.texts .del, .texts .ins')) problems.push(e.id + ' is not drawn as a text change');
          continue;
        }
        if (!drawn) problems.push(e.id + ' draws no formula');
        if (e.classList.contains('changed') && (drawn !== 2 || !marked)) problems.push(e.id + ' is not drawn as a change');
        if (!e.classList.contains('changed') && marked) problems.push(e.id + ' is marked but did not change');
        const run = e.closest('details.run') || templates.find(t => t.content.contains(e));
        if (e.classList.contains('unchanged') && (!run || (run.open && run.localName === 'details')))
          problems.push(e.id + ' is not folded');
        if (e.classList.contains('moved')) {
          if ((e.querySelector('h2').textContent.match(/formula \d+ \(line \d+\)/g) || []).length !== 2)
            problems.push(e.id + ' does not name both places');
          // Marked at its old place too, linked both ways.
          const stub = document.getElementById(e.id + '-from');
          if (!stub || !stub.querySelector('a[href="#' + e.id + '"]') || !/moved to formula \d+/.test(stub.textContent)
              || !e.querySelector('a[href="#' + e.id + '-from"]'))
            problems.push(e.id + ' is not marked at its old place');
        }
      }
      const t = templates.find(t => t.content.querySelector('.entry'));
      const folded = t ? t.content.querySelector('.entry') : null;
      const closed = t ? t.parentElement : null;
      if (closed) { closed.id = closed.id || 'run-tested'; location.hash = '#' + folded.id; }
      return {problems, closed: closed ? closed.id : ''};
    })()""")
    time.sleep(0.2)  # the hashchange event
    problems = found["problems"]
    if found["closed"] and not b.evaluate(s, f"document.getElementById('{found['closed']}').open"):
        problems.append("a link to a collapsed entry does not open it")
    b.evaluate(s, "document.querySelector('[data-unfold]').click()")
    out = b.evaluate(s, CHECK)
    if "\u03bb(L(B))\u2264d" not in out["text"]:
        problems.append("the fences of an mfenced are not drawn: " + out["text"][:200])
    return problems + common_problems(page, out, axe, b, s)


def all_documents(bin_, work):
    """The command line of --html --all on two versions of a document with a formula
    of every kind: unchanged (with fences), changed, moved, added and removed."""
    m = '<math xmlns="http://www.w3.org/1998/Math/MathML">'
    fenced = (m + "<mi>&#955;</mi><mfenced><mrow><mi>L</mi><mfenced><mi>B</mi></mfenced>"
              "</mrow></mfenced><mo>&#8804;</mo><mi>d</mi></math>")
    sum_ = m + "<msup><mi>x</mi><mn>%d</mn></msup><mo>+</mo><mi>y</mi><mo>+</mo><mi>z</mi></math>"
    frac = m + "<mfrac><mi>p</mi><mi>q</mi></mfrac><mo>-</mo><mn>1</mn></math>"
    gone = m + "<msqrt><mi>r</mi></msqrt></math>"
    new = m + "<munderover><mo>&#8721;</mo><mi>i</mi><mi>n</mi></munderover><mi>i</mi></math>"
    docs = []
    for name, formulas in (("old", [fenced, sum_ % 2, frac, gone]),
                           ("new", [frac, fenced, sum_ % 3, new])):
        path = os.path.join(work, name + ".xhtml")
        with open(path, "w", encoding="utf-8") as f:
            f.write('<html xmlns="http://www.w3.org/1999/xhtml"><body>\n' +
                    "\n".join("<p>%s</p>" % x for x in formulas) + "\n</body></html>\n")
        docs.append(path)
    return [bin_, "--html", "--all", *docs]


def check_fences(b, bin_, work):
    """An mfenced compared with itself is drawn as the row it stands for."""
    m = '<math xmlns="http://www.w3.org/1998/Math/MathML" display="block">'
    fenced = (m + "<mi>&#955;</mi><mfenced><mrow><mi>L</mi><mfenced><mi>B</mi></mfenced></mrow>"
              "</mfenced><mo>&#8804;</mo><mi>d</mi><mfenced open='[' separators=';'>"
              "<mi>a</mi><mi>b</mi></mfenced></math>")
    rows = (m + "<mi>&#955;</mi><mrow><mo fence='true' form='prefix'>(</mo><mrow><mi>L</mi><mrow>"
            "<mo fence='true' form='prefix'>(</mo><mi>B</mi><mo fence='true' form='postfix'>)</mo>"
            "</mrow></mrow><mo fence='true' form='postfix'>)</mo></mrow><mo>&#8804;</mo><mi>d</mi>"
            "<mrow><mo fence='true' form='prefix'>[</mo><mi>a</mi><mo separator='true'>;</mo>"
            "<mi>b</mi><mo fence='true' form='postfix'>)</mo></mrow></math>")
    src = os.path.join(work, "fenced.mml")
    with open(src, "w", encoding="utf-8") as f:
        f.write(fenced)
    page = write(work, "fenced", mathdiff(bin_, ["--html"], [src, src], None).decode("utf-8"))
    ref = write(work, "rows", "<!DOCTYPE html><html lang=en><title>r</title><style>math "
                "{ font-size: 1.6em; }</style><body>" + rows)
    # The extent of the formula's children, whatever the width of its box.
    box = ("(() => { const m = document.querySelector('%s math');"
           " const r = [...m.children].map(c => c.getBoundingClientRect());"
           " return [m.textContent, Math.max(...r.map(x => x.right)) - Math.min(...r.map(x => x.left)),"
           " Math.max(...r.map(x => x.bottom)) - Math.min(...r.map(x => x.top))]; })()")
    got = b.evaluate(b.open(page), box % "#source")
    want = b.evaluate(b.open(ref), box % "body")
    if got[0] != want[0] or abs(got[1] - want[1]) > 0.5 or abs(got[2] - want[2]) > 0.5:
        return [f"mfenced drawn as {got}, its rows as {want}"]
    return []


def check_phone_and_print(b, bin_, root, wide, work):
    """A long path wraps on a 375 px phone; printed, every formula fits its box."""
    problems = []
    deep = os.path.join(work, "a-directory-with-a-rather-long-name-" * 6)
    os.makedirs(deep)
    files = []
    for k in ("old", "new"):
        files.append(os.path.join(deep, f"product-{k}.mml"))
        shutil.copy(os.path.join(root, "examples", f"product-{k}.mml"), files[-1])
    page = write(work, "phone", mathdiff(bin_, ["--html"], files, None).decode("utf-8"))
    s = b.open(page, width=375, height=700, mobile=True)
    w = b.evaluate(s, "[innerWidth, document.documentElement.scrollWidth]")
    if w[0] != 375 or w[1] > 375:
        problems.append(f"on a 375 px phone the page is {w[1]} px wide in a {w[0]} px view")
    files, stdin_path = wide
    page = write(work, "print", mathdiff(bin_, ["--html"], files, stdin_path).decode("utf-8"))
    s = b.open(page, width=700, height=900, media="print")
    cut = b.evaluate(s, r"""[...document.querySelectorAll('.side')].filter(box => {
        const m = box.querySelector('math'), s = getComputedStyle(box);
        const room = box.clientWidth - parseFloat(s.paddingLeft) - parseFloat(s.paddingRight);
        return m && m.getBoundingClientRect().width > room + 1;
      }).map(box => box.id).concat(
        [...document.querySelectorAll('.hint')].filter(e => e.offsetParent).map(() => 'hint'))""")
    if cut:
        problems.append(f"printed, these are cut or shown: {cut}")
    return problems


def press(b, session, key):
    """A real key press (n, p, Tab, Enter...) sent to the page."""
    code = {"Tab": 9, "Enter": 13}.get(key) or ord(key.upper())
    name = key if len(key) > 1 else "Key" + key.upper()
    text = "\r" if key == "Enter" else (key if len(key) == 1 else "")
    b.send("Input.dispatchKeyEvent", {"type": "keyDown", "key": key, "code": name, "text": text,
                                      "windowsVirtualKeyCode": code}, session)
    b.send("Input.dispatchKeyEvent", {"type": "keyUp", "key": key, "code": name,
                                      "windowsVirtualKeyCode": code}, session)


def click(b, session, selector):
    """A real click at the middle of the first element selector finds, in view."""
    x, y = b.evaluate(session, f"""(() => {{ const e = document.querySelector({json.dumps(selector)});
        e.scrollIntoView({{block: 'center'}}); const r = e.getBoundingClientRect();
        return [r.left + Math.min(r.width / 2, 20), r.top + r.height / 2]; }})()""")
    for t in ("mousePressed", "mouseReleased"):
        b.send("Input.dispatchMouseEvent", {"type": t, "x": x, "y": y, "button": "left",
                                            "clickCount": 1}, session)


FOCUSED = """(() => { const a = document.activeElement, r = a.getBoundingClientRect();
  const e = a.closest('.entry');
  return [a.id, e ? e.id : '', r.top >= -1 && r.top < innerHeight && r.bottom > 0]; })()"""

AXE_WCAG22 = r"""
axe.run(document, {runOnly: {type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa',
                                                  'wcag22aa']}, resultTypes: ['violations']})
  .then(r => r.violations.filter(v => v.impact === 'serious' || v.impact === 'critical')
  .map(v => v.impact + ' ' + v.id + ': ' + v.nodes.slice(0, 3).map(n => n.target.join(' ')).join(', ')))
"""


def long_documents(work, count=1500):
    """Two versions of an XHTML document of count formulas, one a line: the first
    change at formula 300, then one every 50, one added, one removed, one moved."""
    m = '<math xmlns="http://www.w3.org/1998/Math/MathML" display="block">'

    def formula(i, tail=""):
        return (m + f"<msup><mi>x</mi><mn>{i}</mn></msup><mo>+</mo><mfrac><mi>a</mi><mrow>"
                f"<mi>b</mi><mo>&#8722;</mo><mn>{i % 97}</mn></mrow></mfrac>{tail}</math>")
    old = [formula(i) for i in range(count)]
    new = list(old)
    for i in range(300, count, 50):
        new[i] = formula(i, "<mo>+</mo><msqrt><mi>c</mi></msqrt>")
    new.insert(1000, m + "<mi>&#8477;</mi><mo>=</mo><mi>y</mi></math>")  # added
    del new[1200]  # removed
    new.insert(900, new.pop(420))  # moved
    docs = []
    for name, formulas in (("long-old", old), ("long-new", new)):
        path = os.path.join(work, name + ".xhtml")
        with open(path, "w", encoding="utf-8") as f:
            f.write('<html xmlns="http://www.w3.org/1999/xhtml"><body>\n' +
                    "\n".join(f"<p>Formula {k}: {x}</p>" for k, x in enumerate(formulas)) +
                    "\n</body></html>\n")
        docs.append(path)
    return docs


def check_changes_first(b, bin_, axe, work, timings):
    """On a 1,500-formula document at 1280x900: the first change on the first screen;
    n, n, p (and j, k, the buttons, the skip link) go from change to change, each
    focused and in view; Tab reaches the first change in a few stops; the filter hides
    a kind; activating an operation keeps its entry in view; axe-core's WCAG 2.2 A/AA
    rules (target size included) find nothing serious. Load and print times are
    measured and reported, not tested."""
    problems = []
    page = mathdiff(bin_, ["--html", "--all"], long_documents(work), None).decode("utf-8")
    path = write(work, "long", page)
    s = b.open(path, width=1280, height=900)
    timings["load (ms, to the load event)"] = round(b.evaluate(
        s, "performance.getEntriesByType('navigation')[0].loadEventEnd"))
    timings["load (ms, to the page laid out)"] = round(b.evaluate(
        s, "(() => { document.body.getBoundingClientRect(); return performance.now(); })()"))
    ids = b.evaluate(s, "[...document.querySelectorAll('.entry:not(.unchanged)')].map(e => e.id)")
    if len(ids) < 20:
        return [f"only {len(ids)} changes on the long page"]
    top = b.evaluate(s, f"document.getElementById('{ids[0]}').getBoundingClientRect().top")
    if not 0 <= top < 900 - 60:
        problems.append(f"the first change is at y = {top}, not on the first screen")
    got = []
    for key in "nnp":
        press(b, s, key)
        got.append(b.evaluate(s, FOCUSED))
    for key in "jk":
        press(b, s, key)
        got.append(b.evaluate(s, FOCUSED))
    want = [ids[0], ids[1], ids[0], ids[1], ids[0]]
    if [g[0] for g in got] != want or not all(g[2] for g in got):
        problems.append(f"n n p j k focus {got}, not {want} each in view")
    b.evaluate(s, "document.querySelector('[data-go=\"1\"]').click()")
    if b.evaluate(s, FOCUSED)[0] != ids[1]:
        problems.append("the next-change button does not go to the next change")
    # Tab from the top: the skip link first, then the first change in a few stops.
    s = b.open(path, width=1280, height=900)
    stops = []
    for _ in range(8):
        press(b, s, "Tab")
        stops.append(b.evaluate(s, FOCUSED))
        if stops[-1][1] == ids[0]:
            break
    if stops[-1][1] != ids[0] or len(stops) > 6:
        problems.append(f"Tab reaches the first change after {len(stops)} stops: {stops}")
    s = b.open(path, width=1280, height=900)
    press(b, s, "Tab")
    press(b, s, "Enter")
    if b.evaluate(s, FOCUSED)[:1] != [ids[0]]:
        problems.append("the skip link does not lead to the first change")
    # The filter: without changed formulas, the others stay.
    hidden = b.evaluate(s, r"""(() => {
      document.querySelector('input[data-kind="changed"]').click();
      const gone = k => [...document.querySelectorAll('.entry.' + k)].every(e => !e.getClientRects().length);
      const r = [gone('changed'), gone('added'), gone('moved')];
      document.querySelector('input[data-kind="changed"]').click();
      return r.concat([gone('changed')]); })()""")
    if hidden != [True, False, False, False]:
        problems.append(f"the filter hides changed, added, moved, then changed: {hidden}")
    # An operation clicked stays in view with its entry; its nodes come into view.
    with_ops = b.evaluate(s, "[...document.querySelectorAll('.entry')].filter(e => e.querySelector('.ops li')).map(e => e.id)")
    far = with_ops[len(with_ops) // 2]
    click(b, s, f"#{far} .ops li")
    state = b.evaluate(s, r"""(() => {
      const li = document.activeElement, r = li.getBoundingClientRect();
      const lit = [...document.querySelectorAll('.hl')];
      return [li.matches('.ops li'), li.closest('.entry').id, r.top >= 0 && r.bottom <= innerHeight,
              lit.length > 0 && lit.every(n => { const q = n.getBoundingClientRect();
                return q.bottom > 0 && q.top < innerHeight; })]; })()""")
    if state != [True, far, True, True]:
        problems.append(f"a clicked operation of {far}: focused, entry, in view, nodes in view = {state}")
    b.evaluate(s, axe)
    problems += b.evaluate(s, AXE_WCAG22)
    # Printed: the changes only, timed.
    s = b.open(path, width=1280, height=900)
    t = time.monotonic()
    pdf = b.send("Page.printToPDF", {"printBackground": True}, s)["data"]
    timings["print (ms, Page.printToPDF)"] = round((time.monotonic() - t) * 1000)
    timings["printed sheets"] = base64.b64decode(pdf).count(b"/Type /Page") - base64.b64decode(pdf).count(b"/Type /Pages")
    b.send("Emulation.setEmulatedMedia", {"media": "print"}, s)
    printed = b.evaluate(s, r"""[[...document.querySelectorAll('.entry.unchanged')].filter(e => e.getClientRects().length).length,
      [...document.querySelectorAll('.entry:not(.unchanged)')].filter(e => !e.getClientRects().length).length,
      getComputedStyle(document.querySelector('.entry.changed')).breakInside]""")
    if printed != [0, 0, "avoid"]:
        problems.append(f"printed: unchanged shown, changes left out, entry break = {printed}")
    return problems


def check_cues(b, bin_, work, axe):
    """Every cue true: a styled letter drawn as the letter compared; marks scrolled out
    of a box counted at its edge; a formula that shares little with the other shown
    as replaced; the source of both with what differs; dark and forced colours keep
    the marks apart (and in dark mode axe-core finds nothing serious either)."""
    problems = []
    m = '<math xmlns="http://www.w3.org/1998/Math/MathML">'
    pairs = {
        "styled": (m + '<mi mathvariant="double-struck">R</mi></math>', m + "<mi>R</mi></math>"),
        "wide": (m + "<mrow>" + "".join(f"<mi>x</mi><mo>+</mo><mn>{k}</mn><mo>+</mo>" for k in range(60))
                 + "<mi>y</mi></mrow></math>",
                 m + "<mrow>" + "".join(f"<mi>x</mi><mo>+</mo><mn>{k}</mn><mo>+</mo>" for k in range(60))
                 + "<mi>z</mi><mo>-</mo><mi>w</mi></mrow></math>"),
        "replaced": (m + "<mfrac><mi>a</mi><mi>b</mi></mfrac><mo>+</mo><mi>c</mi></math>",
                     m + "<msqrt><mn>1</mn><mo>-</mo><msup><mi>t</mi><mn>2</mn></msup></msqrt>"
                     "<mo>&#8290;</mo><mi>d</mi><mi>u</mi></math>"),
    }
    paths = {}
    for name, (old, new) in pairs.items():
        files = []
        for side, text in (("old", old), ("new", new)):
            files.append(os.path.join(work, f"cue-{name}-{side}.mml"))
            with open(files[-1], "w", encoding="utf-8") as f:
                f.write(text)
        paths[name] = write(work, "cue-" + name, mathdiff(bin_, ["--html"], files, None).decode())
    s = b.open(paths["styled"])
    text = b.evaluate(s, "[document.querySelector('#source math').textContent, "
                         "document.querySelector('#target math').textContent]")
    if text != ["\u211d", "R"]:
        problems.append(f"double-struck R against R is drawn as {text}")
    s = b.open(paths["wide"], width=700)
    time.sleep(0.3)  # the edge counts follow the boxes coming into view
    edge = b.evaluate(s, r"""(() => { const box = document.getElementById('target');
      const b = box.getBoundingClientRect(), to = b.left + box.clientLeft + box.clientWidth;
      const out = [...box.querySelectorAll('.ins, .del, .mod')].filter(m => m.getBoundingClientRect().left >= to - 1).length;
      return [out, box.querySelector('.edge').textContent]; })()""")
    if not edge[0] or edge[1] != f"{edge[0]} change{'s' if edge[0] > 1 else ''} \u2192":
        problems.append(f"marks out of view and the box's edge: {edge}")
    s = b.open(paths["replaced"])
    got = b.evaluate(s, r"""(() => { const r = document.querySelector('.sides.replaced');
      const marks = r ? [...r.querySelectorAll('.del, .ins, .mod')] : [];
      const src = document.querySelector('details.source');
      return [!!r, marks.length > 0 && marks.every(e => getComputedStyle(e).outlineStyle === 'none'),
              /Replaced: .*similarity/.test(document.body.textContent),
              !!src && src.querySelectorAll('pre').length === 2 && src.querySelectorAll('button[data-copy]').length === 2,
              !!document.querySelector('mtext.inv')]; })()""")
    if got != [True, True, True, True, True]:
        problems.append(f"replaced pair: side by side, unmarked, noted, sources, invisible named = {got}")
    # The copy button copies that side's source as it is.
    b.send("Browser.grantPermissions", {"permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
    b.evaluate(s, "document.querySelector('details.source').open = true")
    click(b, s, "button[data-copy$='dst-text']")
    time.sleep(0.2)
    copied = b.evaluate(s, "navigator.clipboard.readText()")
    if copied != b.evaluate(s, "document.getElementById('dst-text').textContent") or "<msqrt>" not in copied:
        problems.append(f"the copy button copied {copied[:80]!r}")
    for features in ([{"name": "prefers-color-scheme", "value": "dark"}],
                     [{"name": "forced-colors", "value": "active"}]):
        s = b.open(paths["wide"])
        b.send("Emulation.setEmulatedMedia", {"features": features}, s)
        got = b.evaluate(s, r"""(() => { const st = k => getComputedStyle(document.querySelector('#legend .' + k));
          const bg = getComputedStyle(document.querySelector('.mathdiff')).backgroundColor;
          return [st('del').outlineStyle, st('ins').outlineStyle, st('mod').outlineStyle,
                  st('del').textDecorationLine, bg]; })()""")
        dark = features[0]["value"] == "dark"
        if dark:
            b.evaluate(s, axe)
            problems += b.evaluate(s, AXE_WCAG22)
        lum = sum(int(c) for c in re.findall(r"\d+", got[4])[:3])
        if got[:4] != ["dashed", "solid", "double", "line-through"] or (dark and lum > 150):
            problems.append(f"with {features[0]['name']}: {got}")
    return problems


def check_latex(b, bin_, work):
    """A LaTeX document pair through the real converter: styled letters drawn as
    compared, a formula KaTeX cannot convert marked with its reason and its change
    shown as a TeX text diff, not as marks."""
    docs = []
    for name, power, last in (("old", 2, 1), ("new", 3, 2)):
        docs.append(os.path.join(work, f"paper-{name}.tex"))
        with open(docs[-1], "w", encoding="utf-8") as f:
            f.write("\\documentclass{article}\n\\begin{document}\n"
                    f"First $\\mathbf{{x}}^{power} \\in \\mathbb{{R}}$ and\n"
                    f"\\[ \\frac{{a}}{{b}} \\left( z + {last} \\]\nthen $y$.\n\\end{{document}}\n")
    s = b.open(write(work, "latex", mathdiff(bin_, ["--latex", "--html", "--all"], docs, None).decode()))
    got = b.evaluate(s, r"""(() => {
      const [first, second] = [...document.querySelectorAll('.entry.changed')];
      const raw = second ? second.querySelector('details.source') : null;
      return [first ? first.querySelector('[id$=source] math').textContent : '',
              second ? [...second.querySelectorAll('.note')].map(n => n.textContent).join(' ') : '',
              !!raw && raw.open && raw.querySelector('pre .del').textContent + raw.querySelector('pre .ins').textContent,
              second ? [...second.querySelectorAll('.side .mod, .side .del, .side .ins')]
                         .every(e => getComputedStyle(e).outlineStyle === 'none') : false]; })()""")
    problems = []
    if "\U0001d431" not in got[0] or "\u211d" not in got[0]:
        problems.append(f"\\mathbf{{x}} and \\mathbb{{R}} are drawn as {got[0]!r}")
    if "could not be converted" not in got[1] or "right" not in got[1]:
        problems.append(f"the unconverted formula's note: {got[1]!r}")
    if got[2] != "12" or not got[3]:
        problems.append(f"the unconverted change as a TeX diff (1 to 2), unmarked: {got[2:]}")
    return problems


def python_fragments(bin_, root):
    """Two results' _repr_html_ from the Python module built beside the program (none
    when it was not built)."""
    package = os.path.join(os.path.dirname(os.path.abspath(bin_)), "python")
    if not os.path.isdir(os.path.join(package, "mathdiff")):
        return []
    code = ("import json, pathlib, sys, mathdiff\n"
            "ex = pathlib.Path(sys.argv[1]) / 'examples'\n"
            "r = [mathdiff.diff(ex / f'{n}-old.mml', ex / f'{n}-new.mml') for n in ('product', 'fraction')]\n"
            "print(json.dumps([x._repr_html_() for x in r]))\n")
    got = subprocess.run([sys.executable, "-c", code, root], capture_output=True, check=True,
                         timeout=TIME_LIMIT, env=dict(os.environ, PYTHONPATH=package))
    return json.loads(got.stdout)


def check_notebook(b, sample, work, fragments=()):
    """Two results in one notebook-like page (the sample document twice, and two
    results' _repr_html_ from the Python module): the host's own h1 keeps its size,
    and an operation of the second lights only the second's nodes."""
    problems = []
    for frags in ([subprocess.run([sample, "--fragment"], capture_output=True, check=True,
                                  timeout=TIME_LIMIT).stdout.decode("utf-8") for _ in range(2)],
                  list(fragments)):
        if frags:
            problems += notebook_problems(b, frags, work)
    return problems


def notebook_problems(b, frags, work):
    host = ("<!DOCTYPE html><html lang=en><head><meta charset=utf-8><title>notebook</title></head>"
            "<body><h1 id=host>Notebook</h1><div class=cell>" + frags[0] +
            "</div><div class=cell>" + frags[1] + "</div></body></html>")
    s = b.open(write(work, "notebook", host))
    got = b.evaluate(s, r"""(() => {
      const roots = [...document.querySelectorAll('.mathdiff')];
      const h1 = getComputedStyle(document.getElementById('host')).fontSize;
      // A host that runs a result's script again (in place, or without telling where)
      // binds nothing twice.
      const again = document.createElement('script');
      again.textContent = roots[1].querySelector('script').textContent;
      roots[1].append(again);
      (0, eval)(again.textContent);
      const li = roots[1].querySelector('.ops li');
      li.dispatchEvent(new MouseEvent('mouseenter'));
      const lit = [...document.querySelectorAll('.hl')];
      const where = lit.map(e => roots.indexOf(e.closest('.mathdiff')));
      li.dispatchEvent(new MouseEvent('mouseleave'));
      const unfold = roots[1].querySelector('[data-unfold]');
      if (unfold) {
        unfold.click();  // bound twice, it would open and fold again
        if (unfold.getAttribute('aria-pressed') !== 'true') return ['bound twice'];
      }
      roots[1].querySelector('.side').focus();
      return [roots.length, h1, lit.length > 0 && where.every(k => k === 1),
              new Set([...document.querySelectorAll('[id]')].map(e => e.id)).size ===
                document.querySelectorAll('[id]').length]; })()""")
    problems = []
    if got != [2, "32px", True, True]:
        problems.append(f"two fragments, host h1, only the second lit, ids unique = {got}")
    press(b, s, "n")
    where = b.evaluate(s, "[...document.querySelectorAll('.mathdiff')].indexOf(document.activeElement.closest('.mathdiff'))")
    if where != 1:
        problems.append(f"n in the second fragment moved focus to fragment {where}")
    return problems


def check_context(b, bin_, work):
    """Each entry of a document page shows the sentence around its formula, escaped."""
    m = '<math xmlns="http://www.w3.org/1998/Math/MathML">'
    docs = []
    for name, x in (("old", "<mi>a</mi>"), ("new", "<mi>b</mi>")):
        docs.append(os.path.join(work, f"context-{name}.xhtml"))
        with open(docs[-1], "w", encoding="utf-8") as f:
            f.write('<html xmlns="http://www.w3.org/1999/xhtml"><body>\n<p>First. Let ' + m + x +
                    "</math> be &lt;b&gt;real&lt;/b&gt;. Then more.</p>\n<p>Alone " + m +
                    "<mn>1</mn></math></p>\n</body></html>\n")
    page = mathdiff(bin_, ["--html", "--all"], docs, None).decode("utf-8")
    s = b.open(write(work, "context", page))
    got = b.evaluate(s, r"""(() => { const run = document.querySelector('details.run');
      if (run) { run.open = true; run.dispatchEvent(new Event('toggle')); }
      return [...document.querySelectorAll('.entry')].map(e => {
        const c = e.querySelector('.context');
        return [e.classList[1], c ? c.textContent : null, c ? c.children.length : 0]; }); })()""")
    want = [["changed", "Let [formula] be <b>real</b>.", 0], ["unchanged", "Alone [formula]", 0]]
    return [] if got == want else [f"entries and their context: {got}, not {want}"]


def check_rows(b, bin_, corpus, work):
    """Side by side at 1280x900 the two boxes of a pair have one top and one height,
    and the rows of two tables are level: each pair of rows has one top, one height
    and one baseline (on a table whose rows differ in height, and on corpus pair
    0453, where they drifted apart)."""
    m = '<math xmlns="http://www.w3.org/1998/Math/MathML" display="block"><mtable>'
    rows = {"old": ["<mi>x</mi>", "<mfrac><mi>a</mi><mi>b</mi></mfrac>", "<mn>1</mn>"],
            "new": ["<mfrac><mi>x</mi><msqrt><mi>y</mi></msqrt></mfrac>", "<mi>a</mi>",
                    "<msup><mn>2</mn><mn>3</mn></msup>"]}
    files = []
    for name, cells in rows.items():
        files.append(os.path.join(work, f"rows-{name}.mml"))
        with open(files[-1], "w", encoding="utf-8") as f:
            f.write(m + "".join(f"<mtr><mtd>{c}</mtd></mtr>" for c in cells) + "</mtable></math>")
    pages = {"rows": mathdiff(bin_, ["--html"], files, None)}
    if corpus:
        pages["0453"] = mathdiff(bin_, ["--html"], [], os.path.join(corpus, "pairs", "0453.in"))
    problems = []
    for name, page in pages.items():
        s = b.open(write(work, "rows-" + name, page.decode("utf-8")), width=1280, height=900)
        time.sleep(0.3)  # the rows are levelled as their pair comes into view
        got = b.evaluate(s, r"""(() => {
          const boxes = ['source', 'target'].map(id => document.getElementById(id));
          const r = boxes.map(x => x.getBoundingClientRect());
          const rows = boxes.map((x, k) => [...x.querySelector('mtable').children].map(row => {
            const p = document.createElementNS('http://www.w3.org/1998/Math/MathML', 'mspace');
            row.querySelector('mtd').appendChild(p);
            const q = row.getBoundingClientRect(), base = p.getBoundingClientRect().top;
            p.remove();
            return [q.top - r[k].top, q.height, base - r[k].top].map(Math.round); }));
          return {tops: r.map(q => Math.round(q.top)), heights: r.map(q => Math.round(q.height)),
                  rows}; })()""")
        if got["tops"][0] != got["tops"][1] or got["heights"][0] != got["heights"][1]:
            problems.append(f"{name}: the boxes' tops {got['tops']} and heights {got['heights']}")
        src, dst = got["rows"]
        if len(src) < 3 or len(dst) < 3:
            problems.append(f"{name}: {len(src)} and {len(dst)} rows found")
        off = [(k, a, c) for k, (a, c) in enumerate(zip(src, dst))
               if any(abs(x - y) > 1 for x, y in zip(a, c))]
        if off:
            problems.append(f"{name}: rows not level (row, [top, height, baseline] each side): {off[:3]}")
    return problems


def cases(root, corpus):
    ex, pages = os.path.join(root, "examples"), os.path.join(root, "testdata", "pages")
    found = [("tokens.in", [], os.path.join(ex, "tokens.in"))]
    for name in sorted(os.listdir(ex)):
        m = re.match(r"(.*)-old\.(mml|html)$", name)
        if m:
            new = os.path.join(ex, f"{m.group(1)}-new.{m.group(2)}")
            found.append((m.group(1), [os.path.join(ex, name), new], None))
    for a, b in (("0051", "0052"), ("0089", "0090"), ("0221", "0222")):
        found.append((a + "-" + b, [os.path.join(pages, a + ".mml"),
                                    os.path.join(pages, b + ".mml")], None))
    for name in sorted(os.listdir(pages)):
        if name.endswith(".in"):
            found.append((name, [], os.path.join(pages, name)))
    if corpus:
        for n in CORPUS_PAIRS:
            found.append(("corpus-" + n, [], os.path.join(corpus, "pairs", n + ".in")))
    # A formula compared with itself: the page says there is nothing to change.
    same = os.path.join(ex, "fraction-old.mml")
    found.append(("unchanged", [same, same], None))
    return found


def screenshot(page, png, work, height):
    b = Chromium(os.path.join(work, "profile-shot"))
    try:
        s = b.open(write(work, "screenshot", page), width=900, height=height)
        data = b.send("Page.captureScreenshot", {"format": "png"}, s)["data"]
    finally:
        b.close()
    with open(png, "wb") as f:
        f.write(base64.b64decode(data))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("mathdiff")
    ap.add_argument("root")
    ap.add_argument("--document-sample")
    ap.add_argument("--corpus", default="")
    ap.add_argument("--screenshot")
    ap.add_argument("--document-screenshot", default="doc/document-page.png")
    a = ap.parse_args()
    with tempfile.TemporaryDirectory() as work:
        if a.screenshot:
            # Files named as the README names them.
            page = mathdiff(os.path.abspath(a.mathdiff), ["--html"],
                            ["examples/product-old.mml", "examples/product-new.mml"], None,
                            cwd=a.root).decode("utf-8")
            screenshot(page, a.screenshot, work, 640)
            if a.document_sample:
                page = subprocess.run([a.document_sample], capture_output=True, check=True,
                                      timeout=TIME_LIMIT).stdout.decode("utf-8")
                screenshot(page, a.document_screenshot, work, 900)
            return 0
        corpus = a.corpus if a.corpus and os.path.isdir(os.path.join(a.corpus, "pairs")) else ""
        axe = axe_source()
        b = Chromium(os.path.join(work, "profile"))
        failed = 0
        all_cases = cases(a.root, corpus)
        wide = next(((f, s) for n, f, s in all_cases if n == "corpus-0004"),
                    ([], os.path.join(a.root, "testdata", "pages", "pair-0111.in")))
        checks = [(name, lambda n=name, f=files, s=stdin_path:
                   check_pair(b, axe, a.mathdiff, n, f, s, work))
                  for name, files, stdin_path in all_cases]
        checks.append(("fences", lambda: check_fences(b, a.mathdiff, work)))
        checks.append(("phone and print",
                       lambda: check_phone_and_print(b, a.mathdiff, a.root, wide, work)))
        if a.document_sample:
            checks.append(("document page", lambda: check_document(b, axe, a.document_sample, work)))
            checks.append(("notebook fragments", lambda: check_notebook(
                b, a.document_sample, work, python_fragments(a.mathdiff, a.root))))
        timings = {}
        checks.append(("changes first, from change to change",
                       lambda: check_changes_first(b, a.mathdiff, axe, work, timings)))
        checks.append(("every cue true", lambda: check_cues(b, a.mathdiff, work, axe)))
        checks.append(("LaTeX document", lambda: check_latex(b, a.mathdiff, work)))
        checks.append(("the sentence around each formula",
                       lambda: check_context(b, a.mathdiff, work)))
        checks.append(("rows level side by side",
                       lambda: check_rows(b, a.mathdiff, corpus, work)))
        checks.append(("document page of --html --all",
                       lambda: check_document(b, axe, None, work,
                                              all_documents(a.mathdiff, work))))
        try:
            for name, check in checks:
                try:
                    problems = check()
                except (RuntimeError, TimeoutError, subprocess.SubprocessError, ValueError) as e:
                    problems = [str(e)]
                if problems:
                    failed += 1
                    print(f"FAIL {name}:", *problems[:8], sep="\n  ")
                else:
                    print(f"ok {name}")
        finally:
            b.close()
        for what, value in timings.items():
            print(f"measured on the 1,500-formula page: {what} {value}")
        if not a.document_sample:
            print("FAIL: no document page was checked (--document-sample)")
            failed += 1
        return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
