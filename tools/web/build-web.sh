#!/usr/bin/env bash
# The browser build, from nothing to a served page:
#   tools/web/build-web.sh serve   install what is missing, build, serve on port 8080
#   tools/web/build-web.sh test    install what is missing, build, run the web tests
#   tools/web/build-web.sh build   install what is missing, build
# (tools/setup.sh web runs the first.) The web libraries are built once into
# build/web-deps; the page lands in build/web/site.
set -euo pipefail
cd "$(dirname "$0")/../.."
what="${1:-serve}"
shift || true
case "$what" in serve | test | build) ;; *)
  echo "usage: tools/web/build-web.sh serve|test|build" >&2
  exit 2
  ;;
esac

./tools/install-deps.sh web
jobs="$(nproc 2>/dev/null || echo 2)"
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

./tools/web/build-web-deps.sh
# The browser tests' own packages (Playwright without a browser of its own, a PNG reader).
if [ ! -d web/tests/node_modules/playwright-core ] ||
  [ web/tests/package-lock.json -nt web/tests/node_modules/.package-lock.json ]; then
  echo "web: installing the browser tests' packages"
  (cd web/tests && npm ci --no-audit --no-fund --loglevel=error)
fi
cmake --preset web >/dev/null
cmake --build --preset web -j "$jobs"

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
    ctest --preset web "$@"
    ./tools/web/check-determinism.sh
    (cd web/tests && node --test)
    ;;
esac
