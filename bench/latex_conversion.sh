#!/usr/bin/env bash
# The share of a LaTeX document's formulas that convert by structure (the rest are
# compared as TeX text, each with a "cannot convert" note). Each DOCUMENT is read with
# its own packages (beside it, or on TEXINPUTS); prints per document and in all:
# formulas, formulas compared as TeX text, and the share converted.
# Usage: bench/latex_conversion.sh MATHDIFF DOCUMENT...
set -euo pipefail
bin=$1
shift
total=0 failed=0
for doc in "$@"; do
  out=$("$bin" --latex --all "$doc" "$doc" 2>&1 || true)
  n=$(printf '%s\n' "$out" | sed -n 's/^\([0-9][0-9]*\) formulas unchanged$/\1/p')
  f=$(printf '%s\n' "$out" | grep -c "cannot convert" || true)
  n=${n:-0}
  # Both sides are the same document: each failure is noted once per side.
  f=$((f / 2))
  total=$((total + n)) failed=$((failed + f))
  printf '%s: %d formulas, %d as TeX text\n' "$doc" "$n" "$f"
done
python3 -c "import sys; t, f = int(sys.argv[1]), int(sys.argv[2]); print(f'all: {t} formulas, {f} as TeX text, {100 * (t - f) / max(t, 1):.2f}% converted')" "$total" "$failed"
