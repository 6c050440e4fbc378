#!/usr/bin/env bash
# Runs the test suite of the ARM build under qemu-user: builds it first
# (scripts/cross_build.sh, which skips what is done), then ctest with the
# emulator the toolchain file set, in parallel (QUOVIX_ARM_JOBS, default all
# cores). The real-window walk through the desktop game has no place here
# and is left out, with every test whose label matches QUOVIX_ARM_SKIP_LABELS
# (default "e2e"; "e2e|long" leaves out the day-long clock runs too, which
# take most of the time under emulation). Prints ctest's summary and how
# long the run took; extra arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/cross_build.sh >/dev/null
start=$(date +%s)
status=0
ctest --test-dir build-arm/tests -LE "${QUOVIX_ARM_SKIP_LABELS:-e2e}" --output-on-failure \
  -j "${QUOVIX_ARM_JOBS:-$(nproc)}" "$@" \
  >build-arm/logs/ctest.log 2>&1 || status=$?
grep -E "tests passed|tests failed|^\s+[0-9]+ - |Total Test time" build-arm/logs/ctest.log || true
[ $status -eq 0 ] || tail -n 60 build-arm/logs/ctest.log
echo "test_arm: $(($(date +%s) - start)) s with ${QUOVIX_ARM_JOBS:-$(nproc)} jobs"
exit $status
