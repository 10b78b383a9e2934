#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzz targets and runs them for SECONDS (default 60), all at once,
# a process each, starting from the corpus grown by earlier runs (kept in
# build/fuzz/corpus), the checked-in seeds and the end-to-end inputs. Fails
# on any finding; what it finds is left in build/fuzz/findings. LCM_JOBS, if
# set, is the build's number of jobs.
#
#   fuzz/run.sh [SECONDS]   fuzz, growing build/fuzz/corpus
#   fuzz/run.sh --fold      fold the grown corpus into the checked-in seeds
#                           (fuzz/corpus), keeping only inputs that add coverage
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz ${LCM_JOBS:+-j "$LCM_JOBS"}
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
# Starts one target in the background, its output to its log.
start() {  # start NAME
  local target=${1}_fuzzer
  local corpus=$grown/$target
  mkdir -p "$corpus"
  local seeds=(fuzz/corpus/"$1")
  local options=()
  if [ "$target" = dialogue_fuzzer ] || [ "$target" = cli_fuzzer ]; then
    seeds+=(tests/e2e/cases)
    options+=(-max_len=4096)  # room for several lines beyond the largest seed
  elif [ "$target" = factor128_fuzzer ]; then
    options+=(-max_len=32)  # the two values it reads
  fi
  ls "$corpus" | wc -l >"$findings/$target.before"
  echo "== $target for ${seconds}s, corpus $corpus ($(cat "$findings/$target.before") inputs), seeds: ${seeds[*]}"
  build/fuzz/fuzz/$target -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$findings/$target-" -print_final_stats=1 \
    "${options[@]}" "$corpus" "${seeds[@]}" >"$findings/$target.log" 2>&1 &
  pids+=("$!")
}
pids=()
names=($targets)
for name in "${names[@]}"; do start "$name"; done
failed=0
for i in "${!names[@]}"; do
  target=${names[$i]}_fuzzer
  status=0
  wait "${pids[$i]}" || status=$?
  log=$findings/$target.log
  grep -E '^(stat::|#[0-9]+ +DONE|INFO: seed corpus|SUMMARY)|fault|ERROR' "$log" || true
  echo "== $target: corpus grew from $(cat "$findings/$target.before") to $(ls "$grown/$target" | wc -l) inputs; exit status $status"
  if [ "$status" -ne 0 ]; then
    echo "fuzzing found a fault: see $findings and $log"
    failed=1
  fi
done
exit "$failed"
