#!/bin/bash
# Makes the screenshots in docs/ from the game itself: the whole game, built
# with the tests' seam (fake clock, scripted input), plays the session below
# under the dummy video and audio drivers and writes the screen at the
# moments the session names. Nothing depends on the machine's speed or on
# the wall clock, so every run writes the same files.
#
# Usage: tools/make_screenshots.sh [OUT_DIR]      (default: <repo>/docs)
#
# QUOVIX_SCRIPTED names the scripted game to run (a build's
# tests/quovix_scripted, as the tests set it); without it, one is built in
# build-shots/ (that needs the test dependencies, which ./test.sh installs).
# Needs ImageMagick (convert).
#
# Each shot is OUT_DIR/NAME.png, 320x240, the game's own pixels, and
# OUT_DIR/NAME@3x.png, the same enlarged three times with square pixels.
set -euo pipefail

. "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")/../scripts/lib.sh"
ROOT=$project_root
OUT="${1:-$ROOT/docs}"
SHOTS=(title menu chooser match-basic match-future pause gameover)

command -v convert >/dev/null || { echo "missing tool: convert (apt-get install imagemagick)" >&2; exit 1; }

program="${QUOVIX_SCRIPTED:-}"
if [ -z "$program" ]; then
  cmake -S "$ROOT" -B "$ROOT/build-shots" -DQUOVIX_TESTS=ON -DQUOVIX_BENCHMARKS=OFF >/dev/null
  cmake --build "$ROOT/build-shots" --target quovix_scripted -j 6 >/dev/null
  program="$ROOT/build-shots/tests/quovix_scripted"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
ln -s "$ROOT/medias" "$work/medias"

# The session, in the seam's script form (tests/seam.h): times in fake
# milliseconds from the moment the game asks for the file named on the
# "after" line above them; buttons by the game's names for them.
cat > "$work/session.script" <<'SCRIPT'
# 10:28:00 UTC on a fixed day: the clock's scores read 10 and 28.
epoch 1728037680
deadline 900000
after intro.jpg
# the title, still, before it slides up
0 shot title.ppm
# the menu, cursor on "1 player"; Down to Clock, Start
1500 shot menu.ppm
1600 button DOWN
1700 button START
after skin_1.jpg
# the chooser with the cursor on Kitsch, then on to Future and accept
300 button DOWN
400 button DOWN
800 shot chooser.ppm
900 button DOWN
1000 button DOWN
1100 button X
after digifaw.ttf@28
# Clock in Future: mid-play, then the pause screen with the clock's panel,
# then L back to the menu. It comes first: what it shows depends on no
# match before it, however long that one would take.
2200 shot match-future.ppm
3300 button START
3500 shot pause.ppm
3600 button L
after intro.jpg
# 1 player
1600 button START
after skin_1.jpg
1100 button X
after digifaw.ttf@28
# Basic, 1 player, before the first point; the left racket is left alone,
# so the computer wins the match
1700 shot match-basic.ppm
after death.jpg
0 shot gameover.ppm
500 button START
after intro.jpg
# Quit
1600 button UP
1700 button START
SCRIPT

if ! (cd "$work" && env TZ=UTC SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        QUOVIX_SEAM_SCRIPT=session.script "$program" >game.out 2>&1); then
  echo "the scripted game failed:" >&2
  cat "$work/game.out" >&2
  exit 1
fi

mkdir -p "$OUT"
for name in "${SHOTS[@]}"; do
  [ -f "$work/$name.ppm" ] || { echo "the session never reached the shot $name" >&2; cat "$work/game.out" >&2; exit 1; }
  # Plain 8-bit RGB, no time stamps or other metadata: the same bytes every run.
  convert "$work/$name.ppm" -strip -define png:exclude-chunks=date,time PNG24:"$OUT/$name.png"
  convert "$work/$name.ppm" -scale 300% -strip -define png:exclude-chunks=date,time PNG24:"$OUT/$name@3x.png"
done
