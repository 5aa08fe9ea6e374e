#!/usr/bin/env bash
# Runs the built program on AsciiMath input with the real converter (MathJax's
# AsciiMath input on node): formulas given with -e, documents whose formulas stand
# between backticks, a backtick never closed, a text without any, the JSON key of an
# added formula, the hint, a missing converter and a mathjax-full planted in the
# working directory.
set -u
bin=$(realpath "$1") fail=0
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
. "$(dirname "$0")/check.sh"
check "expressions" "Edit Cost is: 0.5

The Modify operations are : 
Mod- 2 to 3 on 1." 0 "$bin" --asciimath -e 'x^2+1' '`x^3+1`'
check "a matrix and a fraction are structure" "Edit Cost is: 0.5

The Modify operations are : 
Mod- d to e on 1." 0 "$bin" --asciimath -e '((a,b),(c,d))/2' '((a,b),(c,e))/2'
printf 'We have `x^2+1`, then\n\n  `sum_(i=1)^n a_i`\nand `y`.\n' > "$dir/old.txt"
printf 'We have `x^2+1`, then\n\n  `sum_(i=1)^n b_i`\n' > "$dir/new.txt"
check "documents: formulas between backticks, their lines" "Formula 2 (line 3) -> formula 2 (line 3):
Edit Cost is: 1

The Modify operations are : 
Mod- a to b on 3.

Removed formula 3 (line 4): y

1 formula unchanged" 0 "$bin" --asciimath --all "$dir/old.txt" "$dir/new.txt"
check "JSON: places, and the AsciiMath of a removed formula" "3 3 y" 0 sh -c \
  '"$1" --asciimath --all --json "$2" "$3" | python3 -c "import json,sys; d=json.load(sys.stdin); print(d[0][\"modify\"][0][\"source\"][\"line\"], d[0][\"modify\"][0][\"source\"][\"column\"], d[1][\"asciimath\"])"' \
  sh "$bin" "$dir/old.txt" "$dir/new.txt"
printf 'x\n' > "$dir/x.txt"
printf 'x^2\n' > "$dir/plain.txt"
printf 'x^3\n' > "$dir/plain3.txt"
check "a text without backticks is one formula" "Edit Cost is: 0.5

The Modify operations are : 
Mod- 2 to 3 on 1." 0 "$bin" --asciimath "$dir/plain.txt" "$dir/plain3.txt"
printf 'a `x` and `y\n' > "$dir/open.txt"
check "a backtick never closed" "Edit Cost is: 0
mathdiff: note: $dir/open.txt:1:11: \` is never closed" 0 "$bin" --asciimath --nth 1 "$dir/open.txt" "$dir/x.txt"
printf 'Ratio `a/b` here\n' > "$dir/hinted.txt"
check "the hint" "mathdiff: error: $dir/hinted.txt:1: Start tag expected, '<' not found; the file looks like AsciiMath; use --asciimath" 2 \
  "$bin" "$dir/hinted.txt" "$dir/hinted.txt"
check "missing converter" "mathdiff: error: first expression: cannot convert AsciiMath: $dir/none: No such file or directory; install MathJax with scripts/install-deps (from npm)" 2 \
  env MATHDIFF_ASCIIMATH_CONVERTER="$dir/none" "$bin" --asciimath -e 'x' 'y'
check "no MathJax" "mathdiff: error: first expression: cannot convert AsciiMath: MathJax is not installed; install MathJax with scripts/install-deps (from npm)" 2 \
  env XDG_CACHE_HOME="$dir/empty" "$bin" --asciimath -e 'x' 'y'
# node_modules/mathjax-full in the working directory is never loaded.
mkdir -p "$dir/work/node_modules/mathjax-full/js"
printf "require('fs').writeFileSync('%s', 'ran');\n" "$dir/planted-ran" > "$dir/work/node_modules/mathjax-full/js/mathjax.js"
check "planted mathjax-full" "Edit Cost is: 1

The Modify operations are : 
Mod- x to y on 1." 0 sh -c 'cd "$1" && exec "$2" --asciimath -e x y' sh "$dir/work" "$bin"
if [ -e "$dir/planted-ran" ]; then echo "FAIL: the planted mathjax-full ran"; fail=1; fi
exit $fail
