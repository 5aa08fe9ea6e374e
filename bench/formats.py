#!/usr/bin/env python3
"""Run time of the text report, --json and --html on one token input, interleaved.

usage: bench/formats.py MATHDIFF INPUT (e.g. a pair of ../shared/corpus/pairs)
"""
import subprocess, time, statistics, sys
b, f = sys.argv[1], sys.argv[2]
t = {"": [], "--json": [], "--html": []}
for i in range(15):
    for m in t:
        args = [b] + ([m] if m else [])
        s = time.perf_counter()
        subprocess.run(args, stdin=open(f, "rb"), stdout=subprocess.DEVNULL, check=True)
        t[m].append(time.perf_counter() - s)
base = statistics.median(t[""])
for m, v in t.items():
    print(f"{m or 'text':7} median {statistics.median(v):.3f} s  min {min(v):.3f} s  {100*(statistics.median(v)/base-1):+.1f}%")
