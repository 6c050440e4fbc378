#!/usr/bin/env bash
# The set-up's rules, run against stand-ins for id, sudo, dpkg-query,
# apt-get, sleep, cmake and nproc placed alone on PATH: what it installs, how
# (as root, through sudo, or not at all with the command to run), that it
# waits for another apt's locks, and how it configures and builds.
#   setup_rules.sh PROJECT_ROOT
set -uo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/bin" "$work/sudo"
for tool in bash env dirname readlink grep sed sort stat cat mktemp rm; do ln -s "$(command -v "$tool")" "$work/bin/$tool"; done
fake() { # NAME BODY
  printf '#!%s\n%s\n' "$(command -v bash)" "$2" >"$1"; chmod +x "$1"
}
fake "$work/bin/id" 'echo "$FAKE_UID"'
fake "$work/bin/nproc" 'echo 4'
fake "$work/bin/dpkg-query" 'for p in $FAKE_INSTALLED; do [ "$p" = "${!#}" ] && { echo "install ok installed"; exit 0; }; done; exit 1'
fake "$work/bin/cmake" 'echo "cmake $*" >>"$FAKE_LOG"'
fake "$work/bin/sleep" 'echo "sleep $*" >>"$FAKE_LOG"'
# Another apt holds dpkg's lock: only an apt-get told to wait for it gets
# through. It also holds the package lists' lock for the first
# FAKE_LISTS_LOCKED calls, which apt does not wait for.
fake "$work/bin/apt-get" 'echo "apt-get $*" >>"$FAKE_LOG"
calls=$(grep -c "^apt-get" "$FAKE_LOG")
if [ "$calls" -le "${FAKE_LISTS_LOCKED:-0}" ]; then
  echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 7 (apt-get)" >&2; exit 100
fi
case " $* " in *" -o DPkg::Lock::Timeout="[1-9]*) exit 0;; esac
echo "E: Could not get lock /var/lib/dpkg/lock-frontend" >&2; exit 100'
fake "$work/sudo/sudo" 'echo "sudo $*" >>"$FAKE_LOG"; exec "$@"'

game="build-essential cmake pkg-config libsdl-image1.2-dev libsdl-mixer1.2-dev libsdl-ttf2.0-dev"
all="$game libgtest-dev libbenchmark-dev"
apt="apt-get -o DPkg::Lock::Timeout=600"
install="$apt install -y --no-install-recommends"
configure="cmake -S . -B @B@ -DCMAKE_BUILD_TYPE=RelWithDebInfo"
build="cmake --build @B@ -j 4"

missing_gtest="${all/libgtest-dev/} libsdl1.2-dev"
# name | uid | sudo | installed | arguments | environment | status | lines the calls must include (;) | text no call may hold (;) | what standard error must hold
cases=(
"all present|0|no|$all libsdl1.2-dev|||0|$configure -DQUOVIX_TESTS=ON -DQUOVIX_BENCHMARKS=ON;$build|apt-get|"
"root installs what is missing|0|no|$missing_gtest|||0|$apt update;$install libgtest-dev;$build|sudo|"
"a user with sudo|1000|yes|$missing_gtest|||0|sudo env DEBIAN_FRONTEND=noninteractive $apt update;sudo env DEBIAN_FRONTEND=noninteractive $install libgtest-dev;$build||"
"a user without sudo|1000|no|$missing_gtest|||1||apt-get;cmake|as root, run: apt-get update && apt-get install -y --no-install-recommends libgtest-dev"
"neither SDL 1.2: the one on SDL2|0|no|$all|||0|$install libsdl1.2-compat-dev;$build|libsdl1.2-dev |"
"SDL 1.2 on SDL2 is enough|0|no|$all libsdl1.2-compat-dev|||0|$build|apt-get|"
"the game alone needs no test library|0|no|$game libsdl1.2-dev|--game||0|$configure -DQUOVIX_TESTS=OFF -DQUOVIX_BENCHMARKS=OFF;$build --target quovix|apt-get|"
"the game alone in a configured folder|0|no|$game libsdl1.2-dev|--game||0|$configure;$build --target quovix|QUOVIX_TESTS|"
"further packages asked for|0|no|$all libsdl1.2-dev|valgrind xvfb||0|$install valgrind xvfb;$build||"
"the lists' lock, held for a while|0|no|$missing_gtest||FAKE_LISTS_LOCKED=2|0|$apt update;sleep 10;$install libgtest-dev;$build||trying again"
"the lists' lock, never let go|0|no|$missing_gtest||FAKE_LISTS_LOCKED=99 QUOVIX_APT_WAIT=0|1|$apt update|install;cmake|Could not get lock"
)

failures=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name uid sudo installed arguments environment status_wanted wanted unwanted errors_wanted <<<"$entry"
  case_dir=$(mktemp -d -p "$work")
  log="$case_dir/calls"; : >"$log"
  build_dir="$case_dir/build"; mkdir -p "$build_dir"
  [ "$name" = "the game alone in a configured folder" ] && : >"$build_dir/CMakeCache.txt"
  path="$work/bin"; [ "$sudo" = yes ] && path="$work/bin:$work/sudo"
  # shellcheck disable=SC2086 # the arguments are a list of words
  env $environment PATH="$path" FAKE_UID=$uid FAKE_INSTALLED="$installed" FAKE_LOG="$log" QUOVIX_BUILD_DIR="$build_dir" \
    QUOVIX_CMAKE_ARGS="" QUOVIX_JOBS="" \
    "$work/bin/bash" "$root/scripts/setup.sh" $arguments >"$case_dir/out" 2>"$case_dir/err"
  status=$?
  problems=()
  [ "$status" -eq "$status_wanted" ] || problems+=("exit status $status, expected $status_wanted")
  IFS=';' read -ra lines <<<"$wanted"
  for line in "${lines[@]}"; do
    grep -qxF -- "${line//@B@/$build_dir}" "$log" || problems+=("no call: ${line//@B@/$build_dir}")
  done
  IFS=';' read -ra texts <<<"$unwanted"
  for text in "${texts[@]}"; do
    grep -qF -- "$text" "$log" && problems+=("a call holds \"$text\"")
  done
  if [ -n "$errors_wanted" ]; then
    grep -qF -- "$errors_wanted" "$case_dir/err" || problems+=("standard error does not hold: $errors_wanted")
  fi
  if [ "$uid" -ne 0 ] && [ "$sudo" = no ]; then
    # One line: the exact command to run as root.
    [ "$(grep -c . "$case_dir/err")" -eq 1 ] || problems+=("$(grep -c . "$case_dir/err") lines on standard error, expected 1")
  fi
  if [ ${#problems[@]} -eq 0 ]; then
    echo "ok: $name"
  else
    failures=$((failures + 1))
    echo "FAIL: $name"
    printf '   %s\n' "${problems[@]}"
    echo "   calls:"; sed 's/^/     /' "$log"
    echo "   standard error:"; sed 's/^/     /' "$case_dir/err"
  fi
done
[ "$failures" -eq 0 ] || { echo "$failures of ${#cases[@]} cases failed"; exit 1; }
echo "PASS: ${#cases[@]} cases"
