#!/usr/bin/env bash
# Batch mode as a pipeline stage: every input line gets exactly one output line
# (numbers out of range, records naming standard input, a pipe given as FILE with
# standard error on a terminal), and a failed write ends the batch at once.
set -u
bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
good='{"id": 1, "tokens": "x @ . y @ . 5 5 -1"}'

# Good lines with records that would read the batch's own stream or abort it.
awk -v good="$good" 'BEGIN { for (i = 0; i < 20001; i++) {
    if (i % 100 == 1) print "{\"id\": " i ", \"source\": \"/dev/stdin\", \"target\": \"-\"}"
    else if (i % 100 == 2) print "{\"id\": " i ", \"source\": \"/proc/self/fd/0\", \"target\": \"/dev/stdin\"}"
    else if (i % 100 == 3) print "{\"id\": 1e400, \"tokens\": \"x @ . -1\"}"
    else if (i % 100 == 4) print "{\"id\": " i ", \"x\": [-1e400]}"
    else print good } }' > "$work/pairs.jsonl"
cat "$work/pairs.jsonl" | "$bin" --batch -j 4 > "$work/out" 2> "$work/err"
status=$?
records=$(wc -l < "$work/out")
errors=$(grep -c '"error"' "$work/out")
if [ "$status" -ne 1 ] || [ "$records" -ne 20001 ] || [ "$errors" -ne 800 ]; then
  echo "FAIL: piped batch: status $status, $records records, $errors errors, $(head -c 200 "$work/err")"
  fail=1
fi

# A pipe given as FILE while standard error is a terminal (the progress line is drawn).
mkfifo "$work/fifo"
head -n 3000 "$work/pairs.jsonl" > "$work/fifo" &
script -qec "'$bin' --batch '$work/fifo' > '$work/out'" /dev/null > /dev/null 2>&1
wait
records=$(wc -l < "$work/out")
if [ "$records" -ne 3000 ]; then
  echo "FAIL: a pipe as FILE with a terminal: $records of 3000 records"
  fail=1
fi

# A failed write (a full device, a closed standard output) ends the batch before it
# reads on: the rest of the input is left in the pipe.
for target in full closed; do
  awk -v good="$good" 'BEGIN { for (i = 0; i < 400000; i++) print good }' |
    { if [ "$target" = full ]; then "$bin" --batch > /dev/full 2> "$work/err"
      else "$bin" --batch >&- 2> "$work/err"; fi
      echo $? > "$work/status"; wc -l > "$work/left"; }
  status=$(cat "$work/status")
  left=$(cat "$work/left")
  if [ "$status" -ne 2 ] || [ "$left" -lt 300000 ] ||
     ! grep -q "^mathdiff: error: cannot write the results" "$work/err"; then
    echo "FAIL: stdout $target: status $status, $left of 400000 lines left unread, $(head -c 200 "$work/err")"
    fail=1
  fi
done

# Many more jobs than the address space holds threads for: every record is answered.
# (A sanitizer's runtime cannot start in so little address space: skipped there.)
head -n 3000 "$work/pairs.jsonl" > "$work/three"
if ( ulimit -v 4000000; "$bin" --version > /dev/null 2>&1 ); then
  ( ulimit -v 4000000; "$bin" --batch -j 1000 "$work/three" > "$work/out" 2> "$work/err" )
  status=$?
  records=$(wc -l < "$work/out")
else
  status=1 records=3000
fi
if [ "$status" -ne 1 ] || [ "$records" -ne 3000 ]; then
  echo "FAIL: -j 1000 under ulimit -v: status $status, $records of 3000 records, $(head -c 200 "$work/err")"
  fail=1
fi

# -o FILE naming the batch's input is refused and the input kept.
cp "$work/three" "$work/same"
"$bin" --batch "$work/same" -o "$work/same" 2> "$work/err"
status=$?
if [ "$status" -ne 2 ] || ! cmp -s "$work/three" "$work/same"; then
  echo "FAIL: -o naming the input: status $status, $(head -c 200 "$work/err")"
  fail=1
fi

# Ended by a signal while it writes -o FILE: FILE is kept and no new file is left.
mkdir "$work/sig"
echo kept > "$work/sig/out"
mkfifo "$work/sig/in"
( echo "$good"; exec sleep 30 ) > "$work/sig/in" &
writer=$!
"$bin" --batch "$work/sig/in" -o "$work/sig/out" 2> /dev/null &
batch=$!
sleep 1
kill -TERM "$batch"
wait "$batch"
status=$?
kill "$writer" 2> /dev/null
left=$(ls -A "$work/sig")
if [ "$status" -ne 143 ] || [ "$(cat "$work/sig/out")" != kept ] ||
   [ "$left" != "$(printf 'in\nout')" ]; then
  echo "FAIL: -o FILE under SIGTERM: status $status, left $left"
  fail=1
fi

[ "$fail" -eq 0 ] && echo "every batch line has its record; a failed write ends the batch"
exit "$fail"
