#!/usr/bin/env bash
# Runs the test suite of the Windows build under wine, as scripts/test_arm.sh
# runs the ARM builds' under qemu:
#   scripts/test_windows.sh [CTEST_ARGS...]
# Builds the SDL DLLs first (scripts/make_windows.sh, which skips what its
# cache holds), GoogleTest for Windows from Debian's googletest sources into
# the same prefix, then the suite in build-windows/tests with the toolchain
# file cmake/x86_64-w64-mingw32.cmake, whose emulator runs each test under
# wine in the build's own wine prefix. Left out, each for its reason:
#   label e2e       the real-window walks of the Linux game and its install
#                   (the Windows game's own walk is tests/windows/wine_walk.sh)
#   label long      the day-long clock runs (ctest -L long runs them)
#   setup_rules, install_check
#                   the Linux set-up's and install's rules, scripts of this
#                   machine that no Windows program takes part in
# Prints ctest's summary and how long the build and the run took; extra
# arguments go to ctest.
set -euo pipefail
. "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")/lib.sh"
cd -- "$project_root"
jobs=$(quovix_jobs)
out=build-windows
logs=$out/logs
start=$(date +%s)
scripts/install_missing.sh googletest wine wine64 >/dev/null
QUOVIX_WINDOWS_LIBS_ONLY=1 scripts/make_windows.sh
prefix=$(readlink -f "$out/prefix")
toolchain=$project_root/cmake/x86_64-w64-mingw32.cmake

gtest_version=$(dpkg-query -W -f='${Version}' googletest)
if [ "$(cat "$prefix/.googletest" 2>/dev/null)" != "$gtest_version" ]; then
  rm -rf "$out/work-googletest"
  logged googletest-configure cmake -S /usr/src/googletest -B "$out/work-googletest" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQUOVIX_WINDOWS_PREFIX="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON
  logged googletest-build cmake --build "$out/work-googletest" -j "$jobs"
  logged googletest-install cmake --install "$out/work-googletest"
  rm -rf "$out/work-googletest"
  echo "$gtest_version" >"$prefix/.googletest"
fi

build=$out/tests
[ "$(readlink -f "$build/.prefix" 2>/dev/null)" = "$prefix" ] || rm -rf "$build"
mkdir -p "$build"
ln -sfn "$prefix" "$build/.prefix"
logged tests-configure cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQUOVIX_WINDOWS_PREFIX="$prefix" -DQUOVIX_BENCHMARKS=OFF
logged tests-build cmake --build "$build" -j "$jobs"
built=$(date +%s)
log=$logs/ctest.log
status=0
ctest --test-dir "$build" -LE 'e2e|long' -E '^(setup_rules|install_check)$' --output-on-failure \
  -j "$jobs" "$@" >"$log" 2>&1 || status=$?
grep -E "tests passed|tests failed|^\s+[0-9]+ - |Total Test time" "$log" || true
[ $status -eq 0 ] || tail -n 60 "$log"
echo "test_windows: build $((built - start)) s, tests $(($(date +%s) - built)) s, with $jobs jobs"
exit $status
