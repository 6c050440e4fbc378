#!/usr/bin/env bash
# The frame budget: instructions of exactly one frame of each screen, counted
# by callgrind (repeatable on a busy machine), against the floor, one blit
# of a whole-screen picture already in the screen's 16-bit format. A frame
# is its drawing, counted the way the floor is, without the flip that shows
# it: the flip's own instructions stand beside it, since what it costs is
# the video library's and the window's affair (next to nothing on classic
# SDL 1.2's dummy driver, the upload of the whole picture on SDL 1.2 on
# SDL2). Each screen's targets, in floors, one for each library, are in
# bench/frame_screens.h; the frame-step logic has none. SDL 1.2 on SDL2 copies a same-format
# picture some four times faster than classic SDL 1.2, and the rest of a
# frame (fills, keyed texts) not as much faster, so the same frame stands at
# more of its floors there.
#   bench/frame_budget.sh [BUILD_DIR]      (default: build)
# Builds bench/frame_budget in BUILD_DIR, runs it under callgrind with the
# dummy drivers from the project root, and prints a table. The counts of each
# frame stay in BUILD_DIR/frame_budget/ (one callgrind file per screen, with
# callgrind_annotate's report of it beside) for a look at where they go.
# Beside each count stands an estimate of the frame's time on the handheld,
# which runs classic SDL 1.2 (floors times 4 ms; on SDL 1.2 on SDL2, none).
# Exits 1 when a screen misses its target.
# The video library is the one the program is linked with; for SDL 1.2 on
# SDL2 without installing it, point LD_LIBRARY_PATH at its libSDL-1.2.so.0.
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

# Per screen: every instruction of the frame, and those of showing it: the
# game's show_screen (on a desk the scaling into the window, then SDL_Flip)
# and what it calls, or SDL_Flip's where it is called alone. A function can
# be listed twice, under its source's path and under its binary's: the
# largest count is the one.
declare -A count flip
for file in "$out"/callgrind.out.*-01; do
  name=$(sed -n 's/^desc: Trigger: Client Request: frame: //p' "$file")
  [ -n "$name" ] || continue
  callgrind_annotate --inclusive=yes --threshold=100 "$file" >"$file.txt" 2>/dev/null
  total=$(awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }' "$file.txt")
  # The function list alone, not the annotated source after it.
  flipped=$(awk '/Auto-annotated source/ { exit }
    { n = $1; gsub(",", "", n)
      for (i = 2; i <= NF; i++) {
        if ($i ~ /:SDL_Flip$/ && n + 0 > flip) flip = n + 0
        if ($i ~ /:show_screen\(/ && n + 0 > show) show = n + 0
      } }
    END { print (show > 0 ? show : flip) + 0 }' "$file.txt")
  count[$name]=$((total - flipped))
  flip[$name]=$flipped
done

library=$(sed -n 's/^library\t//p' "$out/screens.txt")
floor_name=$(sed -n '2p' "$out/screens.txt" | cut -f1)
floor=${count[$floor_name]:-0}
[ "$floor" -gt 0 ] || { echo "frame_budget: no count for the floor" >&2; exit 1; }

# The handheld estimate: one whole-screen 16-bit copy takes about 4 ms on
# its 200 MHz ARM920T, and a frame is taken to cost its floors times that,
# out of the 21 ms between two frames.
floor_ms=4
status=0
echo "video library: $library; floor: $floor instructions"
printf '%-46s %12s %7s %11s %9s %7s  %s\n' screen instructions floors flip handheld target result
while IFS=$'\t' read -r name target; do
  [ "$name" = library ] && continue
  n=${count[$name]:-}
  if [ -z "$n" ]; then
    printf '%-46s %12s\n' "$name" "(no count)"
    status=1
    continue
  fi
  ratio=$(awk -v n="$n" -v f="$floor" 'BEGIN { printf "%.2f", n / f }')
  handheld=-
  case $library in
    *classic*) handheld=$(awk -v r="$ratio" -v m="$floor_ms" 'BEGIN { printf "%.1f ms", r * m }') ;;
  esac
  if [ "$target" = 0 ]; then
    shown_target=- result=-
  else
    shown_target="<= $target"
    result=$(awk -v r="$ratio" -v t="$target" 'BEGIN { print (r <= t) ? "pass" : "FAIL" }')
    [ "$result" = pass ] || status=1
  fi
  printf '%-46s %12s %7s %11s %9s %7s  %s\n' "$name" "$n" "$ratio" "${flip[$name]}" "$handheld" \
    "$shown_target" "$result"
done <"$out/screens.txt"
exit $status
