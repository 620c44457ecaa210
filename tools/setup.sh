#!/usr/bin/env bash
# One entry point for a newcomer:
#   tools/setup.sh play   install what is missing, build, start the game
#   tools/setup.sh test   install what is missing, build, run every test
#   tools/setup.sh web    install what is missing, build the browser build, serve it
set -euo pipefail
cd "$(dirname "$0")/.."
what="${1:-play}"
shift || true
if [ "$what" = web ]; then exec ./tools/web/build-web.sh serve "$@"; fi

./tools/install-deps.sh
jobs="$(nproc 2>/dev/null || echo 2)"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"

case "$what" in
  play)
    exec ./build/release/src/ringfall "$@"
    ;;
  test)
    ctest --preset release -j "$jobs" "$@"
    ;;
  *)
    echo "usage: tools/setup.sh play|test|web" >&2
    exit 2
    ;;
esac
