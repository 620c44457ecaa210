#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, address + undefined sanitizers) and runs one
# of them (the save-file loader unless named) for a bounded time. Fails on any
# crash, leak, sanitizer report or hang.
# Usage: tools/run-fuzz.sh [seconds] [target]   (default 60 profile_load; target is
# the name after fuzz_, e.g. remote_config, with its seeds in fuzz/corpus/<target>)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
target="${2:-profile_load}"
jobs="$(nproc 2>/dev/null || echo 2)"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target "fuzz_$target"

# The committed seeds stay as they are; the fuzzer grows a working copy.
corpus="build/fuzz/corpus/$target"
artifacts=build/fuzz/artifacts/
mkdir -p "$corpus" "$artifacts"
cp "fuzz/corpus/$target"/* "$corpus"/

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
"build/fuzz/fuzz/fuzz_$target" \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
  -print_final_stats=1 -artifact_prefix="$artifacts" "$corpus"
