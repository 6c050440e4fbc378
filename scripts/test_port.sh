#!/usr/bin/env bash
# Checks the port folder, dist/quovix-port.zip (scripts/make_port.sh), as a
# device would get it: unpacked into a fresh folder,
#   - its layout, and port.json naming every file it installs;
#   - the launcher: bash -n, then run with stand-ins for the mapper and the
#     game on PATH and in the folder (which program it picks for the
#     processor, the scaling for the screen, the mapper started with the
#     port's key map before the game and stopped after it, the game run from
#     its folder, the game's exit status handed on);
#   - each game itself under qemu-aarch64 or qemu-arm, from the unpacked
#     folder, with the port's libraries on SDL2 and the dummy drivers: it
#     starts, loads sdl12-compat and SDL2, and ends with status 0 on a quit
#     request;
#   - the scripted game (the test build's quovix_scripted, with the time and
#     input seam) run the same way through the menu to a match and out, with
#     the keys the mapper sends.
# Needs what scripts/make_port.sh builds and scripts/cross_build.sh aarch64
# tests.
# Prints "test_port: N passed, N failed" and exits 1 on any failure.
set -uo pipefail
. "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")/lib.sh"
cd -- "$project_root"
root=$PWD
zip=$root/dist/quovix-port.zip
scripted=$root/build-aarch64/tests/tests/quovix_scripted
for need in "$zip" "$root/build-aarch64/sysroot/.complete" "$root/build-armhf/sysroot/.complete" "$scripted"; do
  [ -e "$need" ] || { echo "test_port: $need is missing: run scripts/make_port.sh and scripts/cross_build.sh aarch64" >&2; exit 1; }
done
work=$(mktemp -d /tmp/quovix-port-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
check() { # check NAME COMMAND...: one check, passed when the command succeeds
  local name=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
    echo "ok: $name"
  else
    failed=$((failed + 1))
    echo "FAILED: $name"
  fi
}

unzip -q "$zip" -d "$work/device"
port=$work/device/quovix

# --- The layout.
layout() {
  local f
  for f in Quovix.sh quovix/port.json quovix/quovix.gptk quovix/screenshot.png quovix/README.md \
           quovix/quovix.aarch64 quovix/quovix.armhf quovix/medias/intro.jpg quovix/medias/CREDITS.md \
           quovix/libs.aarch64/libSDL-1.2.so.0 quovix/libs.armhf/libSDL-1.2.so.0; do
    [ -f "$work/device/$f" ] || { echo "  missing: $f"; return 1; }
  done
  [ -x "$work/device/Quovix.sh" ] && [ -x "$port/quovix.aarch64" ] && [ -x "$port/quovix.armhf" ] &&
    [ "$(head -c 8 "$port/screenshot.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] &&
    [ "$(ls "$port/licenses" | wc -l)" -gt 0 ]
}
check "the folder holds the launcher, key map, screenshot, games, libraries, licences and media" layout

port_json_lists_the_files() {
  (cd "$work/device" && find Quovix.sh quovix -type f | sort) >"$work/files"
  python3 - "$port/port.json" "$work/files" <<'PY'
import json, sys
port = json.load(open(sys.argv[1]))
listed = sorted(port["attr"]["files"])
present = open(sys.argv[2]).read().split()
if listed != present:
    print("  listed but absent:", sorted(set(listed) - set(present)))
    print("  present but not listed:", sorted(set(present) - set(listed)))
    sys.exit(1)
assert port["items"] == ["Quovix.sh", "quovix"], port["items"]
assert port["attr"]["title"] == "Quovix" and port["attr"]["desc"] and port["attr"]["version"]
PY
}
check "port.json names every file the port installs" port_json_lists_the_files

every_library_licensed() {
  local lib package ok=0
  while IFS='|' read -r _ lib package _; do
    lib=${lib//[\` ]/}
    package=${package// /}
    case $lib in lib*.so*) ;; *) continue ;; esac
    [ -s "$port/licenses/$package.copyright" ] || { echo "  no licence for $lib ($package)"; ok=1; }
  done < <(sed -n '/^## The libraries shipped/,$p' "$port/README.md")
  return $ok
}
check "each shipped library has its package's copyright file" every_library_licensed

# --- The launcher.
check "the launcher passes bash -n" bash -n "$work/device/Quovix.sh"

# Stand-ins: a mapper that notes how it was started and when it is stopped,
# a uname that names the device's processor, and games that note where and
# how they were run, whether the mapper was running then, and end with 7.
mkdir -p "$work/bin"
cat >"$work/bin/gptokeyb" <<'SH'
#!/bin/bash
echo "$*" >"$PORT_TEST_NOTES/mapper.args"
echo $$ >"$PORT_TEST_NOTES/mapper.pid"
trap 'echo stopped >"$PORT_TEST_NOTES/mapper.end"; exit 0' TERM
for i in $(seq 600); do sleep 0.1; done # a minute at most, if nobody stops it
SH
cat >"$work/bin/uname" <<'SH'
#!/bin/sh
echo "$PORT_TEST_MACHINE"
SH
chmod +x "$work/bin/gptokeyb" "$work/bin/uname"
launcher_case() { # MACHINE WIDTH HEIGHT WITH_MAPPER EXPECTED_PROGRAM EXPECTED_SCALE
  local machine=$1 width=$2 height=$3 with_mapper=$4 program=$5 scale=$6
  local copy=$work/launch-$machine-$width-$with_mapper notes status
  rm -rf "$copy"
  mkdir -p "$copy/notes" "$copy/bin"
  cp -r "$work/device/Quovix.sh" "$port" "$copy/"
  cp "$work/bin/uname" "$copy/bin/"
  [ "$with_mapper" = yes ] && cp "$work/bin/gptokeyb" "$copy/bin/"
  notes=$copy/notes
  for game in quovix.aarch64 quovix.armhf; do
    cat >"$copy/quovix/$game" <<SH
#!/bin/bash
{
  echo "program=$game"
  echo "dir=\$PWD"
  echo "medias=\$([ -f medias/intro.jpg ] && echo found)"
  echo "method=\$SDL12COMPAT_SCALE_METHOD"
  echo "scale=\$SDL12COMPAT_WINDOW_SCALING"
  echo "libs=\${LD_LIBRARY_PATH%%:*}"
  echo "mapper=\$([ -f "$notes/mapper.pid" ] && kill -0 "\$(cat "$notes/mapper.pid")" 2>/dev/null && echo running)"
} >"$notes/game"
exit 7
SH
  done
  env -i HOME="$copy" PATH="$copy/bin:/usr/bin:/bin" PORT_TEST_NOTES="$notes" \
    PORT_TEST_MACHINE="$machine" DISPLAY_WIDTH="$width" DISPLAY_HEIGHT="$height" \
    bash "$copy/Quovix.sh" >/dev/null 2>&1
  status=$?
  local want="program=$program
dir=$copy/quovix
medias=found
method=nearest
scale=$scale
libs=$copy/quovix/libs.${program#quovix.}
mapper=$([ "$with_mapper" = yes ] && echo running)"
  [ "$status" -eq 7 ] || { echo "  the launcher ended with $status, the game with 7"; return 1; }
  [ "$(cat "$notes/game" 2>/dev/null)" = "$want" ] ||
    { echo "  the game saw:"; sed 's/^/    /' "$notes/game"; echo "  wanted:"; echo "$want" | sed 's/^/    /'; return 1; }
  if [ "$with_mapper" = yes ]; then
    [ "$(cat "$notes/mapper.args")" = "-1 $program -c $copy/quovix/quovix.gptk" ] ||
      { echo "  mapper started with: $(cat "$notes/mapper.args")"; return 1; }
    if [ "$(cat "$notes/mapper.end" 2>/dev/null)" != stopped ]; then
      echo "  the mapper was not stopped"
      kill "$(cat "$notes/mapper.pid")" 2>/dev/null
      return 1
    fi
  fi
}
while read -r machine width height mapper program scale; do
  check "launcher on $machine, $width x $height, mapper: $mapper" \
    launcher_case "$machine" "$width" "$height" "$mapper" "$program" "$scale"
done <<'CASES'
aarch64 640 480 yes quovix.aarch64 2
armv7l 1280 720 yes quovix.armhf 3
armv8l 720 720 yes quovix.armhf 2
aarch64 480 320 no quovix.aarch64 1
CASES

unknown_processor_refused() {
  env -i PATH="$work/bin:/usr/bin:/bin" PORT_TEST_NOTES="$work" PORT_TEST_MACHINE=x86_64 \
    bash "$work/device/Quovix.sh" >/dev/null 2>"$work/refused"
  [ $? -eq 1 ] && grep -q "no build for a x86_64 processor" "$work/refused"
}
check "the launcher refuses a processor it has no build for" unknown_processor_refused

# --- The games under emulation, from the unpacked folder. The build's
# sysroot stands in for the device's system and Debian's SDL2 (with what it
# needs) for the device's SDL2; the port's own libraries come first.
declare -A qemu=([aarch64]="qemu-aarch64 -cpu cortex-a53" [armhf]="qemu-arm -cpu cortex-a7")
declare -A triplet=([aarch64]=aarch64-linux-gnu [armhf]=arm-linux-gnueabihf)
run_on_device() { # ARCH PROGRAM [ENV...]: becomes it, in the port's folder under qemu
  local arch=$1 program=$2 libs=$root/build-$1/port-libs
  shift 2
  local path="$port/libs.$arch:$libs/usr/lib/${triplet[$arch]}:$libs/lib/${triplet[$arch]}"
  # shellcheck disable=SC2086
  cd "$port" && exec env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy LD_LIBRARY_PATH="$path" "$@" \
    ${qemu[$arch]} -L "$root/build-$arch/sysroot" "$program"
}

game_starts_and_quits() { # ARCH
  local arch=$1
  run_on_device "$arch" "./quovix.$arch" >"$work/game.out" 2>"$work/game.err" &
  local pid=$! i started=0
  # Started once the music is open: by then SDL has taken over the quit
  # signal. The emulator opens and maps the game's files as its own.
  for i in $(seq 600); do
    if ls -l "/proc/$pid/fd" 2>/dev/null | grep -q "medias/music.mp3"; then started=1; break; fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  local maps
  maps=$(cat "/proc/$pid/maps" 2>/dev/null)
  kill -TERM "$pid" 2>/dev/null
  for i in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null && echo "  the game did not end on the quit request"
  wait "$pid"
  local status=$?
  [ $started -eq 1 ] || { echo "  the game did not start:"; sed 's/^/    /' "$work/game.err"; return 1; }
  grep -q "$port/libs.$arch/libSDL-1.2.so.0" <<<"$maps" || { echo "  the port's sdl12-compat was not loaded"; return 1; }
  grep -q "libSDL2-2.0.so.0" <<<"$maps" || { echo "  SDL2 was not loaded"; return 1; }
  [ $status -eq 0 ] || { echo "  status $status:"; sed 's/^/    /' "$work/game.err"; return 1; }
  [ ! -s "$work/game.err" ] || { echo "  it wrote:"; sed 's/^/    /' "$work/game.err"; return 1; }
}
for arch in aarch64 armhf; do
  check "quovix.$arch starts from the folder on sdl12-compat and ends with 0 on a quit request" \
    game_starts_and_quits "$arch"
done

# The keys as the mapper sends them (Space for Start, Escape for B and L,
# Up and Page Down for the stick and X): "1 player", "Basic", a pause, back
# to the menu, then "Quit".
cat >"$work/road" <<'ROAD'
deadline 60000
1500 key 32
1600 keyup 32
2000 key 32
2100 keyup 32
4000 key 32
4100 keyup 32
4500 key 27
4600 keyup 27
6000 key 273
6100 keyup 273
6200 key 281
ROAD
scripted_road() {
  cp "$scripted" "$port/quovix_scripted.aarch64"
  (run_on_device aarch64 ./quovix_scripted.aarch64 QUOVIX_SEAM_SCRIPT="$work/road" QUOVIX_SEAM_DETAILS=1) \
    >/dev/null 2>"$work/road.err"
  local status=$?
  rm "$port/quovix_scripted.aarch64"
  [ $status -eq 0 ] || { echo "  status $status:"; sed 's/^/    /' "$work/road.err"; return 1; }
  # The title twice (start, back from the pause), the chooser's first preview
  # once, the match's background and the pause picture once each, the whole
  # script used up, and the exit handler run last.
  local loads
  loads=$(sed -n 's/^seam loads://p' "$work/road.err")
  for want in intro.jpg=2 skin_1.jpg=1 base.jpg=1 pause.bmp=1; do
    grep -q "medias/$want\b" <<<"$loads" || { echo "  wanted $want among:$loads"; return 1; }
  done
  grep -q "events_left=0 segments_left=0" "$work/road.err" || { echo "  script not used up:"; cat "$work/road.err"; return 1; }
  tail -n 1 "$work/road.err" | grep -q "^exit trace:" || { echo "  no exit trace at the end:"; cat "$work/road.err"; return 1; }
}
check "the scripted game goes from the folder through the menu to a match and out, status 0" scripted_road

echo "test_port: $passed passed, $failed failed"
[ $failed -eq 0 ]
