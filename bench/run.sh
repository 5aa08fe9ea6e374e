#!/usr/bin/env bash
# The benchmark tables (figures, not tests; the machine's load shows in them):
#  1. both engines on generated related pairs (the reference only where it is quick);
#  2. mathdiff beside the C++ APTED (distance only), alternating, on the generated
#     ~1,000-token pair, the ten largest corpus pairs, a long real pair (the corpus's
#     formulas from two converters joined into one long formula a side,
#     bench/long_pair.py) and a generated 8,000-token pair, with the time and memory
#     ratios; then the engine on 1 to all cores on the long real pair and on an
#     18,000-token generated one;
#  3. the near-identical series: generated pairs of 1,000 to 32,000 tokens with three
#     edits each, beside the C++ APTED, with the ratios and the fitted exponents;
#  4. an 18,000-token generated pair under the default memory budget, all cores.
# Usage: bench/run.sh [BUILD_DIR]   (default: build, configured as Release)
# Environment: CORPUS, a directory of NNNN.in pairs with their index.tsv, and PEERS,
# the folder of the peer programs (default: those in ../shared beside the checkout;
# skipped when absent); ROUNDS, how many runs of each the best is taken of (default
# 3; the peer runs once on pairs of 16,000 tokens and more, which take it minutes).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target mathdiff mathdiff_bench >/dev/null
bin=$build/mathdiff
corpus=${CORPUS:-$root/../shared/corpus/pairs}
peers=${PEERS:-$root/../shared/peers}
rounds=${ROUNDS:-3}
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
echo "2. mathdiff beside the C++ APTED (wall seconds, peak MB; best of $rounds, alternating)"
echo "   md: mathdiff < PAIR (the cores); md1: the engine on one thread (mathdiff_bench);"
echo "   peer: the distance alone, on bracket files written beforehand"
python3 "$root/bench/gen_pair.py" 8000 1 > "$work/8000.in"
pairs=("$work/1000.in")
[ -d "$corpus" ] && while read -r f; do pairs+=("$f"); done < <(ls -S "$corpus"/*.in | head -10)
long=""
if [ -f "$corpus/index.tsv" ]; then
  long=$work/long.in
  python3 "$root/bench/long_pair.py" "$corpus" > "$long"
  pairs+=("$long")
fi
pairs+=("$work/8000.in")
peer=""
if [ -x "$peers/ted-cpp" ] && peer=$("$peers/ted-cpp" --bin 2> /dev/null); then :; else
  peer=""
  echo "(no peer: set PEERS to the folder of ted-cpp)"
fi
best() {  # best LABEL FILE COMMAND...: the fastest of $rounds runs into best_LABEL
  local label=$1 file=$2 s kb
  shift 2
  read -r s kb < <(measure "$file" "$@")
  local now="best_$label"
  if [ "$s" != failed ] && { [ -z "${!now}" ] || [ "$(echo "$s < ${!now% *}" | bc)" = 1 ]; }; then
    printf -v "$now" '%s %s' "$s" "$kb"
  fi
}
printf '%-6s %6s %7s %6s %7s %6s %7s %6s %6s %6s\n' pair tokens md_s md_MB md1_s md1_MB \
  peer_s peer_MB time_x mem_x
for p in "${pairs[@]}"; do
  name=$(basename "$p" .in)
  tokens=$(awk '{ for (i = 1; i <= NF; i++) { if ($i == ".") dots++; else if (dots < 2) n++ } }
    END { print n }' "$p")
  if [ -n "$peer" ]; then
    python3 "$peers/tok2bracket.py" "$p" > "$work/br"
    sed -n 1p "$work/br" > "$work/A.br"
    sed -n 2p "$work/br" > "$work/B.br"
  fi
  best_md="" best_one="" best_peer=""
  for ((round = 0; round < rounds; round++)); do
    best md "$p" "$bin"
    best one /dev/null "$build/mathdiff_bench" fast:1 "$p"
    [ -z "$peer" ] || best peer /dev/null "$peer" file "$work/A.br" "$work/B.br"
  done
  read -r ms mkb <<< "$best_md"
  read -r os okb <<< "$best_one"
  line=$(printf '%-6s %6s %7s %6.0f %7s %6.0f' "$name" "$tokens" "$ms" "$(echo "$mkb / 1024" | bc -l)" \
    "$os" "$(echo "$okb / 1024" | bc -l)")
  if [ -n "$best_peer" ]; then
    read -r ps pkb <<< "$best_peer"
    # A time under the clock's 0.01 s counts as 0.01 s.
    line+=$(printf ' %7s %6.0f %6.2f %6.2f' "$ps" "$(echo "$pkb / 1024" | bc -l)" \
      "$(echo "m = $ms; p = $ps; if (m < 0.01) m = 0.01; if (p < 0.01) p = 0.01; m / p" | bc -l)" \
      "$(echo "$mkb / $pkb" | bc -l)")
  fi
  echo "$line"
done

echo
echo "2b. large pairs on several threads (the engine alone, wall seconds, best of $rounds)"
python3 "$root/bench/gen_pair.py" 18000 1 > "$work/18000.in"
printf '%-8s' threads
threads=(1 2 4 8)
[ "$(nproc)" -gt 8 ] && threads+=("$(nproc)")
for t in "${threads[@]}"; do printf ' %7s' "$t"; done
echo
for p in $long "$work/18000.in"; do
  printf '%-8s' "$(basename "$p" .in)"
  for t in "${threads[@]}"; do
    fastest=""
    for ((round = 0; round < rounds; round++)); do
      s=$("$build/mathdiff_bench" "fast:$t" "$p" | cut -f4)
      [ -z "$fastest" ] || [ "$(echo "$s < $fastest" | bc)" = 1 ] && fastest=$s
    done
    printf ' %7s' "$fastest"
  done
  echo
done

echo
echo "3. the near-identical series: three edits each, beside the C++ APTED (best of $rounds)"
printf '%-7s %6s %7s %7s %7s %7s %6s %6s %8s %8s\n' tokens ops md_s md_MB peer_s peer_MB \
  time_x mem_x time_exp mem_exp
prev="" first=""
for size in 1000 2000 4000 8000 16000 32000; do
  p=$work/near$size.in
  python3 "$root/bench/gen_pair.py" "$size" 1 > "$p"
  best_md="" best_peer=""
  peer_rounds=$rounds
  [ "$size" -ge 16000 ] && peer_rounds=1
  if [ -n "$peer" ]; then
    python3 "$peers/tok2bracket.py" "$p" > "$work/br"
    sed -n 1p "$work/br" > "$work/A.br"
    sed -n 2p "$work/br" > "$work/B.br"
  fi
  for ((round = 0; round < rounds; round++)); do
    best md "$p" "$bin"
    [ -z "$peer" ] || [ "$round" -ge "$peer_rounds" ] || best peer /dev/null "$peer" file "$work/A.br" "$work/B.br"
  done
  ops=$(IFS=$'\t' read -r _ _ _ _ _ count < <("$build/mathdiff_bench" fast "$p"); echo "$count")
  read -r s kb <<< "$best_md"
  line=$(printf '%-7s %6s %7s %7.1f' "$size" "$ops" "$s" "$(echo "$kb / 1024" | bc -l)")
  if [ -n "$best_peer" ]; then
    read -r ps pkb <<< "$best_peer"
    line+=$(printf ' %7s %7.1f %6.3f %6.2f' "$ps" "$(echo "$pkb / 1024" | bc -l)" \
      "$(echo "m = $s; p = $ps; if (m < 0.01) m = 0.01; if (p < 0.01) p = 0.01; m / p" | bc -l)" \
      "$(echo "$kb / $pkb" | bc -l)")
  else
    line+=$(printf ' %7s %7s %6s %6s' - - - -)
  fi
  if [ -n "$prev" ]; then
    read -r pn ps0 pkb0 <<< "$prev"
    line+=$(printf ' %8.2f %8.2f' \
      "$(echo "m = $s; p = $ps0; if (m < 0.01) m = 0.01; if (p < 0.01) p = 0.01; l(m / p) / l($size / $pn)" | bc -l)" \
      "$(echo "l($kb / $pkb0) / l($size / $pn)" | bc -l)")
  fi
  echo "$line"
  prev="$size $s $kb"
  [ -n "$first" ] || first="$size $s $kb"
done
read -r fn fs fkb <<< "$first"
read -r ln ls lkb <<< "$prev"
printf 'from %s to %s tokens: time n^%.2f (a time under 0.01 s counted as 0.01 s), memory n^%.2f\n' \
  "$fn" "$ln" "$(echo "m = $ls; p = $fs; if (m < 0.01) m = 0.01; if (p < 0.01) p = 0.01; l(m / p) / l($ln / $fn)" | bc -l)" \
  "$(echo "l($lkb / $fkb) / l($ln / $fn)" | bc -l)"

echo
echo "4. an 18,000-token generated pair, default memory budget"
set +e
/usr/bin/time -f "%e s %M KB" -o "$work/time" "$bin" < "$work/18000.in" > "$work/out" 2> "$work/err"
status=$?
set -e
echo "status $status, $(tail -1 "$work/time"); $(head -1 "$work/out")$(head -1 "$work/err")"
