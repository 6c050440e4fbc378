#!/usr/bin/env bash
# Installs what Quovix needs from Debian, when it is missing, then
# configures and builds into build/ (QUOVIX_BUILD_DIR), with as many jobs as
# there are cores (QUOVIX_JOBS).
#   scripts/setup.sh --game [PACKAGE...]  the game alone: ./play.sh
#   scripts/setup.sh [PACKAGE...]         the game, its tests and benchmarks
# PACKAGEs are further Debian packages to install when missing
# (scripts/install_missing.sh says how).
# Run as root in a user's checkout (sudo ./play.sh), only the install is
# root's: the build is the checkout owner's (scripts/lib.sh, as_owner).
set -euo pipefail
. "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")/lib.sh"
cd -- "$project_root"

scope=everything
if [ "${1:-}" = --game ]; then scope=game; shift; fi
build_dir=${QUOVIX_BUILD_DIR:-build}

packages=()
# Either SDL 1.2 will do. Where neither is installed, SDL 1.2 on top of SDL2,
# the one that can scale the window.
if ! installed libsdl1.2-dev && ! installed libsdl1.2-compat-dev; then
  packages+=(libsdl1.2-compat-dev)
fi
# Xlib for the window manager's work area, which sizes the desk's window.
packages+=(build-essential cmake pkg-config
           libsdl-image1.2-dev libsdl-mixer1.2-dev libsdl-ttf2.0-dev libx11-dev)
[ "$scope" = everything ] && packages+=(libgtest-dev libbenchmark-dev)
packages+=("$@")
scripts/install_missing.sh "${packages[@]}"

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
check_writable "$build_dir"
# shellcheck disable=SC2086 # QUOVIX_CMAKE_ARGS is a list of words
as_owner cmake -S . -B "$build_dir" "${configure[@]}" ${QUOVIX_CMAKE_ARGS:-}
as_owner cmake --build "$build_dir" -j "$(quovix_jobs)" "${build[@]}"
