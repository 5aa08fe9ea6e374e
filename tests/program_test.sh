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
expect_error() {  # name, expected status, stderr prefix, command...
  local name=$1 status=$2 prefix=$3 out err
  shift 3
  out=$("$@" 2> /tmp/mathdiff_err.$$ < /dev/null); got=$?
  err=$(cat /tmp/mathdiff_err.$$); rm -f /tmp/mathdiff_err.$$
  if [ "$got" -ne "$status" ] || [ -n "$out" ] || [[ "$err" != "$prefix"* ]]; then
    echo "FAIL: $name: status $got, stdout '$out', stderr '$err'"; fail=1
  fi
}
expect_error "empty standard input" 2 "mathdiff: error: " "$bin"
expect_error "unknown option" 2 "mathdiff: error: unknown option --frobnicate" "$bin" --frobnicate
expect_error "one file" 2 "mathdiff: error: give two files" "$bin" "$root/examples/fraction-old.mml"
expect_error "missing file" 2 "mathdiff: error: $root/examples/nonexistent.mml:0: cannot read" \
  "$bin" "$root/examples/nonexistent.mml" "$root/examples/fraction-new.mml"
"$bin" --version | grep -q '^mathdiff [0-9]' || { echo "FAIL: --version"; fail=1; }
"$bin" --help | grep -q '^usage: mathdiff' || { echo "FAIL: --help"; fail=1; }
exit $fail
