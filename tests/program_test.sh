#!/usr/bin/env bash
# Runs the built program as users do: on the shipped examples (token lists on
# standard input, and pairs of MathML files), through --tokens, with --json, and on
# bad command lines.
set -u
bin=$1 root=$2 fail=0
check() {  # name, expected file, command...
  local name=$1 want=$2
  shift 2
  if ! diff -u "$want" <("$@" 2>&1); then echo "FAIL: $name"; fail=1; fi
}
check tokens "$root/examples/tokens.out" "$bin" < "$root/examples/tokens.in"
for old in "$root"/examples/*-old.*; do
  new=${old/-old./-new.} name=$(basename "${old%-old.*}")
  check "$name" "$root/examples/$name.out" "$bin" "$old" "$new"
  # The token lists of a pair give the same report in token mode.
  check "$name --tokens" "$root/examples/$name.out" \
    bash -c '"$1" --tokens "$2" "$3" | "$1"' _ "$bin" "$old" "$new"
  if command -v python3 > /dev/null; then
    "$bin" --json "$old" "$new" | python3 -c 'import json, sys; json.load(sys.stdin)' \
      || { echo "FAIL: $name --json is not JSON"; fail=1; }
  fi
done
expect() {  # name, expected status, expected standard error (exact), command...
  local name=$1 status=$2 want=$3 out err got
  shift 3
  out=$("$@" 2> "$work/err" < /dev/null); got=$?
  err=$(cat "$work/err")
  if [ "$got" -ne "$status" ] || [ -n "$out" ] || [ "$err" != "$want" ]; then
    echo "FAIL: $name: status $got, stdout '$out', stderr '$err'"; fail=1
  fi
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
try=$'\nTry \'mathdiff --help\'.'
old=$root/examples/fraction-old.mml new=$root/examples/fraction-new.mml
expect "empty standard input" 2 'mathdiff: error: input ends inside the source forest after 0 tokens (no ".")' "$bin"
expect "unknown option" 2 "mathdiff: error: unknown option --frobnicate$try" "$bin" --frobnicate
expect "one file" 2 "mathdiff: error: give two files, SOURCE and TARGET, or none$try" "$bin" "$old"
expect "version with more" 2 "mathdiff: error: --version takes no other arguments$try" "$bin" --version x y z
expect "help with more" 2 "mathdiff: error: --help takes no other arguments$try" "$bin" --help extra
expect "both standard input" 2 "mathdiff: error: only one of SOURCE and TARGET can be standard input (-)$try" "$bin" - -
expect "missing file" 2 "mathdiff: error: $root/examples/nonexistent.mml: No such file or directory" \
  "$bin" "$root/examples/nonexistent.mml" "$new"
expect "a name with a line end" 2 'mathdiff: error: "no\x0asuch.mml": No such file or directory' \
  "$bin" $'no\nsuch.mml' "$new"
expect "a file that fails to read" 2 "mathdiff: error: /proc/self/mem: cannot read: Input/output error" \
  "$bin" /proc/self/mem "$new"
expect "standard input closed" 2 "mathdiff: error: standard input: cannot read: Bad file descriptor" \
  bash -c '"$1" <&-' _ "$bin"
expect "standard input a directory" 2 "mathdiff: error: standard input: cannot read: Is a directory" \
  bash -c '"$1" < "$2"' _ "$bin" "$root"
check "standard input as SOURCE" "$root/examples/fraction.out" bash -c '"$1" - "$2" < "$3"' _ "$bin" "$new" "$old"
"$bin" --exit-code "$old" "$new" > /dev/null; [ $? -eq 1 ] || { echo "FAIL: --exit-code, different"; fail=1; }
"$bin" --exit-code "$old" "$old" > /dev/null || { echo "FAIL: --exit-code, equal"; fail=1; }
"$bin" "$old" "$new" > /dev/null || { echo "FAIL: status without --exit-code"; fail=1; }
"$bin" --version | grep -q '^mathdiff [0-9]' || { echo "FAIL: --version"; fail=1; }
"$bin" --help | grep -q '^usage: mathdiff' || { echo "FAIL: --help"; fail=1; }
# A reader that has gone (the pipe closed before anything is written): exit 2 without
# a word in every mode, 0 through git, never death by SIGPIPE.
closed_pipe() {  # name, expected status, command...
  local name=$1 want=$2 got
  shift 2
  got=$(python3 -c '
import os, subprocess, sys
r, w = os.pipe()
os.close(r)
p = subprocess.run(sys.argv[1:], stdin=subprocess.DEVNULL, stdout=w, stderr=subprocess.PIPE)
print(p.returncode, p.stderr.decode(errors="replace"))' "$@")
  [ "$got" = "$want " ] || { echo "FAIL: closed pipe, $name: '$got'"; fail=1; }
}
if command -v python3 > /dev/null; then
  h=0000000000000000000000000000000000000000
  closed_pipe "a pair" 2 "$bin" "$old" "$new"
  closed_pipe "--all --json" 2 "$bin" --all --json "$old" "$new"
  closed_pipe "--html" 2 "$bin" --html "$old" "$new"
  closed_pipe "--help" 2 "$bin" --help
  closed_pipe "--textconv" 2 "$bin" --textconv "$old"
  closed_pipe "token input" 2 bash -c '"$1" < "$2"' _ "$bin" "$root/examples/tokens.in"
  closed_pipe "--batch" 2 bash -c 'printf "%s\n" "{\"id\": 1, \"source\": \"$2\", \"target\": \"$3\"}" | "$1" --batch' \
    _ "$bin" "$old" "$new"
  closed_pipe "the git driver" 0 "$bin" --git f.mml "$old" $h 100644 "$new" $h 100644
fi

# -o FILE keeps what FILE held when the report cannot be written whole (here: past a
# file size limit of 1 KB, the page is larger).
printf 'kept\n' > "$work/kept"
bash -c 'ulimit -f 1; trap "" XFSZ; exec "$@"' _ "$bin" --html -o "$work/kept" "$old" "$new" 2> "$work/err"
status=$?
[ $status -eq 2 ] && [ "$(cat "$work/kept")" = kept ] && grep -q "File too large" "$work/err" ||
  { echo "FAIL: -o on a failed write: status $status, file '$(head -c 80 "$work/kept")'"; fail=1; }
[ -z "$(ls -A "$work" | grep -v '^kept$\|^err$')" ] ||
  { echo "FAIL: -o left a file behind: $(ls -A "$work")"; fail=1; }

# The README's first example: its report as the program writes it, and the lines it
# explains as the example file has them.
readme=$root/README.md sup=$root/examples/superscript-old.mml
want=$(sed -n '/^    \$ mathdiff examples\/superscript-old.mml/,/^$/p' "$readme" | sed -n '2,$s/^    //p')
got=$("$bin" "$sup" "$root/examples/superscript-new.mml" | grep -v '^$')
[ "$got" = "$want" ] || { printf 'FAIL: README example\n%s\n---\n%s\n' "$got" "$want"; fail=1; }
explained=$(tr '\n' ' ' < "$readme" | grep -o 'before line 6, the line of `[^`]*`' | sed 's/.*`\(.*\)`/\1/')
[ -n "$explained" ] && [ "$(sed -n 6p "$sup" | tr -d ' ')" = "$explained" ] ||
  { echo "FAIL: README names line 6 of $sup as '$explained'"; fail=1; }
grep -q "source's $(wc -l < "$sup" | sed 's/^7$/seven/') lines" "$readme" ||
  { echo "FAIL: README miscounts the lines of $sup"; fail=1; }
exit $fail
