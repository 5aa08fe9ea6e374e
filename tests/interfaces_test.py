#!/usr/bin/env python3
"""Every interface against the single-pair command, pair by pair.

Token pairs (the shipped cases and, when given, the corpus pairs) and MathML file
pairs (the examples and corpus expressions) go through one process per pair, then
through --batch (with bad lines between), the Python module when it is importable,
and --all on documents made of the same formulas, checked against --nth.
Usage: interfaces_test.py PROGRAM CORPUS_OR_EMPTY EXAMPLES
"""
import concurrent.futures
import glob
import json
import os
import subprocess
import sys
import tempfile

program, corpus, examples = sys.argv[1], sys.argv[2], sys.argv[3]
root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def single(args, stdin=None):
    """The single-pair command: ("ok", object) or ("error", message)."""
    done = subprocess.run([program, "--json", *args], input=stdin, capture_output=True,
                          check=False)
    if done.returncode == 0:
        return ("ok", json.loads(done.stdout))
    err = done.stderr.decode()
    assert err.startswith("mathdiff: error: "), err
    return ("error", err[len("mathdiff: error: "):].rstrip("\n"))


def as_record(result):
    kind, value = result
    return value if kind == "ok" else {"error": value}


token_files = sorted(glob.glob(os.path.join(root, "testdata/cases/*.in")))
if corpus:
    token_files += sorted(glob.glob(os.path.join(corpus, "pairs/*.in")))
tokens = []
for path in token_files:
    with open(path, "rb") as f:
        tokens.append(f.read())

mml_pairs = [(os.path.join(examples, f"{n}-old.mml"), os.path.join(examples, f"{n}-new.mml"))
             for n in ("fraction", "superscript")]
if corpus:
    exprs = sorted(glob.glob(os.path.join(corpus, "expressions/*.mml")))[:120]
    mml_pairs += list(zip(exprs[0::2], exprs[1::2]))

with concurrent.futures.ThreadPoolExecutor(4) as pool:
    want_tokens = list(pool.map(lambda t: single([], t), tokens))
    want_mml = list(pool.map(lambda p: single(list(p)), mml_pairs))
print(f"{len(tokens)} token pairs, {len(mml_pairs)} MathML pairs")

# --batch, with bad lines between the pairs: every pair's record is still there.
lines, want_lines = [], []
for i, (t, w) in enumerate(zip(tokens, want_tokens)):
    lines.append(json.dumps({"id": i, "tokens": t.decode("utf-8", "surrogateescape")},
                            ensure_ascii=False))
    want_lines.append(dict(as_record(w), id=i))
    if i % 25 == 0:
        lines.append("{not json")
        want_lines.append(None)
for i, ((a, b), w) in enumerate(zip(mml_pairs, want_mml)):
    lines.append(json.dumps({"id": f"f{i}", "source": a, "target": b}))
    want_lines.append(dict(as_record(w), id=f"f{i}"))
    if w[0] == "ok":
        with open(a, encoding="utf-8") as fa, open(b, encoding="utf-8") as fb:
            lines.append(json.dumps({"id": f"t{i}", "source_mathml": fa.read(),
                                     "target_mathml": fb.read()}))
        want_lines.append(dict(w[1], id=f"t{i}"))
batch_input = ("\n".join(lines) + "\n").encode("utf-8", "surrogateescape")
outputs = {}
for jobs in ("1", "4"):
    done = subprocess.run([program, "--batch", "-j", jobs], input=batch_input,
                          capture_output=True, check=False)
    outputs[jobs] = done.stdout
    got = [json.loads(l) for l in done.stdout.splitlines()]
    check(len(got) == len(want_lines), f"--batch -j {jobs}: {len(got)} records")
    for g, w in zip(got, want_lines):
        if w is None:
            check(g["id"] is None and " is not JSON: " in g["error"],
                  f"--batch bad line: {g}")
        else:
            check(g == w, f"--batch -j {jobs} pair {w['id']}: {g} != {w}")
    bad = sum(1 for w in want_lines if w is None or "error" in w)
    check(done.returncode == (1 if bad else 0), f"--batch status {done.returncode}")
check(outputs["1"] == outputs["4"], "--batch output depends on -j")

# The Python module.
try:
    import mathdiff
except ImportError:
    mathdiff = None
    # A build with the module must test it; a build without says so.
    check(not os.environ.get("MATHDIFF_PYTHON_MODULE"), "the Python module does not import")
    print("this build has no Python module")
if mathdiff:
    for t, w in zip(tokens, want_tokens):
        try:
            got = ("ok", mathdiff.diff_tokens(t).to_dict())
        except mathdiff.Error as e:
            got = ("error", str(e))
        check(got == w, f"diff_tokens: {got} != {w}")
    got = [r.to_dict() for r in mathdiff.diff_many(mml_pairs, jobs=4)]
    check(got == [as_record(w) for w in want_mml], "diff_many differs")
    check(mathdiff.batch(lines, jobs=3) == outputs["1"].decode("utf-8", "surrogateescape")
          .splitlines(), "mathdiff.batch differs from --batch")

# Every comparison option, by its one name in each interface: the command line's flag,
# the batch record's key and the Python keyword give the same result. Run on files
# where the options change something, and on documents of several formulas.
OPTIONS = [  # (key, flags, batch value, Python keywords)
    ("ignore_grouping", ["--ignore-grouping"], True, {"ignore_grouping": True}),
    ("ignore_invisible", ["--ignore-invisible"], True, {"ignore_invisible": True}),
    ("ignore_style", ["--ignore-style"], True, {"ignore_style": True}),
    ("normalise", ["--normalise"], True, {"normalise": True}),
    ("keep_attributes", ["--keep-attributes", "mathvariant,mathcolor"],
     ["mathvariant", "mathcolor"], {"keep_attributes": "mathvariant,mathcolor"}),
    ("read_as", ["--read-as", "xml"], "xml", {"read_as": "xml"}),
    ("read_as", ["--read-as", "html"], "html", {"read_as": "html"}),
    ("nth", ["--nth", "2,1"], "2,1", {"nth": 2, "nth_target": 1}),
    ("nth", ["--nth", "3"], [3], {"nth": 3}),
]
help_text = subprocess.run([program, "--help"], capture_output=True, check=True).stdout.decode()
for key, flags, _, _ in OPTIONS:
    check(f"  {flags[0]}" in help_text, f"--help does not list {flags[0]}")
    check(flags[0] == "--" + key.replace("_", "-"), f"{flags[0]} is not the name of {key}")
with tempfile.TemporaryDirectory() as work:
    option_pairs = [(os.path.join(root, "examples", f"{n}-old.{e}"),
                     os.path.join(root, "examples", f"{n}-new.{e}"))
                    for n, e in (("fraction", "mml"), ("product", "mml"), ("term", "html"))]
    option_pairs += [(a, b) for (a, b), w in zip(mml_pairs, want_mml) if w[0] == "ok"][:12]
    # Three-formula documents, so that --nth has a choice.
    for k in range(0, min(len(option_pairs), 9) - 2, 3):
        docs = []
        for side in (0, 1):
            body = []
            for a_b in option_pairs[k:k + 3]:
                with open(a_b[side], encoding="utf-8") as f:
                    text = f.read()
                body.append(text[text.index("<math"):text.rindex("</math>") + 7])
            docs.append(os.path.join(work, f"doc{k}-{side}.xhtml"))
            with open(docs[-1], "w", encoding="utf-8") as f:
                f.write('<html xmlns="http://www.w3.org/1999/xhtml"><body>\n' +
                        "\n".join(f"<p>{t}</p>" for t in body) + "\n</body></html>\n")
        option_pairs.append(tuple(docs))
    records, wants = [], []
    for key, flags, value, keywords in OPTIONS:
        for i, (a, b) in enumerate(option_pairs):
            want = single([*flags, a, b])
            records.append(json.dumps({"id": [key, i], "source": a, "target": b, key: value}))
            wants.append(dict(as_record(want), id=[key, i]))
            if mathdiff:
                try:
                    got = ("ok", mathdiff.diff(a, b, **keywords).to_dict())
                except mathdiff.Error as e:
                    got = ("error", str(e))
                check(got == want, f"Python {keywords} on {a}: {str(got)[:200]} != {str(want)[:200]}")
    done = subprocess.run([program, "--batch"], input="\n".join(records).encode(),
                          capture_output=True, check=False)
    got = [json.loads(l) for l in done.stdout.splitlines()]
    check(len(got) == len(wants), f"option records: {len(got)} of {len(wants)}")
    for g, w in zip(got, wants):
        check(g == w, f"--batch {w['id']}: {str(g)[:200]} != {str(w)[:200]}")
    print(f"{len(OPTIONS)} option settings on {len(option_pairs)} pairs in every interface")

    # The options above are the program's, all of them.
    if mathdiff:
        table = {key for key, *_ in mathdiff._mathdiff.OPTIONS}
        # formulas_only applies to documents only: it is tested with the "all" records.
        tested = {o[0] for o in OPTIONS} | {"formulas_only"}
        check(tested == table, f"options tested {sorted(tested)}"
              f" are not the program's {sorted(table)}")

    def batch_of(args, records):
        done = subprocess.run([program, "--batch", *args], input="\n".join(records).encode(),
                              capture_output=True, check=False)
        return [json.loads(l) for l in done.stdout.splitlines()]

    # False undoes a default in every interface: a record's false against the command
    # line's flag, and against Python's keyword given as the batch's default; Python's
    # False is the default.
    flags = [(key, flag[0]) for key, flag, value, _ in OPTIONS if value is True]
    documents = [p for p in option_pairs if p[0].endswith(".xhtml")]
    for key, flag in flags:
        records, wants = [], []
        for i, (a, b) in enumerate(option_pairs):
            plain = as_record(single([a, b]))
            records.append(json.dumps({"id": i, "source": a, "target": b, key: False}))
            wants.append(dict(plain, id=i))
            if mathdiff:
                try:
                    got = mathdiff.diff(a, b, **{key: False}).to_dict()
                except mathdiff.Error as e:
                    got = {"error": str(e)}
                check(got == plain, f"Python {key}=False on {a}")
        check(batch_of([flag], records) == wants, f"a record's {key}: false under {flag}")
        if mathdiff:
            got = [json.loads(l) for l in mathdiff.batch(records, **{key: True})]
            check(got == wants, f"a record's {key}: false under batch({key}=True)")

    # Token input takes the options it takes on the command line, in every interface.
    for key, flag in flags:
        records, wants = [], []
        for i, t in enumerate(tokens[:40]):
            want = as_record(single([flag], t))
            records.append(json.dumps({"id": i, "tokens": t.decode("utf-8", "surrogateescape"),
                                       key: True}, ensure_ascii=False))
            wants.append(dict(want, id=i))
            if mathdiff:
                try:
                    got = mathdiff.diff_tokens(t, **{key: True}).to_dict()
                except mathdiff.Error as e:
                    got = {"error": str(e)}
                check(got == want, f"diff_tokens({key}=True) on token pair {i}")
        check(batch_of([], records) == wants, f"token records with {key}")

    # --nth as the batch's default, and a record of every formula of two documents.
    records, wants = [], []
    for i, (a, b) in enumerate(documents):
        records.append(json.dumps({"id": i, "source": a, "target": b}))
        wants.append(dict(as_record(single(["--nth", "2", a, b])), id=i))
    check(batch_of(["--nth", "2"], records) == wants, "--batch --nth 2")
    # An "all" record, and one with formulas_only, as --all (--formulas-only) says.
    for keys, flags_of in (({}, []), ({"formulas_only": True}, ["--formulas-only"])):
        records, wants = [], []
        for i, (a, b) in enumerate(documents):
            records.append(json.dumps({"id": i, "source": a, "target": b, "all": True, **keys}))
            done = subprocess.run([program, "--all", "--json", *flags_of, a, b],
                                  capture_output=True, check=False)
            wants.append(json.loads(done.stdout))
        got = batch_of([], records)
        check([g.get("alignment") for g in got] == wants, f"an \"all\" record's alignment {keys}")
        if mathdiff:
            check([json.loads(l) for l in mathdiff.batch(records)] == got,
                  f"an \"all\" record in Python {keys}")
    print(f"false against {len(flags)} flags, token options, --nth and \"all\" on "
          f"{len(documents)} documents")

# --all on two documents of the same formulas: each changed formula as --nth says.
good = [(a, b) for (a, b), w in zip(mml_pairs, want_mml) if w[0] == "ok"]
with tempfile.TemporaryDirectory() as work:
    docs = []
    for side in (0, 1):
        body = []
        for pair in good:
            with open(pair[side], encoding="utf-8") as f:
                text = f.read()
            body.append(text[text.index("<math"):] if "<math" in text else text)
        path = os.path.join(work, f"doc{side}.xhtml")
        with open(path, "w", encoding="utf-8") as f:
            f.write('<html xmlns="http://www.w3.org/1999/xhtml"><body>\n' +
                    "\n<hr/>\n".join(f"<div>{t}</div>" for t in body) + "\n</body></html>\n")
        docs.append(path)
    done = subprocess.run([program, "--all", "--json", *docs], capture_output=True, check=False)
    check(done.returncode == 0, f"--all: {done.stderr}")
    entries = json.loads(done.stdout) if done.returncode == 0 else []
    for e in entries:
        if e["kind"] != "changed":
            continue
        kind, want = single(["--nth", f"{e['source_number']},{e['target_number']}", *docs])
        got = {k: v for k, v in e.items()
               if k not in ("kind", "moved", "source_index", "source_number", "source_line",
                            "target_index", "target_number", "target_line")}
        check(kind == "ok" and got == want, f"--all formula {e['source_index']} differs")
    print(f"--all: {len(entries)} formulas reported")

for f in failures[:20]:
    print("FAIL:", f[:400])
print(f"{len(failures)} failures")
sys.exit(1 if failures else 0)
