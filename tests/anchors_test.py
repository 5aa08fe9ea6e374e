#!/usr/bin/env python3
"""Checks --json against the token lists it came from, for every pair given.

For each input (a token-mode .in file, or a SOURCE TARGET pair of MathML files):
the output validates against doc/mathdiff-schema.json; every anchored node has the
label its operation names and the path of its token; deleted and modified source
nodes are distinct, inserted and modified target nodes too; the matches with the
deletes and inserts form an ordered edit mapping (one-to-one, ancestry and sibling
order kept) whose unit cost is count; count is the number of operations.

usage: anchors_test.py MATHDIFF SCHEMA (DIR | SOURCE:TARGET)...
"""
import json
import os
import subprocess
import sys

import jsonschema

TIME_LIMIT = 120


def shape(tokens):
    """Per token: parent label index (-1 for a root), child position, subtree end."""
    parent, position, end = [-1] * len(tokens), [0] * len(tokens), [0] * len(tokens)
    open_, children = [], [0]
    for i, t in enumerate(tokens):
        if t.startswith("@"):
            if open_:
                end[open_.pop()] = i + 1
                children.pop()
            continue
        parent[i] = open_[-1] if open_ else -1
        position[i] = children[-1]
        children[-1] += 1
        open_.append(i)
        children.append(0)
    return parent, position, end


def path_of(s, t):
    parent, position, _ = s
    path = []
    while t >= 0:
        path.append(position[t])
        t = parent[t]
    return path[::-1]


def check(result, src, dst, file_mode):
    """Returns a list of problems; empty when the result is consistent."""
    problems = []
    ss, ds = shape(src), shape(dst)
    labels = lambda toks: {i for i, t in enumerate(toks) if not t.startswith("@")}
    slabels, dlabels = labels(src), labels(dst)

    def node(op, side, toks, s, want):
        n = op.get(side)
        if n is None:
            problems.append(f"{op['kind']} {op['label']!r} has no {side}")
            return None
        t = n["token"]
        if t not in (slabels if toks is src else dlabels):
            problems.append(f"{op['kind']} {op['label']!r}: {side} token {t} is no label")
            return None
        if toks[t] != want:
            problems.append(f"{op['kind']} {op['label']!r}: {side} token {t} is {toks[t]!r}")
        if "path" in n and n["path"] != path_of(s, t):
            problems.append(f"{op['kind']} {op['label']!r}: {side} path {n['path']}")
        if "path" not in n and len(path_of(s, t)) <= 32:
            problems.append(f"{op['kind']} {op['label']!r}: {side} has no path")
        if (n["parent"], n["position"]) != (s[0][t], s[1][t]):
            problems.append(f"{op['kind']} {op['label']!r}: {side} parent {n['parent']}"
                            f" position {n['position']}")
        if file_mode and ("line" not in n or "column" not in n):
            problems.append(f"{op['kind']} {op['label']!r}: {side} has no line and column")
        return t

    dels = [node(op, "source", src, ss, op["label"]) for op in result["delete"]]
    ins = [node(op, "target", dst, ds, op["label"]) for op in result["insert"]]
    mods = [(node(op, "source", src, ss, op["old"]), node(op, "target", dst, ds, op["new"]))
            for op in result["modify"]]
    if problems:
        return problems
    if len(set(dels) | {s for s, _ in mods}) != len(dels) + len(mods):
        problems.append("deleted and modified source nodes are not distinct")
    if len(set(ins) | {t for _, t in mods}) != len(ins) + len(mods):
        problems.append("inserted and modified target nodes are not distinct")
    pairs = [(m["source"], m["target"]) for m in result["matches"]]
    ms, mt = [s for s, _ in pairs], [t for _, t in pairs]
    if len(set(ms)) != len(ms) or len(set(mt)) != len(mt):
        problems.append("matches are not one-to-one")
    if not set(ms) <= slabels or not set(mt) <= dlabels:
        problems.append("a match names a token that is no label")
        return problems
    if set(ms) | set(dels) != slabels or len(ms) + len(dels) != len(slabels):
        problems.append("matches and deletes do not cover each source node once")
    if set(mt) | set(ins) != dlabels or len(mt) + len(ins) != len(dlabels):
        problems.append("matches and inserts do not cover each target node once")
    relabelled = {(s, t) for s, t in pairs if src[s] != dst[t]}
    if relabelled != set(mods):
        problems.append("the modifies are not the matches with different labels")
    # Ordered mapping: for any two pairs, ancestry and pre-order agree on both sides.
    # Sorting by source, the targets must rise; ancestry is checked with subtree ends.
    pairs.sort()
    for (s1, t1), (s2, t2) in zip(pairs, pairs[1:]):
        if t2 <= t1:
            problems.append(f"match order broken at {s1}->{t1}, {s2}->{t2}")
            break
    send, dend = ss[2], ds[2]
    stack = []  # ancestors of the current pair among the matches, as (s, t)
    for s, t in pairs:
        while stack and s >= send[stack[-1][0]]:
            stack.pop()
        # Every matched source ancestor must map to a target ancestor and back.
        for sa, ta in stack:
            if not (ta < t < dend[ta]):
                problems.append(f"ancestry broken: {sa}->{ta} over {s}->{t}")
                return problems
        stack.append((s, t))
    # And no target ancestry without source ancestry.
    tpairs = sorted((t, s) for s, t in pairs)
    stack = []
    for t, s in tpairs:
        while stack and t >= dend[stack[-1][0]]:
            stack.pop()
        for ta, sa in stack:
            if not (sa < s < send[sa]):
                problems.append(f"ancestry broken: {sa}->{ta} under {s}->{t}")
                return problems
        stack.append((t, s))
    ops = len(result["insert"]) + len(result["modify"]) + len(result["delete"])
    if result["count"] != ops:
        problems.append(f"count {result['count']} but {ops} operations")
    if len(dels) + len(ins) + len(relabelled) != result["count"]:
        problems.append("the mapping's unit cost is not count")
    if result["source_nodes"] != len(slabels) or result["target_nodes"] != len(dlabels):
        problems.append("node counts are wrong")
    return problems


def tokens_of(text):
    words = text.split()
    a = words.index(".")
    b = words.index(".", a + 1)
    return words[:a], words[a + 1:b]


def run(args, stdin=None):
    return subprocess.run(args, stdin=stdin, capture_output=True, timeout=TIME_LIMIT)


def main():
    mathdiff, schema_path, inputs = sys.argv[1], sys.argv[2], sys.argv[3:]
    with open(schema_path, encoding="utf-8") as f:
        validator = jsonschema.Draft202012Validator(json.load(f))
    cases = []
    for item in inputs:
        if os.path.isdir(item):
            for name in sorted(os.listdir(item)):
                if name.endswith(".in"):
                    cases.append(("tokens", os.path.join(item, name)))
        else:
            cases.append(("files", item))
    failed = 0
    for mode, item in cases:
        if mode == "tokens":
            with open(item, "rb") as f:
                text = f.read()
            got = run([mathdiff, "--json"], stdin=open(item, "rb"))
            if got.returncode != 0:
                # Input the program refuses has nothing to anchor, but the report must
                # refuse it too.
                if run([mathdiff], stdin=open(item, "rb")).returncode == 0:
                    failed += 1
                    print(f"FAIL {item}: --json fails where the report does not")
                continue
            src, dst = tokens_of(text.decode("utf-8", "surrogateescape"))
        else:
            a, b = item.split(":")
            got = run([mathdiff, "--json", a, b])
            toks = run([mathdiff, "--tokens", a, b]).stdout.decode("utf-8", "surrogateescape")
            src, dst = tokens_of(toks)
        result = json.loads(got.stdout.decode("utf-8"))
        problems = [e.message for e in validator.iter_errors(result)][:3]
        if not problems:
            # JSON writes a byte that is no UTF-8 as U+00XX; compare the same way.
            fix = lambda c: chr(ord(c) - 0xdc00) if 0xdc80 <= ord(c) <= 0xdcff else c
            norm = lambda toks: ["".join(map(fix, t)) for t in toks]
            problems = check(result, norm(src), norm(dst), mode == "files")
        if problems:
            failed += 1
            print(f"FAIL {item}:", *problems[:5], sep="\n  ")
    print(f"{len(cases) - failed} of {len(cases)} consistent")
    return 1 if failed or not cases else 0


if __name__ == "__main__":
    sys.exit(main())
