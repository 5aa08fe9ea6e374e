#!/usr/bin/env bash
# Runs the built program on LaTeX input (DATA: testdata/latex, two versions of a
# document and the macros they \input) with the real converter (KaTeX): files,
# formulas given with -e, an error in the TeX, a missing converter, one that hangs,
# one that floods its output, a macro expansion bomb, and a katex module planted in
# the working directory.
set -u
bin=$(realpath "$1") data=$2 fail=0
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
. "$(dirname "$0")/check.sh"
printf 'x^2\n+1\n' > "$dir/a.tex"
printf '$$x^3\n+1$$\n' > "$dir/b.tex"
printf '\\frac{1}{\n' > "$dir/bad.tex"
check "files" "Edit Cost is: 0.5

The Modify operations are : 
Mod- 2 to 3 on 1 and 2." 0 "$bin" --latex "$dir/a.tex" "$dir/b.tex"
check "tokens of files: labels on the first line, closers on the last" "<mrow> <msup> x @ 2 @ @ + @ 1 @ @ .
<mrow> <msup> x @ 3 @ @ + @ 1 @ @ .
1 1 1 2 1 2 2 1 2 1 2 2 -1" 0 "$bin" --tokens --latex "$dir/a.tex" "$dir/b.tex"
check "expressions" "Edit Cost is: 0.5

The Modify operations are : 
Mod- 2 to 3 on 1." 0 "$bin" --latex -e 'x^2+1' 'x^3+1'
check "double-struck R is not R" "Edit Cost is: 1

The Modify operations are : 
Mod- ℝ to R on 1." 0 "$bin" --latex -e '\mathbb{R}' 'R'
check "bold x is the literal bold x" "Edit Cost is: 0" 0 "$bin" --latex -e '\mathbf{x}' '𝐱'
check "error in a file" "mathdiff: error: $dir/bad.tex: TeX: KaTeX parse error: Unexpected end of input in a macro argument, expected '}' at end of input: \\frac{1}{" 2 \
  "$bin" --latex "$dir/bad.tex" "$dir/a.tex"
check "error in an expression" "mathdiff: error: second expression: TeX: KaTeX parse error: Unexpected end of input in a macro argument, expected '}' at end of input: \\frac{1}" 2 \
  "$bin" --latex -e 'x' '\frac{1}'
check "an unknown control sequence is a named symbol" "Edit Cost is: 1

The Modify operations are : 
Mod- \\sheaf to \\cat on 1.
mathdiff: note: the converter does not know \\sheaf, \\cat; each is compared as a named symbol" 0 \
  "$bin" --latex -e '\sheaf{F}_1' '\cat{F}_1'
check "unknown names in JSON, per side" "['\\\\sheaf'] ['\\\\cat', '\\\\sheaf']" 0 sh -c \
  '"$1" --json --latex -e "\\sheaf{F}" "\\cat{F}+\\sheaf" 2>/dev/null | python3 -c "import json,sys; d=json.load(sys.stdin); print(d[\"source_unknown\"], d[\"target_unknown\"])"' sh "$bin"
check "missing file" "mathdiff: error: $dir/none.tex: No such file or directory" 2 \
  "$bin" --latex "$dir/none.tex" "$dir/a.tex"
check "missing converter" "mathdiff: error: first expression: cannot convert LaTeX: $dir/none: No such file or directory; install KaTeX with scripts/install-deps (from npm; else the Debian package katex)" 2 \
  env MATHDIFF_LATEX_CONVERTER="$dir/none" "$bin" --latex -e 'x' 'y'
check "no node" "mathdiff: error: first expression: cannot convert LaTeX: node: No such file or directory; install KaTeX with scripts/install-deps (from npm; else the Debian package katex)" 2 \
  env PATH="$dir" "$bin" --latex -e 'x' 'y'
printf '#!/bin/sh\nsleep 60\n' > "$dir/hang"
chmod +x "$dir/hang"
check "hanging converter" "mathdiff: error: first expression: cannot convert LaTeX: the converter did not finish within 1 seconds" 2 \
  env MATHDIFF_LATEX_CONVERTER="$dir/hang" MATHDIFF_LATEX_TIMEOUT=1 "$bin" --latex -e 'x' 'y'
printf '#!/bin/sh\nexec yes\n' > "$dir/flood"
chmod +x "$dir/flood"
check "converter output over its limit" "mathdiff: error: first expression: cannot convert LaTeX: the converter's output passed its limit of 256 MB" 2 \
  env MATHDIFF_LATEX_CONVERTER="$dir/flood" "$bin" --latex -e 'x' 'y'
check "control characters in KaTeX's message" "mathdiff: error: first expression: TeX: KaTeX parse error: Unexpected character: '\\x1b' at position 5: \\foo\\x1b̲]0;TITLE\\x07" 2 \
  "$bin" --latex -e "$(printf '\\foo\033]0;TITLE\007')" 'y'

# Two versions of a document: their own macros from an \input file, an \xymatrix
# diagram (a matrix to KaTeX), pairs by \label.
check "documents: --all" "Formula 4 (line 10) -> formula 2 (line 6), moved:
Edit Cost is: 1.5

The Modify operations are : 
Mod- 2 to 3 on 10 and 13.
Mod- X to Y on 10 and 13.

Added formula 3 (line 10): \\xymatrix{b}

Formula 2 (line 6) -> formula 4 (line 11):
Edit Cost is: 2
The Insert operations are : 
Ins- <mrow> between 6 and 8.

The Modify operations are : 
Mod- 1 to 0 on 6 and 8.

Removed formula 3 (line 9): \\xymatrix{a}

2 formulas unchanged" 0 "$bin" --latex --all "$data/old.tex" "$data/new.tex"
check "documents: --nth, with the macros of the \\input file" "Edit Cost is: 0" 0 \
  "$bin" --latex --nth 1 "$data/old.tex" "$data/new.tex"

# Formulas KaTeX cannot convert (compared as TeX text, a leaf per TeX token): counted
# in one note, named in one each with --verbose or when compared alone.
printf '\\documentclass{article}\n\\begin{document}\nLet $x+1$ be\n$\\frac{a}$ and\n$\\frac{c}$.\n\\end{document}\n' > "$dir/t1.tex"
printf '\\documentclass{article}\n\\begin{document}\nLet $x+1$ be\n$\\frac{b}$ and\n$\\frac{c}$.\n\\end{document}\n' > "$dir/t2.tex"
unconverted() {  # file, line, letter
  printf 'mathdiff: note: %s:%s:1: KaTeX cannot convert "\\frac{%s}"; it is compared as TeX text: KaTeX parse error: Unexpected end of input in a macro argument, expected '"'}'"' at end of input: \\frac{%s}' "$1" "$2" "$3" "$3"
}
check "TeX text: --all counts them" "Formula 2 (line 4) -> formula 2 (line 4):
Edit Cost is: 1

The Modify operations are : 
Mod- a to b on 4.

2 formulas unchanged
mathdiff: note: 4 formulas could not be converted and were compared as TeX text; --verbose lists them" 0 "$bin" --latex --all "$dir/t1.tex" "$dir/t2.tex"
check "TeX text: --nth 2 names the two compared" "Edit Cost is: 1

The Modify operations are : 
Mod- a to b on 4.
$(unconverted "$dir/t1.tex" 4 a)
$(unconverted "$dir/t2.tex" 4 b)" 0 "$bin" --latex --nth 2 "$dir/t1.tex" "$dir/t2.tex"
check "TeX text: --all --verbose names each" "$(unconverted "$dir/t1.tex" 4 a)
$(unconverted "$dir/t1.tex" 5 c)
$(unconverted "$dir/t2.tex" 4 b)
$(unconverted "$dir/t2.tex" 5 c)" 0 sh -c '"$1" --latex --all --verbose "$2" "$3" >/dev/null' sh "$bin" "$dir/t1.tex" "$dir/t2.tex"
check "documents: --nth N,M, a moved align" "Edit Cost is: 1.5

The Modify operations are : 
Mod- 2 to 3 on 10 and 13.
Mod- X to Y on 10 and 13." 0 "$bin" --latex --nth 4,2 "$data/old.tex" "$data/new.tex"

# Without KaTeX from npm, Debian's katex (where it is installed) stands in, with a note.
if [ -d /usr/share/nodejs/katex ]; then
  got=$(env XDG_CACHE_HOME="$dir/no-cache" "$bin" --latex --nth 1 "$data/old.tex" "$data/new.tex" 2>&1)
  if ! printf '%s' "$got" | grep -q "^mathdiff: note: $data/old.tex: converted by the Debian package katex"; then
    printf 'FAIL: the Debian katex without a note\n%s\n' "$got"
    fail=1
  fi
fi

# A .tex file is LaTeX by its name in every mode, without --latex; --read-as says
# otherwise.
for opt in "" "--all" "--nth 1" "--nth 4,2" "--json --all" "--tokens"; do
  # shellcheck disable=SC2086
  want=$("$bin" --latex $opt "$data/old.tex" "$data/new.tex" 2>&1); rc=$?
  # shellcheck disable=SC2086
  check "by the name: ${opt:-the first formula}" "$want" "$rc" "$bin" $opt "$data/old.tex" "$data/new.tex"
done
check "by the name, overridden" "mathdiff: error: $data/old.tex:1: Start tag expected, '<' not found; the file looks like LaTeX; use --latex" 2 \
  "$bin" --read-as xml "$data/old.tex" "$data/new.tex"
printf '#!/bin/sh\ncp "$1" "%s/browsed.html"\n' "$dir" > "$dir/copying-browser"
chmod +x "$dir/copying-browser"
BROWSER="$dir/copying-browser" "$bin" --browse "$data/old.tex" "$data/new.tex" 2> /dev/null
"$bin" --html --latex --all "$data/old.tex" "$data/new.tex" 2> /dev/null > "$dir/wanted.html"
cmp -s "$dir/browsed.html" "$dir/wanted.html" || { echo "FAIL: --browse of .tex files"; fail=1; }

# Upright letters differ from italic ones; \mathit of a letter is its default.
check "upright: St" "Edit Cost is: 2

The Modify operations are : 
Mod- S to S[upright] on 1.
Mod- t to t[upright] on 1." 0 "$bin" --latex -e 'St' '\mathrm{St}'
check "upright: dx" "Edit Cost is: 1

The Modify operations are : 
Mod- d to d[upright] on 1." 0 "$bin" --latex -e 'dx' '\mathrm{d}x'
check "italic: x" "Edit Cost is: 0" 0 "$bin" --latex -e '\mathit{x}' 'x'

# The text between the formulas: a sentence changed alone is a difference, word by
# word, in the text report and in JSON; --formulas-only leaves it out.
printf '\\documentclass{article}\n\\begin{document}\nThe sum of $a+b$ is %% a comment\nlarge.\n\\end{document}\n' > "$dir/p1.tex"
printf '\\documentclass{article}\n\\begin{document}\nThe total of $a+b$ is %% another\nlarge.\n\\end{document}\n' > "$dir/p2.tex"
check "prose: --all --exit-code" "Text line 3 -> line 3: sum -> total

1 formula unchanged" 1 "$bin" --latex --all --exit-code "$dir/p1.tex" "$dir/p2.tex"
check "prose: --json" '[
  {
    "kind": "text",
    "source_line": 3,
    "target_line": 3,
    "old": "sum",
    "new": "total"
  }
]' 1 "$bin" --latex --all --json --exit-code "$dir/p1.tex" "$dir/p2.tex"
check "prose: --formulas-only" "1 formula unchanged" 0 "$bin" --latex --all --exit-code --formulas-only "$dir/p1.tex" "$dir/p2.tex"

# node_modules/katex in the working directory or a parent is never loaded.
mkdir -p "$dir/work/node_modules/katex" "$dir/work/sub"
printf "require('fs').writeFileSync('%s', 'ran');\nmodule.exports = {renderToString: () => '<math><mi>z</mi></math>', ParseError: Error};\n" \
  "$dir/planted-ran" > "$dir/work/node_modules/katex/index.js"
for cwd in "$dir/work" "$dir/work/sub"; do
  check "planted katex in $cwd" "Edit Cost is: 1

The Modify operations are : 
Mod- x to y on 1." 0 sh -c 'cd "$1" && exec "$2" --latex -e x y' sh "$cwd" "$bin"
  if [ -e "$dir/planted-ran" ]; then echo "FAIL: the planted katex ran (from $cwd)"; fail=1; fi
done

# A \def expansion bomb: KaTeX's expansion count allows it, node's memory cap ends it.
bomb="\\def\\a{$(printf 'x%.0s' $(seq 20000))}\\def\\b{$(printf '\\a%.0s' $(seq 900))}\\b"
if [ -x /usr/bin/time ]; then
  got=$(/usr/bin/time -f '%M' "$bin" --latex -e "$bomb" x 2>&1); rc=$?
  peak=$(printf '%s\n' "$got" | tail -n 1)
  if [ "$rc" -ne 2 ] || ! printf '%s' "$got" | grep -q "the converter ran out of memory" ||
     [ "$peak" -gt 1500000 ]; then
    printf 'FAIL: expansion bomb: status %s, peak %s KB\n%s\n' "$rc" "$peak" "$got"
    fail=1
  fi
else
  echo "FAIL: /usr/bin/time is needed to measure the converter's memory"; fail=1
fi
# In a document the bomb is one formula's note; the converter starts again after it.
printf '$x$ $%s$ $y$\n' "$bomb" > "$dir/bomb.tex"
printf '$x$ $z$ $y$\n' > "$dir/plain.tex"
got=$("$bin" --latex --all --verbose "$dir/bomb.tex" "$dir/plain.tex" 2>&1); rc=$?
if [ "$rc" -ne 0 ] || ! printf '%s' "$got" | grep -q "^2 formulas unchanged$" ||
   ! printf '%s' "$got" | grep -q "^mathdiff: note: $dir/bomb.tex:1:5: KaTeX cannot convert .*the converter ran out of memory"; then
  printf 'FAIL: a bomb in a document: status %s\n%s\n' "$rc" "$got"
  fail=1
fi
exit $fail
