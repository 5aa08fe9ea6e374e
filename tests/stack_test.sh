#!/usr/bin/env bash
# The comparison does not depend on the process stack: a deep pair runs with a 64 KB
# stack, and long inputs reserve nothing by their token count.
set -u
bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

# 127 nested rows against 127 nested identifiers: 510 tokens, 127 deep.
awk 'function side(label,   i) {
    for (i = 0; i < 127; i++) printf "%s ", label
    for (i = 0; i < 127; i++) printf "@ "; printf ".\n" }
  BEGIN { side("<mrow>"); side("<mi>"); for (i = 0; i < 254; i++) printf "%d ", i + 1; printf "-1\n" }' \
  > "$work/deep.in"
"$bin" < "$work/deep.in" > "$work/want" 2>&1
(ulimit -s 64; "$bin" < "$work/deep.in" > "$work/got" 2> "$work/err")
status=$?
if [ "$status" -ne 0 ] || ! cmp -s "$work/want" "$work/got" || [ -s "$work/err" ]; then
  echo "FAIL: deep pair with a 64 KB stack: status $status, $(head -c 200 "$work/err")"
  fail=1
fi

# A batch line whose id nests 70,000 deep (and an extra field as deep) is echoed,
# not recursed into.
awk 'BEGIN { n = 70000
  printf "{\"id\": "; for (i = 0; i < n; i++) printf "["; for (i = 0; i < n; i++) printf "]"
  printf ", \"tokens\": \"x @ . y @ . 5 5 -1\"}\n"
  printf "{\"id\": 2, \"x\": "; for (i = 0; i < n; i++) printf "{\"a\": "; printf "1e400"
  for (i = 0; i < n; i++) printf "}"; printf ", \"tokens\": \"x @ . -1\"}\n" }' > "$work/deep.jsonl"
(ulimit -s 64; "$bin" --batch "$work/deep.jsonl" > "$work/out" 2> "$work/err")
status=$?
if [ "$status" -ne 1 ] || [ "$(wc -l < "$work/out")" -ne 2 ] ||
   ! head -1 "$work/out" | grep -q '^{"id": \[\[\[\[.*\]\]\]\], "cost": 1, ' ||
   ! tail -1 "$work/out" | grep -q '^{"id": null, "error": "line 2 is not JSON: number overflow'; then
  echo "FAIL: deep batch ids with a 64 KB stack: status $status, $(head -c 200 "$work/err")"
  fail=1
fi

# Two equal forests of 2,000,000 tokens within 2 GB of address space, and 400,000
# tokens against nothing within 1 GB, both on a small stack.
awk 'BEGIN { for (s = 0; s < 2; s++) { for (i = 0; i < 1000000; i++) printf "x @ "; printf ".\n" }
  for (i = 0; i < 2000000; i++) printf "1 "; printf "-1\n" }' > "$work/equal.in"
awk 'BEGIN { for (i = 0; i < 200000; i++) printf "x @ "; printf ".\n.\n"
  for (i = 0; i < 400000; i++) printf "1 "; printf "-1\n" }' > "$work/empty.in"
for case in equal:2097152 empty:1048576; do
  input=${case%:*}
  (ulimit -s 64; ulimit -v "${case#*:}"; "$bin" < "$work/$input.in" > "$work/out" 2> "$work/err")
  status=$?
  if [ "$status" -ne 0 ] || ! head -1 "$work/out" | grep -q '^Edit Cost is: '; then
    echo "FAIL: $input: status $status, $(head -c 200 "$work/err")"
    fail=1
  fi
done
[ "$fail" -eq 0 ] && echo "deep and long inputs run on a small stack"
exit "$fail"
