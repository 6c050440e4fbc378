#!/usr/bin/env bash
# Sets everything up and runs every test, in build/ or QUOVIX_BUILD_DIR.
# A build that holds no test fails rather than passing on nothing.
set -euo pipefail
. "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")/scripts/lib.sh"
cd -- "$project_root"
build_dir=${QUOVIX_BUILD_DIR:-build}
scripts/setup.sh xvfb xdotool x11-apps x11-utils imagemagick evilwm valgrind desktop-file-utils appstream man-db
as_owner ctest --test-dir "$build_dir" --output-on-failure --no-tests=error -j "$(quovix_jobs)" "$@"
