#!/usr/bin/env bash
# tools/setup.sh on a tree of its own: a stand-in cmake that "builds" in 20 ninja
# steps, a stand-in package installer, and the real ctest over one test. A
# mistyped command word installs and builds nothing; a test run that finds no
# test fails and says so; the build shows its progress, in place on a terminal
# and as plain lines in a log.
#   tests/tools/SetupTest.sh SOURCE_DIR
set -euo pipefail
src="$(cd "${1:?usage: SetupTest.sh SOURCE_DIR}" && pwd)"
root="$(mktemp -d "${TMPDIR:-/tmp}/ringfall-setup-test-XXXXXX")"
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/tools" "$root/bin" "$root/build/release"
cp "$src/tools/setup.sh" "$src/tools/step.sh" "$root/tools/"
calls="$root/calls"
: >"$calls"
cat >"$root/tools/install-deps.sh" <<INSTALL
#!/usr/bin/env bash
echo install-deps >>"$calls"
echo "install-deps: all packages present"
INSTALL
cat >"$root/bin/cmake" <<CMAKE
#!/usr/bin/env bash
echo "cmake \$*" >>"$calls"
if [ "\$1" = --build ]; then
  for i in \$(seq 1 20); do echo "[\$i/20] Building CXX object thing\$i.o"; done
fi
CMAKE
chmod +x "$root/tools/install-deps.sh" "$root/bin/cmake"
cat >"$root/CMakePresets.json" <<'PRESETS'
{"version": 3,
 "configurePresets": [{"name": "release", "binaryDir": "${sourceDir}/build/release"}],
 "testPresets": [{"name": "release", "configurePreset": "release"}]}
PRESETS
echo 'add_test(Present "/bin/true")' >"$root/build/release/CTestTestfile.cmake"
export PATH="$root/bin:$PATH"

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
# run ARGS...: the script's exit code in $code, its output in $out and $err.
run() {
  code=0
  "$root/tools/setup.sh" "$@" >"$root/out" 2>"$root/err" || code=$?
  out="$(cat "$root/out")"
  err="$(cat "$root/err")"
}

# A typo: the usage at once, nothing installed or built.
for word in tests plya; do
  : >"$calls"
  run "$word" --seed 7
  [ "$code" -eq 2 ] || fail "'setup.sh $word' exits $code, not 2"
  [[ $err == *"no command '$word'"*"usage: tools/setup.sh play|test|web"* ]] || fail "'setup.sh $word' says: $err"
  [ ! -s "$calls" ] || fail "'setup.sh $word' ran before its usage: $(tr '\n' ';' <"$calls")"
done
run --help
[ "$code" -eq 0 ] && [[ $out == usage:* ]] && [ ! -s "$calls" ] || fail "--help: exit $code, '$out'"

# A run that finds no test fails, and says which arguments found none.
run test -R NoSuchTest
[ "$code" -ne 0 ] || fail "'setup.sh test -R NoSuchTest' exits 0"
[[ $err == *"no test matches -R NoSuchTest"* ]] || fail "'setup.sh test -R NoSuchTest' says: $err"
grep -q '^install-deps$' "$calls" || fail "the test run installed nothing first"

# A run that finds its test passes, with ctest's summary; the build's progress in
# a log is one plain line at each tenth of it.
run test -R Present
[ "$code" -eq 0 ] || fail "'setup.sh test -R Present' exits $code: $err"
[[ $out == *"100% tests passed, 0 tests failed out of 1"* ]] || fail "no summary: $out"
progress="$(grep -c '^setup: building with [0-9]* jobs\?\.\.\. \[[0-9]*/20\]$' <<<"$out" || true)"
[ "$progress" -eq 11 ] || fail "$progress progress lines in a log, not 11 ([1/20], then one a tenth): $out"
[[ $out == *"... [20/20]"$'\n'"setup: building with "*"... done ("* ]] || fail "the build's end: $out"
[[ $out != *$'\r'* ]] || fail "a log has carriage returns"
grep -q '^\[13/20\] Building CXX object thing13.o$' "$root/build/setup.log" || fail "the build's output is not in the log"

# One core builds with one job, and says so in the singular.
printf '#!/usr/bin/env bash\necho 1\n' >"$root/bin/nproc"
chmod +x "$root/bin/nproc"
run test -R Present
[[ $out == *"setup: building with 1 job... "* ]] || fail "one core: $out"
rm "$root/bin/nproc"

# On a terminal the build is one line, rewritten in place.
code=0
script -qec "'$root/tools/setup.sh' test -R Present" "$root/typescript" >/dev/null || code=$?
[ "$code" -eq 0 ] || fail "on a terminal: exit $code"
screen="$(tr -d '\000' <"$root/typescript")"
build_line="$(grep -a 'building with' <<<"$screen")"
[ "$(grep -ac 'building with' <<<"$screen")" -eq 1 ] || fail "on a terminal the build takes more than a line: $screen"
[[ $build_line == *$'\r\033[K'"setup: building with "*"... [7/20]"$'\r'* ]] || fail "no progress in place: $build_line"
[[ $build_line == *"[20/20]"$'\r\033[K'"setup: building with "*"... done ("* ]] || fail "the build's end: $build_line"

if [ "$failures" -ne 0 ]; then
  echo "$failures failed" >&2
  exit 1
fi
echo "setup.sh: all checks passed"
