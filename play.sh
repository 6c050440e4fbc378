#!/usr/bin/env bash
# Sets everything up and starts the game from the project folder.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
# A bigger, crisp window where the SDL 1.2 library can scale one.
export SDL12COMPAT_WINDOW_SCALING="${SDL12COMPAT_WINDOW_SCALING:-3}"
export SDL12COMPAT_SCALE_METHOD="${SDL12COMPAT_SCALE_METHOD:-nearest}"
exec ./build/quovix
