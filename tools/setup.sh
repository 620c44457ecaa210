#!/usr/bin/env bash
# One entry point for a newcomer:
#   tools/setup.sh play   install what is missing, build, start the game
#   tools/setup.sh test   install what is missing, build, run every test
#   tools/setup.sh web    install what is missing, build the browser build, serve it
# Each step prints one line; the tools' own output goes to build/setup.log, and
# the end of it is shown when a step fails.
set -euo pipefail
cd "$(dirname "$0")/.."
what="${1:-play}"
shift || true
if [ "$what" = web ]; then exec ./tools/web/build-web.sh serve "$@"; fi

log="build/setup.log"
mkdir -p build
: >"$log"
export RINGFALL_SETUP_LOG="$log"

step_prefix=setup
. ./tools/step.sh

./tools/install-deps.sh
jobs="$(nproc 2>/dev/null || echo 2)"
step "configuring (release preset)" cmake --preset release
step "building with $jobs jobs" cmake --build --preset release -j "$jobs"

case "$what" in
  play)
    exec ./build/release/src/ringfall "$@"
    ;;
  test)
    echo "setup: running the tests (details in $log)"
    code=0
    ctest --preset release -j "$jobs" "$@" >>"$log" 2>&1 || code=$?
    # ctest's closing summary: the pass count, and the failing tests by name.
    sed -n '/tests passed, .* tests failed out of/,$p' "$log"
    if [ "$code" -ne 0 ]; then
      echo "setup: tests failed; their output is in $log" >&2
      grep -q 'tests passed, .* tests failed out of' "$log" || tail -n 40 "$log" >&2
    fi
    exit "$code"
    ;;
  *)
    echo "usage: tools/setup.sh play|test|web" >&2
    exit 2
    ;;
esac
