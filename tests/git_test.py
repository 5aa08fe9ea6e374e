#!/usr/bin/env python3
"""mathdiff inside the real git: the external diff driver, the text conversion,
the difftool page and the one-command set-up, in throw-away repositories.

usage: git_test.py MATHDIFF SOURCE_DIR
"""
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

MATHDIFF = ""
ROOT = ""


def math(body, attrs=""):
    return "<math%s>%s</math>" % (attrs, body)


NOTES_1 = math("<mi>x</mi><mo>&#x2062;</mo><mi>y</mi>") + "\n"
NOTES_2 = math("<mi>x</mi><mo>&#x2062;</mo><mn>2</mn>") + "\n"
# A long formula, so that a one-token change keeps git's rename detection.
LONG_1 = math("<mrow>" + "".join("<mi>v%d</mi><mo>+</mo>" % i for i in range(20)) +
              "<mn>1</mn></mrow>") + "\n"
LONG_2 = LONG_1.replace("<mn>1</mn>", "<mn>7</mn>")


def page(*formulas):
    body = "\n".join("<p>Formula:</p>\n%s" % f for f in formulas)
    return "<!DOCTYPE html>\n<html><body>\n%s\n</body></html>\n" % body


FA_1 = math("<mi>a</mi><mo>+</mo><mn>1</mn>")
FA_2 = math("<mi>a</mi><mo>+</mo><mn>2</mn>")
FB = math("<msup><mi>b</mi><mn>2</mn></msup>")
FC = math("<mi>c</mi><mo>&amp;</mo><mi>e</mi>")
FD = math("<mfrac><mi>d</mi><mn>2</mn></mfrac>")

# The two commits: path -> content (None: not in that commit).
FIRST = {
    "notes.mml": NOTES_1,
    "page.html": page(FA_1, FB, FC),
    "gone.mml": math("<mi>g</mi>") + "\n",
    "old name.mml": LONG_1,
    "broken.mml": math("<mi>q</mi>") + "\n",
    ".gitattributes": "*.mml diff=mathdiff\n*.html diff=mathdiff\n",
}
SECOND = dict(FIRST)
SECOND.update({
    "notes.mml": NOTES_2,
    "page.html": page(FA_2, FC, FD),
    "gone.mml": None,
    "old name.mml": None,
    "new name.mml": LONG_2,
    "broken.mml": "<math><mi>q</mo></math>\n",
    "added.mml": math("<mi>z</mi>") + "\n",
    "picture.mml": b"\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR",
})


class Sandbox:
    """A temporary HOME with no user or system git config, and a repository."""

    def __init__(self, test):
        self.dir = tempfile.mkdtemp(prefix="mathdiff_git_")
        test.addCleanup(shutil.rmtree, self.dir)
        self.home = os.path.join(self.dir, "home")
        self.repo = os.path.join(self.dir, "repo")
        self.pages = os.path.join(self.dir, "pages")
        for d in (self.home, self.repo, self.pages, os.path.join(self.dir, "tmp")):
            os.makedirs(d)
        self.env = {k: v for k, v in os.environ.items() if not k.startswith("GIT_")}
        self.env.update({
            "HOME": self.home, "GIT_CONFIG_NOSYSTEM": "1", "XDG_CONFIG_HOME": "",
            "PATH": os.path.dirname(MATHDIFF) + os.pathsep + os.environ["PATH"],
            "GIT_PAGER": "cat", "PAGER": "cat", "LC_ALL": "C.UTF-8",
            "TMPDIR": os.path.join(self.dir, "tmp"),
            "GIT_AUTHOR_NAME": "a", "GIT_AUTHOR_EMAIL": "a@example.invalid",
            "GIT_COMMITTER_NAME": "a", "GIT_COMMITTER_EMAIL": "a@example.invalid",
            "GIT_AUTHOR_DATE": "2026-01-01T00:00:00Z",
            "GIT_COMMITTER_DATE": "2026-01-01T00:00:00Z",
        })
        del self.env["XDG_CONFIG_HOME"]
        self.test = test
        self.run("git", "init", "-q", "-b", "main")

    def run(self, *argv, ok=True, cwd=None, env=None):
        r = subprocess.run(argv, cwd=cwd or self.repo, env=env or self.env,
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        out = r.stdout.decode("utf-8", "replace")
        err = r.stderr.decode("utf-8", "replace")
        if ok:
            self.test.assertEqual(r.returncode, 0, "%s: %s%s" % (argv, out, err))
        return r.returncode, out, err

    def write(self, files):
        for path, text in files.items():
            full = os.path.join(self.repo, path)
            if text is None:
                if os.path.exists(full):
                    os.remove(full)
                continue
            with open(full, "wb") as f:
                f.write(text if isinstance(text, bytes) else text.encode())

    def commit(self, files, message):
        self.write(files)
        self.run("git", "add", "-A")
        self.run("git", "commit", "-q", "-m", message)

    def history(self):
        self.run(MATHDIFF, "--git-setup")
        self.commit(FIRST, "first")
        self.commit(SECOND, "second")

    def browser(self, status=0):
        """A stand-in browser that keeps a copy of each page it is given."""
        path = os.path.join(self.dir, "browser")
        with open(path, "w") as f:
            f.write("#!/bin/sh\nn=$(ls '%s' | wc -l)\ncp \"$1\" '%s'/page$n.html\n"
                    "printf '%%s\\n' \"$1\" >> '%s'/args\nexit %d\n"
                    % (self.pages, self.pages, self.dir, status))
        os.chmod(path, 0o755)
        return path

    def config(self, where="repo"):
        path = (os.path.join(self.repo, ".git", "config") if where == "repo"
                else os.path.join(self.home, ".gitconfig"))
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read(), os.stat(path).st_mtime_ns


def sections(output):
    """The driver's output per file: header path pair -> section text."""
    found = {}
    for part in re.split(r"^(?=diff --git a/)", output, flags=re.M):
        if part.startswith("diff --git a/"):
            found[part.split("\n", 1)[0]] = part
    return found


class Prose(unittest.TestCase):
    """Edits outside the formulas: seen in every git view."""

    def setUp(self):
        self.s = Sandbox(self)
        self.s.run(MATHDIFF, "--git-setup")
        self.s.commit({".gitattributes": "*.html diff=mathdiff\n",
                       "p.html": page(FA_1) + "<p>Old words.</p>\n",
                       "plain.html": "<p>No formula here.</p>\n"}, "first")
        self.s.commit({"p.html": page(FA_1) + "<p>New words.</p>\n",
                       "plain.html": "<p>No formula there.</p>\n"}, "second")

    def test_log_shows_a_prose_change(self):
        _, out, _ = self.s.run("git", "mathlog", "--no-ext-diff", "-1")
        self.assertIn("-text: Old words.\n+text: New words.\n", out)

    def test_driver_on_prose(self):
        _, out, err = self.s.run("git", "mathdiff", "HEAD~1", "HEAD")
        # A page with formulas: what changed is outside them, word by word.
        self.assertIn("diff --git a/p.html b/p.html\nText line 6 -> line 6: Old -> New\n\n"
                      "1 formula unchanged\n\n",
                      out)
        # A page with none: git's own diff, and nothing that looks like a failure.
        self.assertIn("diff --git a/plain.html b/plain.html\n@@", out)
        self.assertIn("-<p>No formula here.</p>\n+<p>No formula there.</p>\n", out)
        self.assertNotIn("not compared", out)
        self.assertEqual(err, "")


class Driver(unittest.TestCase):
    """git diff, git show, git log -p through `mathdiff --git`."""

    def setUp(self):
        self.s = Sandbox(self)
        self.s.history()

    # Each file of the second commit: header -> texts its section must hold.
    want = {
        "diff --git a/notes.mml b/notes.mml": ["Mod- y to 2 on 1."],
        "diff --git a/page.html b/page.html": ["Mod- 1 to 2", "Removed formula",
                                             "Added formula"],
        "diff --git a/gone.mml b/gone.mml": ["deleted file mode 100644", "Removed formula"],
        "diff --git a/added.mml b/added.mml": ["new file mode 100644", "Added formula"],
        "diff --git a/old name.mml b/new name.mml": ["rename from old name.mml",
                                                   "rename to new name.mml",
                                                   "Mod- 1 to 7"],
        "diff --git a/picture.mml b/picture.mml": [
            "Binary files /dev/null and b/picture.mml differ"],
        "diff --git a/broken.mml b/broken.mml": ["formulas not compared: b/broken.mml:1:",
                                               "\n-<math><mi>q</mi></math>\n"
                                               "+<math><mi>q</mo></math>\n"],
    }

    def check_second(self, output):
        found = sections(output)
        for header, texts in self.want.items():
            self.assertIn(header, found, output)
            for t in texts:
                self.assertIn(t, found[header], header)

    def test_commands_show_formula_reports(self):
        commands = {
            "mathdiff": ["git", "mathdiff", "HEAD~1", "HEAD"],
            "mathdiff --textconv": ["git", "mathdiff", "--textconv", "HEAD~1", "HEAD"],
            "mathlog -1 HEAD": ["git", "mathlog", "-1", "HEAD"],
            "mathlog -1": ["git", "mathlog", "-1"],
        }
        for name, argv in commands.items():
            with self.subTest(name):
                _, out, err = self.s.run(*argv)
                self.check_second(out)
                self.assertNotIn("external diff died", err)

    def test_log_shows_every_commit(self):
        _, out, _ = self.s.run("git", "mathlog")
        second, first = out.split("\ncommit ")
        # The first commit adds each file with its formulas.
        self.assertIn("diff --git a/notes.mml b/notes.mml\nnew file mode 100644\n"
                      "Added formula 1 (line 1): x [U+2062 INVISIBLE TIMES] y\n", first)
        self.check_second(second)

    def test_broken_file_hides_nothing(self):
        _, out, _ = self.s.run("git", "mathdiff", "HEAD~1", "HEAD", "--", "broken.mml",
                               "notes.mml")
        self.assertIn("formulas not compared: b/broken.mml:1:", out)
        self.assertIn("Mod- y to 2 on 1.", out)

    def test_work_tree_and_spaces(self):
        self.s.write({"new name.mml": LONG_2.replace("v3", "w3"),
                      "with space.mml": NOTES_1})
        self.s.run("git", "add", "with space.mml")
        self.s.write({"with space.mml": NOTES_2})
        _, out, _ = self.s.run("git", "mathdiff")
        found = sections(out)
        self.assertIn("Mod- v3 to w3", found["diff --git a/new name.mml b/new name.mml"])
        self.assertIn("Mod- y to 2 on 1.", found["diff --git a/with space.mml b/with space.mml"])

    def test_textconv_line_diff(self):
        for argv in (["git", "mathdiff", "--no-ext-diff", "HEAD~1", "HEAD", "--", "notes.mml"],
                     ["git", "mathlog", "--no-ext-diff", "-1", "--", "notes.mml"]):
            with self.subTest(" ".join(argv[:3])):
                _, out, _ = self.s.run(*argv)
                self.assertIn(" U+2062 INVISIBLE TIMES\n-y\n+2\n", out)
        textconv = "diff.mathdiff.textconv=%s --textconv" % MATHDIFF
        _, out, _ = self.s.run("git", "-c", textconv, "blame", "HEAD", "--", "notes.mml")
        self.assertRegex(out, r"\) U\+2062 INVISIBLE TIMES\n")

    def test_unchanged_formulas_changed_text(self):
        self.s.write({"page.html": SECOND["page.html"].replace("Formula:", "Formel:")})
        _, out, _ = self.s.run("git", "mathdiff")
        self.assertIn("3 formulas unchanged", out)
        self.assertEqual(out.count(": Formula: -> Formel:\n"), 3, out)


class Calls(unittest.TestCase):
    """`mathdiff --git` called as git calls it, without git."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="mathdiff_calls_")
        self.addCleanup(shutil.rmtree, self.dir)

    def file(self, name, data):
        path = os.path.join(self.dir, name)
        with open(path, "wb") as f:
            f.write(data.encode() if isinstance(data, str) else data)
        return path

    def call(self, *args):
        r = subprocess.run([MATHDIFF, "--git"] + list(args), capture_output=True,
                           stdin=subprocess.DEVNULL, timeout=60)
        return r.returncode, r.stdout.decode("utf-8", "replace"), r.stderr.decode()

    def test_calls(self):
        old, new = self.file("o.mml", NOTES_1), self.file("n.mml", NOTES_2)
        h = "0" * 40
        cases = [
            ("unmerged", ["a.mml"], 0, "* Unmerged path a.mml\n", ""),
            ("too few", ["a.mml", old], 2, "",
             "mathdiff: error: --git takes the 7 or 9 arguments"),
            ("mode change only", ["a.mml", old, h, "100644", old, h, "100755"], 0,
             "diff --git a/a.mml b/a.mml\nold mode 100644\nnew mode 100755\n", ""),
            ("path starting with a dash", ["-a.mml", old, h, "100644", new, h, "100644"], 0,
             "diff --git a/-a.mml b/-a.mml\n", ""),
            ("newline in path", ["a\nb.mml", old, h, "100644", old, h, "100644"], 0,
             "diff --git \"a/a\\nb.mml\" \"b/a\\nb.mml\"\n", ""),
            ("bytes above 0x7f in a path, in octal as git writes them",
             ["\u00e9\udcff.mml", old, h, "100644", old, h, "100644"], 0,
             "diff --git \"a/\\303\\251\\377.mml\" \"b/\\303\\251\\377.mml\"\n", ""),
            ("a symbolic link", ["l.mml", self.file("l1", "x.mml"), h, "120000",
                                 self.file("l2", "y.mml"), h, "120000"], 0,
             "diff --git a/l.mml b/l.mml\nformulas not compared: a symbolic link\n", ""),
            ("a file made a symbolic link", ["l.mml", old, h, "100644",
                                             self.file("l3", "y.mml"), h, "120000"], 0,
             "diff --git a/l.mml b/l.mml\nold mode 100644\nnew mode 120000\n"
             "formulas not compared: a symbolic link\n", ""),
            ("unreadable version", ["a.mml", old, h, "100644", self.dir + "/none", h,
                                    "100644"], 0,
             "diff --git a/a.mml b/a.mml\nformulas not compared: %s/none: " % self.dir,
             "mathdiff: error: %s/none: " % self.dir),
        ]
        for name, args, status, out, err in cases:
            with self.subTest(name):
                got = self.call(*args)
                self.assertEqual(got[0], status)
                self.assertTrue(got[1].startswith(out), got[1])
                self.assertTrue(got[2].startswith(err), got[2])


class Textconv(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="mathdiff_textconv_")
        self.addCleanup(shutil.rmtree, self.dir)

    def test_files(self):
        cases = [
            ("nodes by depth", "f.mml",
             math("<mfrac><mi>x</mi><mrow><mn>1</mn><mo>+</mo><mi>y</mi></mrow></mfrac>"),
             0, "formula 1, line 1\n<mfrac>\n  x\n  <mrow>\n    1\n    +\n    y\n"),
            ("invisible characters by name", "f.mml",
             math("<mi>f</mi><mo>&#x2061;</mo><mi>a&#x200B;b</mi>"),
             0, "formula 1, line 1\nf\nU+2061 FUNCTION APPLICATION\n"
                "a[U+200B ZERO WIDTH SPACE]b\n"),
            ("every formula of a page", "p.html", page(FA_1, FD),
             0, "text: Formula:\nformula 1, line 4\na\n+\n1\ntext: Formula:\n"
                "formula 2, line 6\n<mfrac>\n  d\n  2\n"),
            ("the text around the formulas, one line per paragraph", "t.html",
             "<p>Let <b>x</b> be\nreal.</p>\n<p>Then " + math("<mi>x</mi>") + " holds,\n\n"
             "and more.</p>\n",
             0, "text: Let x be real.\ntext: Then\nformula 1, line 3\nx\ntext: holds,\n"
                "text: and more.\n"),
            ("character references as the characters they stand for", "r.html",
             "<p>a &amp; b &eacute;t&#233; &#x3B1;&#10;x &lt;&bogus; &amp c</p>" +
             math("<mi>x</mi>") + "\n",
             0, "text: a & b \u00e9t\u00e9 \u03b1 x <&bogus; &amp c\nformula 1, line 1\nx\n"),
            ("no formulas: written as it is, quietly", "p.html", "<p>Just text</p>\n",
             0, "<p>Just text</p>\n"),
            ("an XHTML page without formulas, quietly", "p.xhtml",
             '<html xmlns="http://www.w3.org/1999/xhtml"><body><p>x &amp; y</p></body></html>\n',
             0, '<html xmlns="http://www.w3.org/1999/xhtml"><body><p>x &amp; y</p></body></html>\n'),
            ("a .tex file: its formulas as LaTeX and the text between", "a.tex",
             "Let $x^2$ be\nreal.\n\nThen \\[ y \\] and\n\\begin{equation}z\\end{equation} end.\n",
             0, "text: Let\nformula 1, line 1\n<mrow>\n  <msup>\n    x\n    2\n"
                "text: be real.\ntext: Then\nformula 2, line 4\n<mrow>\n  y\ntext: and\n"
                "formula 3, line 5\n<mrow>\n  z\ntext: end.\n"),
            ("a .tex file without formulas: written as it is, quietly", "d.tex",
             "\\documentclass{article}\n\\begin{document}\nHi.\n\\end{document}\n",
             0, "\\documentclass{article}\n\\begin{document}\nHi.\n\\end{document}\n"),
            ("not MathML: written as it is", "b.mml", "<math><mi>q</mo></math>\n",
             0, "<math><mi>q</mo></math>\n"),
            ("binary: one line", "p.mml", b"\x00\x01\x02",
             0, "binary file, 3 bytes, checksum "),
            ("indentation stops at depth 32", "d.mml",
             math("<mrow>" * 40 + "<mi>x</mi>" + "</mrow>" * 40),
             0, "formula 1, line 1\n" + "".join("  " * d + "<mrow>\n" for d in range(33))
                + "".join(" " * 64 + f"(depth {d}) <mrow>\n" for d in range(33, 40))
                + " " * 64 + "(depth 40) x\n"),
        ]
        for name, file_name, data, status, out in cases:
            with self.subTest(name):
                path = os.path.join(self.dir, file_name)
                with open(path, "wb") as f:
                    f.write(data.encode() if isinstance(data, str) else data)
                r = subprocess.run([MATHDIFF, "--textconv", path], capture_output=True,
                                   timeout=60)
                self.assertEqual(r.returncode, status)
                self.assertTrue(r.stdout.decode().startswith(out), r.stdout.decode())
                # Only what cannot be read as it should be is worth a warning.
                warned = r.stderr.decode()
                if file_name == "b.mml":
                    self.assertTrue(warned.startswith("mathdiff: warning: "), warned)
                else:
                    self.assertEqual(warned, "")

    def test_reading_options(self):
        tex = "Let $x$ be.\n"
        for name in ("a.txt", "a.tex"):
            with open(os.path.join(self.dir, name), "w") as f:
                f.write(tex)
        with open(os.path.join(self.dir, "b.txt"), "w") as f:
            f.write("Let `x` be.\n")
        cases = [
            ("--asciimath: the text without its backticks", ["--asciimath", "b.txt"], 0,
             "text: Let\nformula 1, line 1\n<mstyle>\n  x\ntext: be.\n", ""),
            ("--latex on any name", ["--latex", "a.txt"], 0,
             "text: Let\nformula 1, line 1\n<mrow>\n  x\ntext: be.\n", ""),
            ("--read-as=latex", ["--read-as=latex", "a.txt"], 0, "text: Let\nformula 1", ""),
            ("--read-as xml over the name", ["--read-as", "xml", "a.tex"], 0, tex,
             "mathdiff: warning: "),
            ("a kind that is none", ["--read-as", "pdf", "a.tex"], 2, "",
             "mathdiff: error: --read-as is detect, xml, html, latex or asciimath, not \"pdf\"\n"),
            ("no kind", ["--read-as"], 2, "", "mathdiff: error: --read-as needs a KIND\n"),
        ]
        for name, args, status, out, err in cases:
            with self.subTest(name):
                r = subprocess.run([MATHDIFF, "--textconv"] + args, cwd=self.dir,
                                   capture_output=True, timeout=60)
                self.assertEqual(r.returncode, status, r.stderr)
                self.assertTrue(r.stdout.decode().startswith(out), r.stdout.decode())
                self.assertTrue(r.stderr.decode().startswith(err), r.stderr.decode())
                if not err:
                    self.assertEqual(r.stderr, b"")

    def test_output_grows_linearly_with_the_depth(self):
        sizes = []
        for depth in (1000, 4000):
            path = os.path.join(self.dir, f"deep{depth}.mml")
            with open(path, "w") as f:
                f.write(math("<mrow>" * depth + "<mi>x</mi>" + "</mrow>" * depth))
            r = subprocess.run([MATHDIFF, "--textconv", path], capture_output=True, timeout=60)
            self.assertEqual(r.returncode, 0, r.stderr)
            sizes.append(len(r.stdout))
        self.assertLess(sizes[1], 5 * sizes[0], sizes)

    def test_standard_input(self):
        r = subprocess.run([MATHDIFF, "--textconv", "-"], input=math("<mi>x</mi>").encode(),
                           capture_output=True, timeout=60)
        self.assertEqual((r.returncode, r.stdout, r.stderr), (0, b"formula 1, line 1\nx\n", b""))

    def test_missing_file(self):
        r = subprocess.run([MATHDIFF, "--textconv", os.path.join(self.dir, "none.mml")],
                           capture_output=True, timeout=60)
        self.assertEqual(r.returncode, 2)
        self.assertEqual(r.stdout, b"")
        self.assertTrue(r.stderr.startswith(b"mathdiff: error: "))


class Setup(unittest.TestCase):
    def setUp(self):
        self.s = Sandbox(self)

    def test_twice_changes_nothing(self):
        for options in ([], ["--difftool"]):
            with self.subTest(" ".join(options)):
                self.s.run(MATHDIFF, "--git-setup", *options)
                before = self.s.config()
                _, out, err = self.s.run(MATHDIFF, "--git-setup", *options)
                self.assertEqual(self.s.config(), before)
                self.assertIn("already set", err)
                self.assertNotIn("mathdiff: set ", err)
                self.assertIn("*.mml diff=mathdiff\n", out)

    def test_local_writes_only_the_repository(self):
        self.s.run(MATHDIFF, "--git-setup", "--difftool")
        self.assertIsNone(self.s.config("home"))
        _, out, _ = self.s.run("git", "config", "--local", "--get-regexp",
                               "^(alias|diff|difftool)\\.")
        q = "'%s'" % os.path.realpath(MATHDIFF)
        driver = ('-c "diff.mathdiff.command=%s --git" -c "diff.mathdiff.textconv=%s --textconv"'
                  % (q, q))
        self.assertEqual(out, "alias.mathdiff %s diff\n"
                              "alias.mathlog %s log -p --ext-diff\n"
                              "difftool.mathdiff.cmd %s --browse \"$LOCAL\" \"$REMOTE\"\n"
                              "difftool.trustexitcode true\n"
                         % (driver, driver, q))

    def test_global_writes_only_the_user_config(self):
        before = self.s.config()
        self.s.run(MATHDIFF, "--git-setup", "--global")
        self.assertEqual(self.s.config(), before)
        _, out, _ = self.s.run("git", "config", "--global", "--get", "alias.mathdiff")
        self.assertIn("\"diff.mathdiff.command='%s' --git\"" % os.path.realpath(MATHDIFF), out)
        # Outside any repository as well.
        self.s.run(MATHDIFF, "--git-setup", "--global", cwd=self.s.home)

    def test_old_value_replaced(self):
        self.s.run("git", "config", "alias.mathdiff", "old-mathdiff")
        self.s.run("git", "config", "--add", "alias.mathdiff", "older")
        # An earlier set-up's driver for every git diff is taken out.
        self.s.run("git", "config", "diff.mathdiff.command", "old-mathdiff --git")
        self.s.run("git", "config", "--add", "diff.mathdiff.command", "older --git")
        self.s.run("git", "config", "diff.mathdiff.textconv", "old-mathdiff --textconv")
        _, _, err = self.s.run(MATHDIFF, "--git-setup")
        _, out, _ = self.s.run("git", "config", "--get-all", "alias.mathdiff")
        self.assertEqual(out.count("\n"), 1, out)
        self.assertIn("'%s' --git" % os.path.realpath(MATHDIFF), out)
        status, out, _ = self.s.run("git", "config", "--get-regexp", "^diff\\.", ok=False)
        self.assertEqual((status, out), (1, ""))
        self.assertIn("removed diff.mathdiff.command from this repository's config", err)

    def test_outside_a_repository(self):
        status, out, err = self.s.run(MATHDIFF, "--git-setup", ok=False, cwd=self.s.home)
        self.assertEqual((status, out), (2, ""))
        self.assertTrue(err.startswith("mathdiff: error: not inside a git repository"), err)

    def test_program_path_with_quote_and_space(self):
        odd = os.path.join(self.s.dir, "it's a dir $HOME")
        os.makedirs(odd)
        copy = os.path.join(odd, "mathdiff")
        shutil.copy(MATHDIFF, copy)
        self.s.run(copy, "--git-setup")
        self.s.commit({"notes.mml": NOTES_1, ".gitattributes": "*.mml diff=mathdiff\n"}, "1")
        self.s.commit({"notes.mml": NOTES_2}, "2")
        for argv in (["git", "mathlog", "-1"], ["git", "mathdiff", "HEAD~1"]):
            _, out, _ = self.s.run(*argv)
            self.assertIn("Mod- y to 2 on 1.", out)


class Difftool(unittest.TestCase):
    def setUp(self):
        self.s = Sandbox(self)
        self.s.history()
        self.s.run(MATHDIFF, "--git-setup", "--difftool")

    def test_one_page_per_changed_file(self):
        env = dict(self.s.env, BROWSER=self.s.browser())
        self.s.run("git", "difftool", "-y", "--tool=mathdiff", "HEAD~1", "HEAD", "--",
                   "notes.mml", "page.html", env=env)
        pages = sorted(os.listdir(self.s.pages))
        self.assertEqual(pages, ["page0.html", "page1.html"])
        with open(os.path.join(self.s.dir, "args")) as f:
            given = f.read().split("\n")[:-1]
        for name, path in zip(pages, given):
            self.assertTrue(path.startswith(self.s.env["TMPDIR"]), path)
            with open(os.path.join(self.s.pages, name)) as f:
                text = f.read()
            self.assertTrue(text.startswith("<!DOCTYPE html>"), text[:80])

    def test_page_shows_every_formula(self):
        old = os.path.join(ROOT, "testdata", "pages", "0051.mml")
        new = os.path.join(ROOT, "testdata", "pages", "0052.mml")
        html = subprocess.run([MATHDIFF, "--html", "--all", old, new], capture_output=True,
                              timeout=60)
        self.assertEqual(html.returncode, 0, html.stderr)
        env = dict(self.s.env, BROWSER=self.s.browser())
        self.s.run(MATHDIFF, "--browse", old, new, env=env)
        with open(os.path.join(self.s.pages, "page0.html"), "rb") as f:
            page = f.read()
        self.assertEqual(page, html.stdout)
        self.assertIn(b"<math", page)

    def test_browser_list_as_xdg_open_reads_it(self):
        old = os.path.join(ROOT, "examples", "fraction-old.mml")
        new = os.path.join(ROOT, "examples", "fraction-new.mml")
        failing = self.s.browser(status=3)
        with open(os.path.join(self.s.dir, "echo-args"), "w") as f:
            f.write("#!/bin/sh\nprintf '[%%s]' \"$@\" > '%s'/argv\n" % self.s.dir)
        echo = os.path.join(self.s.dir, "echo-args")
        os.chmod(echo, 0o755)
        cases = [
            ("arguments and %s", failing + "::" + echo + " --new-window  x%sy", ["--new-window"],
             "x", "y"),
            ("the page last without %s", echo + " -a -b", ["-a", "-b"], "", ""),
        ]
        for name, browser, args, before, after in cases:
            with self.subTest(name):
                self.s.run(MATHDIFF, "--browse", old, new, env=dict(self.s.env, BROWSER=browser))
                with open(os.path.join(self.s.dir, "argv")) as f:
                    got = f.read()
                page = re.fullmatch(r"\[(.*)\]" * (len(args) + 1), got)
                self.assertIsNotNone(page, got)
                self.assertEqual(list(page.groups()[:-1]), args)
                self.assertTrue(page.groups()[-1].startswith(before + self.s.env["TMPDIR"]), got)
                self.assertTrue(page.groups()[-1].endswith(".html" + after), got)

    def test_failing_browser_is_reported(self):
        env = dict(self.s.env, BROWSER=self.s.browser(status=3))
        status, out, err = self.s.run("git", "difftool", "-y", "--tool=mathdiff",
                                      "HEAD~1", "HEAD", "--", "notes.mml", env=env, ok=False)
        self.assertIn("mathdiff: error: the browser ", err)
        self.assertNotEqual(status, 0)

    def test_folders(self):
        env = dict(self.s.env, BROWSER=self.s.browser())
        self.s.run("git", "difftool", "-d", "-y", "--tool=mathdiff", "HEAD~1", "HEAD", "--",
                   "notes.mml", "page.html", "added.mml", "gone.mml", env=env)
        pages = []
        for name in sorted(os.listdir(self.s.pages)):
            with open(os.path.join(self.s.pages, name)) as f:
                pages.append(f.read())
        # One page per changed document, in the order of their paths.
        self.assertEqual(len(pages), 4)
        self.assertIn("<mi>z</mi>", pages[0])   # added.mml
        self.assertIn("<mi>g</mi>", pages[1])   # gone.mml
        self.assertIn('class="mod">2</mn>', pages[2])   # notes.mml
        self.assertIn("/left/notes.mml \u2192 ", pages[2])
        self.assertIn("<mfrac>", pages[3])      # page.html

    def test_browse_reads_as_told(self):
        d = os.path.join(self.s.dir, "docs")
        os.makedirs(d)
        for name, text in (("a.txt", "$x^2$\n"), ("b.txt", "$x^3$\n")):
            with open(os.path.join(d, name), "w") as f:
                f.write(text)
        env = dict(self.s.env, BROWSER=self.s.browser())
        self.s.run(MATHDIFF, "--browse", "--latex", os.path.join(d, "a.txt"),
                   os.path.join(d, "b.txt"), env=env)
        with open(os.path.join(self.s.pages, "page0.html")) as f:
            self.assertIn('class="mod">3</mn>', f.read())

    def test_added_and_deleted_files(self):
        env = dict(self.s.env, BROWSER=self.s.browser())
        _, _, err = self.s.run("git", "difftool", "-y", "--tool=mathdiff", "HEAD~1", "HEAD",
                               "--", "added.mml", "gone.mml", env=env)
        self.assertEqual(err, "")
        pages = []
        for name in sorted(os.listdir(self.s.pages)):
            with open(os.path.join(self.s.pages, name)) as f:
                pages.append(f.read())
        self.assertEqual(len(pages), 2)
        # Each page shows the one version there is: z added, g removed.
        self.assertIn("<mi>z</mi>", pages[0])
        self.assertIn("<mi>g</mi>", pages[1])


PAPER_1 = ("\\documentclass{article}\n\\begin{document}\nLet $x^2$ be real.\n\n"
           "Then \\[ a + b \\] holds.\n\\end{document}\n")
PAPER_2 = PAPER_1.replace("x^2", "x^3").replace("holds", "always holds")


class Patches(unittest.TestCase):
    """With the set-up in place, plain git diff stays a patch for the tools that read
    one; the formulas are a git mathdiff away."""

    def setUp(self):
        self.s = Sandbox(self)
        _, attributes, _ = self.s.run(MATHDIFF, "--git-setup")
        self.assertEqual(attributes, "*.mml diff=mathdiff\n*.xhtml diff=mathdiff\n"
                                     "*.html diff=mathdiff\n*.tex diff=mathdiff\n")
        xhtml = ('<html xmlns="http://www.w3.org/1999/xhtml"><body>%s</body></html>\n')
        self.s.commit(dict(FIRST, **{".gitattributes": attributes, "paper.tex": PAPER_1,
                                     "p.xhtml": xhtml % math("<mi>x</mi>")}), "first")
        self.s.commit(dict(SECOND, **{".gitattributes": attributes, "paper.tex": PAPER_2,
                                      "p.xhtml": xhtml % math("<mi>y</mi>")}), "second")

    def test_git_diff_is_a_patch_git_apply_reads(self):
        _, patch, _ = self.s.run("git", "diff", "--binary", "HEAD~1", "HEAD")
        self.assertNotIn("Edit Cost", patch)
        self.assertIn("-Let $x^2$ be real.\n+Let $x^3$ be real.\n", patch)
        with open(os.path.join(self.s.dir, "p.patch"), "w") as f:
            f.write(patch)
        self.s.run("git", "apply", "-R", "--index", os.path.join(self.s.dir, "p.patch"))
        _, out, _ = self.s.run("git", "diff", "--cached", "--stat", "HEAD~1")
        self.assertEqual(out, "")

    def test_add_patch_stages_the_hunk(self):
        self.s.write({"notes.mml": NOTES_1})
        r = subprocess.run(["git", "add", "-p", "notes.mml"], cwd=self.s.repo, env=self.s.env,
                           input=b"y\n", capture_output=True, timeout=60)
        self.assertEqual(r.returncode, 0, r.stderr)
        _, out, _ = self.s.run("git", "diff", "--cached", "--no-ext-diff")
        self.assertIn("-<math><mi>x</mi><mo>&#x2062;</mo><mn>2</mn></math>\n", out)

    def test_latexdiff_vc(self):
        self.assertIsNotNone(shutil.which("latexdiff-vc"),
                             "latexdiff-vc is missing: scripts/install-deps installs latexdiff")
        r = subprocess.run(["latexdiff-vc", "--git", "-r", "HEAD~1", "paper.tex"], cwd=self.s.repo,
                           env=self.s.env, stdin=subprocess.DEVNULL, capture_output=True,
                           timeout=120)
        self.assertEqual(r.returncode, 0, r.stdout.decode() + r.stderr.decode())
        with open(os.path.join(self.s.repo, "paper-diffHEAD~1.tex")) as f:
            marked = f.read()
        self.assertIn("\\DIFadd", marked)
        self.assertIn("\\DIFdel", marked)

    def test_mathdiff_alias_reports_every_format(self):
        _, out, err = self.s.run("git", "mathdiff", "HEAD~1", "HEAD")
        found = sections(out)
        for header, text in {"diff --git a/paper.tex b/paper.tex": "Mod- 2 to 3",
                             "diff --git a/p.xhtml b/p.xhtml": "Mod- x to y",
                             "diff --git a/notes.mml b/notes.mml": "Mod- y to 2 on 1."}.items():
            self.assertIn(header, found, out)
            self.assertIn(text, found[header])
        self.assertEqual(err, "")

    def test_difftool_reads_latex(self):
        self.s.run(MATHDIFF, "--git-setup", "--difftool")
        env = dict(self.s.env, BROWSER=self.s.browser())
        self.s.run("git", "difftool", "-y", "--tool=mathdiff", "HEAD~1", "HEAD", "--",
                   "paper.tex", env=env)
        with open(os.path.join(self.s.pages, "page0.html")) as f:
            page = f.read()
        # The formulas of the two versions, as KaTeX makes them.
        self.assertIn("<msup>", page)
        self.assertIn('class="mod">3</mn>', page)

    def test_closed_pipe_stops_quietly(self):
        self.s.commit({"f%02d.mml" % i: LONG_1 for i in range(40)}, "many")
        self.s.commit({"f%02d.mml" % i: LONG_2 for i in range(40)}, "changed")
        r = subprocess.run(["sh", "-c", "git mathdiff HEAD~1 HEAD | head -n 1"], cwd=self.s.repo,
                           env=self.s.env, stdin=subprocess.DEVNULL, capture_output=True,
                           timeout=60)
        self.assertEqual(r.stdout, b"diff --git a/f00.mml b/f00.mml\n")
        self.assertEqual(r.stderr, b"")


class Readme(unittest.TestCase):
    """The set-up exactly as the README's "Use with git" section words it."""

    def commands(self):
        with open(os.path.join(ROOT, "README.md")) as f:
            text = f.read()
        section = text.split("\n## Use with git\n", 1)[1].split("\n## ", 1)[0]
        return [line[len("    $ "):] for line in section.split("\n")
                if line.startswith("    $ ")]

    def test_readme_words(self):
        s = Sandbox(self)
        # Only files a page can show: git difftool stops at one that cannot be shown.
        shown = lambda files: {k: v for k, v in files.items()
                               if k not in (".gitattributes", "broken.mml", "picture.mml")}
        s.commit(shown(FIRST), "first")
        s.commit(shown(SECOND), "second")
        env = dict(s.env, BROWSER=s.browser())
        commands = self.commands()
        self.assertTrue(any(c.startswith("mathdiff --git-setup") for c in commands))
        for c in commands:
            with self.subTest(c):
                s.run("sh", "-c", c, env=env)
        _, out, _ = s.run("git", "mathdiff", "HEAD~1", "--", "notes.mml", "page.html")
        self.assertIn("diff --git a/notes.mml b/notes.mml", out)
        self.assertIn("diff --git a/page.html b/page.html", out)
        self.assertIn("Mod- y to 2 on 1.", out)
        _, out, _ = s.run("git", "mathlog", "--no-ext-diff", "-1", "HEAD", "--", "notes.mml")
        self.assertIn(" U+2062 INVISIBLE TIMES\n-y\n+2\n", out)
        self.assertTrue(os.listdir(s.pages), "the README's difftool opened no page")


if __name__ == "__main__":
    MATHDIFF = os.path.abspath(sys.argv[1])
    ROOT = os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1] + sys.argv[3:], verbosity=1)
