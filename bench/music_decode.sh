#!/usr/bin/env bash
# The music's decoding cost: instructions, counted by callgrind, of the
# mixer's audio callback filling MUSIC_SECONDS of output from a music file, the
# game's mixer set-up and looping playback (bench/music_decode.cpp), for one
# or more files. The first file is the reference of the ratio columns.
#   bench/music_decode.sh [BUILD_DIR] [FILE|REV:PATH ...]
#       default BUILD_DIR: build; default file: medias/music.mp3;
#       REV:PATH takes the file from git, e.g. HEAD~1:medias/music.mp3;
#       MUSIC_SECONDS (default 40: the whole 38.3 s loop and its restart).
# Prints per file: the instructions of the whole callback, those spent in
# the MP3 decoder's library (libmad, what Debian's SDL_mixer 1.2 decodes
# MP3 with), the decoder's per second of music, both ratios to the first
# file, and the loudness (RMS) of the mixed output. The
# callgrind files and callgrind_annotate's reports stay in
# BUILD_DIR/music_decode/.
set -euo pipefail
. "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")/../scripts/lib.sh"
cd -- "$project_root"
build=${1:-build}
[ $# -gt 0 ] && shift
files=("$@")
[ ${#files[@]} -gt 0 ] || files=(medias/music.mp3)
seconds=${MUSIC_SECONDS:-40}
out=$build/music_decode
command -v valgrind >/dev/null || { echo "music_decode: valgrind is needed" >&2; exit 2; }
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target music_decode -j 6 >/dev/null
program=$(cd "$build" && pwd)/bench/music_decode

rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
printf '%-40s %8s %12s %12s %12s %8s %8s %6s\n' file seconds callback decoder 'decoder/s' 'callback' 'decoder' rms
printf '%-40s %8s %12s %12s %12s %8s %8s %6s\n' '' '' '' '' '' ratio ratio ''
first_total=
first=
for i in "${!files[@]}"; do
  file=${files[$i]}
  run=$out/$i
  mkdir -p "$run/medias"
  if [ -f "$file" ]; then
    cp "$file" "$run/medias/music.mp3"
  elif git cat-file -e "$file" 2>/dev/null; then
    git show "$file" >"$run/medias/music.mp3"
  else
    echo "music_decode: no file $file" >&2
    exit 2
  fi
  (cd "$run" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy valgrind --tool=callgrind \
     --collect-atstart=no --callgrind-out-file="$run/callgrind.out" \
     "$program" "$seconds" >"$run/mixed.txt" 2>"$run/valgrind.log") || {
    echo "music_decode: the run failed; see $run/valgrind.log" >&2
    exit 1
  }
  dump=$(grep -l '^desc: Trigger: Client Request: music' "$run"/callgrind.out* | head -n 1)
  callgrind_annotate --threshold=100 "$dump" >"$dump.txt" 2>/dev/null
  total=$(awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }' "$dump.txt")
  decoder=$(awk '/libmad\.so/ { gsub(",", "", $1); s += $1 } END { print s + 0 }' "$dump.txt")
  mixed=$(awk '$1 == "seconds" { print $2 }' "$run/mixed.txt")
  rms=$(awk '$1 == "rms" { print $2 }' "$run/mixed.txt")
  [ -n "$first" ] || { first=$decoder; first_total=$total; }
  awk -v f="$file" -v s="$mixed" -v t="$total" -v d="$decoder" -v rt="$first_total" -v r="$first" \
      -v q="$rms" 'BEGIN {
    printf "%-40s %8s %12d %12d %12d %8.3f %8.3f %6s\n", f, s, t, d, d / s, t / rt, d / r, q }'
done
