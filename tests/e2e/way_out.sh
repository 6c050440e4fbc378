#!/usr/bin/env bash
# The ways out a hostile desk gives the real game, in a real X server: the
# server ended or the game's connection dropped under it (status 1 and one
# line), its window destroyed by another program (status 0, as a close
# request), started with its standard descriptors closed, with a broken pipe
# on standard error, and with DISPLAY naming a display that is not there.
# Each run must end within a bound; the times are printed.
#   way_out.sh PATH_TO_QUOVIX PROJECT_ROOT
# QUOVIX_SDL_LIBRARY_DIR, when set, is a folder with another SDL 1.2 library
# (SDL 1.2 on SDL2) that the game is run on instead of the installed one.
set -uo pipefail
game=$1
root=$2
. "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")/../../scripts/lib.sh"
require_tools Xvfb xdotool xkill xwd evilwm xprop ipcs
library_dir=${QUOVIX_SDL_LIBRARY_DIR:-}

work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
game_pid=""
stop_display() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wm_pid="" xvfb_pid=""
}
cleanup() {
  [ -n "$game_pid" ] && kill -KILL "$game_pid" 2>/dev/null
  stop_display
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The game's media without the title picture: a start that fails at once.
mkdir -p "$work/broken"
copy_game_media "$work/broken"
rm "$work/broken/medias/intro.jpg"

run_game() { # FOLDER COMMAND-PREFIX...: the game in the background, its errors in $work/err
  local folder=$1
  shift
  (cd "$folder" && exec env ${library_dir:+LD_LIBRARY_PATH="$library_dir"} SDL_VIDEODRIVER=x11 \
    SDL_AUDIODRIVER=dummy "$@" "$game" 2>"$work/err") &
  game_pid=$!
}

# Waits at most SECONDS for the game to end: its status in $status, the
# time from $started in $took (ms); 255 and a failure when it did not end.
wait_end() { # SECONDS
  local _
  for _ in $(seq $(($1 * 20))); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.05; done
  took=$((($(date +%s%N) - started) / 1000000))
  if kill -0 "$game_pid" 2>/dev/null; then
    kill -KILL "$game_pid"; wait "$game_pid" 2>/dev/null; game_pid=""; status=255
    return 1
  fi
  wait "$game_pid"; status=$?
  game_pid=""
}

start_display() {
  rm -f "$work/display"
  start_xvfb "$work" 1024x768x24 || { echo "FAIL: Xvfb did not start"; exit 1; }
  disown "$xvfb_pid"
  start_window_manager /dev/null || { echo "FAIL: the window manager did not start"; exit 1; }
  disown "$wm_pid"
}

wait_window() { find_game_window && focus_game_window; }

moving() { ! still; }

# Takes the game to SCREEN: the still main menu, a Special match, or the end
# screen of that match, which the first missed ball ends.
reach() { # SCREEN
  wait_until 30 still || return 1
  [ "$1" = menu ] && return 0
  local key
  for key in Down Down Down space; do xdotool key --clearmodifiers "$key"; sleep 0.2; done
  wait_until 10 still || return 1
  xdotool key --clearmodifiers space
  wait_until 10 moving || return 1
  [ "$1" = match ] && return 0
  wait_until 60 still
}

ways=(
  # way             status  what standard error holds
  "server-ended     1       ^Quovix lost its display: "
  "connection-cut   1       ^Quovix lost its display: "
  "window-destroyed 0       "
)
act() { # WAY
  case $1 in
    server-ended) kill -KILL "$xvfb_pid" ;;
    connection-cut) xkill -id "$wid" >/dev/null 2>&1 ;;
    window-destroyed) xdotool windowclose "$wid" ;;
  esac
}

for screen in menu match gameover; do
  for row in "${ways[@]}"; do
    read -r way want pattern <<<"$row"
    start_display
    run_game "$root"
    if ! wait_window || ! reach "$screen"; then
      fail "$way in the $screen: the game did not get there"; cat "$work/err"
      kill -KILL "$game_pid" 2>/dev/null; wait "$game_pid" 2>/dev/null; game_pid=""
      stop_display; continue
    fi
    started=$(date +%s%N)
    pid=$game_pid
    act "$way"
    wait_end 5
    echo "-- $way in the $screen: status $status after $took ms"
    [ "$status" -eq "$want" ] || fail "$way in the $screen: status $status, expected $want"
    # The window's shared memory (the X server's MIT-SHM) goes with the game.
    wait_until 5 no_segments_of "$pid" ||
      fail "$way in the $screen: the game's shared memory is left: $(segments_of "$pid")"
    if [ -n "$pattern" ]; then
      [ "$(wc -l <"$work/err")" -eq 1 ] && grep -Eq "$pattern" "$work/err" ||
        fail "$way in the $screen: standard error is not one line matching $pattern"
    else
      [ -s "$work/err" ] && fail "$way in the $screen: the game wrote something"
    fi
    [ -s "$work/err" ] && sed 's/^/   /' "$work/err"
    stop_display
  done
done

start_display
# Started with its standard descriptors closed, the game keeps them on
# /dev/null, so the X connection never takes them, whatever the sound
# library says about a missing sound card; a termination signal then ends
# it in order, and a missing picture with status 1.
run_game "$root" env -u SDL_AUDIODRIVER sh -c 'exec "$0" <&- >&- 2>&-'
if wait_window; then
  for fd in 0 1 2; do
    target=$(readlink "/proc/$game_pid/fd/$fd")
    [ "$target" = /dev/null ] || fail "descriptor $fd of a game started without it leads to $target"
  done
  started=$(date +%s%N)
  kill -TERM "$game_pid"
  wait_end 5
  echo "-- descriptors closed, SIGTERM in the menu: status $status after $took ms"
  [ "$status" -eq 0 ] || fail "descriptors closed, SIGTERM: status $status"
else
  fail "a game started with its descriptors closed showed no window"
fi
started=$(date +%s%N)
run_game "$work/broken" env -u SDL_AUDIODRIVER sh -c 'exec "$0" <&- >&- 2>&-'
wait_end 10
echo "-- descriptors closed, title picture missing: status $status after $took ms"
[ "$status" -eq 1 ] || fail "descriptors closed, title picture missing: status $status, expected 1"

# A reader of standard error that is gone: the game's one line fails to be
# written, and the game still ends with its status.
for attempt in 1 2 3 4 5; do
  (cd "$work/broken" && env ${library_dir:+LD_LIBRARY_PATH="$library_dir"} SDL_VIDEODRIVER=x11 \
    SDL_AUDIODRIVER=dummy "$game" 2>&1 | true; echo "${PIPESTATUS[0]}" >"$work/pipe-status")
  status=$(cat "$work/pipe-status")
  [ "$status" -eq 1 ] || fail "standard error a broken pipe, attempt $attempt: status $status, expected 1"
done
echo "-- standard error a broken pipe: five attempts"
stop_display

# DISPLAY naming a display no server holds, no video driver chosen.
number=59
while [ -e "/tmp/.X11-unix/X$number" ]; do number=$((number + 1)); done
started=$(date +%s%N)
(cd "$root" && exec env -u SDL_VIDEODRIVER ${library_dir:+LD_LIBRARY_PATH="$library_dir"} \
  DISPLAY=":$number" SDL_AUDIODRIVER=dummy "$game" 2>"$work/err" >"$work/out") &
game_pid=$!
wait_end 10
echo "-- DISPLAY=:$number with no server: status $status after $took ms"
[ "$status" -eq 1 ] || fail "DISPLAY=:$number: status $status, expected 1"
[ "$(wc -l <"$work/err")" -eq 1 ] && grep -q "^Quovix cannot open the display :$number: " "$work/err" ||
  { fail "DISPLAY=:$number: not the one line naming the display"; cat "$work/err"; }
[ -s "$work/out" ] && fail "DISPLAY=:$number: the game wrote to standard output (a text-mode driver?)"

[ "$failures" -eq 0 ] || { echo "FAIL: $failures cases"; exit 1; }
echo "PASS: every way out ended as it should"
