#!/usr/bin/env bash
# The game's CPU time per second of real time while nobody plays, with the
# dummy video and audio drivers, on the real clock:
#   - the real game (BUILD_DIR/quovix) standing in the main menu, read from
#     /proc before it is asked to quit (SIGTERM, which the video library
#     turns into a quit request);
#   - bench/idle_cpu in the main menu and in a "1 player" match.
#   bench/idle_cpu.sh [BUILD_DIR [SECONDS]]   (default: build, 10)
# Prints ms of CPU per s of wall time; the loops sleep away the rest of each
# frame, so this stays far below 1000.
set -euo pipefail
. "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")/../scripts/lib.sh"
cd -- "$project_root"
build=${1:-build}
seconds=${2:-10}
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target quovix idle_cpu -j "$(quovix_jobs)" >/dev/null
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

# The real game: utime + stime of the whole process, in clock ticks.
ticks=$(getconf CLK_TCK)
"$build/quovix" >/dev/null 2>&1 &
game=$!
start=$(date +%s.%N)
sleep "$seconds"
read -r -a stat <"/proc/$game/stat"
now=$(date +%s.%N)
kill -TERM "$game"
wait "$game" || true
# Fields 14 and 15 (utime, stime), counted after the command name.
awk -v u="${stat[13]}" -v s="${stat[14]}" -v t="$ticks" -v a="$start" -v b="$now" 'BEGIN {
  wall = b - a; ms = (u + s) * 1000 / t
  printf "quovix, main menu\t%.2f s\tprocess %.0f ms (%.1f ms/s)\n", wall, ms, ms / wall }'

"$build/bench/idle_cpu" menu "$seconds" 2>/dev/null
"$build/bench/idle_cpu" match "$seconds" 2>/dev/null
