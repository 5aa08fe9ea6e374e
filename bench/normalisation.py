#!/usr/bin/env python3
"""Operation counts with and without --normalise on pairs of one formula from two
converters. Usage:
    python3 bench/normalisation.py MATHDIFF CORPUS [KIND]
CORPUS holds pairs/index.tsv (columns pair, kind, ..., source_exprs, target_exprs)
and expressions/NNNN.mml; KIND defaults to same-formula-two-converters."""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile


def run(binary, args, retry=True):
    done = subprocess.run([binary, "--json"] + args, capture_output=True, text=True, timeout=600)
    if done.returncode != 0 and retry:
        # A file that is no well-formed XML (a bare "&") is read as HTML.
        with tempfile.TemporaryDirectory() as tmp:
            copies = []
            for k, a in enumerate(args):
                if a.endswith(".mml"):
                    copies.append(os.path.join(tmp, "%d.html" % k))
                    shutil.copy(a, copies[-1])
                else:
                    copies.append(a)
            got, _ = run(binary, copies, retry=False)
            if got is not None:
                return got, ""
    if done.returncode != 0:
        return None, done.stderr.strip()
    return json.loads(done.stdout), ""


def main():
    binary, corpus = sys.argv[1], sys.argv[2]
    kind = sys.argv[3] if len(sys.argv) > 3 else "same-formula-two-converters"
    rows = []
    with open(corpus + "/pairs/index.tsv") as index:
        head = index.readline().rstrip("\n").split("\t")
        for line in index:
            r = dict(zip(head, line.rstrip("\n").split("\t")))
            if r["kind"] == kind:
                rows.append(r)
    before, after, failed = [], [], []
    for r in rows:
        a = "%s/expressions/%s.mml" % (corpus, r["source_exprs"])
        b = "%s/expressions/%s.mml" % (corpus, r["target_exprs"])
        plain, err1 = run(binary, [a, b])
        norm, err2 = run(binary, ["--normalise", a, b])
        if plain is None or norm is None:
            failed.append((r["pair"], err1 or err2))
            continue
        before.append((r["pair"], plain["count"], plain, r["note"]))
        after.append((r["pair"], norm["count"], norm, r["note"]))
    b = [x[1] for x in before]
    n = [x[1] for x in after]
    print("| pairs | ops before | ops after | median before | median after | pairs at 0 before | at 0 after |")
    print("| --- | --- | --- | --- | --- | --- | --- |")
    print("| %d | %d | %d | %g | %g | %d | %d |" % (len(b), sum(b), sum(n), statistics.median(b),
          statistics.median(n), b.count(0), n.count(0)))
    for pair, err in failed:
        print("not compared: pair %s: %s" % (pair, err))
    print()
    print("pair  before  after  note")
    for (pair, x, _, note), (_, y, _, _) in sorted(zip(before, after), key=lambda t: t[0][1] - t[1][1], reverse=True):
        print("%s  %6d  %5d  %s" % (pair, x, y, note))


main()
