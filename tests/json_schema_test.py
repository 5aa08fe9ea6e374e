#!/usr/bin/env python3
"""Every JSON output of the program validates against its schema.

One pair (--json: files, token input, LaTeX), two documents (--all --json: XHTML,
HTML and LaTeX versions with changed, moved, added and removed formulas, formulas
compared as TeX text and changed prose) and --batch lines (pairs and errors) are
validated against doc/mathdiff-schema.json, doc/mathdiff-documents-schema.json and
doc/mathdiff-batch-schema.json; and each schema rejects an entry with a field it
does not know, so that none of them lets anything through.

usage: json_schema_test.py MATHDIFF SOURCE_DIR
"""
import glob
import json
import os
import subprocess
import sys
import tempfile

import jsonschema

TIME_LIMIT = 120


def validators(doc):
    schemas = {}
    for name in ("pair", "documents", "batch"):
        path = os.path.join(doc, "mathdiff-schema.json" if name == "pair" else f"mathdiff-{name}-schema.json")
        with open(path, encoding="utf-8") as f:
            schemas[name] = json.load(f)
        jsonschema.Draft202012Validator.check_schema(schemas[name])
    # The schemas refer to one another by their $id.
    store = {s["$id"]: s for s in schemas.values()}
    return {n: jsonschema.Draft202012Validator(s, resolver=jsonschema.RefResolver.from_schema(s, store=store))
            for n, s in schemas.items()}


def run(argv, stdin=None):
    p = subprocess.run(argv, input=stdin, capture_output=True, timeout=TIME_LIMIT)
    if p.returncode not in (0, 1):
        raise RuntimeError(f"{argv}: status {p.returncode}: {p.stderr.decode()}")
    return p.stdout.decode("utf-8")


def page(formulas, prose):
    """An XHTML page: one paragraph per formula, its prose before it."""
    body = "".join(f"<p>{w} <math xmlns='http://www.w3.org/1998/Math/MathML'>{f}</math></p>\n"
                   for w, f in zip(prose, formulas))
    return f"<html xmlns='http://www.w3.org/1999/xhtml'><body>\n{body}</body></html>\n"


def main():
    mathdiff, source = sys.argv[1], sys.argv[2]
    v = validators(os.path.join(source, "doc"))
    failures, checked = [], {"pair": 0, "documents": 0, "batch": 0}

    def check(kind, text, what):
        value = json.loads(text)
        for value in (value if kind == "batch" else [value]):
            errors = list(v[kind].iter_errors(value))
            if errors:
                failures.append(f"{what}: {errors[0].message}")
        checked[kind] += 1

    tmp = tempfile.mkdtemp()
    # One pair: MathML files, pages, token input.
    pairs = [(os.path.join(source, "examples", f"{n}-old.mml"), os.path.join(source, "examples", f"{n}-new.mml"))
             for n in ("fraction", "product", "superscript")]
    pairs.append((os.path.join(source, "examples/term-old.html"), os.path.join(source, "examples/term-new.html")))
    for a, b in (("0051", "0052"), ("0089", "0090"), ("0221", "0222")):
        pairs.append((os.path.join(source, "testdata/pages", a + ".mml"),
                      os.path.join(source, "testdata/pages", b + ".mml")))
    for a, b in pairs:
        check("pair", run([mathdiff, "--json", a, b]), f"--json {a} {b}")
    for case in sorted(glob.glob(os.path.join(source, "testdata/cases/*.in")))[:40]:
        with open(case, "rb") as f:
            check("pair", run([mathdiff, "--json"], f.read()), f"--json < {case}")

    # Two documents: every kind of entry, prose changed.
    sum1 = "<mi>a</mi><mo>+</mo><mn>1</mn>"
    sum2 = "<mi>a</mi><mo>+</mo><mn>2</mn>"
    frac = "<mfrac><mi>p</mi><mi>q</mi></mfrac>"
    root = "<msqrt><mi>r</mi><mo>+</mo><mi>s</mi></msqrt>"
    vec = "<mi>u</mi><mo>,</mo><mi>v</mi><mo>,</mo><mi>w</mi>"
    old = page([sum1, frac, root, vec, "<mi>k</mi>"], ["One", "two", "three", "four", "five"])
    new = page([frac, root, sum2, "<mi>z</mi><mo>=</mo><mn>0</mn>", vec],
               ["One", "two", "tree", "four", "five"])
    for ext in ("xhtml", "html"):
        a, b = os.path.join(tmp, f"old.{ext}"), os.path.join(tmp, f"new.{ext}")
        for path, text in ((a, old), (b, new)):
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        out = run([mathdiff, "--all", "--json", a, b])
        kinds = {e["kind"] for e in json.loads(out)}
        if ext == "xhtml" and not {"changed", "added", "removed", "text"} <= kinds:
            failures.append(f"the documents give only {sorted(kinds)}")
        check("documents", out, f"--all --json {a} {b}")
        check("documents", run([mathdiff, "--all", "--json", "--formulas-only", a, b]), "--formulas-only")
    moved = [os.path.join(tmp, "m1.xhtml"), os.path.join(tmp, "m2.xhtml")]
    for path, fs in ((moved[0], [sum1, frac, root, vec]), (moved[1], [frac, root, vec, sum1])):
        with open(path, "w", encoding="utf-8") as f:
            f.write(page(fs, ["a", "b", "c", "d"]))
    out = run([mathdiff, "--all", "--json"] + moved)
    if "moved" not in {e["kind"] for e in json.loads(out)}:
        failures.append("no moved entry")
    check("documents", out, "--all --json, a move")

    # LaTeX, where the converter runs: a formula compared as TeX text on each side, a
    # control sequence KaTeX does not know, formulas of an \input file.
    latex = os.path.join(source, "testdata/latex")
    probe = subprocess.run([mathdiff, "--latex", "-e", "x", "x"], capture_output=True, timeout=TIME_LIMIT)
    if probe.returncode == 0:
        old_tex, new_tex = os.path.join(latex, "old.tex"), os.path.join(latex, "new.tex")
        check("documents", run([mathdiff, "--latex", "--all", "--json", old_tex, new_tex]),
              "--latex --all --json")
        check("pair", run([mathdiff, "--latex", "--json", old_tex, new_tex]), "--latex --json")
        texts = {"t1.tex": "$x+1$ and $\\frac{a}$ and $\\sheaf$.\n\\input{ch1}\n",
                 "t2.tex": "$x+2$ and $\\frac{b}$.\n\\input{ch2}\n",
                 "ch1.tex": "$c^2$\n", "ch2.tex": "$c^3$ and $\\cat + d$\n"}
        for name, text in texts.items():
            with open(os.path.join(tmp, name), "w", encoding="utf-8") as f:
                f.write("\\documentclass{article}\n\\begin{document}\n" + text + "\\end{document}\n"
                        if name.startswith("t") else text)
        t1, t2 = os.path.join(tmp, "t1.tex"), os.path.join(tmp, "t2.tex")
        out = run([mathdiff, "--latex", "--all", "--json", t1, t2])
        for field in ("source_converted", "source_file", "target_file", "unknown"):
            if f'"{field}"' not in out:
                failures.append(f"no {field} in the LaTeX documents")
        check("documents", out, "--latex --all --json, TeX text, unknown names, included files")
        check("pair", run([mathdiff, "--latex", "--json", "--nth", "2", t1, t2]), "--latex --nth 2")
        check("pair", run([mathdiff, "--latex", "--json", "-e", "\\sheaf_1", "\\cat_1"]),
              "--latex -e, unknown names")
    else:
        print("LaTeX skipped: the converter does not run")

    # AsciiMath, where MathJax runs: an added formula carries its text.
    if subprocess.run([mathdiff, "--asciimath", "-e", "x", "x"], capture_output=True,
                      timeout=TIME_LIMIT).returncode == 0:
        a1, a2 = os.path.join(tmp, "a1.txt"), os.path.join(tmp, "a2.txt")
        for path, text in ((a1, "Let `x+1` be\n"), (a2, "Let `x+2` be `y/2`\n")):
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        out = run([mathdiff, "--asciimath", "--all", "--json", a1, a2])
        if '"asciimath"' not in out:
            failures.append("no asciimath text in the AsciiMath documents")
        check("documents", out, "--asciimath --all --json")
    else:
        print("AsciiMath skipped: the converter does not run")

    # Batch lines: pairs of every input kind and errors.
    records = [
        {"id": 1, "source_mathml": "<math><mi>x</mi></math>", "target_mathml": "<math><mi>y</mi></math>"},
        {"id": "tokens", "tokens": "<mfrac> a @ b @ @ .\n<mfrac> a @ c @ @ .\n1 1 1 1 1 1 -1\n"},
        {"id": [2], "source": pairs[0][0], "target": pairs[0][1], "ignore_grouping": True},
        {"id": None, "source": os.path.join(tmp, "missing.mml"), "target": pairs[0][1]},
        {"id": 3, "source_mathml": "<math><mi>x</mi>", "target_mathml": "<math/>"},
    ]
    if probe.returncode == 0:
        records.append({"id": "tex", "source_latex": "\\frac{1}{2}", "target_latex": "\\frac{1}{3}"})
    stdin = "".join(json.dumps(r) + "\n" for r in records).encode()
    out = run([mathdiff, "--batch"], stdin)
    lines = [ln for ln in out.splitlines() if ln]
    if len(lines) != len(records) or not any('"error"' in ln for ln in lines):
        failures.append(f"batch gave {len(lines)} lines for {len(records)} records")
    check("batch", "[" + ",".join(lines) + "]", "--batch")

    # Each schema knows its fields: one more is refused.
    entry = json.loads(run([mathdiff, "--json"] + list(pairs[0])))
    for kind, value in (("pair", dict(entry, extra=1)),
                        ("documents", [{"kind": "text", "source_line": 1, "target_line": 1,
                                        "old": "a", "new": "b", "extra": 1}]),
                        ("batch", dict(entry, id=1, extra=1))):
        if v[kind].is_valid(value):
            failures.append(f"the {kind} schema takes an unknown field")

    for f in failures:
        print("FAIL:", f)
    print(f"validated {checked['pair']} pair outputs, {checked['documents']} document outputs, "
          f"{checked['batch']} batch outputs")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
