#!/usr/bin/env bash
# Builds the fuzz targets and runs each for SECONDS (default 60), starting from
# the checked-in seeds and the end-to-end inputs. Fails on any finding; what
# it finds is left in build/fuzz/findings.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
findings=build/fuzz/findings
mkdir -p "$findings"
for target in dialogue_fuzzer arith_fuzzer; do
  work=$(mktemp -d)
  seeds=(fuzz/corpus/"${target%_fuzzer}")
  options=()
  if [ "$target" = dialogue_fuzzer ]; then
    seeds+=(tests/e2e/cases)
    options+=(-max_len=4096)  # room for several lines beyond the largest seed
  fi
  echo "== $target for ${seconds}s, seeds: ${seeds[*]}"
  status=0
  build/fuzz/fuzz/$target -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$findings/$target-" -print_final_stats=1 \
    "${options[@]}" "$work" "${seeds[@]}" >"$work.log" 2>&1 || status=$?
  grep -E '^(stat::|#[0-9]+ +DONE|INFO: seed corpus|SUMMARY)|fault|ERROR' "$work.log" || true
  echo "== $target: corpus grew to $(ls "$work" | wc -l) new inputs; exit status $status"
  rm -rf "$work" "$work.log"
  [ "$status" -eq 0 ] || { echo "fuzzing found a fault: see $findings"; exit 1; }
done
