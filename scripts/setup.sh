#!/usr/bin/env bash
# Installs what Quovix needs from Debian, when it is missing, then
# configures and builds into build/ (QUOVIX_BUILD_DIR), with as many jobs as
# there are cores (QUOVIX_JOBS).
#   scripts/setup.sh --game [PACKAGE...]  the game alone: ./play.sh
#   scripts/setup.sh [PACKAGE...]         the game, its tests and benchmarks
# PACKAGEs are further Debian packages to install when missing. As root the
# install runs as it is, otherwise through sudo; a user with neither gets the
# one command to run as root.
set -euo pipefail
cd "$(dirname "$0")/.."

scope=everything
if [ "${1:-}" = --game ]; then scope=game; shift; fi
build_dir=${QUOVIX_BUILD_DIR:-build}

packages=(build-essential cmake pkg-config
          libsdl-image1.2-dev libsdl-mixer1.2-dev libsdl-ttf2.0-dev)
[ "$scope" = everything ] && packages+=(libgtest-dev libbenchmark-dev)
packages+=("$@")

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
# Either SDL 1.2 will do. Where neither is installed, SDL 1.2 on top of SDL2,
# the one that can scale the window.
if ! installed libsdl1.2-dev && ! installed libsdl1.2-compat-dev; then
  missing=(libsdl1.2-compat-dev "${missing[@]}")
fi

# apt waits for dpkg's lock itself (DPkg::Lock::Timeout) but gives up at
# once on the locks of the package lists and of the download folder, which
# an unattended upgrade holds while it downloads: those are tried again, for
# up to QUOVIX_APT_WAIT seconds (ten minutes).
apt_get() {
  local deadline=$((SECONDS + ${QUOVIX_APT_WAIT:-600})) errors
  errors=$(mktemp)
  while true; do
    if "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@" 2>"$errors"; then
      cat "$errors" >&2; rm -f "$errors"; return 0
    fi
    cat "$errors" >&2
    if ! grep -q "Could not get lock" "$errors" || [ $SECONDS -ge $deadline ]; then
      rm -f "$errors"; return 1
    fi
    echo "Another apt holds its lock: trying again in 10 s." >&2
    sleep 10
  done
}

if [ ${#missing[@]} -gt 0 ]; then
  as_root=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "Quovix needs Debian packages that are missing; as root, run: apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
      exit 1
    fi
    as_root=(sudo)
  fi
  apt_get update
  apt_get install -y --no-install-recommends "${missing[@]}"
fi

# A first build of the game alone leaves the tests and benchmarks out; a
# build folder already configured keeps what it has, and ./test.sh turns
# them on.
configure=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
build=()
if [ "$scope" = game ]; then
  [ -f "$build_dir/CMakeCache.txt" ] || configure+=(-DQUOVIX_TESTS=OFF -DQUOVIX_BENCHMARKS=OFF)
  build=(--target quovix)
else
  configure+=(-DQUOVIX_TESTS=ON -DQUOVIX_BENCHMARKS=ON)
fi
# shellcheck disable=SC2086 # QUOVIX_CMAKE_ARGS is a list of words
cmake -S . -B "$build_dir" "${configure[@]}" ${QUOVIX_CMAKE_ARGS:-}
cmake --build "$build_dir" -j "${QUOVIX_JOBS:-$(nproc)}" "${build[@]}"
