#!/usr/bin/env bash
# Sets everything up and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh xvfb xdotool x11-apps x11-utils imagemagick evilwm valgrind desktop-file-utils appstream man-db
ctest --test-dir build --output-on-failure -j "$(nproc)"
