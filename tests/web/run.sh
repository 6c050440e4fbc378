#!/usr/bin/env bash
# The browser build's test: builds dist/web/ (scripts/make_web.sh), makes the
# native frames to compare with (the scripted native game under the dummy
# drivers, tests/web/native.script), and runs tests/web/test_web.js in
# Debian's headless Chromium through puppeteer-core (tests/web/package.json,
# installed with npm ci; no browser is downloaded).
#   tests/web/run.sh
# QUOVIX_SCRIPTED names the scripted native game (a build's
# tests/quovix_scripted); without it, build/'s is used, built if missing.
set -euo pipefail
. "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")/../../scripts/lib.sh"
cd -- "$project_root"
root=$project_root

packages=(chromium nodejs)
command -v npm >/dev/null || packages+=(npm)
scripts/install_missing.sh --no-removals "${packages[@]}"

scripts/make_web.sh

# The scripted native game: QUOVIX_SCRIPTED, or the one the tests' build
# (scripts/setup.sh, into build/ or QUOVIX_BUILD_DIR) makes.
build_dir=${QUOVIX_BUILD_DIR:-build}
program=${QUOVIX_SCRIPTED:-$(readlink -f -- "$build_dir")/tests/quovix_scripted}
if [ ! -x "$program" ]; then
  scripts/setup.sh
  program=$(readlink -f -- "$build_dir")/tests/quovix_scripted
fi
shots=${QUOVIX_WEB_CACHE:-$root/build-web}/native-shots
rm -rf "$shots" && mkdir -p "$shots"
ln -s "$root/medias" "$shots/medias"
cp tests/web/native.script "$shots/"
(cd "$shots" && env TZ=UTC SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
   QUOVIX_SEAM_SCRIPT=native.script "$program" >game.out 2>&1) ||
  { echo "the scripted native game failed:" >&2; cat "$shots/game.out" >&2; exit 1; }

(cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >/dev/null)
frame_ms=$(sed -n 's/^constexpr int FRAME_MS = \([0-9]*\);.*/\1/p' src/quovix.h)
title_hold_ms=$(sed -n 's/^constexpr int TITLE_HOLD_MS = \([0-9]*\);.*/\1/p' src/menu.cpp)
[ -n "$frame_ms" ] && [ -n "$title_hold_ms" ] || { echo "FRAME_MS or TITLE_HOLD_MS not found in the sources" >&2; exit 1; }
# The rackets' height and columns, where the touch test looks for them.
rackets=$(for name in RACKET_H LEFT_RACKET_X RIGHT_RACKET_X; do
            sed -n "s/^constexpr int $name = \([0-9]*\);.*/\1/p" src/quovix.h
          done | paste -sd,)
[[ $rackets =~ ^[0-9]+,[0-9]+,[0-9]+$ ]] || { echo "the rackets' sizes not found in the sources" >&2; exit 1; }
node tests/web/test_web.js "$root/dist/web" "$shots" "$frame_ms" "$title_hold_ms" "$root/README.md" "$rackets"
