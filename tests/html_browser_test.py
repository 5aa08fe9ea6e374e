#!/usr/bin/env python3
"""Renders --html pages in headless Chromium and checks them from the rendered page.

A script injected into each page reads layout boxes and computed styles and writes
its findings into the DOM, which --dump-dom returns. Every marked node must be laid
out with non-zero size and carry the cues its legend entry shows; the operation list
must have one entry per operation of the report, each naming nodes that exist; the
page must load nothing from outside and run no script but its own. A page the
browser cannot lay out fails.

usage: html_browser_test.py MATHDIFF ROOT [--screenshot PNG]
"""
import html
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

TIME_LIMIT = 60

CHECKER = r"""
<script>
(() => {
  const MATHML = 'http://www.w3.org/1998/Math/MathML';
  const cues = e => {
    const s = getComputedStyle(e);
    return {decoration: s.textDecorationLine, outline: s.outlineStyle,
            bottom: s.borderBottomStyle, background: s.backgroundColor};
  };
  const out = {problems: [], marks: {source: {}, target: {}}, entries: 0,
               scripts: document.scripts.length,
               resources: performance.getEntriesByType('resource').length,
               pwned: window.pwned === undefined ? 0 : window.pwned};
  const legend = {};
  for (const cls of ['del', 'ins', 'mod']) {
    const e = document.querySelector('#legend .' + cls);
    if (!e) { out.problems.push('legend has no ' + cls); continue; }
    legend[cls] = cues(e);
  }
  // The cue each mark must show besides its colours.
  const cue = {del: c => c.decoration.includes('line-through') && c.outline === 'dashed',
               ins: c => c.bottom === 'solid', mod: c => c.outline === 'double'};
  for (const side of ['source', 'target']) {
    const box = document.getElementById(side);
    const math = box && box.querySelector('math');
    if (math) {
      // (It may have no size: a formula of empty mspaces has none.)
      if (getComputedStyle(math).display !== 'block math')
        out.problems.push(side + ' <math> is not laid out as MathML');
    }
    for (const e of (box ? box.querySelectorAll('[class]') : [])) {
      if (e.namespaceURI !== MATHML) continue;
      const cls = e.getAttribute('class');
      out.marks[side][cls] = (out.marks[side][cls] || 0) + 1;
      const r = e.getBoundingClientRect();
      const name = side + ' ' + e.localName + '#' + e.id + '.' + cls;
      if (!(r.width > 0 && r.height > 0)) out.problems.push(name + ' has no size');
      if (getComputedStyle(e).visibility !== 'visible') out.problems.push(name + ' is hidden');
      const c = cues(e), l = legend[cls];
      if (!l) { out.problems.push(name + ' has a mark the legend does not name'); continue; }
      for (const k of Object.keys(l))
        if (c[k] !== l[k]) out.problems.push(name + ' ' + k + ' ' + c[k] + ' not ' + l[k]);
      if (!cue[cls](c)) out.problems.push(name + ' lacks the cue of ' + cls);
    }
  }
  const entries = document.querySelectorAll('#ops li');
  out.entries = entries.length;
  for (const li of entries) {
    if (li.tabIndex !== 0) out.problems.push('entry not focusable: ' + li.textContent);
    for (const id of [li.dataset.s, li.dataset.t]) {
      if (!id) continue;
      const e = document.getElementById(id);
      if (!e) { out.problems.push('entry names no node: ' + id); continue; }
      const before = getComputedStyle(e).outlineWidth;
      li.dispatchEvent(new Event('focus'));
      const lit = e.classList.contains('hl') && getComputedStyle(e).outlineWidth !== before;
      li.dispatchEvent(new Event('blur'));
      if (!lit) out.problems.push('focus does not highlight ' + id);
    }
  }
  out.text = document.getElementById('source').textContent + '|' +
             document.getElementById('target').textContent;
  const pre = document.createElement('pre');
  pre.id = 'check-result';
  pre.textContent = JSON.stringify(out);
  document.body.appendChild(pre);
})();
</script>
"""


def browser():
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    sys.exit("FAIL: no chromium found (scripts/install-deps installs it)")


def browser_run(page_path, profile, extra):
    args = [browser(), "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--user-data-dir=" + profile]
    if os.geteuid() == 0:
        args.append("--no-sandbox")
    args += extra + ["file://" + page_path]
    return subprocess.run(args, capture_output=True, timeout=TIME_LIMIT)


def cases(root):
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
    # A formula compared with itself: the page says there is nothing to change.
    same = os.path.join(ex, "fraction-old.mml")
    found.append(("unchanged", [same, same], None))
    return found


def mathdiff(bin_, option, files, stdin_path):
    stdin = open(stdin_path, "rb") if stdin_path else subprocess.DEVNULL
    got = subprocess.run([bin_, option] + files, stdin=stdin, capture_output=True,
                         timeout=TIME_LIMIT)
    if got.returncode != 0:
        raise RuntimeError(got.stderr.decode("utf-8", "replace"))
    return got.stdout


def check_page(bin_, name, files, stdin_path, work):
    page = mathdiff(bin_, "--html", files, stdin_path).decode("utf-8")
    result = json.loads(mathdiff(bin_, "--json", files, stdin_path))
    problems = []
    if re.search(r"<(link|img|iframe|object|embed)\b|\ssrc=|url\(", page):
        problems.append("the page refers to an outside resource")
    checked = page.replace("</body>", CHECKER + "</body>")
    path = os.path.join(work, name + ".html")
    with open(path, "w", encoding="utf-8") as f:
        f.write(checked)
    got = browser_run(path, os.path.join(work, "profile-" + name), ["--dump-dom"])
    m = re.search(r'<pre id="check-result">(.*?)</pre>', got.stdout.decode("utf-8", "replace"),
                  re.S)
    if got.returncode != 0 or not m:
        return [f"the browser did not lay the page out (status {got.returncode})"]
    out = json.loads(html.unescape(m.group(1)))
    problems += out["problems"]
    ops = len(result["insert"]) + len(result["modify"]) + len(result["delete"])
    if out["entries"] != ops:
        problems.append(f"{out['entries']} entries for {ops} operations")
    want = {"source": {"del": len(result["delete"]), "mod": len(result["modify"])},
            "target": {"ins": len(result["insert"]), "mod": len(result["modify"])}}
    for side, counts in want.items():
        have = out["marks"][side]
        for cls, n in counts.items():
            if have.get(cls, 0) != n:
                problems.append(f"{side} has {have.get(cls, 0)} {cls} marks, not {n}")
        if set(have) - set(counts):
            problems.append(f"{side} has marks {sorted(set(have) - set(counts))}")
    if out["scripts"] != 2 or out["pwned"] or out["resources"]:
        problems.append("the page runs or loads something it must not")
    if ops == 0 and "nothing to change" not in page:
        problems.append("an unchanged pair does not say so")
    if name == "nasty.in":
        for text in ("<script>window.pwned=1</script>", "</math><b>bold</b>", "a&b", "'single'"):
            if text not in out["text"]:
                problems.append(f"label {text!r} is not shown as text")
    return problems


def screenshot(bin_, root, png, work):
    bin_, png = os.path.abspath(bin_), os.path.abspath(png)
    os.chdir(root)  # so that the page names the files as the README does
    page = mathdiff(bin_, "--html", ["examples/product-old.mml", "examples/product-new.mml"],
                    None)
    path = os.path.join(work, "screenshot.html")
    with open(path, "wb") as f:
        f.write(page)
    got = browser_run(path, os.path.join(work, "profile-shot"),
                      ["--screenshot=" + png, "--window-size=900,600",
                       "--hide-scrollbars"])
    if got.returncode != 0 or not os.path.exists(png):
        sys.exit("FAIL: no screenshot")


def main():
    bin_, root = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as work:
        if len(sys.argv) == 5 and sys.argv[3] == "--screenshot":
            screenshot(bin_, root, sys.argv[4], work)
            return 0
        failed = 0
        all_cases = cases(root)
        for name, files, stdin_path in all_cases:
            try:
                problems = check_page(bin_, name, files, stdin_path, work)
            except (RuntimeError, subprocess.TimeoutExpired, ValueError) as e:
                problems = [str(e)]
            if problems:
                failed += 1
                print(f"FAIL {name}:", *problems[:8], sep="\n  ")
            else:
                print(f"ok {name}")
        return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
