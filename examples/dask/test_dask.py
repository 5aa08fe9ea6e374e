#!/usr/bin/env python3
"""Runs diff_pairs.py on a local Dask cluster of three worker processes and checks
that its output equals `mathdiff --batch` on the same pairs, line for line.
Usage: test_dask.py PROGRAM [CORPUS]
"""
import glob
import json
import os
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(os.path.dirname(here))
program = sys.argv[1]
corpus = sys.argv[2] if len(sys.argv) > 2 else ""

token_files = sorted(glob.glob(os.path.join(root, "testdata/cases/*.in")))
if corpus:
    token_files += sorted(glob.glob(os.path.join(corpus, "pairs/*.in")))[:200]
# Enough lines for several partitions, with or without a corpus.
token_files = (token_files * (1 + 300 // len(token_files)))[:max(300, len(token_files))]
lines = []
for i, path in enumerate(token_files):
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        lines.append(json.dumps({"id": i, "tokens": f.read()}))
examples = os.path.join(root, "examples")
lines.append(json.dumps({"id": "files", "source": f"{examples}/fraction-old.mml",
                         "target": f"{examples}/fraction-new.mml"}))
lines.append(json.dumps({"id": "missing", "source": "/nonexistent.mml", "target": "x.mml"}))

with tempfile.TemporaryDirectory() as work:
    pairs = os.path.join(work, "pairs.jsonl")
    with open(pairs, "w", encoding="utf-8", errors="surrogateescape") as f:
        f.write("\n".join(lines) + "\n")
    batch = subprocess.run([program, "--batch", pairs], capture_output=True, check=False)
    subprocess.run([sys.executable, os.path.join(here, "diff_pairs.py"), pairs,
                    os.path.join(work, "out"), "--local", "3", "--blocksize", "16kB"],
                   check=True)
    parts = sorted(glob.glob(os.path.join(work, "out", "part-*.jsonl")))
    got = b"".join(open(p, "rb").read() for p in parts)
    print(f"{len(lines)} pairs in {len(parts)} partitions")
    if len(parts) < 4 or got != batch.stdout:
        print("FAIL: the Dask results differ from --batch's")
        sys.exit(1)
print("the Dask results equal --batch's")
