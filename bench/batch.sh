#!/usr/bin/env bash
# Throughput of --batch and --all on real pairs from a corpus directory (pairs/*.in,
# pairs/index.tsv, expressions/).
# Usage: bench/batch.sh CORPUS [BUILD_DIR]   (BUILD_DIR default: build, Release)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
corpus=$1
build=${2:-$root/build}
bin=$build/mathdiff
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cores=$(nproc)

python3 - "$corpus" "$work" <<'PY'
import csv, glob, json, os, sys
corpus, work = sys.argv[1], sys.argv[2]
pairs = sorted(glob.glob(f"{corpus}/pairs/*.in"))
with open(f"{work}/all.jsonl", "w") as f:
    for p in pairs:
        f.write(json.dumps({"id": os.path.basename(p), "tokens": open(p).read()}) + "\n")
with open(f"{corpus}/pairs/index.tsv", newline="") as f:
    small = [r["pair"] for r in csv.DictReader(f, delimiter="\t")
             if int(r["source_tokens"]) + int(r["target_tokens"]) <= 100]
texts = [open(f"{corpus}/pairs/{p}.in").read() for p in small]
with open(f"{work}/small.jsonl", "w") as f:
    for i in range(10000):
        f.write(json.dumps({"id": i, "tokens": texts[i % len(texts)]}) + "\n")
print(f"{len(pairs)} corpus pairs; {len(small)} small ones (<= 100 tokens) repeated to 10000")
# Small MathML formulas (under 600 bytes), paired around to 10,000 pairs.
mml = [open(p).read() for p in sorted(glob.glob(f"{corpus}/expressions/*.mml"))
       if os.path.getsize(p) < 600]
with open(f"{work}/mathml.jsonl", "w") as f:
    for i in range(10000):
        f.write(json.dumps({"id": i, "source_mathml": mml[i % len(mml)],
                            "target_mathml": mml[(i * 7 + 1) % len(mml)]}) + "\n")
PY

seconds() {  # best wall time of 3 runs of the command
  python3 - "$@" <<'PY'
import subprocess, sys, time
best = None
for _ in range(3):
    t = time.perf_counter()
    subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    t = time.perf_counter() - t
    best = t if best is None or t < best else best
print(f"{best:.3f}")
PY
}
rate() { python3 -c "print(f'{$1 / $2:,.0f}')"; }

n=$(wc -l < "$work/all.jsonl")
echo
echo "corpus pairs ($n), pairs per second:"
t=$(python3 - "$bin" "$corpus" <<'PY'
import glob, subprocess, sys, time
bin, corpus = sys.argv[1], sys.argv[2]
t = time.perf_counter()
for p in sorted(glob.glob(f"{corpus}/pairs/*.in")):
    with open(p, "rb") as f:
        subprocess.run([bin], stdin=f, stdout=subprocess.DEVNULL, check=False)
print(f"{time.perf_counter() - t:.3f}")
PY
)
echo "  one process per pair:  $t s  $(rate "$n" "$t") pairs/s"
t=$(seconds "$bin" --batch -j 1 "$work/all.jsonl")
echo "  --batch -j 1:          $t s  $(rate "$n" "$t") pairs/s"
t=$(seconds "$bin" --batch "$work/all.jsonl")
echo "  --batch (-j $cores):        $t s  $(rate "$n" "$t") pairs/s"

t=$(python3 - "$bin" "$work/small.jsonl" <<'PY'
import json, subprocess, sys, time
bin, path = sys.argv[1], sys.argv[2]
texts = [json.loads(l)["tokens"].encode() for l in open(path)][:1000]
t = time.perf_counter()
for text in texts:
    subprocess.run([bin], input=text, stdout=subprocess.DEVNULL, check=False)
print(f"{(time.perf_counter() - t) * 10:.3f}")
PY
)
echo
echo "10000 small real pairs, pairs per second:"
echo "  one process per pair (1000 timed): $t s  $(rate 10000 "$t") pairs/s"
for j in 1 2 4 "$cores"; do
  t=$(seconds "$bin" --batch -j "$j" "$work/small.jsonl")
  echo "  -j $j: $t s  $(rate 10000 "$t") pairs/s"
done

echo
echo "10000 small MathML pairs (formulas under 600 bytes), pairs per second:"
for j in 1 2 4 "$cores"; do
  t=$(seconds "$bin" --batch -j "$j" "$work/mathml.jsonl")
  echo "  -j $j: $t s  $(rate 10000 "$t") pairs/s"
done

echo
python3 "$root/bench/make_document.py" "$corpus/expressions" 200 "$work/old.xhtml" "$work/new.xhtml"
t=$(seconds "$bin" --all "$work/old.xhtml" "$work/new.xhtml")
echo "--all on two versions of a 200-formula document: $t s"
"$bin" --all "$work/old.xhtml" "$work/new.xhtml" | grep -cE '^(Formula|Added|Removed)' \
  | sed 's/^/  formulas reported: /'
