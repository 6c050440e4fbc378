#!/usr/bin/env bash
# A newcomer's first road through the real game in a real X window: Xvfb
# with a small window manager (evilwm, as a desk has one), key events from
# xdotool, screenshots read back with xwd and ImageMagick, the windows'
# sizes and states from xwininfo. Every step waits for what the screen
# shows, with a bounded time-out, so the walk does not depend on the
# machine's speed.
#   desktop_walk.sh PATH_TO_QUOVIX PROJECT_ROOT [SCALE]
# On a 1280x1024 display: the window at SCALE (--scale), or at the 3 the
# game picks by itself; the full screen at 4, the largest that fits.
# QUOVIX_SDL_LIBRARY_DIR, when set, is a folder with another SDL 1.2 library
# (SDL 1.2 on SDL2) that the game is run on instead of the installed one.
set -uo pipefail
game=$1
root=$2
scale=${3:-}
window_scale=${scale:-3}
full_screen_scale=4
. "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")/../../scripts/lib.sh"
require_tools Xvfb xdotool xwd xwininfo xprop convert evilwm

work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  if [ -n "$game_pid" ] && ! kill -0 "$game_pid" 2>/dev/null; then echo "(the game is no longer running)"; fi
  [ -s "$work/game.out" ] && { echo "the game wrote:"; cat "$work/game.out"; }
  [ -f "$work/shot.png" ] && cp "$work/shot.png" "${TMPDIR:-/tmp}/quovix-walk-failure.png" && echo "last screenshot: ${TMPDIR:-/tmp}/quovix-walk-failure.png"; exit 1; }
step() { echo "-- $*"; }

# A display of our own, with room for the window at three times the
# game's 320x240.
start_xvfb "$work" 1280x1024x24 || fail "Xvfb did not start"
screen_size=$(xwininfo -root | awk '$1 == "-geometry" { sub(/[+-].*/, "", $2); print $2 }')

# SDL 1.2 on SDL2 goes to the full screen by asking the window manager:
# without one it cannot. The manager's own fonts are not needed, "fixed" is
# always there.
start_window_manager "$work/wm.log" || fail "the window manager did not start: $(cat "$work/wm.log")"

cd "$root"
if [ -n "${QUOVIX_SDL_LIBRARY_DIR:-}" ]; then
  export LD_LIBRARY_PATH="$QUOVIX_SDL_LIBRARY_DIR${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
fi
# Starts the game and waits (30 s at most) for its window; the game ending
# first is a failure of its own. The game scales its window itself on
# either library.
start_game() {
  SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$game" ${scale:+--scale "$scale"} >"$work/game.out" 2>&1 &
  game_pid=$!
  find_game_window
  [ $? -ne 1 ] || fail "the game ended before it showed a window"
  [ -n "$wid" ]
}
if ! start_game; then
  # A game that runs but shows no window points at the display, not at the
  # game: say so, and try once more before failing.
  echo "no window after 30 s; the game wrote:"; cat "$work/game.out"
  kill "$game_pid" 2>/dev/null; wait "$game_pid" 2>/dev/null; game_pid=""
  start_game || fail "no window named Quovix"
fi
# Keys go to the focus window, or to the window under the pointer, and the
# window manager's own keys to its current window, the one under the
# pointer: give the game both, once its window is mapped.
take_keyboard() {
  focus_game_window || fail "the game's window could not be given the keyboard"
  xdotool mousemove --window "$wid" 160 120 2>/dev/null || true
}
take_keyboard

# The window's icon: classic SDL 1.2 hands the window manager a picture and
# its mask, SDL 1.2 on SDL2 a 32x32 picture with its transparency.
if command -v xprop >/dev/null; then
  step "the window has the game's icon"
  hints=$(xprop -id "$wid" WM_HINTS _NET_WM_ICON 2>/dev/null)
  grep -q -e 'bitmap id # of mask for icon' -e 'Icon (32 x 32)' <<<"$hints" ||
    { echo "$hints"; fail "the window has no icon"; }
else
  echo "note: xprop (x11-utils) is not installed: the window's icon is not looked at"
fi

# What the game shows, as 320x240: its window, or on the full screen the
# picture at the screen's centre, full_screen_scale times the game's screen.
# One pixel of each block stands for the game's pixel.
view=window
full_screen_box="$((320 * full_screen_scale))x$((240 * full_screen_scale))"
shot() {
  if [ "$view" = screen ]; then
    xwd -root -silent 2>/dev/null | convert xwd:- -gravity center -crop "$full_screen_box+0+0" +repage \
      -sample 320x240 "$work/shot.png" 2>/dev/null
  else
    xwd -id "$wid" -silent 2>/dev/null | convert xwd:- -sample 320x240 "$work/shot.png" 2>/dev/null
  fi
}

window_size="$((320 * window_scale))x$((240 * window_scale))"
step "the window is $window_scale times the game's screen, each game pixel a uniform ${window_scale}x$window_scale block"
size=$(xwininfo -id "$wid" | awk '$1 == "Width:" { w = $2 } $1 == "Height:" { h = $2 } END { print w "x" h }')
[ "$size" = "$window_size" ] || fail "the window is $size, not $window_size"
# Wait for the title to stand still in the menu, then compare the window with
# itself made from one pixel of each block.
window_picture() {
  xwd -id "$wid" -silent 2>/dev/null | convert xwd:- "$work/window.png" 2>/dev/null
}

# Whether a window as large as the X screen, other than the screen's own, is
# viewable (mapped, with every window around it mapped too).
screen_sized_window_shown() {
  local w
  for w in $(xwininfo -root -tree | awk -v size=" $screen_size+" '$1 ~ /^0x/ && index($0, size) { print $1 }'); do
    xwininfo -id "$w" 2>/dev/null | grep -q "Map State: IsViewable" && return 0
  done
  return 1
}
no_screen_sized_window() { ! screen_sized_window_shown; }

# The brightest grey level in a band of rows (a line of menu text).
band_max() { # Y HEIGHT
  convert "$work/shot.png" -crop "200x$2+60+$1" +repage -colorspace gray \
    -format '%[fx:int(255*maxima)]' info: 2>/dev/null
}

# Index of the one bright (220 grey) line among COUNT lines from FIRST_Y,
# STEP rows apart (22 unless given). The 15-point letters take rows 3 to 19
# of their line, descenders and all; lines closer than that are read only
# down to where the next one's letters start.
bright_line() { # FIRST_Y COUNT [STEP]
  local found=-1 i level step=${3:-22} rows=17
  [ "$step" -lt "$rows" ] && rows=$step
  for ((i = 0; i < $2; i++)); do
    level=$(band_max $(($1 + step * i + 3)) "$rows")
    if [ "${level:-0}" -ge 200 ]; then
      [ "$found" -ne -1 ] && { echo -2; return; }
      found=$i
    elif [ "${level:-0}" -gt 140 ]; then
      echo -3; return
    fi
  done
  echo "$found"
}

# Top row of the first run of 30 or more magenta (Pink racket) pixels in a column.
racket_top() { # X
  convert "$work/shot.png" -crop "1x240+$1+0" +repage txt:- 2>/dev/null | awk -F'[ ,:()]+' '
    NR > 1 { y = $2; r = $3; g = $4; b = $5
             if (r >= 230 && g <= 20 && b >= 230) { if (run == 0) top = y; run++; if (run >= 30) { print top; exit } }
             else run = 0 }'
}

pixel() { # X Y -> "r g b"
  convert "$work/shot.png" -format "%[fx:int(255*p{$1,$2}.r)] %[fx:int(255*p{$1,$2}.g)] %[fx:int(255*p{$1,$2}.b)]" info: 2>/dev/null
}

# The chooser's lines, one a row of the game's skin catalogue: 22 rows apart
# from y = 110, closer when the last one would lie below y = 220.
chooser_lines=$(awk '/skin_catalogue\[\] = \{/ { on = 1; next } on && /^\};/ { exit }
                     on && /^ *\{"/ { n++ } END { print n + 0 }' "$(dirname "$0")/../../src/quovix.h")
[ "$chooser_lines" -ge 2 ] || { echo "FAIL: no skin catalogue in src/quovix.h"; exit 1; }
chooser_step=22
[ $((110 + 22 * (chooser_lines - 1))) -le 220 ] || chooser_step=$(((220 - 110) / (chooser_lines - 1)))

# The main menu's entries, one a row of the game's menu table: 22 rows apart
# from y = 132, closer when the last one would lie below y = 220; Quit last.
menu_entries=$(awk '/menu_entries\[\] = \{/ { on = 1; next } on && /^\};/ { exit }
                    on && /^ *\{"/ { n++ } END { print n + 0 }' "$(dirname "$0")/../../src/quovix.h")
[ "$menu_entries" -ge 2 ] || { echo "FAIL: no menu table in src/quovix.h"; exit 1; }
menu_step=22
[ $((132 + 22 * (menu_entries - 1))) -le 220 ] || menu_step=$(((220 - 132) / (menu_entries - 1)))

menu_on() { [ "$(bright_line 132 "$menu_entries" "$menu_step")" = "$1" ]; }
chooser_on() { [ "$(bright_line 110 "$chooser_lines" "$chooser_step")" = "$1" ] && [ "$(band_max 5 18)" -ge 200 ]; }
left_racket_at() { [ "$(racket_top 11)" = "$1" ]; }
right_racket_at() { [ "$(racket_top 311)" = "$1" ]; }
pause_shown() { # the pause panel's dark navy at the screen's centre
  read -r r g b <<<"$(pixel 160 86)"
  [ "$r" -le 40 ] && [ "$g" -le 45 ] && [ "$b" -ge 35 ] && [ "$b" -le 70 ]
}
press() { xdotool key --clearmodifiers "$1"; }
# Two keys, the second 5 ms after the first: a still screen woken by the
# first reads the second within the same frame period, in the turn that
# shows the frame.
press_two() { xdotool key --clearmodifiers --delay 5 "$1" "$2"; }
# The game's exit status, once it has ended (10 s at most).
game_status() {
  for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$game_pid" 2>/dev/null && fail "the game is still running after $1"
  wait "$game_pid"; status=$?
  game_pid=""
}

step "the title slides, then the menu shows with \"1 player\" bright"
wait_for "the main menu" 30 menu_on 0
window_picture
# The largest difference between a picture and itself made from one pixel
# of each block: 0 when every block is uniform.
block_difference() { # PICTURE SIZE
  convert "$1" \( +clone -sample 320x240 -sample "$2!" \) \
    -compose difference -composite -format '%[fx:int(255*maxima)]' info: 2>/dev/null
}
blocky=$(block_difference "$work/window.png" "$window_size")
[ "$blocky" = 0 ] || fail "the window's blocks are not uniform (largest difference $blocky)"
step "Down twice: \"2 players\""
press Down; wait_for "cursor on Clock" 10 menu_on 1
press Down; wait_for "cursor on 2 players" 10 menu_on 2
step "Space: the skin chooser, \"Basic\" bright"
press space; wait_for "the skin chooser on Basic" 10 chooser_on 0
step "Down three times: \"Pink\""
for entry in 1 2 3; do press Down; wait_for "chooser cursor on line $entry" 10 chooser_on $entry; done
step "Space: a Pink match, both rackets magenta at the centre"
press space
wait_for "the Pink match with both rackets at y 100" 15 eval 'left_racket_at 100 && right_racket_at 100'
step "Up held: the left racket climbs to the top edge"
xdotool keydown Up; wait_for "left racket at y 0" 15 left_racket_at 0; xdotool keyup Up
step "Page Down held: the right racket sinks to the bottom edge"
xdotool keydown Next; wait_for "right racket at y 200" 15 right_racket_at 200; xdotool keyup Next
shot; left_racket_at 0 || fail "the left racket moved with the right one's key"
# A match runs on the real clock and ends at SCORE_TO_WIN, a point every two
# seconds or so while nobody returns the ball: each pair of keys gets a
# fresh match rather than counting on one to last.
for pair in "o 0;KP_2 200" "KP_8 0;l 200"; do
  step "Ctrl+C: the chooser again; Down three times, Space: a new Pink match"
  press ctrl+c; wait_for "the skin chooser on Basic" 10 chooser_on 0
  for entry in 1 2 3; do press Down; wait_for "chooser cursor on line $entry" 10 chooser_on $entry; done
  press space
  wait_for "the Pink match with both rackets at y 100" 15 eval 'left_racket_at 100 && right_racket_at 100'
  IFS=';' read -ra entries <<<"$pair"
  step "${entries[0]%% *} and ${entries[1]%% *}: the right racket moves as Page Up and Page Down move it"
  for entry in "${entries[@]}"; do
    read -r key edge <<<"$entry"
    xdotool keydown "$key"; wait_for "right racket at y $edge with $key" 15 right_racket_at "$edge"; xdotool keyup "$key"
  done
  shot; left_racket_at 100 || fail "the left racket moved with the right one's keys"
done
step "Space: the pause screen over the frozen match"
press space; wait_for "the pause picture" 10 pause_shown
step "Escape: back to the main menu"
press Escape; wait_for "the main menu again" 30 menu_on 0
step "Return: the skin chooser for \"1 player\"; Backspace: back to the main menu"
press Return; wait_for "the skin chooser on Basic" 10 chooser_on 0
press BackSpace; wait_for "the main menu again" 30 menu_on 0
step "F11: the full screen, where the menu goes on and Down moves its cursor"
press F11; wait_for "a window as large as the screen" 10 screen_sized_window_shown
view=screen
wait_for "the menu on the full screen" 10 menu_on 0
step "the full screen shows the picture $full_screen_scale times, centred on black, in uniform blocks"
# Around the picture the screen is black; the picture itself is crisp.
xwd -root -silent 2>/dev/null | convert xwd:- "$work/screen.png" 2>/dev/null
convert "$work/screen.png" -gravity center -crop "$full_screen_box+0+0" +repage "$work/picture.png"
blocky=$(block_difference "$work/picture.png" "$full_screen_box")
[ "$blocky" = 0 ] || fail "the full screen's blocks are not uniform (largest difference $blocky)"
read -r left top right bottom <<<"$(awk -v s="$screen_size" -v b="$full_screen_box" 'BEGIN {
  split(s, S, "x"); split(b, B, "x"); l = (S[1] - B[1]) / 2; t = (S[2] - B[2]) / 2
  print l, t, l + B[1] - 1, t + B[2] - 1 }')"
around=$(convert "$work/screen.png" -fill black -draw "rectangle $left,$top $right,$bottom" \
  -format '%[fx:int(255*maxima)]' info: 2>/dev/null)
[ "$around" = 0 ] || fail "the screen around the picture is not black (brightest $around)"
press Down; wait_for "cursor on Clock on the full screen" 10 menu_on 1
step "F11 again: back in the window, where Down moves the cursor"
press F11; wait_for "no window as large as the screen" 10 no_screen_sized_window
view=window
wait_for "the menu in the window, on Clock" 10 menu_on 1
press Down; wait_for "cursor on 2 players" 10 menu_on 2
step "Alt+Enter: the full screen, choosing nothing; Alt+Enter again: the window"
press alt+Return; wait_for "a window as large as the screen" 10 screen_sized_window_shown
view=screen
wait_for "the menu on the full screen, on 2 players" 10 menu_on 2
press Up; wait_for "cursor on Clock on the full screen" 10 menu_on 1
press alt+Return; wait_for "no window as large as the screen" 10 no_screen_sized_window
view=window
press Up; wait_for "cursor on 1 player in the window" 10 menu_on 0
step "keypad Enter: the chooser; Down three times, Return: a Pink match"
press KP_Enter; wait_for "the skin chooser on Basic" 10 chooser_on 0
for entry in 1 2 3; do press Down; wait_for "chooser cursor on line $entry" 10 chooser_on $entry; done
press Return; wait_for "the Pink match with the left racket at y 100" 15 left_racket_at 100
step "Return: the pause screen; Return: the match again; Space, Escape: the main menu"
press Return; wait_for "the pause picture" 10 pause_shown
press Return; wait_for "the match without the pause picture" 10 eval '! pause_shown'
press space; wait_for "the pause picture" 10 pause_shown
press Escape; wait_for "the main menu again" 30 menu_on 0
step "Down to the last entry, \"Quit\", then Space"
for ((entry = 1; entry < menu_entries; entry++)); do press Down; wait_for "cursor on entry $entry" 10 menu_on $entry; done
press space
game_status Quit
[ "$status" -eq 0 ] || { cat "$work/game.out"; fail "exit status $status after Quit, expected 0"; }

step "started again and left in its still menu, which sleeps until an event: SIGTERM ends it in order"
start_game || fail "no window named Quovix on the second start"
wait_for "the main menu" 30 menu_on 0
press Down; wait_for "cursor on Clock" 10 menu_on 1
sleep 1
kill -TERM "$game_pid"
# Past the grace the watch would end it with 143 and say so: a sleep the
# signal did not end.
wait "$game_pid"; status=$?
game_pid=""
[ "$status" -eq 0 ] || { cat "$work/game.out"; fail "exit status $status after SIGTERM in the menu, expected 0"; }

# A still menu or chooser sleeps until the X server has something for it;
# a screen that has ended, or has a press to read, must not: each step below
# gives the game nothing more to wake it than its keys.
step "started again: Return while the title slides, and nothing else, leads to the skin chooser"
start_game || fail "no window named Quovix on the third start"
take_keyboard
shot
menu_on 0 && echo "note: the menu showed before Return was pressed (a slow start): this step did not press during the slide"
press Return
wait_for "the skin chooser on Basic, with no other key" 10 chooser_on 0
for entry in 1 2 3; do press Down; wait_for "chooser cursor on line $entry" 10 chooser_on $entry; done
step "Left, and at once Return, in the still chooser: a Pink match"
press_two Left Return
wait_for "the Pink match with the left racket at y 100" 10 left_racket_at 100
step "Return, and at once Escape, in the match: the pause screen, then the main menu"
press_two Return Escape
wait_for "the main menu again" 30 menu_on 0
step "Return: the chooser; Left, and at once Backspace: the main menu"
press Return; wait_for "the skin chooser on Basic" 10 chooser_on 0
press_two Left BackSpace
wait_for "the main menu again" 30 menu_on 0
step "Return: the chooser; Left, and at once the window manager's close (Ctrl+Alt+Escape): the game ends"
press Return; wait_for "the skin chooser on Basic" 10 chooser_on 0
press_two Left ctrl+alt+Escape
game_status "the window's close request"
[ "$status" -eq 0 ] || { cat "$work/game.out"; fail "exit status $status after the window's close request, expected 0"; }
if [ -z "$scale" ]; then
  step "on a work area of 800x600 (the window manager's, without its panels) the window is 2x"
  xprop -root -f _NET_WORKAREA 32cccc -set _NET_WORKAREA "0,0,800,600"
  start_game || fail "no window named Quovix on the 800x600 work area"
  size=$(xwininfo -id "$wid" | awk '$1 == "Width:" { w = $2 } $1 == "Height:" { h = $2 } END { print w "x" h }')
  [ "$size" = 640x480 ] || fail "on an 800x600 work area the window is $size, not 640x480"
  kill -TERM "$game_pid"; wait "$game_pid"; status=$?; game_pid=""
  [ "$status" -eq 0 ] || { cat "$work/game.out"; fail "exit status $status after SIGTERM, expected 0"; }
  xprop -root -f _NET_WORKAREA 32cccc -set _NET_WORKAREA "0,0,${screen_size/x/,}"
fi
step "a scale that does not fit the display is refused with one line and status 2"
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$game" --scale $((full_screen_scale + 1)) >"$work/game.out" 2>&1
status=$?
[ "$status" -eq 2 ] && [ "$(grep -c . "$work/game.out")" -eq 1 ] ||
  { cat "$work/game.out"; fail "--scale $((full_screen_scale + 1)): status $status"; }
echo "PASS: the walk ended with status 0"
