#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzz targets and runs each for SECONDS (default 60), starting from
# the corpus grown by earlier runs (kept in build/fuzz/corpus), the checked-in
# seeds and the end-to-end inputs. Fails on any finding; what it finds is left
# in build/fuzz/findings.
#
#   fuzz/run.sh [SECONDS]   fuzz, growing build/fuzz/corpus
#   fuzz/run.sh --fold      fold the grown corpus into the checked-in seeds
#                           (fuzz/corpus), keeping only inputs that add coverage
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
grown=build/fuzz/corpus
findings=build/fuzz/findings
mkdir -p "$findings"
# The targets as fuzz/targets.cmake lists them for the build.
targets=$(sed -n 's/^set(LCM_FUZZ_TARGETS \(.*\))$/\1/p' fuzz/targets.cmake)
[ -n "$targets" ] || { echo "no targets in fuzz/targets.cmake"; exit 1; }

if [ "${1:-}" = "--fold" ]; then
  for name in $targets; do
    target=${name}_fuzzer
    seeds=fuzz/corpus/$name
    before=$(ls "$seeds" | wc -l)
    build/fuzz/fuzz/$target -merge=1 "$seeds" "$grown/$target" >/dev/null 2>&1
    echo "== $target: $before seeds, now $(ls "$seeds" | wc -l) (review and commit them)"
  done
  exit 0
fi

seconds=${1:-60}
for name in $targets; do
  target=${name}_fuzzer
  corpus=$grown/$target
  mkdir -p "$corpus"
  seeds=(fuzz/corpus/"$name")
  options=()
  if [ "$target" = dialogue_fuzzer ] || [ "$target" = cli_fuzzer ]; then
    seeds+=(tests/e2e/cases)
    options+=(-max_len=4096)  # room for several lines beyond the largest seed
  elif [ "$target" = factor128_fuzzer ]; then
    options+=(-max_len=32)  # the two values it reads
  fi
  before=$(ls "$corpus" | wc -l)
  log=$findings/$target.log
  echo "== $target for ${seconds}s, corpus $corpus ($before inputs), seeds: ${seeds[*]}"
  status=0
  build/fuzz/fuzz/$target -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$findings/$target-" -print_final_stats=1 \
    "${options[@]}" "$corpus" "${seeds[@]}" >"$log" 2>&1 || status=$?
  grep -E '^(stat::|#[0-9]+ +DONE|INFO: seed corpus|SUMMARY)|fault|ERROR' "$log" || true
  echo "== $target: corpus grew from $before to $(ls "$corpus" | wc -l) inputs; exit status $status"
  [ "$status" -eq 0 ] || { echo "fuzzing found a fault: see $findings and $log"; exit 1; }
done
