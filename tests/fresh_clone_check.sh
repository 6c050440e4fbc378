#!/usr/bin/env bash
# A fresh clone's first start: `./play.sh --build-only` (play.sh's own set-up
# and build, without starting the game) must build the game and no test or
# benchmark program; the set-up of ./test.sh that follows must turn the
# tests and benchmarks on. Prints the time of both builds.
#   fresh_clone_check.sh PROJECT_ROOT
set -uo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git clone --quiet "$1" "$work/quovix" || { echo "FAIL: git clone"; exit 1; }
cd "$work/quovix"
# A compiler cache shared with the checkout this was cloned from (CI's)
# sees the clone's paths relative to the clone.
[ -z "${CCACHE_BASEDIR:-}" ] || export CCACHE_BASEDIR=$work/quovix

# The programs the build made: ELF files outside CMake's own scratch folders.
programs() {
  find build -type f -perm -u+x ! -path '*/CMakeFiles/*' -print0 |
    while IFS= read -r -d '' file; do
      [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] && echo "${file#build/}"
    done | sort
}

start=$SECONDS
./play.sh --build-only >"$work/play.log" 2>&1 || { cat "$work/play.log"; echo "FAIL: ./play.sh --build-only"; exit 1; }
echo "first ./play.sh build (game only): $((SECONDS - start)) s on $(nproc) cores"
made=$(programs)
[ "$made" = quovix ] || { echo "FAIL: the first start built more than the game:"; echo "$made"; exit 1; }

start=$SECONDS
scripts/setup.sh >"$work/setup.log" 2>&1 || { tail -30 "$work/setup.log"; echo "FAIL: the set-up of ./test.sh"; exit 1; }
echo "the set-up of ./test.sh after it (tests and benchmarks): $((SECONDS - start)) s"
made=$(programs)
for program in tests/test_menu tests/quovix_scripted bench/idle_cpu; do
  grep -qx "$program" <<<"$made" || { echo "FAIL: ./test.sh's set-up did not build $program"; exit 1; }
done
echo "PASS: the first start built the game alone; ./test.sh built the rest"
