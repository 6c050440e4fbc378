#!/usr/bin/env bash
# Runs the test suite of the ARM build under qemu-user: builds it first
# (scripts/cross_build.sh, which skips what is done), then ctest with the
# emulator the toolchain file set, in parallel. The real-window walk through
# the desktop game has no place here and is left out. Prints ctest's summary
# and how long the run took; extra arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/cross_build.sh >/dev/null
start=$(date +%s)
status=0
ctest --test-dir build-arm/tests -LE e2e --output-on-failure -j "$(nproc)" "$@" \
  >build-arm/logs/ctest.log 2>&1 || status=$?
grep -E "tests passed|tests failed|^\s+[0-9]+ - |Total Test time" build-arm/logs/ctest.log || true
[ $status -eq 0 ] || tail -n 60 build-arm/logs/ctest.log
echo "test_arm: $(($(date +%s) - start)) s with $(nproc) jobs"
exit $status
