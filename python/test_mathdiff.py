"""The Python module against the program: same results, same messages; arguments
checked with clear errors. Runs under pytest, or tests/mini_pytest.py where there is
no pytest: only test_ functions, pytest.mark.parametrize and pytest.raises are used."""
import ast
import inspect
import json
import os
import pathlib
import pydoc
import resource
import subprocess
import sys
import tempfile
import textwrap
import threading

import pytest

import mathdiff

PROGRAM = os.environ["MATHDIFF"]
EXAMPLES = os.environ["MATHDIFF_EXAMPLES"]


def run_program(*args, stdin=None):
    return subprocess.run([PROGRAM, *args], input=stdin, capture_output=True, text=True,
                          check=False, timeout=120)


def program_json(*args, stdin=None):
    done = run_program("--json", *args, stdin=stdin)
    return done.returncode, json.loads(done.stdout) if done.returncode == 0 else done.stderr


def example(name):
    return os.path.join(EXAMPLES, name)


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


PAIRS = [("fraction-old.mml", "fraction-new.mml"), ("superscript-old.mml", "superscript-new.mml")]


@pytest.mark.parametrize("old,new", PAIRS)
def test_paths_texts_and_bytes_match_the_program(old, new):
    a, b = example(old), example(new)
    want = program_json(a, b)[1]
    assert mathdiff.diff(a, b).to_dict() == want
    assert mathdiff.diff(pathlib.Path(a), pathlib.Path(b)).to_dict() == want
    assert mathdiff.diff(read(a), read(b)).to_dict() == want
    assert mathdiff.diff(read(a).encode(), read(b).encode()).to_dict() == want


@pytest.mark.parametrize("old,new", PAIRS)
def test_result_attributes_and_writers_match_the_program(old, new):
    a, b = example(old), example(new)
    r = mathdiff.diff(a, b)
    want = program_json(a, b)[1]
    assert (r.cost, r.count, r.similarity) == (want["cost"], want["count"], want["similarity"])
    assert (r.source_nodes, r.target_nodes) == (want["source_nodes"], want["target_nodes"])
    ops = want["insert"] + want["modify"] + want["delete"]
    assert [(o.kind, o.label, o.line1, o.line2, o.depth, o.weight) for o in r.operations] == \
        [(o["kind"], o["label"], o["line1"], o["line2"], o["depth"], o["weight"]) for o in ops]
    for got, op in zip(r.operations, ops):
        for side in ("source", "target"):
            node = getattr(got, side)
            assert (node is None) == (side not in op)
            if node is not None:
                assert (node.token, node.path, node.line, node.column) == tuple(
                    op[side][k] for k in ("token", "path", "line", "column"))
        if got.kind == "modify":
            assert (got.old_label, got.new_label) == (op["old"], op["new"])
    assert [tuple(m) for m in r.mapping] == [(m["source"], m["target"]) for m in want["matches"]]
    tokens = run_program("--tokens", a, b).stdout.split(" .\n")
    assert r.source_tokens == tokens[0].split() and r.target_tokens == tokens[1].split()
    assert r.json == run_program("--json", a, b).stdout
    assert r.text == run_program(a, b).stdout
    page = run_program("--html", a, b).stdout
    assert r.html() == page
    assert_fragment(r._repr_html_(), r._repr_html_())
    assert bool(r) and r.error is None


def assert_fragment(first, second):
    """Two notebook fragments of one result: one element each, no page around it,
    every rule of its style scoped to it, no id the other has."""
    import re
    for f in (first, second):
        assert f.startswith('<div class="mathdiff"') and f.rstrip().endswith("</div>")
        assert "<html" not in f and "<head" not in f and "<body" not in f
        style = f[f.index("<style>") + 7:f.index("</style>")]
        for rule in re.sub(r"/\*.*?\*/", "", style, flags=re.S).split("}"):
            selectors = rule.split("{")[0].strip()
            if selectors and not selectors.startswith("@"):
                assert all(s.strip().startswith(".mathdiff") for s in selectors.split(",")), rule
    ids = [set(re.findall(r' id="([^"]+)"', f)) for f in (first, second)]
    assert ids[0] and not ids[0] & ids[1]


def test_tokens_as_text_and_as_lists():
    text = read(example("tokens.in"))
    want = program_json(stdin=text)[1]
    assert mathdiff.diff_tokens(text).to_dict() == want
    assert mathdiff.diff_tokens(text.encode()).to_dict() == want
    r = mathdiff.diff_tokens(["x", "@"], ["y", "@"], [5, 5])
    assert [(o.kind, o.label, o.line1) for o in r.operations] == [("modify", "x to y", 5)]


def test_a_dot_token_is_the_label_dot():
    # A lone "." ends a token list; in a list it is the label "." as MathML gives it.
    r = mathdiff.diff_tokens(["<mrow>", "x", "@", ".", "@", "@"],
                             ["<mrow>", "x", "@", "q", "@", "@"], [1] * 6)
    assert [o.label for o in r.operations] == ["\\. to q"]
    with tempfile.TemporaryDirectory() as work:
        a, b = os.path.join(work, "a.mml"), os.path.join(work, "b.mml")
        with open(a, "w", encoding="utf-8") as f:
            f.write("<math><mi>x</mi><mo>.</mo><mn>1</mn></math>")
        with open(b, "w", encoding="utf-8") as f:
            f.write("<math><mi>x</mi><mo>.</mo><mn>2</mn></math>")
        formula = mathdiff.diff(a, b)
        lines = [1] * len(formula.source_tokens)
        again = mathdiff.diff_tokens(formula.source_tokens, formula.target_tokens, lines)
        assert (again.cost, again.count) == (formula.cost, formula.count)
        assert [o.label for o in again.operations] == [o.label for o in formula.operations]


FORMULAS = {
    "grouping": ("<math><mrow><mi>x</mi></mrow><mo>+</mo><mn>1</mn></math>",
                 "<math><mi>x</mi><mo>+</mo><mn>2</mn></math>"),
    "invisible": ("<math><mi>f</mi><mo>&#x2061;</mo><mi>x</mi></math>",
                  "<math><mi>f</mi><mi>y</mi></math>"),
    "style": ("<math><mstyle><mi>x</mi></mstyle><mn>1</mn></math>",
              "<math><mi>x</mi><mn>2</mn></math>"),
    "attributes": ("<math><mfrac linethickness='0'><mi>a</mi><mi>b</mi></mfrac></math>",
                   "<math><mfrac><mi>a</mi><mi>c</mi></mfrac></math>"),
    "two formulas": ("<html><body><p><math><mi>a</mi></math> and <math><mi>b</mi></math></p>"
                     "</body></html>",
                     "<html><body><p><math><mi>a</mi></math> and <math><mi>c</mi></math></p>"
                     "</body></html>"),
}

# Each comparison option as a keyword and as the program's option, on formulas it changes.
OPTIONS = [
    ("grouping", {"ignore_grouping": True}, ["--ignore-grouping"]),
    ("invisible", {"ignore_invisible": True}, ["--ignore-invisible"]),
    ("style", {"ignore_style": True}, ["--ignore-style"]),
    ("grouping", {"normalise": True}, ["--normalise"]),
    ("invisible", {"normalise": True}, ["--normalise"]),
    ("attributes", {"keep_attributes": "linethickness"}, ["--keep-attributes", "linethickness"]),
    ("attributes", {"keep_attributes": ["linethickness"]}, ["--keep-attributes=linethickness"]),
    ("two formulas", {"nth": 2}, ["--nth", "2"]),
    ("two formulas", {"nth": 1, "nth_target": 2}, ["--nth", "1,2"]),
    ("two formulas", {"read_as": "html"}, ["--html-input"]),
    ("grouping", {"read_as": "xml"}, ["--xml-input"]),
    ("grouping", {"max_memory": 1 << 30}, ["--max-memory", "1G"]),
    ("grouping", {"max_memory": "1G", "jobs": 2}, ["--max-memory", "1G"]),
]


@pytest.mark.parametrize("formulas,keywords,args", OPTIONS,
                         ids=[f"{o[0]}-{'-'.join(o[1])}" for o in OPTIONS])
def test_every_option_matches_the_program(formulas, keywords, args):
    source, target = FORMULAS[formulas]
    with tempfile.TemporaryDirectory() as work:
        ext = ".html" if source.startswith("<html") else ".mml"
        a, b = os.path.join(work, "a" + ext), os.path.join(work, "b" + ext)
        for path, text in ((a, source), (b, target)):
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        status, want = program_json(*args, a, b)
        assert status == 0, want
        assert mathdiff.diff(a, b, **keywords).to_dict() == want
        assert mathdiff.diff_many([(a, b)], **{k: v for k, v in keywords.items()
                                               if k != "jobs"})[0].to_dict() == want
        if status == 0 and "nth" not in keywords:
            assert mathdiff.diff(source, target, **keywords).to_dict() == want
        plain = program_json(a, b)[1]
        if "max_memory" not in keywords and keywords.get("read_as") not in ("xml", "html"):
            assert plain != want, "the formulas do not show the option"


def test_latex_formulas_and_files():
    want = program_json("--latex", "-e", "x^2+1", "x^3+1")[1]
    assert mathdiff.diff("x^2+1", "x^3+1", read_as="latex").to_dict() == want
    with tempfile.TemporaryDirectory() as work:
        a, b = pathlib.Path(work, "a.tex"), pathlib.Path(work, "b.tex")
        a.write_text("x^2+1\n", encoding="utf-8")
        b.write_text("x^3+1\n", encoding="utf-8")
        assert mathdiff.diff(a, b, read_as="latex").to_dict() == want


def test_documents_match_the_program():
    a, b = example("term-old.html"), example("term-new.html")
    want = program_json("--all", a, b)[1]
    d = mathdiff.diff_documents(a, b)
    assert d.to_dict() == want
    assert d.json == run_program("--all", "--json", a, b).stdout
    assert d.text == run_program("--all", a, b).stdout
    assert d.html() == run_program("--all", "--html", a, b).stdout
    assert_fragment(d._repr_html_(), d._repr_html_())
    assert mathdiff.diff_documents(read(a), read(b)).to_dict() == want
    kinds = {"unchanged", "moved", "changed", "added", "removed"}
    assert d.entries and all(e.kind in kinds for e in d.entries)
    for e in d.entries:
        assert (e.comparison is not None) == (e.kind == "changed")
    assert sum(e.kind == "changed" for e in d.entries) == d.changed



def test_latex_text_reads_no_file():
    # A document given as text has no folder: its \input reads nothing, not even
    # from the working directory, and a note says so.
    here = os.getcwd()
    with tempfile.TemporaryDirectory() as folder:
        pathlib.Path(folder, "secrets.tex").write_text("$hunter2$\n")
        os.chdir(folder)
        try:
            d = mathdiff.diff_documents("$a$ \\input{secrets}", "$a$", read_as="latex")
        finally:
            os.chdir(here)
    assert [e.kind for e in d.entries] == ["unchanged"]
    assert d.notes == ["old:1:5: cannot read secrets (a document given as text has no folder "
                       "to read it from); its formulas and macros are left out"]

ERRORS = [
    ("token lists cut short", lambda: mathdiff.diff_tokens("x @ ."),
     "input ends inside the target forest after 0 tokens (no \".\")"),
    ("missing file", lambda: mathdiff.diff("/nonexistent/a.mml", "/nonexistent/b.mml"),
     "/nonexistent/a.mml: No such file or directory"),
    ("broken source text", lambda: mathdiff.diff("<math><mi>x</mi>", "<math/>"),
     "source:1: Premature end of data in tag math line 1"),
    ("text and path mixed", lambda: mathdiff.diff("<math/>", "b.mml"),
     "give two MathML texts or two paths, not one of each"),
    ("bytes are text, not a path", lambda: mathdiff.diff(b"/nonexistent/a.mml", b"<math/>"),
     "source:1: Start tag expected, '<' not found"),
]


@pytest.mark.parametrize("name,call,message", ERRORS, ids=[e[0] for e in ERRORS])
def test_errors_raise_with_the_message(name, call, message):
    with pytest.raises(mathdiff.Error) as caught:
        call()
    assert str(caught.value).startswith(message)


MATH = "<math><mi>x</mi></math>"
# Wrong arguments: the exception type and words of its message.
BAD_ARGUMENTS = [
    ("a number as a side", lambda: mathdiff.diff(1, MATH), TypeError, "source must be"),
    ("a lone surrogate", lambda: mathdiff.diff(MATH, "<math>\ud800</math>"), mathdiff.Error,
     "target holds a lone surrogate (U+D800)"),
    ("string line numbers", lambda: mathdiff.diff_tokens(["x", "@"], ["y", "@"], ["5", "5"]),
     TypeError, "source_lines[0] must be an integer"),
    ("two lists", lambda: mathdiff.diff_tokens(["x", "@"], ["y", "@"]), TypeError,
     "one text or three lists"),
    ("a token list as a str", lambda: mathdiff.diff_tokens("x @", "y @", "5 5"), TypeError,
     "source_tokens must be a list"),
    ("a token with a space", lambda: mathdiff.diff_tokens(["x y", "@"], ["y", "@"], [1, 1]),
     mathdiff.Error, "white space"),
    ("a line -1", lambda: mathdiff.diff_tokens(["x", "@"], ["y", "@"], [1, -1]),
     mathdiff.Error, "ends the line list"),
    ("a surrogate in a token", lambda: mathdiff.diff_tokens(["\ud800", "@"], ["y", "@"], [1, 1]),
     mathdiff.Error, "lone surrogate"),
    ("a number as a flag", lambda: mathdiff.diff(MATH, MATH, ignore_grouping=1), TypeError,
     "ignore_grouping must be True or False"),
    ("an unknown reading", lambda: mathdiff.diff(MATH, MATH, read_as="tex"), mathdiff.Error,
     'read_as is detect, xml, html, latex or asciimath, not "tex"'),
    ("the old html keyword", lambda: mathdiff.diff(MATH, MATH, html=True), TypeError, "html"),
    ("formula 0", lambda: mathdiff.diff(MATH, MATH, nth=0), mathdiff.Error, "nth must be"),
    ("a string formula number", lambda: mathdiff.diff(MATH, MATH, nth="2"), TypeError,
     "nth must be an integer"),
    ("negative memory", lambda: mathdiff.diff(MATH, MATH, max_memory=-1), mathdiff.Error,
     "max_memory must be"),
    ("a memory word", lambda: mathdiff.diff(MATH, MATH, max_memory="lots"), mathdiff.Error,
     "not a size"),
    ("too many jobs", lambda: mathdiff.diff_many([], jobs=1 << 40), mathdiff.Error,
     "jobs must be"),
    ("a pair of one", lambda: mathdiff.diff_many([(MATH,)]), TypeError, "pairs[0] must be"),
    ("a number as a line", lambda: mathdiff.batch(["{}", 3]), TypeError, "lines[1] must be"),
    ("a number as an attribute", lambda: mathdiff.diff(MATH, MATH, keep_attributes=[1]),
     TypeError, "keep_attributes"),
    ("a side that is None", lambda: mathdiff.diff_documents(None, MATH), TypeError,
     "old must be"),
]


@pytest.mark.parametrize("name,call,kind,words", BAD_ARGUMENTS, ids=[b[0] for b in BAD_ARGUMENTS])
def test_wrong_arguments_raise_clear_errors(name, call, kind, words):
    with pytest.raises(Exception) as caught:
        call()
    assert type(caught.value) is kind, repr(caught.value)
    assert words in str(caught.value)


def test_a_failed_result_has_no_report():
    r = mathdiff.diff_many([("/nonexistent/x.mml", example("fraction-new.mml"))])[0]
    assert not r and r.error == "/nonexistent/x.mml: No such file or directory"
    assert r.kind == "input" and mathdiff.diff_many([(MATH, MATH)])[0].kind is None
    refused = mathdiff.diff_many([("/dev/zero", example("fraction-new.mml"))])[0]
    assert refused.kind == "refused" and "not a regular file" in refused.error
    assert r.to_dict() == {"error": r.error} and r._repr_html_() is None
    with pytest.raises(mathdiff.Error):
        r.html()


def test_failures_of_the_module_raise_the_programs_words():
    # Out of memory while a call takes its arguments (a batch line copied for the
    # library) is mathdiff.Error "out of memory", as the program says it, not Python's
    # MemoryError; and it leaves the module working.
    script = textwrap.dedent("""
        import resource, mathdiff
        line = b'{"source_mathml": "' + b"x" * (512 << 20) + b'"}'
        size = int(open("/proc/self/status").read().split("VmSize:")[1].split()[0]) * 1024
        resource.setrlimit(resource.RLIMIT_AS, (size + (256 << 20), resource.RLIM_INFINITY))
        try:
            mathdiff.batch([line], jobs=1)
        except Exception as e:
            print(type(e).__name__, isinstance(e, ValueError), e)
        print(mathdiff.diff_tokens("x @ . y @ . 5 5 -1").cost)
    """)
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                          timeout=120, check=False)
    assert (done.returncode, done.stdout) == (0, "Error True out of memory\n1.0\n"), \
        done.stderr[-2000:]
    # The module's own message; pybind11's TypeError for an argument of the wrong type.
    with pytest.raises(mathdiff.Error) as caught:
        mathdiff._mathdiff.Options().set("read_as", "tex")
    assert type(caught.value) is mathdiff.Error and "not \"tex\"" in str(caught.value)
    with pytest.raises(TypeError):
        mathdiff._mathdiff.compare_tokens(1, mathdiff._mathdiff.Options())


def test_diff_many_keeps_order_and_failures_in_place():
    a, b = (example(n) for n in PAIRS[0])
    pairs = [(a, b), ("/nonexistent/x.mml", b), (b, a)] * 20
    got = [r.to_dict() for r in mathdiff.diff_many(pairs, jobs=4)]
    assert got == [mathdiff.diff(a, b).to_dict(),
                   {"error": "/nonexistent/x.mml: No such file or directory"},
                   mathdiff.diff(b, a).to_dict()] * 20
    assert [r.to_dict() for r in mathdiff.diff_many(pairs, jobs=1)] == got


def test_threads_that_cannot_be_made_leave_the_work_to_the_others():
    # Each thread reserves a stack as large as the stack limit: with 1 GB stacks and
    # 3 GB of address space to spare, only a few of the 2000 threads can be made.
    script = textwrap.dedent(f"""
        import resource, mathdiff
        a, b = {example(PAIRS[0][0])!r}, {example(PAIRS[0][1])!r}
        want = mathdiff.diff(a, b).to_dict()
        size = int(open("/proc/self/status").read().split("VmSize:")[1].split()[0]) * 1024
        resource.setrlimit(resource.RLIMIT_AS, (size + (3 << 30), resource.RLIM_INFINITY))
        got = mathdiff.diff_many([(a, b)] * 3000, jobs=2000)
        record = '{{"id": 1, "source": "%s", "target": "%s"}}' % (a, b)
        lines = mathdiff.batch([record] * 3000, jobs=2000)
        assert [r.to_dict() for r in got] == [want] * 3000
        assert lines == mathdiff.batch([record], jobs=1) * 3000
        print("ok")
    """)

    def large_stacks():
        resource.setrlimit(resource.RLIMIT_STACK, (1 << 30, resource.RLIM_INFINITY))
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                          timeout=300, check=False, preexec_fn=large_stacks)
    assert (done.returncode, done.stdout) == (0, "ok\n"), done.stderr[-2000:]


def test_the_default_budget_is_read_once():
    # Reading it opens /proc and control group files; token pairs read nothing else.
    def reads():
        with open("/proc/self/io", encoding="ascii") as f:
            return int(f.read().split("syscr:")[1].split()[0])
    mathdiff.diff_tokens("x @ . y @ . 1 1 -1")
    before = reads()
    for _ in range(500):
        mathdiff.diff_tokens("x @ . y @ . 1 1 -1")
    mathdiff.batch(['{"tokens": "x @ . y @ . 1 1 -1"}'] * 500, jobs=1)
    assert reads() - before < 50
    assert mathdiff.default_budget() > 0


def test_python_threads_run_at_once():
    a, b = (example(n) for n in PAIRS[1])
    want = mathdiff.diff(a, b).to_dict()
    results = []
    threads = [threading.Thread(target=lambda: results.append(mathdiff.diff(a, b).to_dict()))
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
    done = run_program("--batch", stdin="\n".join(lines) + "\n")
    assert mathdiff.batch(lines, jobs=2) == done.stdout.splitlines()
    assert mathdiff.batch([l.encode() for l in lines], jobs=1) == done.stdout.splitlines()


def test_signatures_are_real_and_the_stubs_agree():
    stubs = ast.parse(read(os.path.join(os.path.dirname(mathdiff.__file__), "__init__.pyi")))
    declared = {f.name: f for f in stubs.body if isinstance(f, ast.FunctionDef)}
    for name in ("diff", "diff_tokens", "diff_documents", "diff_many", "batch",
                 "default_budget"):
        fn = getattr(mathdiff, name)
        params = inspect.signature(fn).parameters
        stub = declared[name].args
        assert [a.arg for a in stub.args] == [p for p, v in params.items()
                                              if v.kind is v.POSITIONAL_OR_KEYWORD], name
        assert [a.arg for a in stub.kwonlyargs] == [p for p, v in params.items()
                                                    if v.kind is v.KEYWORD_ONLY], name
        defaults = [ast.literal_eval(d) for d in stub.defaults + [
            d for d in stub.kw_defaults if d is not None]]
        assert defaults == [v.default for v in params.values() if v.default is not v.empty], name
        assert fn.__doc__
    page = pydoc.render_doc(mathdiff.diff)
    assert "ignore_grouping: 'Optional[bool]' = None" in page.replace('"', "'")
    assert "handle" not in page
    assert "nth_target" in page and mathdiff.__version__.count(".") == 2


def test_keywords_are_the_programs_options():
    # Each function takes the options that apply where it does, by their batch keys,
    # with jobs and max_memory; nth's second number is nth_target.
    table = mathdiff._mathdiff.OPTIONS
    m = mathdiff._mathdiff
    for fn, where in ((mathdiff.diff, m.PAIR), (mathdiff.diff_many, m.PAIR),
                      (mathdiff.diff_documents, m.DOCUMENTS), (mathdiff.diff_tokens, m.TOKENS),
                      (mathdiff.batch, m.BATCH)):
        keys = {key for key, _, applies, _ in table if applies & where}
        if "nth" in keys:
            keys.add("nth_target")
        params = inspect.signature(fn).parameters
        got = {p for p, v in params.items() if v.kind is v.KEYWORD_ONLY} - {"jobs", "max_memory"}
        assert got == keys, fn.__name__
        assert all(params[k].default is None for k in keys), fn.__name__


SIZES = ["2B", "1.5", "1.5G", "500M", "2k", "2KB", "0", " 2M", "1e3", "-1M", "16T", "99999999T"]


@pytest.mark.parametrize("size", SIZES)
def test_one_size_grammar(size):
    # Python takes a size exactly when the command line does, as the same bytes.
    done = run_program("--max-memory", size, stdin="x @ . x @ . 1 1 -1")
    try:
        mathdiff.diff_tokens("x @ . x @ . 1 1 -1", max_memory=size)
        taken = True
    except mathdiff.Error as e:
        taken = False
        assert "is not a size" in str(e)
    assert taken == (done.returncode == 0), done.stderr


def test_false_overrides_the_defaults_and_jobs_zero_is_one_per_core():
    a, b = example("product-old.mml"), example("product-new.mml")
    record = json.dumps({"id": 1, "source": a, "target": b, "normalise": False})
    want = run_program("--batch", "--normalise", stdin=record + "\n").stdout.splitlines()
    assert mathdiff.batch([record], normalise=True) == want
    plain = mathdiff.diff(a, b).to_dict()
    assert json.loads(want[0]) == dict(plain, id=1)
    assert mathdiff.diff(a, b, normalise=True, ignore_style=False).to_dict() == \
        program_json("--ignore-grouping", "--ignore-invisible", a, b)[1]
    assert mathdiff.diff(a, b, jobs=0).to_dict() == plain
    assert [r.to_dict() for r in mathdiff.diff_many([(a, b)] * 3, jobs=0)] == [plain] * 3
    with pytest.raises(mathdiff.Error):
        mathdiff.diff(a, b, jobs=4097)


def test_token_input_takes_its_options():
    tokens = "x @ mrow @ . x @ . 5 5 5 5 -1"
    for key in ("normalise", "ignore_grouping", "ignore_invisible", "ignore_style"):
        done = program_json("--" + key.replace("_", "-"), stdin=tokens)
        try:
            got = mathdiff.diff_tokens(tokens, **{key: True}).to_dict()
        except mathdiff.Error as e:
            got = str(e)
        assert (got if done[0] == 0 else "mathdiff: error: " + got + "\n") == done[1], key


def test_a_latex_str_that_names_a_file_warns():
    import warnings
    with tempfile.TemporaryDirectory() as work:
        for name, text in (("a.tex", "$x^2$\n"), ("b.tex", "$x^3$\n")):
            with open(os.path.join(work, name), "w", encoding="utf-8") as f:
                f.write(text)
        cwd = os.getcwd()
        os.chdir(work)
        try:
            with warnings.catch_warnings(record=True) as caught:
                warnings.simplefilter("always")
                as_text = mathdiff.diff("a.tex", "b.tex", read_as="latex")
                as_files = mathdiff.diff(pathlib.Path("a.tex"), pathlib.Path("b.tex"),
                                         read_as="latex")
                mathdiff.diff("x^2", "x^3", read_as="latex")
        finally:
            os.chdir(cwd)
    # Two warnings, one per side, both from this file; the formula text warns of nothing.
    assert [w.category for w in caught] == [UserWarning, UserWarning]
    assert "pathlib.Path" in str(caught[0].message)
    assert caught[0].filename == __file__
    assert as_text.cost != as_files.cost or as_text.source_tokens != as_files.source_tokens


@pytest.mark.parametrize("name,title", [(n[0], n[1]) for n in mathdiff._mathdiff.NOTATIONS
                                        if n[3]])
def test_every_notation_of_formula_text_takes_a_str_as_the_formula(name, title):
    import warnings
    assert mathdiff.diff("x", "y", read_as=name).cost == 1
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "x")
        with open(path, "w", encoding="utf-8") as f:
            f.write("x")
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            mathdiff.diff(path, "y", read_as=name)
    assert [w.category for w in caught] == [UserWarning]
    assert f"the {title} formula itself with read_as={name!r}" in str(caught[0].message)


# A long comparison: random formulas of a few thousand nodes (about ten seconds each).
LONG_CALL = textwrap.dedent("""
    import os, random, signal, sys, threading, time
    import mathdiff

    def formula(seed):
        r = random.Random(seed)
        def node(d):
            if d > 6 or r.random() < 0.3:
                return "<mi>" + r.choice("abcdefgh") + "</mi>"
            return "<mrow>" + "".join(node(d + 1) for _ in range(r.randint(2, 4))) + "</mrow>"
        return "<math>" + "".join(node(0) for _ in range(12)) + "</math>"

    a, b = formula(1), formula(2)
    page = '<html xmlns="http://www.w3.org/1999/xhtml"><body><p>%s</p></body></html>'
    record = '{"id": 1, "source_mathml": "%s", "target_mathml": "%s"}' % (a, b)
    calls = {
        "diff": lambda: mathdiff.diff(a, b, max_memory=0),
        "diff_many": lambda: mathdiff.diff_many([(a, b)] * 8, jobs=4, max_memory=0),
        "diff_many alone": lambda: mathdiff.diff_many([(a, b)] * 8, jobs=1, max_memory=0),
        "batch": lambda: mathdiff.batch([record] * 8, jobs=2, max_memory=0),
        "documents": lambda: mathdiff.diff_documents(page % a, page % b, max_memory=0),
    }
    for name, call in calls.items():
        sent = []
        def interrupt():
            sent.append(time.monotonic())
            os.kill(os.getpid(), signal.SIGINT)
        threading.Timer(0.5, interrupt).start()
        try:
            call()
            print(name, "finished")
        except KeyboardInterrupt:
            print(name, "interrupted after %.2f s" % (time.monotonic() - sent[0]))
""")


def test_ctrl_c_interrupts_a_long_call_within_a_second():
    done = subprocess.run([sys.executable, "-c", LONG_CALL], capture_output=True, text=True,
                          timeout=300, check=False)
    assert done.returncode == 0, done.stderr[-2000:]
    lines = done.stdout.splitlines()
    assert len(lines) == 5, done.stdout
    for line in lines:
        assert "interrupted after" in line, line
        assert float(line.split("after ")[1].split()[0]) < 1.0, line


def test_results_do_not_depend_on_jobs():
    # Each pair needs more than an eighth of the budget: with 8 jobs it fails with its
    # share and runs again alone with the whole budget, as with one job.
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "big.mml")
        with open(path, "w", encoding="utf-8") as f:
            f.write("<math><mrow>" + "<mi>x</mi><mo>+</mo>" * 1000 + "<mi>y</mi></mrow></math>")
        pairs = [(path, path), (path, MATH_FILE_PAIR[1])] * 4
        one = [r.to_dict() for r in mathdiff.diff_many(pairs, jobs=1, max_memory="1M")]
        assert all("error" not in r for r in one[::2]), one[0]
        for jobs in (2, 8, 0):
            assert [r.to_dict() for r in mathdiff.diff_many(pairs, jobs=jobs,
                                                            max_memory="1M")] == one, jobs
        records = [json.dumps({"id": i, "source": a, "target": b}) for i, (a, b) in
                   enumerate(pairs)]
        assert mathdiff.batch(records, jobs=8, max_memory="1M") == \
            mathdiff.batch(records, jobs=1, max_memory="1M")


MATH_FILE_PAIR = (example("fraction-old.mml"), example("fraction-new.mml"))
