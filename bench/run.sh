#!/usr/bin/env bash
# The benchmark tables (figures, not tests; the machine's load shows in them):
#  1. both engines on generated related pairs (the reference only where it is quick);
#  2. mathdiff beside a distance-only peer program, alternating, on the generated
#     ~1,000-token pair and on real pairs: PAIRS (0444, 0441 and the ten largest);
#  3. growth on generated pairs of 1,000 to 8,000 tokens, with the fitted exponents;
#  4. an 18,000-token generated pair under the default memory budget.
# Usage: bench/run.sh [BUILD_DIR]   (default: build, configured as Release)
# Environment: CORPUS, a directory of NNNN.in pairs (skipped when unset); PEER, the
# peer command taking one pair file (skipped when unset or when it fails).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target mathdiff mathdiff_bench >/dev/null
bin=$build/mathdiff
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
measure() {  # measure FILE COMMAND...: "seconds KB", or "failed" (status in $work/status)
  local file=$1
  shift
  if /usr/bin/time -f "%e %M" -o "$work/time" "$@" < "$file" > "$work/out" 2> "$work/err"; then
    tail -1 "$work/time"
  else
    echo "failed"
  fi
}

echo "1. engines on generated pairs"
printf '%-8s %-10s %7s %7s %10s %9s %9s %6s\n' pair engine src dst cells seconds peak_MB count
for size in 170 500 1000; do
  python3 "$root/bench/gen_pair.py" "$size" 1 > "$work/$size.in"
  engines="fast"
  [ "$size" -le 170 ] && engines="reference fast"
  for engine in $engines; do
    IFS=$'\t' read -r src dst entries seconds peak count \
      < <("$build/mathdiff_bench" "$engine" "$work/$size.in")
    printf '%-8s %-10s %7s %7s %10s %9s %9s %6s\n' "~$size" "$engine" "$src" "$dst" \
      "$entries" "$seconds" "$peak" "$count"
  done
done

echo
echo "2. mathdiff beside the peer (wall seconds, peak MB; best of 2, alternating)"
pairs=("$work/1000.in")
if [ -n "${CORPUS:-}" ]; then
  pairs+=("$CORPUS/0444.in" "$CORPUS/0441.in")
  while read -r f; do
    case "$f" in */0444.in | */0441.in) ;; *) pairs+=("$f") ;; esac
  done < <(ls -S "$CORPUS"/*.in | head -10)
fi
peer_ok=1
if [ -z "${PEER:-}" ] || ! "$PEER" "$work/170.in" > /dev/null 2>&1; then
  peer_ok=0
  echo "(no peer: set PEER to a command that runs it)"
fi
printf '%-10s %7s %9s %9s %9s %9s %7s %7s\n' pair tokens md_s md_MB peer_s peer_MB time_x mem_x
for p in "${pairs[@]}"; do
  tokens=$(awk '{ for (i = 1; i <= NF; i++) { if ($i == ".") dots++; else if (dots < 2) n++ } }
    END { print n }' "$p")
  best_md=""; best_peer=""
  for round in 1 2; do
    read -r s kb < <(measure "$p" "$bin")
    [ -z "$best_md" ] || [ "$(echo "$s < ${best_md% *}" | bc)" = 1 ] && best_md="$s $kb"
    if [ "$peer_ok" = 1 ]; then
      read -r s kb < <(measure /dev/null "$PEER" "$p")
      [ -z "$best_peer" ] || [ "$(echo "$s < ${best_peer% *}" | bc)" = 1 ] && best_peer="$s $kb"
    fi
  done
  read -r ms mkb <<< "$best_md"
  if [ "$peer_ok" = 1 ]; then
    read -r ps pkb <<< "$best_peer"
    printf '%-10s %7s %9s %9.0f %9s %9.0f %7.2f %7.2f\n' "$(basename "$p" .in)" "$tokens" "$ms" \
      "$(echo "$mkb / 1024" | bc -l)" "$ps" "$(echo "$pkb / 1024" | bc -l)" \
      "$(echo "$ms / $ps" | bc -l)" "$(echo "$mkb / $pkb" | bc -l)"
  else
    printf '%-10s %7s %9s %9.0f\n' "$(basename "$p" .in)" "$tokens" "$ms" "$(echo "$mkb / 1024" | bc -l)"
  fi
done

echo
echo "3. growth on generated pairs (exponent against the previous row)"
printf '%-8s %9s %9s %8s %8s\n' tokens seconds peak_MB time_exp mem_exp
prev=""
for size in 1000 2000 4000 8000; do
  python3 "$root/bench/gen_pair.py" "$size" 1 > "$work/g$size.in"
  read -r s kb < <(measure "$work/g$size.in" "$bin")
  if [ -n "$prev" ]; then
    read -r pn ps pkb <<< "$prev"
    te=$(echo "l($s / $ps) / l($size / $pn)" | bc -l)
    me=$(echo "l($kb / $pkb) / l($size / $pn)" | bc -l)
    printf '%-8s %9s %9.0f %8.2f %8.2f\n' "$size" "$s" "$(echo "$kb / 1024" | bc -l)" "$te" "$me"
  else
    printf '%-8s %9s %9.0f\n' "$size" "$s" "$(echo "$kb / 1024" | bc -l)"
  fi
  prev="$size $s $kb"
  [ -n "${first:-}" ] || first="$size $s $kb"
done
read -r fn fs fkb <<< "$first"
read -r ln ls lkb <<< "$prev"
printf 'from %s to %s tokens: time n^%.2f, memory n^%.2f\n' "$fn" "$ln" \
  "$(echo "l($ls / $fs) / l($ln / $fn)" | bc -l)" "$(echo "l($lkb / $fkb) / l($ln / $fn)" | bc -l)"

echo
echo "4. an 18,000-token generated pair, default memory budget"
python3 "$root/bench/gen_pair.py" 18000 1 > "$work/g18000.in"
set +e
/usr/bin/time -f "%e s %M KB" -o "$work/time" "$bin" < "$work/g18000.in" > "$work/out" 2> "$work/err"
status=$?
set -e
echo "status $status, $(tail -1 "$work/time"); $(head -1 "$work/out")$(head -1 "$work/err")"
