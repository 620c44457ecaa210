#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, address + undefined sanitizers) and runs the
# save-file loader fuzzer for a bounded time. Fails on any crash, leak, sanitizer
# report or hang. Usage: tools/run-fuzz.sh [seconds]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
jobs="$(nproc 2>/dev/null || echo 2)"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target fuzz_profile_load

# The committed seeds stay as they are; the fuzzer grows a working copy.
corpus=build/fuzz/corpus/profile_load
artifacts=build/fuzz/artifacts/
mkdir -p "$corpus" "$artifacts"
cp fuzz/corpus/profile_load/* "$corpus"/

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
build/fuzz/fuzz/fuzz_profile_load \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
  -print_final_stats=1 -artifact_prefix="$artifacts" "$corpus"
