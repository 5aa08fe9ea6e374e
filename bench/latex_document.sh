#!/usr/bin/env bash
# Times mathdiff --latex --all on two versions of a generated paper of N formulas
# (default 1000): inline and display math, align and equation environments, the
# paper's own macros; the new version changes every tenth formula. One KaTeX run
# per document converts all of its formulas. Prints seconds, best of 3.
# Usage: bench/latex_document.sh [BUILD_DIR] [N]   (default: build, 1000)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
count=${2:-1000}
cmake --build "$build" --target mathdiff >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work" "$count" <<'PY'
import sys
work, count = sys.argv[1], int(sys.argv[2])
kinds = [
    lambda i, c: f"Let $x_{{{i}}} \\in \\R^{{{c}}}$ be given.",
    lambda i, c: f"\\begin{{equation}}\\label{{e{i}}}\n  \\sum_{{k=1}}^{{{c}}} \\frac{{a_k}}{{k+{i}}} = \\abs{{b_{{{i}}}}}\n\\end{{equation}}",
    lambda i, c: f"\\begin{{align}}\n  f_{{{i}}}(x) &= \\int_0^{{{c}}} e^{{-t x}}\\,dt \\\\\n  &\\le \\norm{{x}}^{{{c}}} \\nonumber\n\\end{{align}}",
    lambda i, c: f"\\[ \\Pr[X_{{{i}}} > {c}] \\le \\mathbb{{E}}[X]/{c} \\]",
]
preamble = ("\\documentclass{article}\n\\usepackage{amsmath,mathtools}\n"
            "\\newcommand{\\R}{\\mathbb{R}}\n\\DeclarePairedDelimiter{\\abs}{\\lvert}{\\rvert}\n"
            "\\newcommand{\\norm}[1]{\\lVert #1 \\rVert}\n\\begin{document}\n")
for name, changed in (("old", False), ("new", True)):
    with open(f"{work}/{name}.tex", "w") as f:
        f.write(preamble)
        for i in range(count):
            c = 2 + (1 if changed and i % 10 == 0 else 0)
            f.write(kinds[i % len(kinds)](i, c) + "\n\nSome text between, 5\\% of it.\n")
        f.write("\\end{document}\n")
PY
python3 - "$build/mathdiff" "$work" "$count" <<'PY'
import subprocess, sys, time
binary, work, count = sys.argv[1], sys.argv[2], sys.argv[3]
best = None
for _ in range(3):
    start = time.monotonic()
    out = subprocess.run([binary, "--latex", "--all", f"{work}/old.tex", f"{work}/new.tex"],
                         capture_output=True, text=True, check=True).stdout
    t = time.monotonic() - start
    best = t if best is None else min(best, t)
changed = sum(1 for line in out.splitlines() if line.startswith("Formula "))
print(f"{count} formulas a side, {changed} changed: {best:.2f} s (best of 3); "
      f"{out.splitlines()[-1]}")
PY
