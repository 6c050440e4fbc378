#!/usr/bin/env bash
# The ways the game's frames reach a real X window show the same pixels: on
# a server with shared memory (MIT-SHM), on one without it, and with the
# direct present refused (QUOVIX_DIRECT_PRESENT=0: through the library's
# flip). In each, the still main menu at 3x, the menu after one Down (only
# the changed tiles sent), and the same menu after its window was unmapped
# and mapped again (uncovered: shown again whole) must be the same pictures
# as through the flip, each game pixel a uniform block. On SDL 1.2 on SDL2
# the game must say it sends its frames straight to the window's surface
# in the first two; on either library no shared memory segment of the game's
# may be left once it has ended.
#   present_paths.sh PATH_TO_QUOVIX PROJECT_ROOT
# QUOVIX_SDL_LIBRARY_DIR, when set, is a folder with another SDL 1.2 library
# (SDL 1.2 on SDL2) that the game is run on instead of the installed one.
set -uo pipefail
game=$1
root=$2
. "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")/../../scripts/lib.sh"
require_tools Xvfb xdotool xwd convert compare ipcs
library_dir=${QUOVIX_SDL_LIBRARY_DIR:-}

work=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill -KILL "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -s "$work/err" ] && { echo "the game wrote:"; cat "$work/err"; }; exit 1; }

# Which SDL 1.2 the game loads: the one in the folder, or the installed one.
sdl=$(env ${library_dir:+LD_LIBRARY_PATH="$library_dir"} ldd "$game" | awk '$1 == "libSDL-1.2.so.0" { print $3 }')
on_sdl2=no
grep -q SDL12COMPAT_ "$sdl" 2>/dev/null && on_sdl2=yes
echo "-- the game runs on $sdl (SDL 1.2 on SDL2: $on_sdl2)"

picture() { # NAME: the window's pixels, as PNG in $work/NAME.png
  xwd -id "$wid" -silent 2>/dev/null | convert xwd:- "$work/$1.png" 2>/dev/null ||
    fail "the window could not be read"
}
# The largest difference between the window's picture and itself made from
# one pixel of each block: 0 when every block is uniform.
block_difference() { # PICTURE
  convert "$1" \( +clone -sample 320x240 -sample 960x720! \) \
    -compose difference -composite -format '%[fx:int(255*maxima)]' info: 2>/dev/null
}
# The number of pixels two pictures differ in.
differing() { # PICTURE PICTURE
  compare -metric AE "$1" "$2" null: 2>&1
}
# The still main menu: its first entry's line (rows 135 to 151 of the game's
# screen) bright, the second's (22 rows lower) not.
band_max() { # Y
  xwd -id "$wid" -silent 2>/dev/null | convert xwd:- -sample 320x240 -crop "200x17+60+$1" +repage \
    -colorspace gray -format '%[fx:int(255*maxima)]' info: 2>/dev/null
}
menu_shown() { [ "$(band_max 135)" -ge 200 ] && [ "$(band_max 157)" -le 140 ] && still; }
differs_from() { # NAME: the window's pixels now are not the picture NAME
  picture now
  [ "$(differing "$work/now.png" "$work/$1.png")" != 0 ]
}

paths=(
  # path    Xvfb's options          the game's QUOVIX_DIRECT_PRESENT
  "shm      none                    report"
  "no-shm   -extension,MIT-SHM      report"
  "flip     none                    0"
)
for row in "${paths[@]}"; do
  read -r path options choice <<<"$row"
  [ "$options" = none ] && options=""
  rm -f "$work/display"
  # shellcheck disable=SC2086
  start_xvfb "$work" 1280x1024x24 ${options//,/ } || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  (cd "$root" && exec env ${library_dir:+LD_LIBRARY_PATH="$library_dir"} SDL_VIDEODRIVER=x11 \
    SDL_AUDIODRIVER=dummy QUOVIX_DIRECT_PRESENT="$choice" "$game" 2>"$work/err") &
  game_pid=$!
  find_game_window
  case $? in
    1) fail "$path: the game ended before it showed a window" ;;
    2) fail "$path: no window named Quovix" ;;
  esac
  focus_game_window || fail "$path: the window could not be given the keyboard"
  wait_until 30 menu_shown || fail "$path: no still main menu"
  picture "$path-menu"
  xdotool key --clearmodifiers Down
  wait_until 10 differs_from "$path-menu" || fail "$path: Down changed nothing in the window"
  wait_until 10 still || fail "$path: the menu did not stand still after Down"
  picture "$path-down"
  xdotool windowunmap --sync "$wid"
  xdotool windowmap --sync "$wid"
  sleep 0.5
  wait_until 10 still || fail "$path: the menu did not stand still once mapped again"
  picture "$path-mapped"
  for shot in menu down mapped; do
    blocky=$(block_difference "$work/$path-$shot.png")
    [ "$blocky" = 0 ] || fail "$path, $shot: the window's blocks are not uniform (largest difference $blocky)"
  done
  told=$(grep -c "^quovix: frames go straight to the window's surface$" "$work/err")
  if [ "$on_sdl2" = yes ] && [ "$choice" = report ]; then
    [ "$told" -ge 1 ] || fail "$path: the frames did not go straight to the window's surface"
  else
    [ "$told" -eq 0 ] || fail "$path: the frames went straight to the window's surface"
  fi
  pid=$game_pid
  kill -TERM "$game_pid"
  wait "$game_pid"; status=$?
  game_pid=""
  [ "$status" -eq 0 ] || fail "$path: status $status after SIGTERM, expected 0"
  wait_until 5 no_segments_of "$pid" || fail "$path: the game's shared memory is left: $(segments_of "$pid")"
  kill "$xvfb_pid"; wait "$xvfb_pid" 2>/dev/null; xvfb_pid=""
  echo "-- $path: menu, Down and mapped again shown in uniform blocks"
done

for path in shm no-shm; do
  for shot in menu down mapped; do
    [ "$(differing "$work/$path-$shot.png" "$work/flip-$shot.png")" = 0 ] ||
      fail "$path, $shot: $(differing "$work/$path-$shot.png" "$work/flip-$shot.png") pixels differ from the flip's"
  done
done
# Mapped again, the window shows what it showed before it was unmapped.
for path in shm no-shm flip; do
  [ "$(differing "$work/$path-mapped.png" "$work/$path-down.png")" = 0 ] ||
    fail "$path: mapped again, the window is not the menu it showed"
done
echo "PASS: the same pixels through shared memory, without it, and through the flip"
