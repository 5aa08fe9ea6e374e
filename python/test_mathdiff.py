"""The Python module against the program: same results, same messages."""
import json
import os
import subprocess
import threading

import pytest

import mathdiff

PROGRAM = os.environ["MATHDIFF"]
EXAMPLES = os.environ["MATHDIFF_EXAMPLES"]


def program_json(*args, stdin=None):
    done = subprocess.run([PROGRAM, "--json", *args], input=stdin, capture_output=True,
                          text=True, check=False)
    return done.returncode, json.loads(done.stdout) if done.returncode == 0 else done.stderr


PAIRS = [("fraction-old.mml", "fraction-new.mml"), ("superscript-old.mml", "superscript-new.mml")]


@pytest.mark.parametrize("old,new", PAIRS)
def test_paths_and_texts_match_the_program(old, new):
    a, b = os.path.join(EXAMPLES, old), os.path.join(EXAMPLES, new)
    want = program_json(a, b)[1]
    assert mathdiff.diff(a, b) == want
    with open(a, encoding="utf-8") as fa, open(b, encoding="utf-8") as fb:
        assert mathdiff.diff(fa.read(), fb.read()) == want


def test_tokens_as_text_and_as_lists():
    with open(os.path.join(EXAMPLES, "tokens.in"), encoding="utf-8") as f:
        text = f.read()
    want = program_json(stdin=text)[1]
    assert mathdiff.diff_tokens(text) == want
    assert mathdiff.diff_tokens(["x", "@"], ["y", "@"], [5, 5])["modify"][0]["label"] == "x to y"


ERRORS = [
    ("token lists cut short", lambda: mathdiff.diff_tokens("x @ ."),
     "input ends inside the target forest after 0 tokens (no \".\")"),
    ("missing file", lambda: mathdiff.diff("/nonexistent/a.mml", "/nonexistent/b.mml"),
     "/nonexistent/a.mml: No such file or directory"),
    ("broken source text", lambda: mathdiff.diff("<math><mi>x</mi>", "<math/>"),
     "source:1: Premature end of data in tag math line 1"),
    ("text and path mixed", lambda: mathdiff.diff("<math/>", "b.mml"),
     "give two MathML texts or two paths, not one of each"),
]


@pytest.mark.parametrize("name,call,message", ERRORS, ids=[e[0] for e in ERRORS])
def test_errors_raise_with_the_message(name, call, message):
    with pytest.raises(mathdiff.Error) as caught:
        call()
    assert str(caught.value) == message


def test_diff_many_keeps_order_and_failures_in_place():
    a, b = (os.path.join(EXAMPLES, n) for n in PAIRS[0])
    pairs = [(a, b), ("/nonexistent/x.mml", b), (b, a)] * 20
    got = mathdiff.diff_many(pairs, jobs=4)
    assert got == [mathdiff.diff(a, b), {"error": "/nonexistent/x.mml: "
                                                  "No such file or directory"},
                   mathdiff.diff(b, a)] * 20
    assert mathdiff.diff_many(pairs, jobs=1) == got


def test_python_threads_run_at_once():
    a, b = (os.path.join(EXAMPLES, n) for n in PAIRS[1])
    want = mathdiff.diff(a, b)
    results = []
    threads = [threading.Thread(target=lambda: results.append(mathdiff.diff(a, b)))
               for _ in range(8)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert results == [want] * 8


def test_batch_lines_equal_the_program():
    lines = [json.dumps({"id": 1, "source_mathml": "<math><mi>x</mi></math>",
                         "target_mathml": "<math><mn>2</mn></math>"}),
             "{broken", json.dumps({"id": "t", "tokens": "x @ . x @ y @ . 5 6 -1"})]
    done = subprocess.run([PROGRAM, "--batch"], input="\n".join(lines) + "\n",
                          capture_output=True, text=True, check=False)
    assert mathdiff.batch(lines, jobs=2) == done.stdout.splitlines()
