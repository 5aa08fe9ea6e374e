#!/usr/bin/env bash
# With the address space capped, a request too large for it ends with the
# out-of-memory error and status 2, never a crash or a partial report.
set -u
bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Two unrelated forests of 16,000 leaves: a count table of 512 MB.
awk 'BEGIN {
  for (i = 0; i < 16000; i++) printf "a%d @ ", i; printf ".\n";
  for (i = 0; i < 16000; i++) printf "b%d @ ", i; printf ".\n";
  for (i = 0; i < 32000; i++) printf "%d ", i + 1; printf "-1\n" }' > "$work/big.in"
(ulimit -v 262144; "$bin" < "$work/big.in" > "$work/out" 2> "$work/err")
status=$?
if [ "$status" -ne 2 ] || [ -s "$work/out" ] || [ "$(cat "$work/err")" != "mathdiff: error: out of memory" ]; then
  echo "FAIL: status $status, stdout $(wc -c < "$work/out") bytes, stderr: $(head -c 300 "$work/err")"
  exit 1
fi
echo "out of memory reported as expected"
