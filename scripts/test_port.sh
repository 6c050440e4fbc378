#!/usr/bin/env bash
# Checks the port folder, dist/quovix-port.zip (scripts/make_port.sh), as a
# device would get it: unpacked into a fresh folder,
#   - its layout, port.json (the manager's schema 4, with the measured
#     floor), gameinfo.xml, the screenshot's size and the licences;
#   - the C library floor of every ELF file in it (readelf -V): at most
#     GLIBC_2.30 and no GLIBCXX above 3.4.28, and the libraries it asks for:
#     the C library's own, the port's and the device's SDL2 alone;
#   - the launcher, unchanged, in firmware layouts made in a scratch root
#     (a chroot on this machine's /usr) with stand-ins for control.txt's
#     functions, the mapper and the game: where the game runs and with what,
#     the order of the calls, log.txt, the exit status, a termination signal;
#   - each real game under qemu-aarch64 or qemu-arm from the unpacked folder,
#     on the port's libraries and Debian's SDL2 with the dummy drivers (a
#     stand-in for the device's system, fetched into build-port/device-ARCH):
#     it loads this folder's SDL 1.2 libraries and no others, reaches the
#     menu (its music and font open) and ends with status 0 on a quit request;
#   - the scripted game (the aarch64 test build's quovix_scripted, with the
#     time and input seam) run the same way through the menu to a match and
#     out, with the keys the mapper sends.
# Needs what scripts/make_port.sh builds and scripts/cross_build.sh aarch64
# tests. Runs the launcher's cases as root (or in a user namespace).
# Prints "test_port: N passed, N failed" and exits 1 on any failure.
set -uo pipefail
. "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")/lib.sh"
cd -- "$project_root" || exit 1
root=$project_root
zip=$root/dist/quovix-port.zip
scripted=$root/build-aarch64/tests/tests/quovix_scripted
for need in "$zip" "$root/build-aarch64/sysroot/.complete" "$scripted"; do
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
archs=(aarch64 armhf)
declare -A deb_arch=([aarch64]=arm64 [armhf]=armhf)
declare -A triplet=([aarch64]=aarch64-linux-gnu [armhf]=arm-linux-gnueabihf)
declare -A machine=([aarch64]=AArch64 [armhf]=ARM)

# --- The layout and the metadata.
layout() {
  local f
  for f in Quovix.sh quovix/port.json quovix/gameinfo.xml quovix/quovix.gptk quovix/screenshot.png \
           quovix/README.md quovix/quovix.aarch64 quovix/quovix.armhf quovix/medias/intro.jpg \
           quovix/medias/CREDITS.md quovix/licenses/Quovix-LICENSE.txt quovix/licenses/medias-CREDITS.md \
           quovix/licenses/digifaw-LICENSE.txt quovix/licenses/gptokeyb.txt; do
    [ -f "$work/device/$f" ] || { echo "  missing: $f"; return 1; }
  done
  local arch lib
  for arch in "${archs[@]}"; do
    for lib in libSDL-1.2.so.0 libSDL_image-1.2.so.0 libSDL_mixer-1.2.so.0 libSDL_ttf-2.0.so.0; do
      [ -f "$port/libs.$arch/$lib" ] || { echo "  missing: libs.$arch/$lib"; return 1; }
    done
  done
  [ -x "$work/device/Quovix.sh" ] && [ -x "$port/quovix.aarch64" ] && [ -x "$port/quovix.armhf" ] ||
    { echo "  the launcher or a game is not executable"; return 1; }
  cmp -s "$root/LICENSE" "$port/licenses/Quovix-LICENSE.txt" &&
    grep -q "^Permission is hereby granted, free of charge" "$port/licenses/Quovix-LICENSE.txt" ||
    { echo "  the game's licence (MIT) is not the project's LICENSE"; return 1; }
  grep -q "GNU GENERAL PUBLIC LICENSE" "$port/licenses/gptokeyb.txt" || { echo "  no GPL text for the mapper"; return 1; }
  # A licence for each library built in: sdl12-compat, SDL_image, SDL_mixer,
  # SDL_ttf, libjpeg-turbo, FreeType, libmad.
  for lib in sdl12-compat SDL_image SDL_mixer SDL_ttf libjpeg-turbo freetype libmad; do
    ls "$port/licenses/$lib"* >/dev/null 2>&1 || { echo "  no licence for $lib"; return 1; }
  done
  # Only what the game reads from medias/, with its credits and licence.
  [ "$(cd "$port/medias" && find . -type f | sed 's|^\./||' | sort)" = "$(game_media)" ] ||
    { echo "  medias/ differs from the media the game reads"; return 1; }
}
check "the folder holds the launcher, metadata, key map, screenshot, games, libraries, licences and media" layout

floor_of() { "$root/scripts/elf_floor.sh" "$@"; }
measured_floor=$(floor_of "$port" GLIBC_)

metadata() {
  python3 - "$port" "${measured_floor#GLIBC_}" <<'PY'
import json, struct, sys, xml.etree.ElementTree as ET
port_dir, floor = sys.argv[1], sys.argv[2]
port = json.load(open(port_dir + "/port.json"))
problems = []
def need(ok, what):
    if not ok:
        problems.append(what)
need(port.get("version") == 4, "version is not 4")
need(port.get("name") == "quovix.zip", "name")
need(port.get("items") == ["Quovix.sh", "quovix/"], "items: %r" % port.get("items"))
need(set(port) == {"version", "name", "items", "items_opt", "attr"}, "top keys: %r" % sorted(port))
attr = port.get("attr", {})
need(set(attr) <= {"title", "porter", "desc", "desc_md", "inst", "inst_md", "genres", "image", "rtr",
                   "exp", "runtime", "reqs", "arch", "min_glibc", "store", "availability"},
     "keys the loader drops: %r" % sorted(set(attr) - {"title", "porter", "desc", "desc_md", "inst",
         "inst_md", "genres", "image", "rtr", "exp", "runtime", "reqs", "arch", "min_glibc"}))
for key in ("title", "porter", "desc", "inst", "genres", "image", "min_glibc", "arch"):
    need(attr.get(key), "attr.%s is empty" % key)
need(attr.get("runtime") is None, "a runtime is named")
need(attr.get("rtr") is True, "not ready to run")
need(sorted(attr.get("arch", [])) == ["aarch64", "armhf"], "arch")
need(attr.get("min_glibc") == floor, "min_glibc %r, measured %r" % (attr.get("min_glibc"), floor))
games = ET.parse(port_dir + "/gameinfo.xml").getroot().findall("game")
need(len(games) == 1, "gameinfo.xml holds %d games" % len(games))
if games:
    need(games[0].findtext("path") == "./Quovix.sh", "gameinfo path")
    need(games[0].findtext("name") == "Quovix", "gameinfo name")
    need(games[0].findtext("image") == "./quovix/screenshot.png", "gameinfo image")
shot = open(port_dir + "/screenshot.png", "rb").read(24)
need(shot[:8] == b"\x89PNG\r\n\x1a\n", "the screenshot is not a PNG")
width, height = struct.unpack(">II", shot[16:24])
need(width >= 640 and height >= 480, "the screenshot is %dx%d" % (width, height))
for p in problems:
    print("  " + p)
sys.exit(1 if problems else 0)
PY
}
check "port.json is the manager's schema 4 with the measured floor; gameinfo.xml; a 640x480 screenshot" metadata

# --- The floors, by readelf -V on every ELF file in the folder.
floors() {
  local ok=0 file version
  while read -r file version; do
    echo "  $file: ${version:-none}"
  done < <(floor_of -l "$port" GLIBC_)
  [ "$(floor_of -l "$port" GLIBC_ | wc -l)" -eq 10 ] || { echo "  not 10 ELF files (2 games, 8 libraries)"; ok=1; }
  [ -n "$measured_floor" ] && [ "$(printf '%s\n' "$measured_floor" GLIBC_2.30 | sort -V | tail -n 1)" = GLIBC_2.30 ] ||
    { echo "  the floor $measured_floor is above GLIBC_2.30"; ok=1; }
  local cxx
  cxx=$(floor_of "$port" GLIBCXX_)
  [ -z "$cxx" ] || [ "$(printf '%s\n' "$cxx" GLIBCXX_3.4.28 | sort -V | tail -n 1)" = GLIBCXX_3.4.28 ] ||
    { echo "  the C++ runtime asked for is $cxx, above GLIBCXX_3.4.28"; ok=1; }
  echo "  floor: $measured_floor; C++ runtime: ${cxx:-none}"
  return $ok
}
check "every ELF file asks for at most GLIBC_2.30 and GLIBCXX_3.4.28" floors

needs_only_the_system() {
  local arch f name ok=0
  local allowed=" libc.so.6 libdl.so.2 libpthread.so.0 libm.so.6 libSDL-1.2.so.0 libSDL_image-1.2.so.0 "
  allowed+="libSDL_mixer-1.2.so.0 libSDL_ttf-2.0.so.0 "
  for arch in "${archs[@]}"; do
    for f in "$port/quovix.$arch" "$port/libs.$arch/"*; do
      readelf -h "$f" | grep -q "Machine: *${machine[$arch]}\$" || { echo "  ${f#"$port"/} is not for ${machine[$arch]}"; ok=1; }
      for name in $(readelf -d "$f" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
        case $allowed in *" $name "*) ;; *) echo "  ${f#"$port"/} needs $name"; ok=1 ;; esac
      done
    done
  done
  return $ok
}
check "the games and libraries are for their processor and need only the C library and each other" needs_only_the_system

# --- The launcher, in firmware layouts.
check "the launcher passes bash -n" bash -n "$work/device/Quovix.sh"

# (Propagation left as it is, then made private on the mount that holds the
# roots: inside a chroot "/" is no mount point and cannot be changed.)
in_root=(unshare --mount --propagation unchanged --pid --fork)
[ "$(id -u)" -eq 0 ] || in_root=(unshare --map-root-user --mount --propagation unchanged --pid --fork)
# A scratch root: this machine's /usr (read-only), /dev and /proc, and the
# firmware's folders.
make_root() { # make_root DIR
  mkdir -p "$1/usr" "$1/dev" "$1/proc" "$1/tmp" "$1/notes" "$1/home/user"
  local d
  for d in bin lib lib64 sbin; do ln -s "usr/$d" "$1/$d"; done
}
# Each harness ends by waiting for what the launcher left (its log's tee) to
# end: the root's processes go with the harness.
alone='for i in $(seq 50); do [ "$(ls /proc | grep -c "^[0-9]")" -le 2 ] && break; sleep 0.1; done'
run_in_root() { # run_in_root DIR SCRIPT: runs the bash script SCRIPT (a path in the root) there
  "${in_root[@]}" sh -c 'mount --make-rprivate "$(findmnt -n -o TARGET -T "$1")" &&
    mount --bind /usr "$1/usr" && mount -o remount,bind,ro "$1/usr" &&
    mount --bind /dev "$1/dev" && mount -t proc proc "$1/proc" && exec chroot "$1" /usr/bin/bash "$2"' \
    sh "$1" "$2"
}

# The stand-ins. control.txt: the variables the manager sets and its
# functions, each call noted in /notes/calls. The mapper: notes how it was
# started, stops on TERM. The game: notes what it was given and ends with 7,
# or, in a case named "signal-SIG", waits for the quit request (TERM) and
# ends with 0 on it, SIG being what the launcher is sent.
write_control() { # write_control ROOT CONTROL DIRECTORY ARCH WIDTH HEIGHT
  mkdir -p "$1$2"
  cat >"$1$2/control.txt" <<SH
directory="$3"
DEVICE_ARCH="$4"
CFW_NAME=TestOS
ESUDO=""
GPTOKEYB="\$ESUDO $2/gptokeyb -1"
$( [ "$5" = - ] || echo "DISPLAY_WIDTH=$5; DISPLAY_HEIGHT=$6" )
echo "control.txt" >>/notes/calls
get_controls() { echo "get_controls" >>/notes/calls; sdl_controllerconfig="19000000test,Test pad,a:b0,b:b1"; }
pm_platform_helper() { echo "pm_platform_helper \$*" >>/notes/calls; }
pm_finish() { echo "pm_finish" >>/notes/calls; }
SH
  cat >"$1$2/gptokeyb" <<'SH'
#!/bin/bash
echo "mapper $*" >>/notes/calls
echo "$PWD" >/notes/mapper.dir
trap 'echo "mapper stopped" >>/notes/calls; exit 0' TERM
echo $$ >/notes/mapper.pid
for i in $(seq 600); do sleep 0.1; done
SH
  chmod +x "$1$2/gptokeyb"
}
write_game() { # write_game FILE WAITS
  cat >"$1" <<SH
#!/bin/bash
for i in \$(seq 20); do [ -f /notes/mapper.pid ] && break; sleep 0.1; done
{
  echo "dir=\$PWD"
  echo "medias=\$([ -f medias/intro.jpg ] && echo found)"
  echo "libs=\${LD_LIBRARY_PATH%%:*}"
  echo "method=\$SDL12COMPAT_SCALE_METHOD"
  echo "scale=\$SDL12COMPAT_WINDOW_SCALING"
  echo "pad=\$SDL_GAMECONTROLLERCONFIG"
  echo "32bit=\${PORT_32BIT:-}"
  echo "mapper=\$([ -f /notes/mapper.pid ] && kill -0 "\$(cat /notes/mapper.pid)" 2>/dev/null && echo running)"
} >/notes/game
echo "game \$(basename "\$0")" >>/notes/calls
echo \$\$ >/notes/game.pid
echo "the game writes to its log"
if [ $2 = yes ]; then
  trap 'echo "game got TERM" >>/notes/calls; exit 0' TERM
  for i in \$(seq 300); do sleep 0.1; done
  exit 3
fi
exit 7
SH
  chmod +x "$1"
}

# Cases: NAME CONTROL_FOLDER DIRECTORY SCRIPT_FOLDER ARCH MOD XDG WIDTH HEIGHT SCALE
#   SCRIPT_FOLDER is where the launcher is, DIRECTORY/ports/quovix the port's
#   folder; "-" for MOD: no mod_TestOS.txt; for XDG: XDG_DATA_HOME unset;
#   for WIDTH: no size told (and no framebuffer in the root).
launcher_case() {
  local name=$1 control=$2 directory=$3 scripts=$4 arch=$5 mod=$6 xdg=$7 width=$8 height=$9 scale=${10}
  local r=$work/root-$name gamedir=/$3/ports/quovix status signal=${name#signal-}
  make_root "$r"
  write_control "$r" "$control" "$directory" "$arch" "$width" "$height"
  [ "$mod" = - ] || echo 'echo "mod PORT_32BIT=${PORT_32BIT:-}" >>/notes/calls' >"$r$control/mod_TestOS.txt"
  mkdir -p "$r$scripts" "$r/$directory/ports"
  cp "$work/device/Quovix.sh" "$r$scripts/"
  cp -r "$port" "$r$gamedir"
  local game
  for game in quovix.aarch64 quovix.armhf; do
    write_game "$r$gamedir/$game" "$([ "$signal" != "$name" ] && echo yes || echo no)"
  done
  local env_xdg=""
  [ "$xdg" = - ] || env_xdg="XDG_DATA_HOME=$xdg"
  if [ "$signal" != "$name" ]; then
    cat >"$r/harness.sh" <<SH
# (As a firmware's menu starts it: no signal ignored, as a background job's INT would be.)
env --default-signal -i PATH=/usr/bin:/bin HOME=/home/user $env_xdg "$scripts/Quovix.sh" >/notes/out 2>&1 &
launcher=\$!
for i in \$(seq 100); do [ -f /notes/game.pid ] && [ -f /notes/mapper.pid ] && break; sleep 0.1; done
kill -$signal \$launcher
wait \$launcher
echo \$? >/notes/status
for pid in \$(cat /notes/game.pid /notes/mapper.pid); do kill -0 \$pid 2>/dev/null && echo "left running: \$pid" >>/notes/calls; done
$alone
SH
  else
    cat >"$r/harness.sh" <<SH
env -i PATH=/usr/bin:/bin HOME=/home/user $env_xdg "$scripts/Quovix.sh" >/notes/out 2>&1
echo \$? >/notes/status
$alone
SH
  fi
  run_in_root "$r" /harness.sh
  local notes=$r/notes want_status=7 want_calls
  [ "$signal" != "$name" ] && want_status=0
  status=$(cat "$notes/status" 2>/dev/null)
  [ "$status" = "$want_status" ] || { echo "  the launcher ended with ${status:-nothing}, wanted $want_status:"; sed 's/^/    /' "$notes/out"; return 1; }
  local want="dir=$gamedir
medias=found
libs=$gamedir/libs.$arch
method=nearest
scale=$scale
pad=19000000test,Test pad,a:b0,b:b1
32bit=$([ "$arch" = armhf ] && echo Y)
mapper=running"
  [ "$(cat "$notes/game" 2>/dev/null)" = "$want" ] ||
    { echo "  the game saw:"; sed 's/^/    /' "$notes/game"; echo "  wanted:"; echo "$want" | sed 's/^/    /'; return 1; }
  # The order of the calls; the mapper's own start may come at any time
  # before the game's (it runs alongside).
  want_calls="control.txt
$([ "$mod" = - ] || echo "mod PORT_32BIT=$([ "$arch" = armhf ] && echo Y)")
get_controls
pm_platform_helper $gamedir/quovix.$arch
game quovix.$arch
$([ "$signal" != "$name" ] && echo "game got TERM")
mapper stopped
pm_finish"
  [ "$(grep -v '^mapper -1' "$notes/calls")" = "$(grep -v '^$' <<<"$want_calls")" ] ||
    { echo "  the calls:"; sed 's/^/    /' "$notes/calls"; echo "  wanted (besides the mapper's start):"; grep -v '^$' <<<"$want_calls" | sed 's/^/    /'; return 1; }
  [ "$(grep '^mapper -1' "$notes/calls")" = "mapper -1 quovix.$arch -c ./quovix.gptk" ] ||
    { echo "  the mapper was started as: $(grep '^mapper' "$notes/calls" | head -n 1)"; return 1; }
  [ "$(cat "$notes/mapper.dir")" = "$gamedir" ] || { echo "  the mapper ran in $(cat "$notes/mapper.dir")"; return 1; }
  grep -q "the game writes to its log" "$r$gamedir/log.txt" 2>/dev/null || { echo "  the game's output is not in $gamedir/log.txt"; return 1; }
}
while read -r name control directory scripts arch mod xdg width height scale; do
  check "launcher, $name: control folder $control, ports in /$directory, launcher in $scripts, $arch" \
    launcher_case "$name" "$control" "$directory" "$scripts" "$arch" "$mod" "$xdg" "$width" "$height" "$scale"
done <<'CASES'
arkos     /opt/system/Tools/PortMaster roms           /roms/ports            aarch64 -   -             640  480  2
apart     /roms/ports/PortMaster       mnt/sdcard     /mnt/sdcard/ROMS/Ports aarch64 -   -             -    -    1
xdg       /run/pm/PortMaster           storage/roms   /storage/roms/ports    aarch64 -   /run/pm       1920 1152 4
32bit     /opt/tools/PortMaster        roms2          /roms2/ports           armhf   mod -             720  720  2
signal-TERM /opt/system/Tools/PortMaster roms         /roms/ports            aarch64 -   -             1280 720  3
signal-INT  /opt/system/Tools/PortMaster roms         /roms/ports            aarch64 -   -             1280 720  3
signal-HUP  /opt/tools/PortMaster        roms         /roms/ports            armhf   -   -             1280 720  3
CASES

# Started through a link, with CDPATH exported, from a copy unpacked where
# the manager's ports folder does not hold it: the folder beside the script.
unpacked_copy_through_a_link() {
  local r=$work/root-link
  make_root "$r"
  write_control "$r" /opt/system/Tools/PortMaster roms aarch64 640 480
  mkdir -p "$r/home/user/games" "$r/home/user/Desktop" "$r/decoy/quovix"
  cp -r "$work/device/Quovix.sh" "$port" "$r/home/user/games/"
  write_game "$r/home/user/games/quovix/quovix.aarch64" no
  ln -s ../games/Quovix.sh "$r/home/user/Desktop/-Quovix.sh"
  cat >"$r/harness.sh" <<SH
cd /home/user/Desktop && env -i PATH=/usr/bin:/bin HOME=/home/user CDPATH=/decoy ./-Quovix.sh >/notes/out 2>&1
echo \$? >/notes/status
$alone
SH
  run_in_root "$r" /harness.sh
  [ "$(cat "$r/notes/status")" = 7 ] || { echo "  status $(cat "$r/notes/status"):"; sed 's/^/    /' "$r/notes/out"; return 1; }
  grep -qx "dir=/home/user/games/quovix" "$r/notes/game" || { echo "  the game ran in: $(grep dir= "$r/notes/game")"; return 1; }
}
check "the launcher, through a link named -Quovix.sh and with CDPATH, runs the copy beside it" unpacked_copy_through_a_link

refused() { # refused ARCH WITH_CONTROL WANTED_MESSAGE
  local r=$work/root-refused-$1-$2
  make_root "$r"
  [ "$2" = yes ] && write_control "$r" /opt/tools/PortMaster roms "$1" 640 480
  mkdir -p "$r/roms/ports"
  cp -r "$work/device/Quovix.sh" "$port" "$r/roms/ports/"
  printf '%s\n' 'env -i PATH=/usr/bin:/bin HOME=/home/user /roms/ports/Quovix.sh >/notes/out 2>&1' 'echo $? >/notes/status' \
    "$alone" >"$r/harness.sh"
  run_in_root "$r" /harness.sh
  [ "$(cat "$r/notes/status")" = 1 ] && grep -q "$3" "$r/notes/out" ||
    { echo "  status $(cat "$r/notes/status"):"; sed 's/^/    /' "$r/notes/out"; return 1; }
}
check "the launcher refuses a processor it has no build for" refused x86_64 yes "no build for a x86_64 processor"
check "the launcher says so when the manager's control.txt is nowhere" refused aarch64 no "control.txt was not found"

# --- The games under emulation, from the unpacked folder. The device's
# system: Debian's C library and SDL2 for the processor, with what SDL2
# needs, fetched with a private apt state into build-port/device-ARCH.
device_root() { # device_root ARCH: prints the stand-in root, filling it first if needed
  local arch=$1 dir=$root/build-port/device-$1
  if [ ! -f "$dir/root/.complete" ]; then
    rm -rf "$dir"
    mkdir -p "$dir/lists/partial" "$dir/archives/partial" "$dir/cache" "$dir/root"
    : >"$dir/status"
    {
      echo "APT::Architecture \"${deb_arch[$arch]}\"; APT::Architectures { \"${deb_arch[$arch]}\"; };"
      echo "APT::Install-Recommends \"false\";"
      echo "Dir::State \"$dir\"; Dir::State::Lists \"$dir/lists\"; Dir::State::status \"$dir/status\";"
      echo "Dir::Cache \"$dir/cache\"; Dir::Cache::archives \"$dir/archives\";"
      [ "$(id -u)" -ne 0 ] || echo 'APT::Sandbox::User "root";'
    } >"$dir/apt.conf"
    { APT_CONFIG=$dir/apt.conf apt-get -q update &&
      APT_CONFIG=$dir/apt.conf apt-get -q install -y --download-only libc6 libsdl2-2.0-0; } >"$dir/fetch.log" 2>&1 ||
      { echo "test_port: fetching the device's stand-in failed; see $dir/fetch.log" >&2; return 1; }
    local deb link target
    for deb in "$dir"/archives/*.deb; do dpkg-deb -x "$deb" "$dir/root"; done
    # Absolute links would lead out of the root under the emulator.
    while IFS= read -r -d '' link; do
      target=$(readlink "$link")
      case $target in
        /*) ln -sfn "$(realpath -m --relative-to="$(dirname "$link")" "$dir/root$target")" "$link" ;;
      esac
    done < <(find "$dir/root" -type l -print0)
    touch "$dir/root/.complete"
  fi
  echo "$dir/root"
}
declare -A qemu=([aarch64]="qemu-aarch64 -cpu cortex-a53" [armhf]="qemu-arm -cpu cortex-a7")
declare -A device
for arch in "${archs[@]}"; do device[$arch]=$(device_root "$arch") || exit 1; done
run_on_device() { # ARCH SYSTEM PROGRAM [ENV...]: becomes it, in the port's folder under qemu
  local arch=$1 system=$2 program=$3 t=${triplet[$1]}
  shift 3
  local path="$port/libs.$arch:${device[$arch]}/usr/lib/$t:${device[$arch]}/lib/$t"
  # shellcheck disable=SC2086
  cd "$port" && exec env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy LD_LIBRARY_PATH="$path" "$@" \
    ${qemu[$arch]} -L "$system" "$program"
}

game_reaches_the_menu() { # ARCH
  local arch=$1
  run_on_device "$arch" "${device[$arch]}" "./quovix.$arch" >"$work/game.out" 2>"$work/game.err" &
  local pid=$! i menu=0
  # At the menu: the music and the font open. By then SDL has taken over the
  # quit signal. The emulator opens and maps the game's files as its own.
  for i in $(seq 900); do
    if ls -l "/proc/$pid/fd" 2>/dev/null | grep -q "medias/music.mp3" &&
       ls -l "/proc/$pid/fd" 2>/dev/null | grep -q "medias/digifaw.ttf"; then menu=1; break; fi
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
  [ $menu -eq 1 ] || { echo "  the game did not reach the menu:"; sed 's/^/    /' "$work/game.err"; return 1; }
  local lib
  for lib in libSDL-1.2.so.0 libSDL_image-1.2.so.0 libSDL_mixer-1.2.so.0 libSDL_ttf-2.0.so.0; do
    grep -q " $port/libs.$arch/$lib\$" <<<"$maps" || { echo "  the port's $lib was not loaded"; return 1; }
  done
  grep -q "${device[$arch]}/.*libSDL2-2.0.so.0" <<<"$maps" || { echo "  the device's SDL2 was not loaded"; return 1; }
  local others
  others=$(grep -o '/[^ ]*lib\(jpeg\|mad\|freetype\|png\|SDL_\|SDL-\)[^ ]*\.so[^ ]*' <<<"$maps" | sort -u |
    grep -v "^$port/libs.$arch/")
  [ -z "$others" ] || { echo "  loaded from elsewhere: $others"; return 1; }
  [ $status -eq 0 ] || { echo "  status $status:"; sed 's/^/    /' "$work/game.err"; return 1; }
  [ ! -s "$work/game.err" ] || { echo "  it wrote:"; sed 's/^/    /' "$work/game.err"; return 1; }
}
for arch in "${archs[@]}"; do
  check "quovix.$arch reaches the menu from the folder on its own libraries and SDL2, ends with 0 on a quit request" \
    game_reaches_the_menu "$arch"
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
  # The test build is Debian's: it runs on its own sysroot's C library and
  # C++ runtime, with the port's SDL 1.2 libraries.
  (run_on_device aarch64 "$root/build-aarch64/sysroot" ./quovix_scripted.aarch64 QUOVIX_SEAM_SCRIPT="$work/road" QUOVIX_SEAM_DETAILS=1) \
    >/dev/null 2>"$work/road.err"
  local status=$?
  rm "$port/quovix_scripted.aarch64"
  [ $status -eq 0 ] || { echo "  status $status:"; sed 's/^/    /' "$work/road.err"; return 1; }
  # The title twice (start, back from the pause), the chooser's first preview
  # once, the match's background and the pause picture once each, the whole
  # script used up, and the exit handler run last.
  local loads
  loads=$(sed -n 's/^seam loads://p' "$work/road.err")
  for want in intro.jpg=2 skin_1.jpg=1 base.jpg=1 pause_desk.bmp=1; do
    grep -q "medias/$want\b" <<<"$loads" || { echo "  wanted $want among:$loads"; return 1; }
  done
  grep -q "events_left=0 segments_left=0" "$work/road.err" || { echo "  script not used up:"; cat "$work/road.err"; return 1; }
  tail -n 1 "$work/road.err" | grep -q "^exit trace:" || { echo "  no exit trace at the end:"; cat "$work/road.err"; return 1; }
}
check "the scripted game goes from the folder through the menu to a match and out, status 0" scripted_road

echo "test_port: $passed passed, $failed failed"
[ $failed -eq 0 ]
