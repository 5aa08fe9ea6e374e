#!/usr/bin/env bash
# Prints the benchmark table: both engines on generated related pairs (the reference
# engine only where it finishes in reasonable time), then the whole program's time.
# Usage: bench/run.sh [BUILD_DIR]   (default: build, configured as Release)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target mathdiff mathdiff_bench >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '%-8s %-10s %7s %7s %10s %9s %9s %6s\n' pair engine src dst entries seconds peak_MB count
for size in 170 500 1000; do
  python3 "$root/bench/gen_pair.py" "$size" 1 > "$work/$size.in"
  engines="fast"
  [ "$size" -le 170 ] && engines="reference fast"
  for engine in $engines; do
    IFS=$'\t' read -r src dst entries seconds peak count \
      < <("$build/mathdiff_bench" "$engine" "$work/$size.in")
    printf '%-8s %-10s %7s %7s %10s %9s %9s %6s\n' "~$size" "$engine" "$src" "$dst" \
      "$entries" "$seconds" "$peak" "$count"
  done
done

echo
echo "whole program, wall seconds (best of 3):"
python3 - "$build/mathdiff" "$work" <<'PY'
import subprocess, sys, time
binary, work = sys.argv[1], sys.argv[2]
for size in (170, 500, 1000):
    best = None
    for _ in range(3):
        with open(f"{work}/{size}.in", "rb") as f:
            start = time.perf_counter()
            subprocess.run([binary], stdin=f, stdout=subprocess.DEVNULL, check=True)
            t = time.perf_counter() - start
        best = t if best is None else min(best, t)
    print(f"  ~{size:<5} {best:.3f}")
PY
