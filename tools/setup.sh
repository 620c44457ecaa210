#!/usr/bin/env bash
# One entry point for a newcomer:
#   tools/setup.sh play   install what is missing, build, start the game
#   tools/setup.sh test   install what is missing, build, run every test (or those
#                         the further arguments pick, e.g. -R Profile: ctest's own)
#   tools/setup.sh web    install what is missing, build the browser build, serve it
# Each step prints one line, the build its progress too; the tools' own output goes
# to build/setup.log, and the end of it is shown when a step fails.
set -euo pipefail
cd "$(dirname "$0")/.."
usage="usage: tools/setup.sh play|test|web [arguments for the game, ctest or the server]"
what="${1:-play}"
shift || true
# The word is checked before anything is installed or built.
case "$what" in
  play | test) ;;
  web) exec ./tools/web/build-web.sh serve "$@" ;;
  -h | --help | help)
    echo "$usage"
    exit 0
    ;;
  *)
    echo "setup: no command '$what'" >&2
    echo "$usage" >&2
    exit 2
    ;;
esac

log="build/setup.log"
mkdir -p build
: >"$log"
export RINGFALL_SETUP_LOG="$log"

step_prefix=setup
. ./tools/step.sh

./tools/install-deps.sh
jobs="$(nproc 2>/dev/null || echo 2)"
step "configuring (release preset)" cmake --preset release
build_step "building with $(counted "$jobs" job jobs)" cmake --build --preset release -j "$jobs"

if [ "$what" = play ]; then exec ./build/release/src/ringfall "$@"; fi

echo "setup: running the tests (details in $log)"
code=0
# A run that finds no test fails: a mistyped -R picks nothing and proves nothing.
ctest --preset release -j "$jobs" --no-tests=error "$@" >>"$log" 2>&1 || code=$?
# ctest's closing summary: the pass count, and the failing tests by name.
sed -n '/tests passed, .* tests failed out of/,$p' "$log"
if [ "$code" -ne 0 ]; then
  if grep -q '^No tests were found' "$log"; then
    echo "setup: no test matches ${*:-(no arguments)}: ctest --preset release -N lists them" >&2
  else
    echo "setup: tests failed; their output is in $log" >&2
    grep -q 'tests passed, .* tests failed out of' "$log" || tail -n 40 "$log" >&2
  fi
fi
exit "$code"
