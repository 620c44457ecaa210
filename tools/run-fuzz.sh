#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, address + undefined sanitizers) and runs them
# for a bounded time each, as many at once as there are cores: every target (each fuzz/fuzz_<name>.cpp, with its seeds in
# fuzz/corpus/<name>/) unless some are named. Fails on any crash, leak, sanitizer
# report or hang, and names the input that caused it (in build/fuzz/artifacts/).
#
# Usage: tools/run-fuzz.sh [seconds] [name...]     (default 60 seconds, every target)
#   RINGFALL_FUZZ_JOBS=N  runs N copies of each target at once (one per core) and adds
#                         up their executions, e.g. to measure a target's throughput.
# Prints one line per target: its executions, the seconds and the copies it ran.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in fuzz/fuzz_*.cpp; do
    name="$(basename "$src" .cpp)"
    targets+=("${name#fuzz_}")
  done
fi
copies="${RINGFALL_FUZZ_JOBS:-1}"
jobs="$(nproc 2>/dev/null || echo 2)"

cmake --preset fuzz >/dev/null
build_targets=()
for t in "${targets[@]}"; do build_targets+=("fuzz_$t"); done
cmake --build --preset fuzz -j "$jobs" --target "${build_targets[@]}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
artifacts=build/fuzz/artifacts/
logs=build/fuzz/logs
mkdir -p "$artifacts" "$logs"
# One target: its copies at once, then its line in $logs/$t.line; fails when any copy failed.
run_target() {
  local t="$1" seeds="fuzz/corpus/$1"
  if [ ! -d "$seeds" ]; then
    echo "run-fuzz: no seeds in $seeds" >&2
    return 2
  fi
  # The committed seeds stay as they are; the fuzzer grows a working copy.
  local corpus="build/fuzz/corpus/$t"
  mkdir -p "$corpus"
  cp "$seeds"/* "$corpus"/
  # Inputs may grow to twice the largest seed, and to 4 KiB at least.
  local largest max_len
  largest="$(find "$seeds" -type f -printf '%s\n' | sort -n | tail -1)"
  max_len=$((largest * 2 > 4096 ? largest * 2 : 4096))
  local pids=() i
  for ((i = 0; i < copies; i++)); do
    "build/fuzz/fuzz/fuzz_$t" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
      -print_final_stats=1 -artifact_prefix="$artifacts" "$corpus" >"$logs/$t.$i.log" 2>&1 &
    pids+=($!)
  done
  local failed=0
  for ((i = 0; i < copies; i++)); do
    if ! wait "${pids[$i]}"; then failed=1; fi
  done
  local runs=0 n
  for ((i = 0; i < copies; i++)); do
    n="$(sed -n 's/^stat::number_of_executed_units: *//p' "$logs/$t.$i.log" | tail -1)"
    runs=$((runs + ${n:-0}))
  done
  local line="$t: $runs executions in ${seconds} s ($copies at once)"
  if [ "$failed" -ne 0 ]; then
    line="$line: FAILED"
    for ((i = 0; i < copies; i++)); do
      if grep -q -E "ERROR|Sanitizer|deadly signal|timeout|out-of-memory" "$logs/$t.$i.log"; then
        tail -n 60 "$logs/$t.$i.log" >&2
        break
      fi
    done
  fi
  echo "$line" >"$logs/$t.line"
  echo "run-fuzz: $line"
  return "$failed"
}

# As many targets at once as the cores take (each with its copies).
at_once=$((jobs / copies))
((at_once >= 1)) || at_once=1
status=0
running=()
for t in "${targets[@]}"; do
  if ((${#running[@]} >= at_once)); then
    wait "${running[0]}" || status=1
    running=("${running[@]:1}")
  fi
  run_target "$t" &
  running+=($!)
done
for pid in "${running[@]}"; do
  wait "$pid" || status=1
done
for t in "${targets[@]}"; do cat "$logs/$t.line" 2>/dev/null; done >"$logs/summary.txt"
exit "$status"
