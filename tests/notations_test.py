#!/usr/bin/env python3
"""Every notation of the program's table through every interface, on a tiny pair.

Per notation (as the Python module lists them): the pair as two files by its short
flag and by --read-as, as -e formulas where it takes formulas as text, in --batch as
files and as texts, in Python as texts and as paths; and two documents of two
formulas by --all, by a batch record's "all" and by Python's diff_documents. Every
interface gives the same report. A notation without a sample here fails the test.
Usage: notations_test.py PROGRAM
"""
import json
import os
import pathlib
import subprocess
import sys
import tempfile

import mathdiff

program = sys.argv[1]
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


# Per notation: a formula and its change, and two documents whose second formula
# changes so.
SAMPLES = {
    "xml": ("<math><mi>x</mi></math>", "<math><mi>y</mi></math>",
            '<html xmlns="http://www.w3.org/1999/xhtml"><body><p><math><mi>a</mi></math></p>'
            "<p><math><mi>x</mi></math></p></body></html>",
            '<html xmlns="http://www.w3.org/1999/xhtml"><body><p><math><mi>a</mi></math></p>'
            "<p><math><mi>y</mi></math></p></body></html>"),
    "html": ("<!DOCTYPE html><p>a & b<math><mi>x</mi></math>",
             "<!DOCTYPE html><p>a & b<math><mi>y</mi></math>",
             "<!DOCTYPE html><p><math><mi>a</mi></math> & <math><mi>x</mi></math>",
             "<!DOCTYPE html><p><math><mi>a</mi></math> & <math><mi>y</mi></math>"),
    "latex": ("x", "y", "Let $a$ and $x$.", "Let $a$ and $y$."),
    "asciimath": ("x", "y", "Let `a` and `x`.", "Let `a` and `y`."),
}


def run(args):
    done = subprocess.run([program, *args], capture_output=True, check=False)
    if done.returncode != 0:
        return {"error": done.stderr.decode()}
    return json.loads(done.stdout)


def batch(records):
    done = subprocess.run([program, "--batch"], capture_output=True, check=False,
                          input="\n".join(json.dumps(r) for r in records).encode())
    return [json.loads(l) for l in done.stdout.splitlines()]


def python(call):
    try:
        return call()
    except mathdiff.Error as e:
        return {"error": str(e)}


notations = mathdiff._mathdiff.NOTATIONS
check(sorted(SAMPLES) == sorted(n[0] for n in notations),
      f"samples for {sorted(SAMPLES)}, table {sorted(n[0] for n in notations)}")
help_text = subprocess.run([program, "--help"], capture_output=True, check=True).stdout.decode()
with tempfile.TemporaryDirectory() as work:
    for name, title, flag, formula_text in notations:
        if name not in SAMPLES:
            continue
        a, b, doc_a, doc_b = SAMPLES[name]
        files = []
        for i, text in enumerate((a, b, doc_a, doc_b)):
            files.append(os.path.join(work, f"{name}-{i}"))  # no extension: no guessing
            with open(files[-1], "w", encoding="utf-8") as f:
                f.write(text)
        check(f"  {flag} " in help_text and f" {name}" in help_text,
              f"--help lists {flag} and {name}")

        # One pair: every interface as the short flag says.
        want = run(["--json", flag, files[0], files[1]])
        check("error" not in want and want.get("cost") == 1, f"{name}: {want}")
        got = {"--read-as": run(["--json", "--read-as", name, files[0], files[1]])}
        if formula_text:
            got["-e"] = run(["--json", flag, "-e", a, b])
        text_key = f"source_{name}" if formula_text else "source_mathml"
        records = [{"id": "files", "source": files[0], "target": files[1], "read_as": name},
                   {"id": "texts", text_key: a, text_key.replace("source", "target"): b,
                    "read_as": name}]
        for r in batch(records):
            got["batch " + str(r.pop("id"))] = r
        got["Python texts"] = python(lambda: mathdiff.diff(a, b, read_as=name).to_dict())
        got["Python paths"] = python(lambda: mathdiff.diff(
            pathlib.Path(files[0]), pathlib.Path(files[1]), read_as=name).to_dict())
        got["Python many"] = python(lambda: mathdiff.diff_many(
            [(a, b)], read_as=name)[0].to_dict())
        for interface, report in got.items():
            check(report == want, f"{name} by {interface}: {str(report)[:300]} != {str(want)[:300]}")
        if formula_text:  # the text key alone says the notation
            record = {"id": 0, f"source_{name}": a, f"target_{name}": b}
            check(batch([record]) == [dict(want, id=0)], f"{name}: source_{name} alone")

        # Two documents.
        want = run(["--json", "--all", flag, files[2], files[3]])
        check(isinstance(want, list) and [e["kind"] for e in want] == ["changed"],
              f"{name} --all: {str(want)[:300]}")
        got = {"--read-as": run(["--json", "--all", "--read-as", name, files[2], files[3]])}
        records = [{"id": 0, "source": files[2], "target": files[3], "read_as": name,
                    "all": True}]
        got["batch"] = batch(records)[0].get("alignment")
        got["Python texts"] = python(lambda: json.loads(
            mathdiff.diff_documents(doc_a, doc_b, read_as=name).json))
        got["Python paths"] = python(lambda: json.loads(mathdiff.diff_documents(
            pathlib.Path(files[2]), pathlib.Path(files[3]), read_as=name).json))
        for interface, report in got.items():
            check(report == want, f"{name} --all by {interface}: {str(report)[:300]}")
    print(f"{len(notations)} notations in every interface")

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
