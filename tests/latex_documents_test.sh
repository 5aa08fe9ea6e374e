#!/usr/bin/env bash
# LaTeX documents through the built program and the real converter: \input files
# read only from the document's folder (no links, no FIFO, no "..", no absolute
# names; none for standard input), include loops and includes past the input limit
# refused within --max-memory, formulas of included files named by their file, what
# is a formula and what a document, and the git driver, which reads no included
# file of any version. With --no-peaks (a sanitizer build, whose shadow memory
# passes any budget) the peaks are not measured.
set -u
bin=$(realpath "$1") fail=0 peaks=${2:-}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
. "$(dirname "$0")/check.sh"
# Runs a command under /usr/bin/time: fails unless its peak (with the converter's)
# stays below max KB and its output holds want.
peak_check() {  # name, max KB, wanted text, command...
  local name=$1 max=$2 want=$3 got peak
  shift 3
  got=$(/usr/bin/time -f '%M' "$@" 2>&1)
  peak=$(printf '%s\n' "$got" | tail -n 1)
  [ "$peaks" = --no-peaks ] && peak=0
  if ! printf '%s' "$got" | grep -qF -- "$want" || [ "$peak" -gt "$max" ]; then
    printf 'FAIL: %s: peak %s KB (at most %s)\n%s\n' "$name" "$peak" "$max" "$(printf '%s' "$got" | head -c 600)"
    fail=1
  fi
}
[ -x /usr/bin/time ] || { echo "FAIL: /usr/bin/time is needed to measure peaks"; exit 1; }

d=$dir/paper
mkdir -p "$d/chapters" "$dir/outside"
printf 'secret $s$\n' > "$dir/outside/secret.tex"
printf '$a$\n' > "$d/old.tex"
printf '$a$\n\\input{chapters/one}\n\\input{root%s/secret}\n\\input{link}\n\\input{../outside/secret}\n\\input{%s/outside/secret}\n\\input{fifo}\n' \
  "$dir/outside" "$dir" > "$d/main.tex"
printf 'text\n$c^2$\n' > "$d/chapters/one.tex"
ln -s / "$d/root"
ln -s ../outside/secret.tex "$d/link.tex"
mkfifo "$d/fifo.tex"
check "what an \\input may read" "Added formula 2 (chapters/one.tex:2): c^2

1 formula unchanged
mathdiff: note: $d/main.tex:3:1: cannot read root$dir/outside/secret (a symbolic link is not followed); its formulas and macros are left out
mathdiff: note: $d/main.tex:4:1: cannot read link (a symbolic link is not followed); its formulas and macros are left out
mathdiff: note: $d/main.tex:5:1: cannot read ../outside/secret (a name with .. is not read); its formulas and macros are left out
mathdiff: note: $d/main.tex:6:1: cannot read $dir/outside/secret (an absolute name is not read); its formulas and macros are left out
mathdiff: note: $d/main.tex:7:1: cannot read fifo (not a regular file); its formulas and macros are left out" 0 \
  timeout 60 "$bin" --latex --all "$d/old.tex" "$d/main.tex"
# The included file names its formula's place in JSON and on the page too.
got=$("$bin" --latex --all --json "$d/old.tex" "$d/main.tex" 2>/dev/null)
printf '%s' "$got" | grep -q '"target_file": "chapters/one.tex"' ||
  { echo "FAIL: no target_file in JSON: $got"; fail=1; }
got=$("$bin" --latex --all --html "$d/old.tex" "$d/main.tex" 2>/dev/null)
printf '%s' "$got" | grep -q 'formula 2 (chapters/one.tex:2) of the new version' ||
  { echo "FAIL: the page does not name the included file"; fail=1; }
# Standard input has no folder: nothing is read from the working directory.
check "standard input has no folder" "1 formula unchanged
mathdiff: note: standard input:1:5: cannot read old (a document on standard input has no folder to read it from); its formulas and macros are left out" 0 \
  sh -c 'cd "$1" && printf "\$a\$ \\\\input{old}" | "$2" --latex --all - old.tex' sh "$d" "$bin"

# A file that includes itself, at once or through another, is an error.
printf '$x$ \\input{self}\n' > "$d/self.tex"
printf '\\input{ping}\n' > "$d/pong.tex"
printf '\n\\input{pong}\n' > "$d/ping.tex"
check "a file including itself" "mathdiff: error: $d/self.tex:1:5: \\input self: self.tex includes itself; LaTeX would never end" 2 \
  "$bin" --latex --all "$d/old.tex" "$d/self.tex"
check "a loop through two files" "mathdiff: error: pong.tex:1:1: \\input ping: ping.tex includes itself; LaTeX would never end" 2 \
  "$bin" --latex --all "$d/old.tex" "$d/ping.tex"
# Includes that multiply (20 x 20 of a 44 KB file) and a 16 MB file included 20 times:
# every byte read counts against the input limit, and the peak stays within the budget.
awk 'BEGIN { for (i = 0; i < 4000; i++) printf "$x+y$ text "; print "" }' > "$d/c.tex"
awk 'BEGIN { for (i = 0; i < 20; i++) print "\\input{c}" }' > "$d/b.tex"
awk 'BEGIN { print "$a$"; for (i = 0; i < 20; i++) print "\\input{b}" }' > "$d/many.tex"
awk 'BEGIN { for (i = 0; i < 4000000; i++) printf "$z$ " }' > "$d/big.tex"
awk 'BEGIN { print "$a$"; for (i = 0; i < 20; i++) print "\\input{big}" }' > "$d/bigs.tex"
peak_check "includes that multiply" 65536 \
  "mathdiff: error: b.tex:8:1: \\input c: the document and the files it includes pass the input limit of 2097152 bytes" \
  "$bin" --latex --all --max-memory 64M "$d/old.tex" "$d/many.tex"
peak_check "a large file included 20 times" 204800 \
  "mathdiff: error: $d/bigs.tex:2:1: \\input big: the document and the files it includes pass the input limit of 6553600 bytes" \
  "$bin" --latex --max-memory 200M "$d/old.tex" "$d/bigs.tex"

# What is one formula and what a document.
printf 'x^2 \\text{ if $n>0$}\n' > "$dir/f1.tex"
printf 'x^3 \\text{ if $n>0$}\n' > "$dir/f2.tex"
check "a formula whose only \$ are in \\text" "Edit Cost is: 0.5

The Modify operations are : 
Mod- 2 to 3 on 1." 0 "$bin" --latex "$dir/f1.tex" "$dir/f2.tex"
printf '\xef\xbb\xbfx^2\n' > "$dir/bom.tex"
printf 'x^2\n' > "$dir/plain.tex"
check "a byte order mark" "Edit Cost is: 0" 0 "$bin" --latex "$dir/bom.tex" "$dir/plain.tex"
printf '\\documentclass{article}\n\\begin{document}\nA first draft.\n\\end{document}\n' > "$dir/draft.tex"
printf 'Only words, no formula.\n' > "$dir/prose.tex"
printf '\\documentclass{article}\n\\begin{document}\nLet $x$ be\n\\[ y^2 \\]\n\\end{document}\n' > "$dir/paper.tex"
printf 'x^2\n' > "$dir/x2.tex"
printf 'x^3\n' > "$dir/x3.tex"
check "--all: a formula file is one formula" "Formula 1 (line 1) -> formula 1 (line 1):
Edit Cost is: 0.5

The Modify operations are : 
Mod- 2 to 3 on 1." 0 "$bin" --latex --all "$dir/x2.tex" "$dir/x3.tex"
# Their words are the text between the formulas, compared too.
for old in "draft:3:A first draft." "prose:1:Only words, no formula."; do
  name=${old%%:*} rest=${old#*:}
  check "--all: $name.tex holds no formula" "Added formula 1 (line 3): x

Added formula 2 (line 4):  y^2 

Text line ${rest%%:*} -> line 3: ${rest#*:} -> Let be" 0 "$bin" --latex --all "$dir/$name.tex" "$dir/paper.tex"
done

# The converter's MathML counts against the budget: a 3 KB formula that KaTeX makes
# into megabytes of MathML is refused under --max-memory 64M.
awk 'BEGIN { printf "\\def\\a{"; for (i = 0; i < 500; i++) printf "x+"; printf "}";
             for (i = 0; i < 990; i++) printf "\\a" }' > "$dir/wide.tex"
check "the converter's output within the budget" "mathdiff: error: $dir/wide.tex: cannot convert LaTeX: the converter's output passed its limit of 2 MB" 2 \
  "$bin" --latex --tokens --max-memory 64M "$dir/wide.tex" "$dir/plain.tex"

# --all counts each side as it reads it: two 6 MB files of MathML under 200M are
# refused before the second is converted.
for v in b c; do
  awk -v v=$v 'BEGIN { printf "<doc>"; for (i = 0; i < 120000; i++)
    printf "<math><mi>a</mi><mo>+</mo><mi>%s%d</mi></math>\n", v, i; print "</doc>" }' > "$dir/$v.mml"
done
for mode in --all --nth=1,1; do
  peak_check "two large documents ($mode)" 204800 "more than --max-memory 200M allows" \
    "$bin" "$mode" --max-memory 200M "$dir/b.mml" "$dir/c.mml"
done

# git: the driver is given each version of main.tex alone, so that no version's
# \input file is read (today's work tree is neither), and the report says so.
if command -v git > /dev/null; then
  repo=$dir/repo
  mkdir "$repo"
  export HOME=$dir GIT_CONFIG_NOSYSTEM=1 GIT_PAGER=cat LC_ALL=C.UTF-8
  (
    cd "$repo" && git init -q && git config user.email a@example.invalid && git config user.name a &&
      "$bin" --git-setup > /dev/null 2>&1 && echo '*.tex diff=mathdiff' > .gitattributes &&
      printf '$a$\n\\input{ch}\n' > main.tex && printf '$c$\n' > ch.tex && git add -A &&
      git commit -qm one && git mv ch.tex chap.tex && printf '$a+1$\n\\input{chap}\n' > main.tex &&
      git add -A && git commit -qm two
  ) > /dev/null 2>&1
  got=$(cd "$repo" && git mathdiff HEAD~1 HEAD -- main.tex 2>&1)
  want="Formula 1 (line 1) -> formula 1 (line 1):
Edit Cost is: 2
The Insert operations are : 
Ins- + between 1 and 1.
Ins- 1 between 1 and 1.
note: a/main.tex:2:1: cannot read ch (git diff gives no version of the files a document includes); its formulas and macros are left out
note: b/main.tex:2:1: cannot read chap (git diff gives no version of the files a document includes); its formulas and macros are left out"
  if ! printf '%s' "$got" | grep -qF -- "$want" || printf '%s' "$got" | grep -q "Added formula"; then
    printf 'FAIL: git mathdiff of a .tex file with an \\input\n--- got\n%s\n--- wanted within it\n%s\n' "$got" "$want"
    fail=1
  fi
fi
exit $fail
