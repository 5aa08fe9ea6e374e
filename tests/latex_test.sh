#!/usr/bin/env bash
# Runs the built program on LaTeX input with the real converter (KaTeX): files,
# formulas given with -e, an error in the TeX, a missing converter and one that
# hangs.
set -u
bin=$1 fail=0
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
check() {  # name, expected output, expected status, command...
  local name=$1 want=$2 status=$3 got rc
  shift 3
  got=$("$@" 2>&1); rc=$?
  if [ "$got" != "$want" ] || [ "$rc" -ne "$status" ]; then
    printf 'FAIL: %s: status %s\n--- got\n%s\n--- wanted\n%s\n' "$name" "$rc" "$got" "$want"
    fail=1
  fi
}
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
check "error in an expression" "mathdiff: error: second expression: TeX: KaTeX parse error: Undefined control sequence: \\foo at position 1: \\̲f̲o̲o̲" 2 \
  "$bin" --latex -e 'x' '\foo'
check "missing file" "mathdiff: error: $dir/none.tex: No such file or directory" 2 \
  "$bin" --latex "$dir/none.tex" "$dir/a.tex"
check "missing converter" "mathdiff: error: first expression: cannot convert LaTeX: $dir/none: No such file or directory; install the Debian package katex (scripts/install-deps does)" 2 \
  env MATHDIFF_LATEX_CONVERTER="$dir/none" "$bin" --latex -e 'x' 'y'
check "no node" "mathdiff: error: first expression: cannot convert LaTeX: node: No such file or directory; install the Debian package katex (scripts/install-deps does)" 2 \
  env PATH="$dir" "$bin" --latex -e 'x' 'y'
printf '#!/bin/sh\nsleep 60\n' > "$dir/hang"
chmod +x "$dir/hang"
check "hanging converter" "mathdiff: error: first expression: cannot convert LaTeX: the converter did not finish within 1 seconds" 2 \
  env MATHDIFF_LATEX_CONVERTER="$dir/hang" MATHDIFF_LATEX_TIMEOUT=1 "$bin" --latex -e 'x' 'y'
exit $fail
