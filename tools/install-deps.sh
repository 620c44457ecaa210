#!/usr/bin/env bash
# Installs the Debian packages Ringfall needs to build, test and run, skipping
# the ones already present. Runs apt-get directly as root, through sudo otherwise.
# Prints one line; apt's own output goes to the log ($RINGFALL_SETUP_LOG, else
# build/setup.log), and only its end is shown when something fails.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libsdl2-dev libsdl2-ttf-dev libepoxy-dev libglm-dev libstb-dev fonts-dejavu-core
  libbullet-dev libopenal-dev libasound2-dev nlohmann-json3-dev libssl-dev libcurl4-openssl-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev xvfb xauth
  # The cipher benchmark's reference Rijndael-256.
  libmcrypt-dev
  # Video: the cross-promotion's player and the build's clip maker.
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  # The studio tools' report charts.
  libcairo2-dev libfontconfig-dev
  # Drawing without a GPU or a display: Mesa's EGL and its software renderer.
  libegl-mesa0 libgl1-mesa-dri
)

log="${RINGFALL_SETUP_LOG:-build/setup.log}"
# `install-deps.sh web`: what the browser build needs besides (tools/web/build-web.sh):
# the WebAssembly compiler, Chromium for its tests, the tools that fetch and unpack
# Debian's source packages, the font cutter, and the headers and sources it reuses.
if [ "${1:-}" = web ]; then
  PACKAGES=(
    emscripten chromium dpkg-dev python3-fonttools fonts-dejavu-core cmake ninja-build
    libgtest-dev libgmock-dev nlohmann-json3-dev libstb-dev
  )
  # npm comes with a Node.js from elsewhere; with Debian's Node.js it is a package.
  command -v npm >/dev/null 2>&1 || PACKAGES+=(npm)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#PACKAGES[@]} packages present"
  exit 0
fi

mkdir -p "$(dirname "$log")"
echo "install-deps: installing ${missing[*]} (details in $log)"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
if ! { $SUDO apt-get update -q &&
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"; } \
  >>"$log" 2>&1; then
  echo "install-deps: apt-get failed; the end of $log:" >&2
  tail -n 30 "$log" >&2
  exit 1
fi
