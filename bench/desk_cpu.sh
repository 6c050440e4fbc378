#!/usr/bin/env bash
# What the game costs at a desk while nobody plays: the real game in a real X
# window (Xvfb), on the real clock, standing in the main menu or playing a
# Clock match (the computer on both rackets), with the dummy audio driver
# (the music is still decoded and mixed).
#   bench/desk_cpu.sh [GAME [SECONDS]]   (default: build/quovix, 30)
# Prints, for each screen, the share of one core the game's whole process
# took over SECONDS (utime + stime from /proc), then its wake-ups: the
# system calls per second, and the sleeps among them, counted by strace -c -f
# over 10 s. Run it with LD_LIBRARY_PATH pointing at SDL 1.2 on SDL2's
# libSDL-1.2.so.0 to measure that library. Needs Xvfb, xdotool and strace.
set -euo pipefail
. "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")/../scripts/lib.sh"
cd -- "$project_root"
game=$(realpath "${1:-build/quovix}")
seconds=${2:-30}
for tool in Xvfb xdotool strace; do
  command -v "$tool" >/dev/null || { echo "desk_cpu: $tool is needed" >&2; exit 2; }
done

work=$(mktemp -d)
xvfb_pid=""
game_pid=""
trap 'end_run "$work"' EXIT

start_xvfb "$work" "640x480x${DESK_DEPTH:-24}" || { echo "desk_cpu: Xvfb did not start" >&2; exit 1; }

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$game_pid/stat"; }

# The share of a core over the given seconds, then the wake-ups over 10 s.
measure() {
  local what=$1 start end t0 t1
  start=$(cpu_ticks); t0=$(date +%s.%N)
  sleep "$seconds"
  end=$(cpu_ticks); t1=$(date +%s.%N)
  awk -v a="$start" -v b="$end" -v t="$ticks" -v s="$t0" -v e="$t1" -v w="$what" \
    'BEGIN { printf "%-12s %5.2f %% of a core over %.0f s\n", w, (b - a) / t * 100 / (e - s), e - s }'
  timeout -s INT 10 strace -c -f -q -p "$game_pid" -o "$work/strace.txt" || true
  # Columns: % time, seconds, usecs/call, calls, errors (or none), syscall.
  awk -v w="$what" '
    $1 ~ /^[0-9.]+$/ && $NF == "total" { total = $4; next }
    $1 ~ /^[0-9.]+$/ && $NF ~ /sleep/ { sleeps += $4 }
    END { printf "%-12s %6.0f system calls/s, %5.0f sleeps/s\n", w, total / 10, sleeps / 10 }' \
    "$work/strace.txt"
}

SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$game" >"$work/game.out" 2>&1 &
game_pid=$!
wid=""
for _ in $(seq 300); do
  wid=$(xdotool search --name '^Quovix$' 2>/dev/null | head -1) && [ -n "$wid" ] && break
  sleep 0.1
done
[ -n "$wid" ] || { echo "desk_cpu: no window" >&2; cat "$work/game.out" >&2; exit 1; }
sleep 3 # the title's slide
measure "main menu"

# Down to Clock, Start, Start on Basic: a Clock match, played by the computer.
xdotool windowfocus "$wid" 2>/dev/null || true
for key in Down Return; do xdotool key --window "$wid" "$key"; sleep 0.3; done
sleep 1
xdotool key --window "$wid" Return
sleep 2
measure "Clock match"
