#!/usr/bin/env bash
# The real game in a real X window (Xvfb) under valgrind's memcheck, with
# the suppressions of tests/valgrind.supp: started, left until its window
# shows and its menu is drawn, asked to quit (SIGTERM, which the video
# library turns into a quit request), it must end with status 0, no error
# and no definite leak.
#   memcheck_window.sh PATH_TO_QUOVIX PROJECT_ROOT
set -uo pipefail
game=$1
root=$2
. "$root/tests/check.sh"
. "$root/scripts/lib.sh"
require_tools Xvfb valgrind xdotool

work=$(mktemp -d)
xvfb_pid=""
game_pid=""
trap 'end_run "$work"' EXIT

start_xvfb "$work" 640x480x24 || { echo "FAIL: Xvfb did not start"; exit 1; }

cd "$root"
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy valgrind --leak-check=full --errors-for-leak-kinds=definite \
  --num-callers=30 --suppressions="$root/tests/valgrind.supp" --log-file="$work/memcheck.log" \
  "$game" >"$work/game.out" 2>&1 &
game_pid=$!
# Under memcheck the window takes some seconds: up to two minutes.
find_game_window 120 || { fail "no window showed"; sed 's/^/   /' "$work/game.out"; }
# The title's slide and the menu's first frames drawn and shown: some
# seconds under memcheck.
sleep "${MEMCHECK_MENU_SECONDS:-8}"
kill -0 "$game_pid" 2>/dev/null || fail "the game ended before it was asked to"
kill -TERM "$game_pid" 2>/dev/null
wait "$game_pid"
status=$?
game_pid=""
check "the game ended with status $status" test "$status" -eq 0
# One summary a process: SDL2's D-Bus link may fork one (dbus-launch) that
# memcheck follows too.
summary=$(grep -o 'ERROR SUMMARY: [0-9]* errors' "$work/memcheck.log" | sort -u)
if [ "$summary" != "ERROR SUMMARY: 0 errors" ]; then
  fail "memcheck: ${summary:-no summary}"
  cat "$work/memcheck.log"; cp "$work/memcheck.log" "${TMPDIR:-/tmp}/quovix-memcheck-window.log"
fi
finish "the real window under memcheck: ${summary:-}"
