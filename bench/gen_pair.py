#!/usr/bin/env python3
"""Writes a benchmark input: a random MathML-like expression of about N tokens and an
edited copy of it, in mathdiff's input format. Usage: gen_pair.py TOKENS SEED"""
import copy
import random
import sys

LEAVES = ["x", "y", "z", "a", "b", "n", "i", "1", "2", "3", "+", "-", "=", "(", ")", "&#x2062;"]
BOXES = ["<mrow>", "<mfrac>", "<msup>", "<msub>", "<msubsup>", "<msqrt>", "<mrow>", "<mrow>"]
ARITY = {"<mfrac>": 2, "<msup>": 2, "<msub>": 2, "<msubsup>": 3, "<msqrt>": 1}


def tree(rng, budget, depth):
    """A tree as [label, children], using about budget nodes."""
    if budget <= 1 or depth > 7 or rng.random() < 0.3:
        return [rng.choice(LEAVES), []]
    label = rng.choice(BOXES)
    n = ARITY.get(label, rng.randint(2, 5))
    share = max(1, (budget - 1) // n)
    return [label, [tree(rng, share, depth + 1) for _ in range(n)]]


def size(t):
    return 1 + sum(size(c) for c in t[1])


def nodes(t, out):
    out.append(t)
    for c in t[1]:
        nodes(c, out)
    return out


def edit(rng, root):
    """A realistic edit: rename a leaf, drop a child, wrap in a fraction, add a script."""
    all_nodes = nodes(root, [])
    t = rng.choice(all_nodes)
    kind = rng.randrange(4)
    if kind == 0 or not t[1]:
        leaves = [n for n in all_nodes if not n[1]]
        rng.choice(leaves)[0] = rng.choice(LEAVES)
    elif kind == 1 and len(t[1]) > 1 and t[0] == "<mrow>":
        del t[1][rng.randrange(len(t[1]))]
    elif kind == 2:
        i = rng.randrange(len(t[1]))
        t[1][i] = ["<mfrac>", [t[1][i], [rng.choice(LEAVES), []]]]
    else:
        i = rng.randrange(len(t[1]))
        t[1][i] = ["<msup>", [t[1][i], ["2", []]]]


def tokens(t, line, out, lines):
    out.append(t[0])
    lines.append(line[0])
    line[0] += 1
    for c in t[1]:
        tokens(c, line, out, lines)
    out.append("@")
    lines.append(line[0] if t[1] else line[0] - 1)
    if t[1]:
        line[0] += 1


def main():
    want, seed = int(sys.argv[1]), int(sys.argv[2])
    rng = random.Random(seed)
    src = ["<mrow>", []]
    while size(src) * 2 < want:
        room = want // 2 - size(src)
        src[1].append(tree(rng, min(room, rng.randint(5, max(60, want // 6))), 1))
    dst = copy.deepcopy(src)
    for _ in range(3):
        edit(rng, dst)
    s, sl, d, dl = [], [], [], []
    tokens(src, [1], s, sl)
    tokens(dst, [1], d, dl)
    print(" ".join(s), ".")
    print(" ".join(d), ".")
    print(" ".join(map(str, sl)), "-1")


main()
