#!/usr/bin/env bash
# The bot plays 30 levels of a few seeds in the native build and in the browser
# build (under Node.js): both print the same lines, but for the memory figure,
# which is each build's own.
#   tools/web/check-determinism.sh [SEED...]     (default: 1 7 42)
set -euo pipefail
cd "$(dirname "$0")/../.."
native=build/release/src/ringfall
web=build/web/src/ringfall.js
for f in "$native" "$web"; do
  [ -f "$f" ] || { echo "determinism: $f is missing (build the release and web presets)" >&2; exit 1; }
done
seeds=("$@")
[ ${#seeds[@]} -gt 0 ] || seeds=(1 7 42)
passed=0 failed=0
strip() { sed -E 's/  memory +[0-9.]+ MB$//'; }
for seed in "${seeds[@]}"; do
  args=(--headless --autoplay --levels 30 --seed "$seed")
  a="$("$native" "${args[@]}" 2>/dev/null | strip)"
  b="$(node --no-experimental-fetch "$web" "${args[@]}" 2>/dev/null | strip)"
  if [ -n "$a" ] && [ "$a" = "$b" ]; then
    passed=$((passed + 1))
    echo "determinism: seed $seed: the same $(printf '%s\n' "$a" | wc -l) lines"
  else
    failed=$((failed + 1))
    echo "determinism: seed $seed: the builds differ:" >&2
    diff <(printf '%s\n' "$a") <(printf '%s\n' "$b") | head -n 10 >&2 || true
  fi
done
echo "determinism: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
