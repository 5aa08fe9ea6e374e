#!/usr/bin/env python3
"""Writes a long real benchmark input: the corpus pairs of one formula from two
converters, joined into one formula a side (source after source, target after target,
under one <mrow>), rounds times over (every other round in reverse order), the source
lines shifted so that they keep rising. Usage: long_pair.py PAIRS_DIR [ROUNDS]"""
import os
import sys


def read_pair(path):
    words = open(path, encoding="utf-8").read().split()
    first = words.index(".")
    second = words.index(".", first + 1)
    lines = [int(w) for w in words[second + 1:]]
    return words[:first], words[first + 1:second], lines[:-1]


def main():
    folder = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 2
    names = []
    with open(os.path.join(folder, "index.tsv"), encoding="utf-8") as index:
        for row in index:
            cells = row.rstrip("\n").split("\t")
            if len(cells) > 1 and cells[1] == "same-formula-two-converters":
                names.append(cells[0])
    src, dst, lines, shift = [], [], [], 1
    for r in range(rounds):
        for name in names if r % 2 == 0 else reversed(names):
            s, d, l = read_pair(os.path.join(folder, name + ".in"))
            low = min(l)
            src += s
            dst += d
            lines += [x - low + shift + 1 for x in l]
            shift = max(lines) + 1 if lines else shift
    src = ["<mrow>"] + src + ["@"]
    dst = ["<mrow>"] + dst + ["@"]
    lines = [1] + lines + [shift + 1]
    print(" ".join(src), ".", " ".join(dst), ".", " ".join(map(str, lines)), "-1")


main()
