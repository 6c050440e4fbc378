#!/usr/bin/env bash
# Runs the test suite of an ARM build under qemu-user:
#   scripts/test_arm.sh [armel|armhf|aarch64] [CTEST_ARGS...]   (default armel)
# Builds it first (scripts/cross_build.sh ARCH tests, which skips what is
# done), then ctest with the emulator the toolchain file set, in parallel
# (QUOVIX_ARM_JOBS, default QUOVIX_JOBS or all cores, for the build and the
# tests). The
# real-window walk through the desktop game has no place here and is left
# out, with every test whose label matches QUOVIX_ARM_SKIP_LABELS (default
# "e2e"; "e2e|long" leaves out the day-long clock runs too, which take most
# of the time under emulation). Prints ctest's summary and how long the
# build and the run took; extra arguments go to ctest.
set -euo pipefail
. "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")/lib.sh"
cd -- "$project_root"
arch=armel
if [ $# -gt 0 ] && arch_row "$1"; then arch=$1; shift; fi
jobs=${QUOVIX_ARM_JOBS:-$(quovix_jobs)}
start=$(date +%s)
QUOVIX_ARM_JOBS=$jobs scripts/cross_build.sh "$arch" tests >/dev/null
built=$(date +%s)
log=build-$arch/logs/ctest.log
status=0
ctest --test-dir "build-$arch/tests" -LE "${QUOVIX_ARM_SKIP_LABELS:-e2e}" --output-on-failure \
  -j "$jobs" "$@" >"$log" 2>&1 || status=$?
grep -E "tests passed|tests failed|^\s+[0-9]+ - |Total Test time" "$log" || true
[ $status -eq 0 ] || tail -n 60 "$log"
echo "test_arm: $arch: build $((built - start)) s, tests $(($(date +%s) - built)) s, with $jobs jobs"
exit $status
