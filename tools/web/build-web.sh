#!/usr/bin/env bash
# The browser build, from nothing to a served page:
#   tools/web/build-web.sh serve [--port N]   install what is missing, build the page, serve it
#                                             (port 8080, or RINGFALL_WEB_PORT)
#   tools/web/build-web.sh test               install what is missing, build the page, its tests
#                                             and the native release build they compare against,
#                                             run the web tests
#   tools/web/build-web.sh build              install what is missing, build the page
# (tools/setup.sh web runs the first.) Each step prints one line (a build its
# progress too); the tools' own output goes to build/setup.log, and its end is shown
# when a step fails. The web libraries are built once into build/web-deps; the page
# lands in build/web/site.
set -euo pipefail
cd "$(dirname "$0")/../.."
what="${1:-serve}"
shift || true
case "$what" in serve | test | build) ;; *)
  echo "usage: tools/web/build-web.sh serve|test|build" >&2
  exit 2
  ;;
esac

log="${RINGFALL_SETUP_LOG:-build/setup.log}"
mkdir -p build
[ -n "${RINGFALL_SETUP_LOG:-}" ] || : >"$log"
export RINGFALL_SETUP_LOG="$log"
jobs="$(nproc 2>/dev/null || echo 2)"
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

step_prefix=web
. ./tools/step.sh

./tools/install-deps.sh web
./tools/web/build-web-deps.sh
step "configuring (web preset)" cmake --preset web
if [ "$what" = test ]; then
  build_step "building the page and its tests with $(counted "$jobs" job jobs)" cmake --build --preset web -j "$jobs"
else
  # The page alone: the test programs are built by `test`.
  build_step "building the page with $(counted "$jobs" job jobs)" cmake --build --preset web -j "$jobs" --target ringfall_site
fi

site=build/web/site
report_size() {
  local total=0 f raw gz
  echo "web: download size of $site (gzipped):"
  for f in ringfall.wasm ringfall.js ringfall.data index.html sw.js manifest.webmanifest \
    $(cd "$site" && echo icons/*.png); do
    raw=$(stat -c %s "$site/$f")
    case "$f" in *.png) gz=$raw ;; *) gz=$(gzip -9 -c "$site/$f" | wc -c) ;; esac
    total=$((total + gz))
    printf '  %-28s %9d bytes, %8d gzipped\n' "$f" "$raw" "$gz"
  done
  printf '  %-28s %29d gzipped\n' "in all" "$total"
}

case "$what" in
  build)
    report_size
    ;;
  serve)
    report_size
    exec node web/serve.js "$site" --port "${RINGFALL_WEB_PORT:-8080}" "$@"
    ;;
  test)
    # The bot's play in the browser build is compared with the native release build's.
    step "configuring the native build it compares against (release preset)" cmake --preset release
    build_step "building the native game with $(counted "$jobs" job jobs)" cmake --build --preset release -j "$jobs" --target ringfall
    # The browser tests' own packages (Playwright without a browser of its own, a PNG reader).
    if [ ! -d web/tests/node_modules/playwright-core ] ||
      [ web/tests/package-lock.json -nt web/tests/node_modules/.package-lock.json ]; then
      step "installing the browser tests' packages" \
        sh -c 'cd web/tests && npm ci --no-audit --no-fund --loglevel=error'
    fi
    ctest --preset web "$@"
    ./tools/web/check-determinism.sh
    # One browser test at a time: the frame-rate and pace tests need the machine to themselves.
    (cd web/tests && node --test --test-concurrency=1)
    ;;
esac
