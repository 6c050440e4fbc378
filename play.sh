#!/usr/bin/env bash
# Sets up and builds the game alone, then starts it from the project folder.
#   ./play.sh [--scale N] [--fullscreen]  build and play (the game's options)
#   ./play.sh --build-only                build only
# The build goes to build/, or QUOVIX_BUILD_DIR, and the game started is the
# one just built there.
set -euo pipefail
. "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")/scripts/lib.sh"
cd -- "$project_root"
build_dir=${QUOVIX_BUILD_DIR:-build}
scripts/setup.sh --game
[ "${1:-}" = --build-only ] && { echo "Built. Start the game with ./play.sh"; exit 0; }
exec "$build_dir/quovix" "$@"
