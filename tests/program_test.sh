#!/usr/bin/env bash
# Runs the built program on the shipped examples and on closed standard input.
set -u
bin=$1 root=$2 fail=0
for in in "$root"/examples/*.in; do
  want=${in%.in}.out
  if ! diff -u "$want" <("$bin" < "$in"); then echo "FAIL: $in"; fail=1; fi
done
err=$("$bin" < /dev/null 2>&1 >/dev/null); status=$?
if [ "$status" -ne 2 ] || [[ "$err" != "mathdiff: error: "* ]]; then
  echo "FAIL: empty input gave status $status and '$err'"; fail=1
fi
exit $fail
