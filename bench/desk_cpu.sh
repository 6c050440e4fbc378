#!/usr/bin/env bash
# What the game costs at a desk: the real game in a real X window (Xvfb), on
# the real clock, standing in the main menu and then playing a Clock match
# (the computer on both rackets), with the dummy audio driver (the music is
# still decoded and mixed). Each SDL 1.2 library is measured at the same
# window, the one the game picks by itself on that display, in turns, RUNS
# times over, so that both meet the same machine.
#   bench/desk_cpu.sh [GAME [SECONDS [RUNS]]]   (default: build/quovix, 30, 3)
# The libraries: the installed one, and the SDL 1.2 library in the folder
# QUOVIX_SDL_LIBRARY_DIR names (its libSDL-1.2.so.0), where that is set.
# The display: DESK_SCREEN (Xvfb's WIDTHxHEIGHTxDEPTH, default 1280x1024x24)
# on display number DESK_DISPLAY, or on a free one. DESK_ARGS are passed to
# the game (say --scale 1). Prints each run's share of one core the whole
# process took over SECONDS (utime + stime from /proc) and its resident
# memory, then min/median/max for each library; with DESK_STRACE=1 also its
# wake-ups (system calls per second and the sleeps among them, by strace -c
# -f over 10 s). Needs Xvfb and xdotool (and strace for DESK_STRACE).
set -euo pipefail
. "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")/../scripts/lib.sh"
cd -- "$project_root"
game=$(realpath "${1:-build/quovix}")
seconds=${2:-30}
runs=${3:-3}
tools=(Xvfb xdotool)
[ "${DESK_STRACE:-0}" = 1 ] && tools+=(strace)
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null || { echo "desk_cpu: $tool is needed" >&2; exit 2; }
done

work=$(mktemp -d)
xvfb_pid=""
game_pid=""
trap 'end_run "$work"' EXIT

screen=${DESK_SCREEN:-1280x1024x24}
if [ -n "${DESK_DISPLAY:-}" ]; then
  Xvfb ":${DESK_DISPLAY#:}" -screen 0 "$screen" -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":${DESK_DISPLAY#:}"
  for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
  xdotool getdisplaygeometry >/dev/null 2>&1 || { echo "desk_cpu: Xvfb did not start on $DISPLAY" >&2; exit 1; }
else
  start_xvfb "$work" "$screen" || { echo "desk_cpu: Xvfb did not start" >&2; exit 1; }
fi

# The libraries: a name, and the folder put first on LD_LIBRARY_PATH ("" for
# the installed one).
names=() dirs=()
library_name() { # LIBSDL_FILE
  if grep -q SDL12COMPAT_ "$1" 2>/dev/null; then echo "SDL 1.2 on SDL2"; else echo "classic SDL 1.2"; fi
}
installed=$(ldd "$game" | awk '$1 == "libSDL-1.2.so.0" { print $3 }')
names+=("$(library_name "$installed")"); dirs+=("")
if [ -n "${QUOVIX_SDL_LIBRARY_DIR:-}" ]; then
  [ -e "$QUOVIX_SDL_LIBRARY_DIR/libSDL-1.2.so.0" ] ||
    { echo "desk_cpu: no libSDL-1.2.so.0 in $QUOVIX_SDL_LIBRARY_DIR" >&2; exit 2; }
  names+=("$(library_name "$QUOVIX_SDL_LIBRARY_DIR/libSDL-1.2.so.0")"); dirs+=("$QUOVIX_SDL_LIBRARY_DIR")
fi

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$game_pid/stat"; }
resident_mb() { awk '$1 == "VmRSS:" { printf "%.1f", $2 / 1024 }' "/proc/$game_pid/status"; }

# The share of a core over SECONDS, in per cent.
cpu_share() {
  local start end t0 t1
  start=$(cpu_ticks); t0=$(date +%s.%N)
  sleep "$seconds"
  end=$(cpu_ticks); t1=$(date +%s.%N)
  awk -v a="$start" -v b="$end" -v t="$ticks" -v s="$t0" -v e="$t1" 'BEGIN { printf "%.2f", (b - a) / t * 100 / (e - s) }'
}
wake_ups() {
  timeout -s INT 10 strace -c -f -q -p "$game_pid" -o "$work/strace.txt" || true
  # Columns: % time, seconds, usecs/call, calls, errors (or none), syscall.
  awk '$1 ~ /^[0-9.]+$/ && $NF == "total" { total = $4; next }
       $1 ~ /^[0-9.]+$/ && $NF ~ /sleep/ { sleeps += $4 }
       END { printf "%.0f system calls/s, %.0f sleeps/s", total / 10, sleeps / 10 }' "$work/strace.txt"
}

# One run on one library: appends "LIBRARY_INDEX MENU_CPU MATCH_CPU RSS" to results.
one_run() { # INDEX
  local i=$1 wid="" menu match rss size
  # shellcheck disable=SC2086
  LD_LIBRARY_PATH="${dirs[$i]}${dirs[$i]:+${LD_LIBRARY_PATH:+:}}${LD_LIBRARY_PATH:-}" \
    SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$game" ${DESK_ARGS:-} >"$work/game.out" 2>&1 &
  game_pid=$!
  for _ in $(seq 300); do
    wid=$(xdotool search --name '^Quovix$' 2>/dev/null | head -1) && [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || { echo "desk_cpu: no window" >&2; cat "$work/game.out" >&2; exit 1; }
  size=$(xdotool getwindowgeometry "$wid" | awk '$1 == "Geometry:" { print $2 }')
  sleep 3 # the title's slide
  menu=$(cpu_share)
  [ "${DESK_STRACE:-0}" = 1 ] && printf '  %-16s main menu    %s\n' "${names[$i]}" "$(wake_ups)"
  # Down to Clock, Start, Start on Basic: a Clock match, played by the computer.
  xdotool windowfocus "$wid" 2>/dev/null || true
  for key in Down Return; do xdotool key --window "$wid" "$key"; sleep 0.3; done
  sleep 1
  xdotool key --window "$wid" Return
  sleep 2
  match=$(cpu_share)
  rss=$(resident_mb)
  [ "${DESK_STRACE:-0}" = 1 ] && printf '  %-16s Clock match  %s\n' "${names[$i]}" "$(wake_ups)"
  kill -TERM "$game_pid" 2>/dev/null; wait "$game_pid" 2>/dev/null || true
  game_pid=""
  printf '  %-16s window %-9s main menu %5s %%, Clock match %5s %%, %5s MB resident\n' \
    "${names[$i]}" "$size" "$menu" "$match" "$rss"
  echo "$i $menu $match $rss" >>"$work/results"
}

echo "desk_cpu: $screen, $seconds s a screen, $runs runs${DESK_ARGS:+, quovix $DESK_ARGS}"
for run in $(seq "$runs"); do
  echo "run $run"
  for i in "${!names[@]}"; do one_run "$i"; done
done

# min/median/max of one column for one library
spread() { # INDEX COLUMN
  awk -v i="$1" -v c="$2" '$1 == i { print $c }' "$work/results" | sort -n |
    awk '{ v[NR] = $1 } END { printf "%s/%s/%s", v[1], v[int((NR + 1) / 2)], v[NR] }'
}
echo "min/median/max over $runs runs:"
for i in "${!names[@]}"; do
  printf '  %-16s main menu %s %%, Clock match %s %%, resident %s MB\n' \
    "${names[$i]}" "$(spread "$i" 2)" "$(spread "$i" 3)" "$(spread "$i" 4)"
done
