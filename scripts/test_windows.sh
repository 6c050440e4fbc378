#!/usr/bin/env bash
# Checks the Windows build under wine, as scripts/test_arm.sh checks the ARM
# builds under qemu:
#   scripts/test_windows.sh [CTEST_ARGS...]
# Builds dist/windows, its zip and its installer first (scripts/make_windows.sh,
# which takes the SDL DLLs from its cache) and checks that each download is
# at most 6 MiB. Then GoogleTest for Windows from Debian's googletest
# sources into the DLLs' prefix, and the suite in build-windows/tests with
# the toolchain file cmake/x86_64-w64-mingw32.cmake, whose emulator runs
# each test under wine in the build's own wine prefix. Then the game's walk
# under wine (tests/windows/wine_walk.sh) and the installer's silent install
# and uninstall (tests/windows/installer_check.sh). Left out of the suite,
# each for its reason:
#   label e2e       the real-window walks of the Linux game and its install
#                   (the Windows game's own walk is tests/windows/wine_walk.sh)
#   label long      the day-long clock runs (ctest -L long runs them)
#   and the tests of the table below (left_out), each for its reason
# Prints ctest's summary and how long the build and the run took; extra
# arguments go to ctest.
set -euo pipefail
. "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")/lib.sh"
cd -- "$project_root"
jobs=$(quovix_jobs)
out="build-windows"
logs=$out/logs
start=$(date +%s)
scripts/install_missing.sh googletest wine wine64 xvfb xdotool x11-apps x11-utils evilwm imagemagick >/dev/null
scripts/make_windows.sh
limit=$((6 * 1024 * 1024))
for f in dist/quovix-windows-x86_64.zip dist/quovix-setup.exe; do
  [ "$(stat -c %s "$f")" -le $limit ] || { echo "test_windows: $f is over 6 MiB" >&2; exit 1; }
done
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

# The tests the Windows build cannot run, as ctest names them, each with
# its reason.
left_out=(
  # The Linux set-up's and install's rules: scripts of this machine that
  # no Windows program takes part in.
  '^setup_rules$' '^install_check$'
  # Death tests whose expected output is a POSIX regular expression with
  # bracket expressions: GoogleTest on Windows matches death tests with its
  # own simple expressions, which have none.
  '^Files/Unreadable(Preview|Title|PausePicture)\.'
  '^SeamTest\..*CantBe(Read|Opened)IsNamedAndEndsTheProgram$'
  '^StartupTest\.(FatalFailuresEndWithStatusOneThroughTheExitHandler|AudioThatCantOpenLeavesTheGameSilent)$'
  # Windows draws without a display server: no DISPLAY to miss.
  '^StartupTest\.WithoutADisplayTheDesktopGameSaysSo$'
  # The Linux desktop's PNG icons: the Windows SDL_image reads JPEG and BMP.
  '^MediaTest\.DesktopIconsAtEverySizeAndTheWindowsIconAmongThem$'
  # They send the scripted game POSIX signals (its script's "signal" lines).
  '^WayOut\.(ASignalInTheMidnightWaitsEndsInOrder|AShutdownThatHangsEndsAtTheDeadline)$'
  # They run the game or tools/make_screenshots.sh through a POSIX shell.
  '^MenuProgram\.WithoutTheFontTheProgramEndsInOrderWithStatusOne$' '^ScreenshotTest\.'
)
excluded=$(IFS='|'; echo "${left_out[*]}")

build=$out/tests
[ "$(readlink -f "$build/.prefix" 2>/dev/null)" = "$prefix" ] || rm -rf "$build"
mkdir -p "$build"
ln -sfn "$prefix" "$build/.prefix"
logged tests-configure cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQUOVIX_WINDOWS_PREFIX="$prefix" -DQUOVIX_BENCHMARKS=OFF
# One wine server for the build (each test program is listed under wine as
# it is linked) and the run. Left to itself the server quits 3 s after its
# last program and the next program starts another, and a program that
# starts as it quits risks being turned away (one test program's listing
# once failed the build with status 1 and no output). So a console waits on
# input that never comes until this script ends, keeping the server. Wine's
# own background programs, started with the server's first program and
# kept as long as it lives, are started by that console and a program run
# after it, both writing nowhere: started by a test program they would
# hold its output open, and its test, to the end.
wine=$(command -v wine || command -v wine64)
wine_prefix=$(readlink -f "$build")/wine
run_wine=(cmake/wine-run.sh --wine "$wine" --dlls "$prefix/bin" --prefix "$wine_prefix")
keeper=$build/wine-keeper
rm -f "$keeper"
mkfifo "$keeper"
"${run_wine[@]}" cmd <"$keeper" >/dev/null 2>&1 &
exec 8>"$keeper"
trap 'exec 8>&-; WINEPREFIX=$wine_prefix "$(dirname -- "$wine")/wineserver" -k 2>/dev/null || true' EXIT
logged wine-start "${run_wine[@]}" cmd /c exit 0
logged tests-build cmake --build "$build" -j "$jobs"
built=$(date +%s)
log=$logs/ctest.log
status=0
# A test that wine leaves hanging (seen twice in some thousand runs, on a
# busy machine, for tests that take a second alone) is given five minutes,
# then run once more.
ctest --test-dir "$build" -LE 'e2e|long' -E "$excluded" --output-on-failure \
  --timeout 300 --repeat after-timeout:2 \
  -j "$jobs" "$@" >"$log" 2>&1 || status=$?
grep -E "tests passed|tests failed|^\s+[0-9]+ - |Total Test time" "$log" || true
[ $status -eq 0 ] || tail -n 60 "$log"
tested=$(date +%s)
bash tests/windows/wine_walk.sh dist/windows . || status=1
bash tests/windows/installer_check.sh dist/quovix-setup.exe . || status=1
echo "test_windows: build $((built - start)) s, suite $((tested - built)) s," \
  "walk and installer $(($(date +%s) - tested)) s, with $jobs jobs"
exit $status
