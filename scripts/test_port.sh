#!/usr/bin/env bash
# Checks the port (scripts/make_port.sh) as the port manager's repository and
# a device get it:
#   - dist/ports/quovix/ against the checks the manager's repository runs on
#     a pull request (its build_release.py --do-check, re-typed in
#     tests/port/check_submission.py), and dist/quovix.zip against what its
#     release script packs from that folder;
#   - the zip unpacked as an installer may unpack it, file modes lost: its
#     layout and licences, the C library floor of every ELF file (readelf -V),
#     the libraries each needs, and no RUNPATH;
#   - the launcher, unchanged, run by the device's own bash on Debian 11
#     arm64 and armhf userlands (debootstrap --foreign and dpkg -x, kept in
#     build-port/devices/) under qemu-user, through a binfmt_misc of its own
#     in a user namespace, with the port manager's real control.txt,
#     funcs.txt, device_info.txt and mod_*.txt (../shared/portmaster), laid
#     out as ArkOS, ROCKNIX, muOS, Knulli, TrimUI and a 32-bit firmware.
#     Stand-ins only for what a device provides: the mapper (gptokeyb),
#     sdl_resolution, /dev nodes and the firmware's own files. Checked: where
#     the game runs and with what, the mapper's arguments, the firmware's
#     pm_platform_helper and pm_finish, log.txt, a gamepad the controller
#     database does not know, TERM to the launcher's process group, and
#     nothing left running;
#   - each real game started by the launcher, on the device's SDL2 with only
#     the port's SDL 1.2 libraries, to the menu (its music and font open),
#     then ended by the mapper's quit as gptokeyb does it (TERM by name);
#   - the scripted game (the aarch64 test build's quovix_scripted, with the
#     time and input seam) through the menu to a match and out, with the keys
#     the mapper sends, on the port's libraries and the device's SDL2.
# Needs what scripts/make_port.sh builds and scripts/cross_build.sh aarch64
# tests, and root (for debootstrap; the rest runs in a user namespace).
# QUOVIX_PORTMASTER names the port manager's files (default: shared/portmaster
# beside the checkout or one level up); QUOVIX_PORT_CASES, a pattern of the
# launcher cases' names, runs only those (default: all).
# Prints "test_port: N passed, N failed" and exits 1 on any failure.
set -uo pipefail
. "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")/lib.sh"
cd -- "$project_root" || exit 1
root=$project_root
start_time=$SECONDS
submission=$root/dist/ports/quovix
zip=$root/dist/quovix.zip
scripted=$root/build-aarch64/tests/tests/quovix_scripted
pm=${QUOVIX_PORTMASTER:-}
if [ -z "$pm" ]; then
  for up in "$root/.." "$root/../.."; do
    [ -f "$up/shared/portmaster/control.txt" ] && { pm=$(cd -P -- "$up/shared/portmaster" && pwd); break; }
  done
fi
for need in "$submission/port.json" "$zip" "$root/build-aarch64/sysroot/.complete" "$scripted" "$pm/control.txt"; do
  [ -e "$need" ] || { echo "test_port: $need is missing: run scripts/make_port.sh and scripts/cross_build.sh aarch64 tests (and see QUOVIX_PORTMASTER)" >&2; exit 1; }
done
scripts/install_missing.sh debootstrap python3 binutils util-linux >/dev/null ||
  { echo "test_port: the host tools could not be installed" >&2; exit 1; }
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

archs=(aarch64 armhf)
declare -A deb_arch=([aarch64]=arm64 [armhf]=armhf)
declare -A triplet=([aarch64]=aarch64-linux-gnu [armhf]=arm-linux-gnueabihf)
declare -A machine=([aarch64]=AArch64 [armhf]=ARM)
floor_of() { "$root/scripts/elf_floor.sh" "$@"; }

# --- The submission, and the zip made from it.
measured_floor=$(floor_of "$submission/quovix" GLIBC_)
check "dist/ports/quovix passes the manager's pull-request checks, and dist/quovix.zip is its release packing" \
  python3 "$root/tests/port/check_submission.py" "$submission" "${measured_floor#GLIBC_}" "$zip"

# Unpacked as the manager's installer may do it: the files' modes are not
# kept (the launcher makes the game executable itself).
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$zip" "$work/device"
port=$work/device/quovix

layout() {
  local f arch lib
  for f in Quovix.sh quovix/port.json quovix/gameinfo.xml quovix/quovix.md quovix/screenshot.png \
           quovix/quovix.gptk quovix/quovix.aarch64 quovix/quovix.armhf quovix/medias/intro.jpg; do
    [ -f "$work/device/$f" ] || { echo "  missing: $f"; return 1; }
  done
  for arch in "${archs[@]}"; do
    for lib in libSDL-1.2.so.0 libSDL_image-1.2.so.0 libSDL_mixer-1.2.so.0 libSDL_ttf-2.0.so.0; do
      [ -f "$port/libs.$arch/$lib" ] || { echo "  missing: libs.$arch/$lib"; return 1; }
    done
  done
  # A licence for each part, under the manager's names.
  for lib in quovix quovix-media digifaw gptokeyb sdl12-compat sdl_image sdl_mixer sdl_ttf libjpeg-turbo freetype libmad; do
    [ -s "$port/licenses/LICENSE.$lib.txt" ] || { echo "  no licenses/LICENSE.$lib.txt"; return 1; }
  done
  local stray=""
  for f in "$port/licenses"/*; do
    [ -d "$f" ] || [[ $(basename "$f") =~ ^LICENSE\.[a-z0-9_-]+\.txt$ ]] || stray+=" $(basename "$f")"
  done
  [ -z "$stray" ] || { echo "  licences not named LICENSE.<component>.txt:$stray"; return 1; }
  cmp -s "$root/LICENSE" "$port/licenses/LICENSE.quovix.txt" || { echo "  LICENSE.quovix.txt is not the project's LICENSE"; return 1; }
  grep -q "GNU GENERAL PUBLIC LICENSE" "$port/licenses/LICENSE.gptokeyb.txt" "$port/licenses/LICENSE.libmad.txt" ||
    { echo "  no GPL text for the mapper or libmad"; return 1; }
  # libmad is GPL and linked into libSDL_mixer: the source of both, as the
  # archive has it, with the patch and how they were built.
  local source=$port/licenses/source
  for f in libmad_*.orig.tar.gz sdl-mixer1.2_*.orig.tar.gz sdl-mixer1.2_*.debian.tar.xz sdl-mixer-mad-silence.patch BUILDING.txt; do
    compgen -G "$source/$f" >/dev/null || { echo "  licenses/source/ lacks $f"; return 1; }
  done
  (cd "$source" && for dsc in *.dsc; do
     sed -n '/^Checksums-Sha256:/,/^[^ ]/p' "$dsc" | awk 'NF == 3 { print $1 "  " $3 }' |
       while read -r sum file; do [ ! -f "$file" ] || echo "$sum  $file"; done
   done | sha256sum -c --quiet -) || { echo "  a source file does not match its .dsc"; return 1; }
  [ "$(cd "$port/medias" && find . -type f | sed 's|^\./||' | sort)" = "$(game_media)" ] ||
    { echo "  medias/ differs from the media the game reads"; return 1; }
}
check "the zip holds the launcher, metadata, key map, games, libraries, media, licences and libmad's source" layout

floors() {
  local ok=0 file version cxx
  while read -r file version; do
    echo "  $file: ${version:-none}"
  done < <(floor_of -l "$port" GLIBC_)
  [ "$(floor_of -l "$port" GLIBC_ | wc -l)" -eq 10 ] || { echo "  not 10 ELF files (2 games, 8 libraries)"; ok=1; }
  [ "$(floor_of -l "$port" GLIBC_ | grep -E '^(quovix\.aarch64|libs\.aarch64/)' | awk '{print $2}' | sort -V | tail -n 1)" = GLIBC_2.17 ] ||
    { echo "  the aarch64 files ask for more than GLIBC_2.17"; ok=1; }
  [ "$(floor_of -l "$port" GLIBC_ | grep -E '^(quovix\.armhf|libs\.armhf/)' | awk '{print $2}' | sort -V | tail -n 1)" = GLIBC_2.4 ] ||
    { echo "  the armhf files ask for more than GLIBC_2.4"; ok=1; }
  cxx=$(floor_of "$port" GLIBCXX_)
  [ -z "$cxx" ] || { echo "  a C++ runtime is asked for: $cxx"; ok=1; }
  return $ok
}
check "every ELF file asks for at most GLIBC_2.17 (aarch64) or 2.4 (armhf), and no C++ runtime" floors

needs_only_the_system() {
  local arch f name path ok=0
  local allowed=" libc.so.6 libdl.so.2 libpthread.so.0 libm.so.6 libSDL-1.2.so.0 libSDL_image-1.2.so.0 "
  allowed+="libSDL_mixer-1.2.so.0 libSDL_ttf-2.0.so.0 "
  for arch in "${archs[@]}"; do
    for f in "$port/quovix.$arch" "$port/libs.$arch/"*; do
      readelf -h "$f" | grep -q "Machine: *${machine[$arch]}\$" || { echo "  ${f#"$port"/} is not for ${machine[$arch]}"; ok=1; }
      for name in $(readelf -d "$f" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
        case $allowed in *" $name "*) ;; *) echo "  ${f#"$port"/} needs $name"; ok=1 ;; esac
      done
      # A search path may only lead inside the port ($ORIGIN, no empty
      # entry, which would be the current folder).
      for path in $(readelf -d "$f" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]/\2/p' | tr ':' ' '; \
                    readelf -d "$f" | grep -Eq '\((RUNPATH|RPATH)\).*\[(|.*:|:.*)\]' && echo "(empty)"); do
        case $path in '$ORIGIN' | '$ORIGIN/'*) ;; *) echo "  ${f#"$port"/} searches $path"; ok=1 ;; esac
      done
    done
  done
  return $ok
}
check "the games and libraries are for their processor, need only the C library and each other, and have no RUNPATH" \
  needs_only_the_system

# --- The devices: Debian 11's userland for each processor (glibc 2.31, SDL2
# 2.0.14), or the oldest suite the machine's mirror serves when it has no
# Debian 11. debootstrap's first stage unpacks without running anything of
# the target; the packages it fetched besides (SDL2 and what it needs,
# procps for pm_finish's pkill) are unpacked with dpkg -x. The emulator is
# Debian's static qemu-user, unpacked from its package, so that a binfmt_misc
# entry opened here serves inside the roots.
devices=$root/build-port/devices
device_packages=libsdl2-2.0-0,procps
mirror=$( { grep -hs '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list | awk '{print $2}'
            grep -hs '^URIs:' /etc/apt/sources.list.d/*.sources | awk '{print $2}'; } |
          grep -v security | grep -E '/debian/?$' | head -n 1)
mirror=${mirror:-http://deb.debian.org/debian}
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(unshare --map-root-user)
device_root() { # device_root ARCH: prints the device's root, made first if needed
  local arch=$1 dir=$devices/${deb_arch[$1]} suite deb link target
  if [ "$(cat "$dir/.complete" 2>/dev/null)" != "$device_packages" ]; then
    rm -rf "$dir"
    mkdir -p "$dir"
    for suite in bullseye bookworm; do
      "${as_root[@]}" debootstrap --foreign --arch="${deb_arch[$arch]}" --variant=minbase \
        --include="$device_packages" "$suite" "$dir/root" "$mirror" >"$dir/debootstrap.log" 2>&1 && break
      rm -rf "$dir/root"
    done
    [ -d "$dir/root" ] || { echo "test_port: no Debian root for ${deb_arch[$arch]}; see $dir/debootstrap.log" >&2; return 1; }
    for deb in "$dir/root/var/cache/apt/archives/"*.deb; do dpkg-deb -x "$deb" "$dir/root"; done
    rm -f "$dir/root/var/cache/apt/archives/"*.deb
    echo "$suite" >"$dir/suite"
    # Absolute links lead out of the root when it is read from outside.
    while IFS= read -r -d '' link; do
      target=$(readlink "$link")
      case $target in /*) ln -sfn "$(realpath -m --relative-to="$(dirname "$link")" "$dir/root$target")" "$link" ;; esac
    done < <(find "$dir/root" -type l -print0)
    # What the packages' scripts would have made and the launcher uses:
    # the awk alternative.
    [ -e "$dir/root/usr/bin/awk" ] || ln -s mawk "$dir/root/usr/bin/awk"
    echo "$device_packages" >"$dir/.complete"
  fi
  echo "$dir/root"
}
qemu_static() { # the static emulators' folder, unpacked first if needed
  local dir=$devices/qemu
  if [ ! -x "$dir/usr/bin/qemu-arm-static" ]; then
    rm -rf "$dir"
    mkdir -p "$dir"
    (cd "$dir" && apt-get -q download qemu-user-static >download.log 2>&1 && dpkg-deb -x qemu-user-static_*.deb . &&
       rm qemu-user-static_*.deb) || { echo "test_port: qemu-user-static could not be fetched; see $dir/download.log" >&2; return 1; }
    # The two processors' emulators only, of the package's thirty.
    find "$dir/usr/bin" -type f ! -name qemu-aarch64-static ! -name qemu-arm-static -delete
  fi
  echo "$dir/usr/bin"
}
device_time=$SECONDS
declare -A device
for arch in "${archs[@]}"; do device[$arch]=$(device_root "$arch") || exit 1; done
qemu_dir=$(qemu_static) || exit 1
echo "test_port: the devices: $(cat "$devices/arm64/suite") arm64 and $(cat "$devices/armhf/suite") armhf, SDL2 $(basename "$(readlink -f "${device[aarch64]}/usr/lib/aarch64-linux-gnu/libSDL2-2.0.so.0")" | sed 's/.*\.so\.0\.//'), ready in $((SECONDS - device_time)) s"
declare -A qemu_bin=([aarch64]="$qemu_dir/qemu-aarch64-static" [armhf]="$qemu_dir/qemu-arm-static")
# binfmt_misc's magic and mask for each processor's ELF programs.
declare -A elf_magic=(
  [aarch64]='\x7fELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\xb7\x00'
  [armhf]='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x28\x00')
elf_mask='\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'

# In a user namespace of its own (with its own binfmt_misc, processes and
# mounts; see below for a chroot): the device's root with the case's files over it, a small /dev
# with the host's null, zero and random and the case's stand-in nodes, a
# framebuffer that fills as a real one does, and the case's /harness.sh run
# there by the device's bash.
device_setup='set -e
lower=$1 case=$2 qemu=$3 magic=$4 mask=$5 entry=$6 shared=$7
# (Sharing the machine'"'"'s mounts, as in a chroot: the ones changed here made
# private first.)
if [ "$shared" = yes ]; then
  for m in "$(findmnt -n -o TARGET -T "$case")" "$(findmnt -n -o TARGET -T /proc)"; do mount --make-rprivate "$m"; done
fi
mount -t proc proc /proc
mountpoint -q /proc/sys/fs/binfmt_misc || mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
echo ":$entry:M::$magic:$mask:$qemu:F" >/proc/sys/fs/binfmt_misc/register
r=$case/root
mkdir -p "$case/work" "$r"
mount -t overlay overlay -o "lowerdir=$lower,upperdir=$case/upper,workdir=$case/work" "$r"
mount -t proc proc "$r/proc"
mount -t tmpfs -o mode=755,size=1m dev "$r/dev"
for n in null zero full random urandom tty; do : >"$r/dev/$n"; mount --bind "/dev/$n" "$r/dev/$n"; done
ln -s /proc/self/fd "$r/dev/fd"
for n in 0 1 2; do ln -s "fd/$n" "$r/dev/$(echo stdin stdout stderr | cut -d" " -f$((n + 1)))"; done
: >"$r/dev/tty0"; : >"$r/dev/tty1"; : >"$r/dev/uinput"
mkdir -p "$case/fb" "$r/dev/shm"
mount -t tmpfs -o size=600k fb "$case/fb"
: >"$case/fb/fb0"; : >"$r/dev/fb0"; mount --bind "$case/fb/fb0" "$r/dev/fb0"
while read -r node; do [ -z "$node" ] || { mkdir -p "$(dirname "$r$node")"; : >"$r$node"; }; done <"$case/dev-nodes"
status=0
chroot "$r" /bin/bash /harness.sh || status=$?
echo -1 >"/proc/sys/fs/binfmt_misc/$entry"
exit $status'
# A user namespace cannot be made inside a chroot: there, as root, the
# emulator is registered with the machine's own binfmt_misc, under a name of
# this run's, for the case's time.
if unshare --user --map-root-user true 2>/dev/null; then
  in_namespace=(unshare --user --map-root-user --mount --pid --fork --kill-child)
  shared_binfmt=no
else
  in_namespace=(unshare --mount --propagation unchanged --pid --fork --kill-child)
  shared_binfmt=yes
  echo "test_port: no user namespace here: the emulators go to the machine's binfmt_misc as quovix-port-$$-* while a case runs"
fi
run_on_device() { # ARCH CASE_DIR
  "${in_namespace[@]}" bash -c "$device_setup" device-setup "${device[$1]}" "$2" "${qemu_bin[$1]}" \
    "${elf_magic[$1]}" "$elf_mask" "quovix-port-$$-$1" "$shared_binfmt"
}

# --- The stand-ins for what a device provides.
# The mapper: notes how and where it was started, and runs until pm_finish
# kills it (by the name gptokeyb in its command line); on the harness's word
# it does what its quit combination does, TERM to the game by name.
mapper_stand_in='#!/bin/bash
echo "$*" >/notes/mapper.args
echo "$PWD" >/notes/mapper.dir
[ -r "${4:-}" ] && echo "key map readable" >>/notes/mapper.args
echo $$ >/notes/mapper.pid
for program; do case $program in -*) ;; *) break ;; esac; done
while true; do
  if [ -f /notes/quit ]; then rm /notes/quit; echo "mapper quit" >>/notes/events; pkill -TERM -x "$program"; fi
  sleep 0.1
done'
# sdl_resolution: the screen's size, as the manager's program prints it.
resolution_stand_in='#!/bin/bash
echo "Current: 1280x720"'
# The game, where the real one is not run: notes what it was given and what
# had happened before it started, then ends with 0, at once or (SIG cases)
# on TERM.
game_stand_in='#!/bin/bash
# (The mapper is started just before, alongside.)
for i in $(seq 50); do [ -f /notes/mapper.pid ] && break; sleep 0.1; done
{
  echo "dir=$PWD"
  echo "executable=$([ -x "$0" ] && echo yes)"
  echo "medias=$([ -f medias/intro.jpg ] && echo found)"
  echo "libs=${LD_LIBRARY_PATH%%:*}"
  echo "pad=${SDL_GAMECONTROLLERCONFIG-unset}"
  echo "args=$*"
  echo "scaling=${SDL12COMPAT_WINDOW_SCALING-unset} ${SDL12COMPAT_SCALE_METHOD-unset}"
  echo "32bit=${PORT_32BIT:-}"
  echo "mapper=$([ -f /notes/mapper.pid ] && kill -0 "$(cat /notes/mapper.pid)" 2>/dev/null && echo running)"
  echo "tty0=$(od -An -c /dev/tty0 | tr -d " ")"
} >/notes/game
echo "game started" >>/notes/events
echo "the game writes to its log"
if [ -f /notes/wait-for-term ]; then
  # (Waiting in wait, which a trapped signal interrupts at once.)
  trap "echo \"game got TERM\" >>/notes/events; kill \$! 2>/dev/null; exit 0" TERM
  echo $$ >/notes/game.pid
  sleep 60 &
  wait $!
  exit 3
fi
echo $$ >/notes/game.pid
exit 0'

# The firmwares. Each: the control folder and which control.txt it holds,
# the folder of the launcher, the environment its menu gives, the device
# nodes, and its own files.
put() { # put FILE TEXT: a file of the case's root, with its folders
  mkdir -p "$(dirname "$1")" && printf '%s\n' "$2" >"$1"
}
manager_files() { # manager_files UPPER CONTROL_FOLDER [VARIANT]: the manager's files as the firmware has them
  local d=$1$2
  mkdir -p "$d"
  cp "$pm"/funcs.txt "$pm"/device_info.txt "$pm"/PortMasterDialog.txt "$pm"/gamecontrollerdb.txt "$pm"/mod_*.txt "$d/"
  cp "$pm/${3:-.}/control.txt" "$d/control.txt"
  put "$d/gptokeyb" "$mapper_stand_in"
  put "$d/sdl_resolution.aarch64" "$resolution_stand_in"
  put "$d/sdl_resolution.armhf" "$resolution_stand_in"
  chmod +x "$d/gptokeyb" "$d"/sdl_resolution.*
}
# firmware NAME UPPER: lays out the firmware's files; sets control, scripts,
# ports (where the manager installs the port), env (the menu's environment)
firmware() {
  local u=$2
  nodes=()
  case $1 in
    arkos)
      control=/opt/system/Tools/PortMaster scripts=/roms/ports ports=/roms/ports env=(HOME=/home/ark)
      manager_files "$u" "$control"
      put "$u/usr/share/plymouth/themes/text.plymouth" 'title=ArkOS (20240101)'
      # The RK3326 pad control.txt knows by its device node.
      nodes=(/dev/input/by-path/platform-odroidgo2-joypad-event-joystick) ;;
    rocknix)
      control=/roms/ports/PortMaster scripts=/roms/ports ports=/roms/ports env=(HOME=/storage)
      manager_files "$u" "$control"
      put "$u/etc/os-release" 'OS_NAME="ROCKNIX"
OS_VERSION="20250101"'
      put "$u/usr/bin/portmaster_sway_fullscreen.sh" '#!/bin/bash
echo "sway fullscreen $1" >>/notes/events'
      chmod +x "$u/usr/bin/portmaster_sway_fullscreen.sh" ;;
    muos)
      control=/mnt/mmc/MUOS/PortMaster scripts=/mnt/mmc/ROMS/Ports ports=/mnt/mmc/ports
      env=(HOME=/root XDG_DATA_HOME=/mnt/mmc/MUOS)
      manager_files "$u" "$control" muos
      put "$u/opt/muos/script/var/func.sh" 'GET_VAR() { case "$1/$2" in device/board/name) echo rg35xx-plus ;; device/board/stick) echo 0 ;; esac; }'
      put "$u/opt/muos/config/system/version" '2502.0_BANANA'
      mkdir -p "$u/usr/lib"
      cp "$pm/gamecontrollerdb.txt" "$u/usr/lib/gamecontrollerdb.txt"
      put "$u/run/muos/system/foreground_process" '' ;;
    knulli)
      control=/userdata/system/.local/share/PortMaster scripts=/userdata/roms/ports ports=/userdata/roms/ports
      env=(HOME=/userdata/system)
      manager_files "$u" "$control" knulli
      mkdir -p "$u$control/knulli"
      cp "$pm/gamecontrollerdb.txt" "$u$control/knulli/gamecontrollerdb.txt"
      put "$u/usr/bin/knulli-version" '#!/bin/bash
echo "40 2024/12/01"'
      chmod +x "$u/usr/bin/knulli-version"
      # The firmware's own controller file, written at its start.
      mkdir -p "$u/tmp"
      grep -m 1 '^03000000' "$pm/gamecontrollerdb.txt" >"$u/tmp/gamecontrollerdb.txt" ;;
    trimui)
      control=/mnt/SDCARD/Apps/PortMaster/PortMaster scripts=/mnt/SDCARD/Roms/PORTS ports=/mnt/SDCARD/Data/ports
      env=(HOME=/root XDG_DATA_HOME=/mnt/SDCARD/Apps/PortMaster)
      manager_files "$u" "$control" trimui
      put "$u/mnt/SDCARD/System/etc/ex_config" 'EX_RESOURCE_PATH=/mnt/SDCARD/System/resources'
      put "$u/etc/version" '1.1.0'
      mkdir -p "$u/usr/trimui"
      put "$u/usr/bin/sdl2imgshow" '#!/bin/bash
echo "splash" >>/notes/events
sleep 5'
      chmod +x "$u/usr/bin/sdl2imgshow" ;;
    32bit)
      control=/opt/tools/PortMaster scripts=/roms/ports ports=/roms/ports env=(HOME=/root)
      manager_files "$u" "$control"
      put "$u/etc/os-release" 'NAME="EmuELEC"
VERSION="4.7"' ;;
  esac
}

# The harness, run by the device's bash: starts the launcher as a menu does
# (in a process group of its own), acts as the case asks, and notes its
# status and what is left running once it has ended.
write_harness() { # write_harness UPPER ACTION GAME ENV...
  local u=$1 action=$2 game_name=$3
  shift 3
  {
    echo 'cd /'
    echo "GAME_NAME=$game_name"
    echo "env -i PATH=/usr/local/bin:/usr/bin:/bin SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy $* \\"
    echo "  setsid bash $scripts/Quovix.sh >/notes/out 2>&1 &"
    echo 'launcher=$!'
    case $action in
      ends) ;;
      group-term)
        echo 'for i in $(seq 300); do [ -f /notes/game.pid ] && [ -f /notes/mapper.pid ] && break; sleep 0.1; done'
        echo 'kill -TERM -- -$launcher' ;;
      menu-then-quit | menu-then-group-term)
        # The real game: at the menu once its music and font are open (SDL
        # has taken over TERM by then); its maps noted; then the mapper's
        # quit, or TERM to the launcher's process group.
        echo 'for i in $(seq 1200); do game=$(pgrep -x "$GAME_NAME") && break; sleep 0.1; done'
        echo 'for i in $(seq 1200); do'
        echo '  fds=$(ls -l /proc/$game/fd 2>/dev/null)'
        echo '  if grep -q medias/music.mp3 <<<"$fds" && grep -q medias/digifaw.ttf <<<"$fds"; then echo "at the menu" >>/notes/events; break; fi'
        echo '  kill -0 $game 2>/dev/null || break; sleep 0.1'
        echo 'done'
        echo 'cat /proc/$game/maps >/notes/maps 2>/dev/null'
        echo 'tr "\\0" " " </proc/$game/cmdline >/notes/cmdline 2>/dev/null'
        if [ "$action" = menu-then-quit ]; then echo 'touch /notes/quit'; else echo 'kill -TERM -- -$launcher'; fi
        echo 'for i in $(seq 300); do kill -0 $game 2>/dev/null || break; sleep 0.1; done'
        echo 'kill -0 $game 2>/dev/null || echo "game ended" >>/notes/events' ;;
    esac
    echo 'wait $launcher; echo $? >/notes/status'
    # What is left, once the zombies are gone: none but this harness.
    echo 'for i in $(seq 50); do'
    echo '  left=$(me=$BASHPID; ps -eo pid=,ppid=,stat=,args= | awk -v me=$me -v top=$$ '"'"'$1 != 1 && $1 != top && $1 != me && $2 != me && $3 !~ /^Z/'"'"')'
    echo '  [ -z "$left" ] && break; sleep 0.1'
    echo 'done'
    echo 'echo "$left" >/notes/left'
  } >"$u/harness.sh"
}

# Cases: NAME FIRMWARE ARCH GAME ACTION
#   GAME: stand-in, or real (the port's own game); ACTION: ends (the game
#   ends by itself), group-term (TERM to the launcher's process group while
#   the game runs), menu-then-quit (the real game to the menu, then the
#   mapper's quit), menu-then-group-term (the real game to the menu, then
#   TERM to the launcher's process group).
launcher_case() {
  local name=$1 fw=$2 arch=$3 game=$4 action=$5
  local c=$work/case-$name u gamedir notes status want
  u=$c/upper notes=$c/upper/notes
  mkdir -p "$u/notes" "$u/tmp"
  local control scripts ports env nodes
  firmware "$fw" "$u"
  gamedir=$ports/quovix
  local e
  for e in "${env[@]}"; do
    case $e in HOME=*) mkdir -p "$u${e#HOME=}" ;; esac
  done
  printf '%s\n' "${nodes[@]}" >"$c/dev-nodes"
  mkdir -p "$u$scripts" "$u$ports"
  cp "$work/device/Quovix.sh" "$u$scripts/"
  cp -r "$port" "$u$gamedir"
  if [ "$game" = stand-in ]; then
    printf '%s\n' "$game_stand_in" >"$u$gamedir/quovix.$arch"
    chmod 644 "$u$gamedir/quovix.$arch"
  fi
  [ "$action" = group-term ] && touch "$notes/wait-for-term"
  write_harness "$u" "$action" "quovix.$arch" "${env[@]}"
  run_on_device "$arch" "$c" >"$c/setup.out" 2>&1
  local ok=0
  status=$(cat "$notes/status" 2>/dev/null)
  # A launcher on the manager's template has no trap: TERM ends its shell.
  want=0
  case $action in *group-term) want=143 ;; esac
  [ "$status" = "$want" ] || { echo "  the launcher ended with ${status:-nothing}, wanted $want"; ok=1; }
  if grep -q . "$notes/left" 2>/dev/null; then echo "  left running:"; sed 's/^/    /' "$notes/left"; ok=1; fi
  [ "$(cat "$notes/mapper.dir" 2>/dev/null)" = "$gamedir" ] || { echo "  the mapper ran in $(cat "$notes/mapper.dir" 2>/dev/null)"; ok=1; }
  grep -qx "quovix.$arch -c ./quovix.gptk" <(sed 's/^-[a-z0-9]* //' "$notes/mapper.args" 2>/dev/null) &&
    grep -q "key map readable" "$notes/mapper.args" ||
    { echo "  the mapper was started as: $(head -n 1 "$notes/mapper.args" 2>/dev/null)"; ok=1; }
  if [ "$game" = stand-in ]; then
    want="dir=$gamedir
executable=yes
medias=found
libs=$gamedir/libs.$arch
pad=unset
args=--fullscreen
scaling=unset unset
32bit=$([ "$arch" = armhf ] && echo Y)
mapper=running
tty0="
    [ "$(cat "$notes/game" 2>/dev/null)" = "$want" ] ||
      { echo "  the game saw:"; sed 's/^/    /' "$notes/game" 2>/dev/null; echo "  wanted:"; sed 's/^/    /' <<<"$want"; ok=1; }
    grep -q "the game writes to its log" "$u$gamedir/log.txt" 2>/dev/null || { echo "  the game's output is not in log.txt"; ok=1; }
    if [ "$action" = group-term ]; then
      grep -qx "game got TERM" "$notes/events" || { echo "  the game was not sent TERM"; ok=1; }
    fi
  else
    grep -qx "at the menu" "$notes/events" || { echo "  the game did not reach the menu"; ok=1; }
    grep -qx "game ended" "$notes/events" || { echo "  the game did not end on TERM"; ok=1; }
    # (Its picture is the game's own: the launcher asks for the full screen.)
    # (Under the emulator its command line may start with the emulator's.)
    [[ "$(cat "$notes/cmdline" 2>/dev/null)" == *"quovix.$arch --fullscreen " ]] ||
      { echo "  the game was started as: $(cat "$notes/cmdline" 2>/dev/null)"; ok=1; }
    local lib others
    for lib in libSDL-1.2.so.0 libSDL_image-1.2.so.0 libSDL_mixer-1.2.so.0 libSDL_ttf-2.0.so.0; do
      grep -q " $gamedir/libs.$arch/$lib\$" "$notes/maps" 2>/dev/null || { echo "  the port's $lib was not loaded"; ok=1; }
    done
    grep -q " /usr/lib/${triplet[$arch]}/libSDL2-2.0.so.0" "$notes/maps" 2>/dev/null || { echo "  the device's SDL2 was not loaded"; ok=1; }
    others=$(grep -o '/[^ ]*lib\(jpeg\|mad\|freetype\|png\|SDL_\|SDL-\)[^ ]*\.so[^ ]*' "$notes/maps" 2>/dev/null | sort -u |
      grep -v "^$gamedir/libs.$arch/")
    [ -z "$others" ] || { echo "  loaded from elsewhere: $others"; ok=1; }
    if grep -v '^$' "$u$gamedir/log.txt" | grep -iv '^chmod\|^\x1bc$' | grep -qi "error\|couldn't\|warning"; then
      echo "  log.txt:"; sed 's/^/    /' "$u$gamedir/log.txt"; ok=1
    fi
  fi
  # The firmware's pm_platform_helper saw the game before it started.
  case $fw in
    rocknix) grep -qx "sway fullscreen quovix.$arch" "$notes/events" || { echo "  ROCKNIX's pm_platform_helper was not run"; ok=1; } ;;
    muos) [ "$(cat "$u/run/muos/system/foreground_process" 2>/dev/null)" = "quovix.$arch" ] ||
            { echo "  muOS's foreground process is $(cat "$u/run/muos/system/foreground_process" 2>/dev/null)"; ok=1; } ;;
  esac
  if [ $ok -ne 0 ]; then
    echo "  events: $(paste -sd, "$notes/events" 2>/dev/null)"
    echo "  the launcher's output:"; sed 's/^/    /' "$notes/out" 2>/dev/null | tail -n 20
    echo "  log.txt:"; sed 's/^/    /' "$u$gamedir/log.txt" 2>/dev/null | tail -n 20
    sed 's/^/    setup: /' "$c/setup.out" | tail -n 5
  fi
  return $ok
}
while read -r name fw arch game action what; do
  [[ $name =~ ^(${QUOVIX_PORT_CASES:-.*})$ ]] || continue
  check "launcher, $name: $what" launcher_case "$name" "$fw" "$arch" "$game" "$action"
done <<'CASES'
arkos    arkos   aarch64 stand-in ends           ArkOS, its pad known by its device node
rocknix  rocknix aarch64 real     menu-then-quit ROCKNIX, a gamepad the database does not know, the real game to the menu and out
muos     muos    aarch64 stand-in ends           muOS's own control.txt, which exports a controller mapping
knulli   knulli  aarch64 stand-in ends           Knulli's own control.txt, the control folder under $XDG_DATA_HOME
trimui   trimui  aarch64 stand-in ends           TrimUI's own control.txt and its splash
32bit    32bit   armhf   real     menu-then-quit a 32-bit firmware, the real armhf game to the menu and out
group    arkos   aarch64 stand-in group-term     TERM to the launcher's process group while the game runs
group-real arkos aarch64 real     menu-then-group-term TERM to the launcher's process group at the real game's menu
CASES

# --- The scripted game: the keys as the mapper sends them (Space for
# Start, Escape for B and L, Up and Page Down for the stick and X): "1
# player", "Basic", a pause, back to the menu, then "Quit".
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
  # The test build is Debian's: it runs on its own sysroot's C library and
  # C++ runtime, with the port's SDL 1.2 libraries and the device's SDL2
  # and what SDL2 needs (the device's C library left out).
  local t=${triplet[aarch64]} libs=$work/device-libs f
  mkdir -p "$libs"
  for f in "${device[aarch64]}/usr/lib/$t/"*.so* "${device[aarch64]}/usr/lib/$t/pulseaudio/"*.so*; do
    # (The C library's files are named for its version, libc-2.31.so...)
    case $(basename "$(readlink -f "$f")") in *-2.[0-9]*.so | ld-*) continue ;; esac
    ln -s "$f" "$libs/"
  done
  cp "$scripted" "$port/quovix_scripted.aarch64"
  (cd "$port" && env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy LD_LIBRARY_PATH="$port/libs.aarch64:$libs" \
     QUOVIX_SEAM_SCRIPT="$work/road" QUOVIX_SEAM_DETAILS=1 \
     qemu-aarch64 -cpu cortex-a53 -L "$root/build-aarch64/sysroot" ./quovix_scripted.aarch64) >/dev/null 2>"$work/road.err"
  local status=$?
  rm "$port/quovix_scripted.aarch64"
  [ $status -eq 0 ] || { echo "  status $status:"; sed 's/^/    /' "$work/road.err"; return 1; }
  # The title twice (start, back from the pause), the chooser's first preview
  # once, the match's background and the pause picture once each, the whole
  # script used up, and the exit handler run last.
  local loads want
  loads=$(sed -n 's/^seam loads://p' "$work/road.err")
  for want in intro.jpg=2 skin_1.jpg=1 base.jpg=1 pause_desk.bmp=1; do
    grep -q "medias/$want\b" <<<"$loads" || { echo "  wanted $want among:$loads"; return 1; }
  done
  grep -q "events_left=0 segments_left=0" "$work/road.err" || { echo "  script not used up:"; cat "$work/road.err"; return 1; }
  tail -n 1 "$work/road.err" | grep -q "^exit trace:" || { echo "  no exit trace at the end:"; cat "$work/road.err"; return 1; }
}
check "the scripted game goes from the folder through the menu to a match and out, status 0" scripted_road

echo "test_port: $passed passed, $failed failed, in $((SECONDS - start_time)) s"
[ $failed -eq 0 ]
