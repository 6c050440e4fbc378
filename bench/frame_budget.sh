#!/usr/bin/env bash
# The frame budget: instructions of exactly one frame of each screen, counted
# by callgrind (repeatable on a busy machine), against the floor, one blit
# of a whole-screen picture already in the screen's 16-bit format. Each
# screen's target (bench/frame_screens.h): a match frame at most 1.6 floors,
# the skin chooser 2.3, every other screen 2.5; the game-over screens, drawn
# once when a match ends, are reported without one.
#   bench/frame_budget.sh [BUILD_DIR]      (default: build)
# Builds bench/frame_budget in BUILD_DIR, runs it under callgrind with the
# dummy drivers from the project root, and prints a table. The counts of each
# frame stay in BUILD_DIR/frame_budget/ (one callgrind file per screen, with
# callgrind_annotate's report of it beside) for a look at where they go.
# Beside each count stands an estimate of the frame's time on the handheld
# (floors times 4 ms). Exits 1 when a screen misses its target.
set -euo pipefail
. "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")/../scripts/lib.sh"
cd -- "$project_root"
build=${1:-build}
out=$build/frame_budget
command -v valgrind >/dev/null || { echo "frame_budget: valgrind is needed" >&2; exit 2; }
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target frame_budget -j "$(quovix_jobs)" >/dev/null

rm -rf "$out"
mkdir -p "$out"
# Only the loop's thread is read: the audio thread mixes the music on its
# own time, and when it runs during a measured frame is up to the scheduler.
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy valgrind --tool=callgrind \
  --collect-atstart=no --separate-threads=yes --callgrind-out-file="$out/callgrind.out" \
  "$build/bench/frame_budget" >"$out/screens.txt" 2>"$out/valgrind.log" || {
  echo "frame_budget: the run failed; see $out/valgrind.log" >&2
  exit 1
}

declare -A count
for file in "$out"/callgrind.out.*-01; do
  name=$(sed -n 's/^desc: Trigger: Client Request: frame: //p' "$file")
  [ -n "$name" ] || continue
  callgrind_annotate --inclusive=yes "$file" >"$file.txt" 2>/dev/null
  total=$(awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }' "$file.txt")
  count[$name]=$total
done

floor_name=$(head -n 1 "$out/screens.txt" | cut -f1)
floor=${count[$floor_name]:-0}
[ "$floor" -gt 0 ] || { echo "frame_budget: no count for the floor" >&2; exit 1; }

# The handheld estimate: one whole-screen 16-bit copy takes about 4 ms on
# its 200 MHz ARM920T, and a frame is taken to cost its floors times that,
# out of the 21 ms between two frames.
floor_ms=4
status=0
printf '%-46s %12s %7s %9s %7s  %s\n' screen instructions floors handheld target result
while IFS=$'\t' read -r name target; do
  n=${count[$name]:-}
  if [ -z "$n" ]; then
    printf '%-46s %12s\n' "$name" "(no count)"
    status=1
    continue
  fi
  ratio=$(awk -v n="$n" -v f="$floor" 'BEGIN { printf "%.2f", n / f }')
  handheld=$(awk -v r="$ratio" -v m="$floor_ms" 'BEGIN { printf "%.1f ms", r * m }')
  if [ "$target" = 0 ]; then
    shown_target=- result=-
  else
    shown_target="<= $target"
    result=$(awk -v r="$ratio" -v t="$target" 'BEGIN { print (r <= t) ? "pass" : "FAIL" }')
    [ "$result" = pass ] || status=1
  fi
  printf '%-46s %12s %7s %9s %7s  %s\n' "$name" "$n" "$ratio" "$handheld" "$shown_target" "$result"
done <"$out/screens.txt"
exit $status
