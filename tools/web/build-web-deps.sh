#!/usr/bin/env bash
# Builds the libraries the browser build links (SDL2, FreeType, SDL2_ttf, Bullet,
# mbedtls and GoogleTest) for WebAssembly, once, from Debian's source packages.
#
#   tools/web/build-web-deps.sh [PREFIX]      (default: build/web-deps)
#
# Each library is fetched with `apt-get source` through a sources list of its own
# that this script writes and removes again: the machine's apt configuration and
# package lists are never touched. The results are installed into PREFIX/sysroot;
# a stamp per library (its source version and build settings) skips it next time.
set -euo pipefail
cd "$(dirname "$0")/../.."
root="$(pwd)"
prefix="${1:-$root/build/web-deps}"
mkdir -p "$prefix"
prefix="$(cd "$prefix" && pwd)"
sysroot="$prefix/sysroot"
log="$prefix/build.log"
jobs="$(nproc 2>/dev/null || echo 2)"
# Debian's emscripten parses JavaScript with Debian's acorn module, which a Node.js
# from another source does not look for by itself.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
toolchain="$(dirname "$(readlink -f "$(command -v emcc)")")/cmake/Modules/Platform/Emscripten.cmake"
[ -f "$toolchain" ] || toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake

# Changing these rebuilds every library.
common_flags="-O2 -fwasm-exceptions"
settings_id="v1 $common_flags"

step() { echo "web-deps: $*" >&2; }
fail() {
  echo "web-deps: $* (details in $log)" >&2
  tail -n 30 "$log" >&2 || true
  exit 1
}

# --- Source packages through a private apt configuration -----------------------------
apt_dir=""
cleanup() { if [ -n "$apt_dir" ]; then rm -rf "$apt_dir"; fi; }
trap cleanup EXIT

apt_private() {
  local tool="$1"
  shift
  "$tool" -o Dir::Etc::SourceList="$apt_dir/sources.list" -o Dir::Etc::SourceParts="$apt_dir/none" \
    -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache" \
    -o Debug::NoLocking=1 -o APT::Sandbox::User="$(id -un)" "$@"
}

prepare_sources() {
  [ -n "$apt_dir" ] && return 0
  apt_dir="$(mktemp -d "${TMPDIR:-/tmp}/ringfall-apt-XXXXXX")"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/none"
  # The source entries mirror the Debian archives this machine installs from.
  apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Created-By: Packages' 'Origin: Debian' |
    sort -u | awk 'NF == 3 { print "deb-src " $1 " " $2 " " $3 }' >"$apt_dir/sources.list"
  if [ ! -s "$apt_dir/sources.list" ]; then
    fail "no Debian archive is configured for apt (apt-get update first)"
  fi
  step "reading the source package lists"
  apt_private apt-get update >>"$log" 2>&1 || fail "apt-get update of the source lists failed"
}

# fetch PACKAGE (after prepare_sources): unpacks the package's source (patched as Debian builds it) into
# $prefix/src and prints the folder.
fetch() {
  local pkg="$1" version dir
  version="$(apt_private apt-cache showsrc "$pkg" 2>/dev/null | awk '/^Version:/ { print $2 }' | sort -V | tail -n 1)"
  [ -n "$version" ] || fail "no source package $pkg"
  dir="$prefix/src/$pkg-$version"
  if [ ! -d "$dir" ]; then
    local tmp="$prefix/src/tmp-$pkg"
    rm -rf "$tmp" && mkdir -p "$tmp"
    (cd "$tmp" && apt_private apt-get source "$pkg=$version") >>"$log" 2>&1 || fail "apt-get source $pkg failed"
    local unpacked
    unpacked="$(find "$tmp" -mindepth 1 -maxdepth 1 -type d | head -n 1)"
    [ -n "$unpacked" ] || fail "apt-get source $pkg unpacked nothing"
    mv "$unpacked" "$dir"
    rm -rf "$tmp"
  fi
  echo "$dir"
}

# version_of PACKAGE (after prepare_sources): the source version, without fetching it.
version_of() {
  apt_private apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ { print $2 }' | sort -V | tail -n 1
}

# cmake_lib NAME SOURCE_DIR [CMAKE ARGS...]: configures, builds and installs into the sysroot.
# The configure checks (SDL2 runs some 160, one at a time) link their test programs at -O0:
# the optimiser's passes after the link (wasm-opt, the JavaScript minifier) took half a
# second of each link's 1.5 s and change nothing in what links and what does not (SDL2's
# SDL_config.h and its 157 HAVE_ results come out the same).
cmake_lib() {
  local name="$1" src="$2"
  shift 2
  local bdir="$prefix/build/$name"
  rm -rf "$bdir"
  step "building $name"
  cmake -S "$src" -B "$bdir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS="$common_flags" -DCMAKE_CXX_FLAGS="$common_flags" \
    -DCMAKE_INSTALL_PREFIX="$sysroot" -DCMAKE_PREFIX_PATH="$sysroot" -DCMAKE_FIND_ROOT_PATH="$sysroot" \
    -DCMAKE_REQUIRED_LINK_OPTIONS=-O0 -DBUILD_SHARED_LIBS=OFF "$@" >>"$log" 2>&1 ||
    fail "configuring $name failed"
  cmake --build "$bdir" -j "$jobs" >>"$log" 2>&1 || fail "building $name failed"
  cmake --install "$bdir" >>"$log" 2>&1 || fail "installing $name failed"
}

# built NAME ID: true when NAME was built with ID before.
built() { [ -f "$prefix/stamps/$1" ] && [ "$(cat "$prefix/stamps/$1")" = "$2" ]; }
stamp() { mkdir -p "$prefix/stamps" && echo "$2" >"$prefix/stamps/$1"; }

# stamped NAME [CMAKE ARGS...]: built before with these settings (and no refresh
# asked for through RINGFALL_WEB_DEPS_REFRESH): the archive is not asked again.
stamped() {
  local name="$1"
  shift
  [ -f "$prefix/stamps/$name" ] && [ -z "${RINGFALL_WEB_DEPS_REFRESH:-}" ] || return 1
  case "$(cat "$prefix/stamps/$name")" in *" $settings_id $*") return 0 ;; esac
  return 1
}

# build_pkg NAME DEBIAN_SOURCE_PACKAGE [CMAKE ARGS...] (after prepare_sources)
build_pkg() {
  local name="$1" pkg="$2"
  shift 2
  stamped "$name" "$@" && return 0
  local id src
  id="$pkg $(version_of "$pkg") $settings_id $*"
  built "$name" "$id" && return 0
  src="$(fetch "$pkg")"
  cmake_lib "$name" "$src" "$@"
  stamp "$name" "$id"
}

: >"$log"
command -v emcc >/dev/null || fail "emcc not found (Debian package emscripten)"

SDL2=(-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_AUDIO=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF
  -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_HIDAPI=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF)
FREETYPE=(-DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON)
SDL2_TTF=(-DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF)
# Single precision, as Debian's own build of the libraries the native game links;
# without the Bullet 3 libraries (GPU pipeline, file loader), which the game never links.
BULLET=(-DUSE_DOUBLE_PRECISION=OFF -DBUILD_EXTRAS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF
  -DBUILD_CPU_DEMOS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF -DINSTALL_LIBS=ON)
MBEDTLS=(-DENABLE_PROGRAMS=OFF -DENABLE_TESTING=OFF -DUSE_SHARED_MBEDTLS_LIBRARY=OFF -DUSE_STATIC_MBEDTLS_LIBRARY=ON
  -DMBEDTLS_FATAL_WARNINGS=OFF)

if ! { stamped sdl2 "${SDL2[@]}" && stamped freetype "${FREETYPE[@]}" && stamped sdl2_ttf "${SDL2_TTF[@]}" &&
  stamped bullet "${BULLET[@]}" && stamped mbedtls "${MBEDTLS[@]}"; }; then
  prepare_sources
fi
# Two lines of work side by side: SDL2's configure step runs hundreds of one-at-a-time
# compiler checks, during which the other line builds Bullet and mbedtls.
(
  log="$prefix/build-sdl.log"
  : >"$log"
  build_pkg sdl2 libsdl2 "${SDL2[@]}"
  build_pkg freetype freetype "${FREETYPE[@]}"
  build_pkg sdl2_ttf libsdl2-ttf "${SDL2_TTF[@]}"
) &
sdl_line=$!
(
  log="$prefix/build-physics.log"
  : >"$log"
  build_pkg bullet bullet "${BULLET[@]}"
  build_pkg mbedtls mbedtls "${MBEDTLS[@]}"
  # GoogleTest for the tests built for the browser: the sources Debian's libgtest-dev ships.
  gtest_id="googletest $(dpkg-query -W -f='${Version}' libgtest-dev 2>/dev/null || echo none) $settings_id"
  if ! built gtest "$gtest_id"; then
    [ -d /usr/src/googletest ] || fail "/usr/src/googletest missing (Debian package libgtest-dev)"
    cmake_lib gtest /usr/src/googletest -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=ON
    stamp gtest "$gtest_id"
  fi
) &
other_line=$!
status=0
wait "$sdl_line" || status=1
wait "$other_line" || status=1
for part in build-sdl build-physics; do
  [ -f "$prefix/$part.log" ] && cat "$prefix/$part.log" >>"$log" && rm -f "$prefix/$part.log"
done
[ "$status" -eq 0 ] || exit 1
step "libraries ready in $sysroot"
