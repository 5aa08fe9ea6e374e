#!/usr/bin/env python3
"""Times the document diff page in headless Chromium: how long a page of N real
formulas takes to load (to its load event, and to its first full layout) and to
print (Page.printToPDF), at 1280x900.

usage: page_timing.py MATHDIFF CORPUS_EXPRESSIONS [N]    (N: 1500 by default)
The formulas are the corpus's well-formed ones, taken again from the start when N
is more than it holds, each numbered with an mtext "(k)" so that no two are the
same. The new version changes one token in every tenth formula, drops two, inserts
three and moves one; each figure is the best of three runs.
"""
import csv
import importlib.util
import os
import re
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

here = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location(
    "html_browser_test", os.path.join(here, "..", "tests", "html_browser_test.py"))
browser = importlib.util.module_from_spec(spec)
spec.loader.exec_module(browser)


def write_documents(expressions, count, old_path, new_path):
    with open(os.path.join(expressions, "index.tsv"), newline="", encoding="utf-8") as f:
        rows = [r for r in csv.DictReader(f, delimiter="\t") if 5 <= int(r["tokens"]) <= 300]
    found = []
    for r in rows:
        with open(os.path.join(expressions, r["id"] + ".mml"), encoding="utf-8") as f:
            text = re.sub(r"<\?xml[^>]*\?>", "", f.read()).strip()
        try:
            ET.fromstring(text)
        except ET.ParseError:
            continue
        found.append(re.sub(r"\s+id=\"[^\"]*\"", "", text, count=1))
    numbered = [re.sub(r"</((?:\w+:)?math)>\s*$", rf"<mtext>({k})</mtext></\1>",
                       found[k % len(found)]) for k in range(count + 3)]
    old = numbered[:count]
    new = []
    for i, t in enumerate(old):
        if i in (17, 120):
            continue
        if i % 10 == 3:
            t = re.sub(r"<mi>([^<]*)</mi>", r"<mi>\1q</mi>", t, count=1)
        new.append(t)
        if i in (50, 100, 150):
            new.append(numbered[count + i // 50 - 1])
    new.insert(count // 2, new.pop(200))
    for path, formulas in ((old_path, old), (new_path, new)):
        with open(path, "w", encoding="utf-8") as f:
            f.write('<html xmlns="http://www.w3.org/1999/xhtml">\n<body>\n' +
                    "\n".join(f"<p>Formula {i}:\n{t}\n</p>" for i, t in enumerate(formulas)) +
                    "\n</body>\n</html>\n")


def main():
    mathdiff, expressions = sys.argv[1], sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 1500
    with tempfile.TemporaryDirectory() as work:
        old, new = os.path.join(work, "old.xhtml"), os.path.join(work, "new.xhtml")
        write_documents(expressions, count, old, new)
        page = subprocess.run([mathdiff, "--html", "--all", old, new], capture_output=True,
                              timeout=120).stdout
        path = os.path.join(work, "page.html")
        with open(path, "wb") as f:
            f.write(page)
        b = browser.Chromium(os.path.join(work, "profile"))
        best = {}
        try:
            for _ in range(3):
                s = b.open(path, width=1280, height=900)
                got = {
                    "load event": b.evaluate(
                        s, "performance.getEntriesByType('navigation')[0].loadEventEnd"),
                    "laid out": b.evaluate(s, "(() => { document.body.getBoundingClientRect();"
                                              " return performance.now(); })()"),
                }
                t = time.monotonic()
                b.send("Page.printToPDF", {"printBackground": True}, s)
                got["printed"] = (time.monotonic() - t) * 1000
                for k, v in got.items():
                    best[k] = min(best.get(k, v), v)
                entries = b.evaluate(s, "[document.querySelectorAll('.entry').length + [...document"
                                        ".querySelectorAll('details.run > template')].reduce((n, t) =>"
                                        " n + t.content.querySelectorAll('.entry').length, 0),"
                                        " document.querySelectorAll('.entry:not(.unchanged)').length]")
        finally:
            b.close()
        print(f"{entries[0]} formulas, {entries[1]} changes, page {len(page) / 1e6:.1f} MB")
        for k, v in best.items():
            print(f"{k}: {v:.0f} ms")


if __name__ == "__main__":
    main()
