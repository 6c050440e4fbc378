#!/usr/bin/env bash
# What the Windows game costs under wine, beside the Linux desk game in the
# same run: each in its own Xvfb, on the real clock, with the dummy audio
# driver (the music is still decoded and mixed).
#   bench/wine_cpu.sh [WINDOWS_FOLDER [LINUX_GAME [SECONDS]]]
#       (default: dist/windows, build/quovix, 20)
# Prints the time from the start to the window's first frame (a window named
# Quovix showing anything but black: the title), for the Windows game with
# the wine prefix already made; then, for each game standing in its still
# main menu, the share of one core taken over SECONDS (utime + stime from
# /proc): the game's own process, and for wine also its wineserver, which
# carries every window message and wait of the game; and each game's share
# by thread (those that took any time), by the thread's name.
# The wine prefix is QUOVIX_WINEPREFIX (default build-windows/wine).
set -euo pipefail
. "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")/../scripts/lib.sh"
cd -- "$project_root"
folder=$(realpath "${1:-dist/windows}")
linux_game=$(realpath "${2:-build/quovix}")
seconds=${3:-20}
for tool in Xvfb xdotool xwd convert wine; do
  command -v "$tool" >/dev/null || { echo "wine_cpu: $tool is needed" >&2; exit 2; }
done
export WINEPREFIX=${QUOVIX_WINEPREFIX:-$project_root/build-windows/wine} WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
work=$(mktemp -d)
xvfb_pid=""
game_pid=""
trap 'end_run "$work"' EXIT
start_xvfb "$work" 1280x1024x24 || { echo "wine_cpu: Xvfb did not start" >&2; exit 1; }
# (Wine keeps the display its first program found while any runs.)
cmake/wine-run.sh --wine "$(command -v wine)" --dlls "$folder" --prefix "$WINEPREFIX" cmd /c exit 0
ticks=$(getconf CLK_TCK)
cpu_of() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# Each thread's name (wine hands the Windows thread names on) and ticks.
threads_of() { local t; for t in /proc/"$1"/task/*/stat; do
  sed -E 's/^[0-9]+ \((.*)\) [A-Za-z] (.*)$/\1|\2/' "$t" | awk -F'|' '{ split($2, f, " "); gsub(/ /, "_", $1); print $1, f[11] + f[12] }'
done 2>/dev/null; }
by_thread() { # BEFORE AFTER SECONDS: the share of each thread that took any
  awk -v t="$ticks" -v s="$3" 'NR == FNR { before[$1] += $2; next } { after[$1] += $2 }
    END { for (n in after) if (after[n] - before[n] > 0) printf "    %-22s %.2f\n", n, (after[n] - before[n]) / t * 100 / s }' "$1" "$2" | sort -k2 -rn
}
share() { # TICKS_BEFORE TICKS_AFTER SECONDS
  awk -v a="$1" -v b="$2" -v t="$ticks" -v s="$3" 'BEGIN { printf "%.2f", (b - a) / t * 100 / s }'
}
window() { xdotool search --name '^Quovix$' 2>/dev/null | head -1; }
first_frame() { # waits for the window's first frame; prints the seconds since START
  local start=$1 wid="" level
  for _ in $(seq 600); do
    wid=${wid:-$(window)}
    if [ -n "$wid" ]; then
      level=$(xwd -id "$wid" -silent 2>/dev/null | convert xwd:- -format '%[fx:int(255*maxima)]' info: 2>/dev/null || echo 0)
      [ "${level:-0}" -gt 0 ] && { awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.2f", e - s }'; return 0; }
    fi
    sleep 0.02
  done
  return 1
}
stand_still() { sleep 4; } # the title's slide, then the still menu

# The Windows game, through wine as a player starts it.
t0=$(date +%s.%N)
(cd "$folder" && SDL_AUDIODRIVER=dummy exec wine quovix.exe) >"$work/wine.out" 2>&1 &
game_pid=$!
frame=$(first_frame "$t0") || { echo "wine_cpu: no first frame" >&2; cat "$work/wine.out" >&2; exit 1; }
echo "windows game under wine: first frame $frame s after the start"
stand_still
exe=$(pgrep -n -f '^[A-Z]:.*quovix\.exe$|quovix\.exe$' | head -1)
server=$(pgrep -n -x wineserver64 || pgrep -n -x wineserver)
e0=$(cpu_of "$exe"); s0=$(cpu_of "$server"); threads_of "$exe" >"$work/wine.threads0"; t0=$(date +%s.%N)
sleep "$seconds"
e1=$(cpu_of "$exe"); s1=$(cpu_of "$server"); threads_of "$exe" >"$work/wine.threads1"; t1=$(date +%s.%N)
span=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')
wine_game=$(share "$e0" "$e1" "$span")
wine_server=$(share "$s0" "$s1" "$span")
wine taskkill /im quovix.exe >/dev/null 2>&1 || true
wait "$game_pid" 2>/dev/null || true
game_pid=""

# The Linux desk game, the same way.
t0=$(date +%s.%N)
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy SDL12COMPAT_WINDOW_SCALING=3 SDL12COMPAT_SCALE_METHOD=nearest \
  "$linux_game" >"$work/linux.out" 2>&1 &
game_pid=$!
frame=$(first_frame "$t0") || { echo "wine_cpu: no first frame from $linux_game" >&2; exit 1; }
echo "linux desk game: first frame $frame s after the start"
stand_still
g0=$(cpu_of "$game_pid"); threads_of "$game_pid" >"$work/linux.threads0"; t0=$(date +%s.%N)
sleep "$seconds"
g1=$(cpu_of "$game_pid"); threads_of "$game_pid" >"$work/linux.threads1"; t1=$(date +%s.%N)
linux_span=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')
linux_cpu=$(share "$g0" "$g1" "$linux_span")
kill "$game_pid"
wait "$game_pid" 2>/dev/null || true
game_pid=""

echo "still main menu over $seconds s, % of a core:"
echo "  linux desk game        $linux_cpu"
echo "  windows game (wine)    $wine_game, and wineserver $wine_server"
echo "  by thread, linux:"
by_thread "$work/linux.threads0" "$work/linux.threads1" "$linux_span"
echo "  by thread, wine:"
by_thread "$work/wine.threads0" "$work/wine.threads1" "$span"
awk -v l="$linux_cpu" -v g="$wine_game" -v s="$wine_server" 'BEGIN {
  if (l > 0) printf "  ratio with wineserver  %.1f times the linux game\n", (g + s) / l
  else printf "  the linux game took no measurable time\n" }'
