#!/usr/bin/env python3
"""Writes two versions of an XHTML document of N real formulas from the corpus.

The new version changes one token in every tenth formula, drops two formulas and
inserts three others, and gives every formula an id. Asked for more formulas than
the corpus holds, it takes them again from the start, each copy numbered.
Usage: make_document.py CORPUS_EXPRESSIONS N OLD NEW
"""
import csv
import re
import sys
import xml.etree.ElementTree as ET

expressions, count, old_path, new_path = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
with open(f"{expressions}/index.tsv", newline="", encoding="utf-8") as f:
    rows = [r for r in csv.DictReader(f, delimiter="\t") if 5 <= int(r["tokens"]) <= 300]
texts = []
for r in rows:
    if len(texts) == count + 3:
        break
    with open(f"{expressions}/{r['id']}.mml", encoding="utf-8") as f:
        text = re.sub(r"<\?xml[^>]*\?>", "", f.read()).strip()
    try:  # well-formed on its own, with character references only
        ET.fromstring(text)
    except ET.ParseError:
        continue
    # One id per formula, given here so that both versions agree on it.
    text = re.sub(r"\s+id=\"[^\"]*\"", "", text, count=1)
    texts.append(re.sub(r"<((?:\w+:)?math)\b", rf'<\1 id="f{r["id"]}"', text, count=1))
# Fewer formulas than asked for: the corpus again from the start, each copy numbered
# with an mtext "(k)" so that no two formulas are the same.
found = len(texts)
for k in range(found, count + 3):
    texts.append(re.sub(r"</((?:\w+:)?math)>\s*$", rf"<mtext>({k})</mtext></\1>",
                        texts[k % found]))
old = texts[:count]
new = []
for i, t in enumerate(old):
    if i in (17, 120):
        continue
    if i % 10 == 3:
        t = re.sub(r"<mi>([^<]*)</mi>", r"<mi>\1q</mi>", t, count=1)
        t = re.sub(r"<mn>([^<]*)</mn>", r"<mn>\g<1>7</mn>", t, count=1)
    new.append(t)
    if i in (50, 100, 150):
        new.append(texts[count + (i // 50) - 1])


def page(formulas):
    body = "\n".join(f"<p>Formula {i}:\n{t}\n</p>" for i, t in enumerate(formulas))
    return ('<html xmlns="http://www.w3.org/1999/xhtml">\n<body>\n' + body +
            "\n</body>\n</html>\n")


for path, formulas in ((old_path, old), (new_path, new)):
    with open(path, "w", encoding="utf-8") as f:
        f.write(page(formulas))
