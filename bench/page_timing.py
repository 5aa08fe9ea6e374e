#!/usr/bin/env python3
"""Times the document diff page in headless Chromium: how long a page of N real
formulas takes to load (to its load event, and to its first full layout) and to
print (Page.printToPDF), at 1280x900.

usage: page_timing.py MATHDIFF CORPUS_EXPRESSIONS [N]    (N: 1500 by default)
The two versions come from bench/make_document.py (one token changed in every tenth
formula, two dropped, three inserted); each figure is the best of three runs.
"""
import importlib.util
import os
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location(
    "html_browser_test", os.path.join(here, "..", "tests", "html_browser_test.py"))
browser = importlib.util.module_from_spec(spec)
spec.loader.exec_module(browser)


def main():
    mathdiff, expressions = sys.argv[1], sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 1500
    with tempfile.TemporaryDirectory() as work:
        old, new = os.path.join(work, "old.xhtml"), os.path.join(work, "new.xhtml")
        subprocess.run([sys.executable, os.path.join(here, "make_document.py"), expressions,
                        str(count), old, new], check=True, timeout=120)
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
