#!/usr/bin/env bash
# The Windows game as a player gets it, run under wine in a real X display
# (Xvfb), driven by real key events (xdotool), its window read back with xwd
# and ImageMagick. Every step waits for what the window shows, with a
# bounded time-out, so the walk does not depend on the machine's speed.
#   wine_walk.sh GAME_FOLDER PROJECT_ROOT [menu-only]
# GAME_FOLDER is what scripts/make_windows.sh made (dist/windows) or the
# installed game's folder; menu-only stops once the menu is checked, the
# game closed by taskkill. The wine prefix is QUOVIX_WINEPREFIX (default
# build-windows/wine in the project). The walk:
#   the menu, equal pixel for pixel to docs/menu.png at three times its size;
#   F11 and Alt+Enter: the full screen and back;
#   2 players, the chooser, a Pink match with both rackets where they start, the pause
#   screen, Escape back to the menu, Quit: status 0;
#   started again, the window asked to close as Windows asks it (taskkill,
#   as the task manager does): status 0; once more, the session ended: 0;
#   started from a console, Ctrl+C in it: 0;
#   without its title picture and started as the desktop starts it, its
#   failure in a message box, then status 1.
set -uo pipefail
folder=$(readlink -f "$1")
root=$(readlink -f "$2")
. "$root/scripts/lib.sh"
require_tools wine wineconsole x86_64-w64-mingw32-gcc-posix Xvfb xdotool xwd xprop convert evilwm
[ -f "$folder/quovix.exe" ] || { echo "FAIL: no quovix.exe in $folder"; exit 1; }

work=$(mktemp -d)
xvfb_pid=""
game_pid=""
trap 'end_run "$work"' EXIT
fail() {
  echo "FAIL: $*"
  [ -s "$work/game.out" ] && { echo "the game wrote:"; cat "$work/game.out"; }
  [ -f "$work/shot.png" ] && cp "$work/shot.png" "${TMPDIR:-/tmp}/quovix-wine-walk-failure.png" &&
    echo "last screenshot: ${TMPDIR:-/tmp}/quovix-wine-walk-failure.png"
  exit 1
}
step() { echo "-- $*"; }

start_xvfb "$work" 1280x1024x24 || fail "Xvfb did not start"
# A window manager, as a desk has one: without one wine waits for each
# window it hides to be withdrawn until its own time-out (2 s), which the
# game's end would spend. It ends with the display.
start_window_manager "$work/wm.log" || fail "the window manager did not start"
export WINEPREFIX=${QUOVIX_WINEPREFIX:-$root/build-windows/wine} WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The prefix made once (wine's slowest step) and kept for the next walks.
"$root/cmake/wine-run.sh" --wine "$(command -v wine)" --dlls "$folder" --prefix "$WINEPREFIX" \
  cmd /c exit 0 || fail "wine could not make its prefix in $WINEPREFIX"

# As a player starts it: from its folder, nothing set. (The dummy audio
# driver: a machine without a sound card gives wine none to open.)
start_game() {
  (cd "$folder" && SDL_AUDIODRIVER=dummy exec wine quovix.exe) >"$work/game.out" 2>&1 &
  game_pid=$!
  find_game_window
  case $? in
    1) fail "the game ended before it showed a window" ;;
    2) fail "no window named Quovix" ;;
  esac
  focus_game_window || fail "the game's window could not be given the keyboard"
}
ended_with() { # STATUS: waits (10 s at most) for the game to end with it
  for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$game_pid" 2>/dev/null && fail "the game is still running"
  wait "$game_pid"; local status=$?
  game_pid=""
  [ "$status" -eq "$1" ] || fail "exit status $status, expected $1"
}

shot() { xwd -id "$wid" -silent 2>/dev/null | convert xwd:- "$work/window.png" 2>/dev/null &&
         convert "$work/window.png" -sample 320x240 "$work/shot.png" 2>/dev/null; }
band_max() { # Y HEIGHT: the brightest grey in a band of rows (a line of text)
  convert "$work/shot.png" -crop "200x$2+60+$1" +repage -colorspace gray \
    -format '%[fx:int(255*maxima)]' info: 2>/dev/null
}
bright_line() { # FIRST_Y COUNT STEP: which of the lines is the bright one
  local found=-1 i level
  for ((i = 0; i < $2; i++)); do
    level=$(band_max $(($1 + $3 * i)) 18)
    [ "${level:-0}" -ge 200 ] && { [ "$found" -ne -1 ] && { echo -2; return; }; found=$i; }
  done
  echo "$found"
}
racket_top() { # X: the top of the first run of 30 magenta pixels in the column
  convert "$work/shot.png" -crop "1x240+$1+0" +repage txt:- 2>/dev/null | awk -F'[ ,:()]+' '
    NR > 1 { if ($3 >= 230 && $4 <= 20 && $5 >= 230) { if (run == 0) top = $2; if (++run >= 30) { print top; exit } }
             else run = 0 }'
}
pixel() { convert "$work/shot.png" -format "%[fx:int(255*p{$1,$2}.r)] %[fx:int(255*p{$1,$2}.g)] %[fx:int(255*p{$1,$2}.b)]" info: 2>/dev/null; }
menu_on() { [ "$(bright_line 132 5 22)" = "$1" ]; }
chooser_on() { [ "$(bright_line 110 6 22)" = "$1" ]; }
pink_match() { [ "$(racket_top 11)" = 100 ] && [ "$(racket_top 311)" = 100 ]; }
pause_shown() { local r _g b; read -r r _g b <<<"$(pixel 160 86)"; [ "$r" -le 40 ] && [ "$b" -ge 35 ] && [ "$b" -le 70 ]; }
# The window equal to docs/menu.png three times bigger, each game pixel a
# uniform 3x3 block. The screen's 5- and 6-bit channels come out as 8 bits
# rounded one way by SDL2 and another by the picture's maker, a level apart
# at most, where one step of the game's colours is 4 or 8 levels: a level
# of difference is the same pixel.
menu_as_pictured() {
  local apart blocky
  apart=$(convert "$work/window.png" \( "$root/docs/menu.png" -sample 960x720 \) -compose difference \
            -composite -format '%[fx:round(255*maxima)]' info: 2>/dev/null)
  blocky=$(convert "$work/window.png" \( +clone -sample 320x240 -sample 960x720 \) -compose difference \
             -composite -format '%[fx:round(255*maxima)]' info: 2>/dev/null)
  [ "${apart:-9}" -le 1 ] && [ "${blocky:-9}" = 0 ]
}
press() { xdotool key --clearmodifiers "$1"; }

step "the window: 960x720, titled Quovix"
start_game
size=$(xwininfo -id "$wid" | awk '$1 == "Width:" { w = $2 } $1 == "Height:" { h = $2 } END { print w "x" h }')
[ "$size" = 960x720 ] || fail "the window is $size, not 960x720"
step "the menu, pixel for pixel docs/menu.png three times bigger"
wait_for "the menu as docs/menu.png shows it" 30 menu_as_pictured
if [ "${3:-}" = menu-only ]; then
  step "closed as Windows asks (taskkill): status 0"
  wine taskkill /im quovix.exe >/dev/null 2>&1 || fail "taskkill could not ask the game to close"
  ended_with 0
  echo "PASS: the game under wine showed its menu and ended with status 0"
  exit 0
fi
window_size() { xwininfo -id "$wid" | awk '$1 == "Width:" { w = $2 } $1 == "Height:" { h = $2 } END { print w "x" h }'; }
size_is() { [ "$(window_size)" = "$1" ]; }
for keys in F11 alt+Return; do
  step "$keys: the full screen, the menu on it; $keys again: the window"
  press "$keys"; wait_for "the window as large as the screen" 10 size_is 1280x1024
  press "$keys"; wait_for "the window at 960x720 again" 10 size_is 960x720
  wait_for "the menu in the window" 10 menu_on 0
done
step "Down twice: 2 players, where no racket moves by itself"
press Down; wait_for "menu on Clock" 10 menu_on 1
press Down; wait_for "menu on 2 players" 10 menu_on 2
step "Space: the chooser on Basic; Down three times: Pink"
press space; wait_for "the chooser on Basic" 10 chooser_on 0
for entry in 1 2 3; do press Down; wait_for "chooser on line $entry" 10 chooser_on $entry; done
step "Space: a Pink match, both rackets at the centre"
press space; wait_for "the Pink match" 15 pink_match
step "Space: the pause screen; Escape: the menu"
press space; wait_for "the pause picture" 10 pause_shown
press Escape; wait_for "the menu again" 30 menu_on 0
step "Down four times to Quit, Space: status 0"
for entry in 1 2 3 4; do press Down; wait_for "menu on entry $entry" 10 menu_on $entry; done
press space
ended_with 0

step "started again, its window asked to close as Windows asks: status 0"
start_game
wait_for "the menu" 30 menu_on 0
wine taskkill /im quovix.exe >/dev/null 2>&1 || fail "taskkill could not ask the game to close"
ended_with 0

step "started again, the session ended (the system asks each window, then tells it): status 0"
start_game
wait_for "the menu" 30 menu_on 0
wineboot --end-session >/dev/null 2>&1 || fail "wine could not end the session"
ended_with 0
step "started from a console, Ctrl+C in that console: status 0"
# Wine starts its programs with no console: wineconsole gives the helper
# one, from which it starts the game as a shell would (tests/windows/console_break.c).
x86_64-w64-mingw32-gcc-posix -O2 -Wall -Wextra -o "$work/console_break.exe" \
  "$root/tests/windows/console_break.c" || fail "the console helper did not build"
(cd "$folder" && SDL_AUDIODRIVER=dummy exec wineconsole "$work/console_break.exe" quovix.exe \
   "Z:$work/console.report") >"$work/game.out" 2>&1 || fail "wineconsole could not run the console helper"
report=$(tr -d '\r' <"$work/console.report" 2>/dev/null) || report="no report"
[ "$report" = "status 0" ] || fail "after Ctrl+C in its console: $report"
step "without its title picture, started with no standard error: a message box, Return: status 1"
# As the desktop starts it: "start" hands the new process no output of the
# shell's. The box is a small window of the game's, named as the game.
cp -r "$folder" "$work/broken"
rm "$work/broken/medias/intro.jpg"
(cd "$work/broken" && SDL_AUDIODRIVER=dummy exec wine start /wait quovix.exe) </dev/null >"$work/game.out" 2>&1 &
game_pid=$!
box=""
for _ in $(seq 300); do
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended without a message box"
  for w in $(xdotool search --name '^Quovix$' 2>/dev/null); do
    [ "$(xwininfo -id "$w" | awk '$1 == "Width:" { print $2 }')" -lt 640 ] && box=$w
  done
  [ -n "$box" ] && break
  sleep 0.1
done
[ -n "$box" ] || fail "no message box"
xdotool windowfocus --sync "$box" 2>/dev/null || true
press Return
ended_with 1
echo "PASS: the walk under wine ended with status 0"
