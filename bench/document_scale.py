#!/usr/bin/env python3
"""Writes the document pairs the alignment is timed on, then times `mathdiff --all`
on each (best of 3, wall time and peak memory):

  wide     20,000 small distinct formulas a side, 1% removed, added, changed, moved
  similar  4,000 near-identical 200-token formulas a side, 40 of them changed
  cliff    8,193 formulas, one removed and one changed

Usage: document_scale.py MATHDIFF WORK_DIR
"""
import os
import random
import subprocess
import sys
import time

program, work = sys.argv[1], sys.argv[2]
os.makedirs(work, exist_ok=True)
rng = random.Random(1)
M = '<math xmlns="http://www.w3.org/1998/Math/MathML">'


def small(i):
    return (M + "<mi>x</mi><mo>+</mo><msup><mi>y</mi><mn>%d</mn></msup><mo>=</mo><mn>%d</mn>"
            "</math>" % (i % 97, i))


def long_formula(i, change=False):
    leaves = "".join("<mi>a</mi><mo>+</mo>" for _ in range(48))
    return M + leaves + "<mn>%d</mn><mo>=</mo><mn>%d</mn></math>" % (i, 7 if change else 5)


def write(name, formulas):
    path = os.path.join(work, name)
    with open(path, "w", encoding="utf-8") as f:
        f.write('<html xmlns="http://www.w3.org/1999/xhtml"><body>\n')
        f.write("\n".join("<p>%s</p>" % x for x in formulas))
        f.write("\n</body></html>\n")
    return path


cases = []
old = [small(i) for i in range(20000)]
new = list(old)
for k in sorted(rng.sample(range(20000), 200), reverse=True):
    del new[k]
for k in rng.sample(range(len(new)), 200):
    new[k] = new[k].replace("<mo>=</mo>", "<mo>&lt;</mo>")
for k in rng.sample(range(len(new)), 200):
    new.insert(rng.randrange(len(new)), new.pop(k))
for i in range(200):
    new.insert(rng.randrange(len(new)), small(100000 + i))
cases.append(("wide", write("wide-old.xhtml", old), write("wide-new.xhtml", new)))
old = [long_formula(i) for i in range(4000)]
new = [long_formula(i, i % 100 == 0) for i in range(4000)]
cases.append(("similar", write("similar-old.xhtml", old), write("similar-new.xhtml", new)))
old = [small(i) for i in range(8193)]
new = list(old)
new[5000] = new[5000].replace("<mo>=</mo>", "<mo>&lt;</mo>")
del new[100]
cases.append(("cliff", write("cliff-old.xhtml", old), write("cliff-new.xhtml", new)))

for name, a, b in cases:
    best = None
    for _ in range(3):
        start = time.monotonic()
        r = subprocess.run(["/usr/bin/time", "-f", "%M", program, "--all", a, b],
                           capture_output=True, check=False)
        took = time.monotonic() - start
        peak = int(r.stderr.decode().strip().splitlines()[-1])
        best = min(best or (took, peak), (took, peak))
    summary = r.stdout.decode().strip().splitlines()[-1] if r.stdout else r.stderr.decode()
    print(f"{name:8} {best[0]:.2f} s {best[1] // 1024} MB   {summary}")
