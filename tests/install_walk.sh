#!/usr/bin/env bash
# The installed game started as a user starts it: `cmake --install` into a
# folder of its own, then the newcomer's walk (desktop_walk.sh) through the
# installed launcher, from a folder that holds no medias/.
#   install_walk.sh BUILD_DIR PROJECT_ROOT
set -uo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$1" --prefix "$work/usr" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; echo "FAIL: cmake --install"; exit 1; }
mkdir "$work/elsewhere"
bash "$2/tests/e2e/desktop_walk.sh" "$work/usr/games/quovix" "$work/elsewhere"
