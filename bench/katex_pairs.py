#!/usr/bin/env python3
"""Operation counts with and without --normalise between each corpus expression
that carries its TeX (an application/x-tex annotation) and KaTeX's conversion of
that TeX. Usage:
    python3 bench/katex_pairs.py MATHDIFF CORPUS"""
import glob
import html
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile

TEX = re.compile(r'<annotation[^>]*encoding="application/x-tex"[^>]*>(.*?)</annotation>', re.S)


def tokens(binary, args):
    done = subprocess.run([binary, "--tokens"] + args, capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        return None
    return done.stdout.split("\n")  # source, target, lines


def count(binary, src, dst):
    feed = src[0] + "\n" + dst[1] + "\n" + src[2] + "\n"
    done = subprocess.run([binary, "--json"], input=feed, capture_output=True, text=True, timeout=600)
    return json.loads(done.stdout)["count"] if done.returncode == 0 else None


def main():
    binary, corpus = sys.argv[1], sys.argv[2]
    before, after, skipped = [], [], 0
    with tempfile.TemporaryDirectory() as tmp:
        for path in sorted(glob.glob(corpus + "/expressions/*.mml")):
            found = TEX.search(open(path, encoding="utf-8", errors="replace").read())
            if not found:
                continue
            tex = os.path.join(tmp, "f.tex")
            with open(tex, "w") as f:
                f.write(html.unescape(found.group(1)))
            counts = []
            for opts in ([], ["--normalise"]):
                file_side = tokens(binary, opts + [path, path])
                katex_side = tokens(binary, opts + ["--latex", tex, tex])
                if file_side is None or katex_side is None:
                    break
                counts.append(count(binary, file_side, katex_side))
            if len(counts) != 2 or None in counts:
                skipped += 1
                continue
            before.append(counts[0])
            after.append(counts[1])
    print("| expressions | ops before | ops after | median before | median after | equal before | equal after |")
    print("| --- | --- | --- | --- | --- | --- | --- |")
    print("| %d | %d | %d | %g | %g | %d | %d |" % (len(before), sum(before), sum(after),
          statistics.median(before), statistics.median(after), before.count(0), after.count(0)))
    print("skipped (KaTeX or the file refused): %d" % skipped)


main()
