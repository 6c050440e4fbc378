#!/usr/bin/env bash
# Builds Quovix for ARM Linux on a Debian machine, from nothing:
#   scripts/cross_build.sh [ARCH [BUILD...]]
# ARCH is one of
#   armel    32-bit ARM, soft float (ARMv5TE): the handheld's kind (default)
#   armhf    32-bit ARM, hard float (ARMv7): today's 32-bit handheld firmwares
#   aarch64  64-bit ARM: most of today's handhelds
# and everything goes to build-ARCH/:
#   1. installs the cross compiler and qemu-user, if missing (sudo when not
#      root), after checking that the install removes no package;
#   2. fills a sysroot, build-ARCH/sysroot, with Debian's SDL 1.2, SDL_image,
#      SDL_mixer, SDL_ttf and GoogleTest packages for ARCH and everything
#      they need. The packages are fetched with a private apt state under
#      build-ARCH/apt and unpacked with dpkg -x: the machine's own package
#      set, its dpkg architectures and its apt lists are left as they were.
#      For armhf and aarch64, the libraries a port folder ships are fetched
#      the same way into build-ARCH/port-libs (see scripts/make_port.sh);
#   3. configures and builds the BUILDs named (default: all of ARCH's):
#      handheld  the game with QUOVIX_HANDHELD=ON (armel)
#      port      the desktop game for a port folder (armhf, aarch64): the
#                stand-in reads the keys a gamepad-to-keyboard mapper sends,
#                the gamepad itself is left unopened (QUOVIX_IGNORE_JOYSTICK)
#                and the C++ runtime is linked in
#      tests     the test suite, run by scripts/test_arm.sh ARCH
# Each step is skipped when already done; run again after any change.
# Logs go to build-ARCH/logs/ and are shown only when a step fails.
#
# Environment: QUOVIX_ARM_CMAKE_ARGS, extra arguments for every configure;
# QUOVIX_ARM_JOBS, parallel compile jobs (default: QUOVIX_JOBS, all cores).
set -euo pipefail
. "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")/lib.sh"
cd -- "$project_root"
root=$project_root
arch=${1:-armel}
[ $# -gt 0 ] && shift

# ARCH's row of cmake/architectures.txt; the handheld's builds, or a port's.
arch_row "$arch" || { echo "usage: $0 [$(arch_names | paste -sd '|')] [handheld|port|tests]..." >&2; exit 2; }
if [ "$arch" = armel ]; then default_builds=(handheld tests); else default_builds=(port tests); fi
builds=("$@")
[ ${#builds[@]} -gt 0 ] || builds=("${default_builds[@]}")
toolchain=$root/cmake/$triplet.cmake

out=$root/build-$arch
apt_dir=$out/apt
sysroot=$out/sysroot
logs=$out/logs
mkdir -p "$logs"

# 1. Host tools, refused when their install would remove a package.
logged host-tools scripts/install_missing.sh --no-removals "g++-$triplet" qemu-user cmake make pkg-config

# 2. The sysroot. The private apt state reads the machine's own package
# sources, but keeps its lists, its (empty) installed set and its downloads
# under build-ARCH/apt, for ARCH alone. The folders are given on the command
# line, where a path may hold any character, rather than in apt.conf.
target_packages=(libc6-dev libstdc++-12-dev
                 libsdl1.2-dev libsdl-image1.2-dev libsdl-mixer1.2-dev libsdl-ttf2.0-dev
                 libgtest-dev)
mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial" "$apt_dir/cache"
[ -f "$apt_dir/status" ] || : >"$apt_dir/status"
cat >"$apt_dir/apt.conf" <<CONF
APT::Architecture "$deb_arch";
APT::Architectures { "$deb_arch"; };
APT::Install-Recommends "false";
CONF
[ "$(id -u)" -ne 0 ] || echo 'APT::Sandbox::User "root";' >>"$apt_dir/apt.conf"
arch_apt() { # STATE ARGUMENTS...: apt for ARCH, its installed set and downloads in STATE
  local state=$1
  shift
  APT_CONFIG=$apt_dir/apt.conf apt-get -q -o Dir::State="$apt_dir" -o Dir::State::Lists="$apt_dir/lists" \
    -o Dir::State::status="$state/status" -o Dir::Cache="$state/cache" \
    -o Dir::Cache::archives="$state/archives" "$@"
}
target_apt() { arch_apt "$apt_dir" "$@"; }

# Links that point at absolute paths would lead out of a root made with
# dpkg -x: make them relative to where they stand.
relink() { # relink ROOT
  local link target
  while IFS= read -r -d '' link; do
    target=$(readlink "$link")
    case $target in
      /*) ln -sfn "$(realpath -m --relative-to="$(dirname "$link")" "$1$target")" "$link" ;;
    esac
  done < <(find "$1" -type l -print0)
}
unpack() { # unpack ROOT DEB...: unpacks each package, keeping its file list
  local into=$1 deb
  shift
  mkdir -p "$into/.packages"
  for deb in "$@"; do
    dpkg-deb -x "$deb" "$into"
    dpkg-deb -c "$deb" | awk '{print $NF}' >"$into/.packages/$(dpkg-deb -f "$deb" Package).list"
  done
}

wanted="${target_packages[*]}"
if [ ! -f "$sysroot/.complete" ] || [ "$(cat "$sysroot/.complete")" != "$wanted" ]; then
  logged target-update target_apt update
  logged target-download target_apt install -y --download-only "${target_packages[@]}"
  rm -rf "$sysroot"
  mkdir -p "$sysroot"
  logged target-unpack unpack "$sysroot" "$apt_dir"/archives/*.deb
  logged target-relink relink "$sysroot"
  echo "$wanted" >"$sysroot/.complete"
fi

# The port folder's libraries: SDL 1.2 on SDL2 (sdl12-compat, which the
# devices' SDL2 carries) in place of the classic library the sysroot builds
# against (the two packages exclude each other), and the rest of the SDL 1.2
# family with what it needs, each with its package's file list and
# copyright. scripts/make_port.sh picks from here what a device lacks.
port_packages=(libsdl1.2-compat libsdl1.2-compat-shim libsdl-image1.2 libsdl-mixer1.2 libsdl-ttf2.0-0)
port_libs=$out/port-libs
if [ "$arch" != armel ] && { [ ! -f "$port_libs/.complete" ] || [ "$(cat "$port_libs/.complete")" != "${port_packages[*]}" ]; }; then
  port_apt=$out/port-apt
  rm -rf "$port_apt" "$port_libs"
  mkdir -p "$port_apt/archives/partial" "$port_apt/cache"
  : >"$port_apt/status"
  [ -d "$apt_dir/lists" ] && [ -n "$(ls -- "$apt_dir/lists")" ] || logged target-update target_apt update
  logged port-download arch_apt "$port_apt" install -y --download-only "${port_packages[@]}"
  mkdir -p "$port_libs"
  logged port-unpack unpack "$port_libs" "$port_apt"/archives/*.deb
  logged port-relink relink "$port_libs"
  echo "${port_packages[*]}" >"$port_libs/.complete"
fi

# 3. The builds.
# A compiler cache told to hash paths relative to the checkout (CI's is)
# would hand the compiler a relative --sysroot, and CMake would then take
# the sysroot's include folders for others, not know them as the
# compiler's own and pass them again with -isystem: the sysroot's C
# library headers would come before the cross compiler's, and a sysroot
# newer than the cross compiler's C library mixes the two (pthread.h of one
# with the structures of the other). The cross builds keep absolute paths.
export CCACHE_BASEDIR=
configure_and_build() { # NAME CMAKE_ARGS...
  local name=$1
  shift
  # shellcheck disable=SC2086
  logged "configure-$name" cmake -S "$root" -B "$out/$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DQUOVIX_ARM_SYSROOT="$sysroot" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" \
    ${QUOVIX_ARM_CMAKE_ARGS:-}
  logged "build-$name" cmake --build "$out/$name" -j "${QUOVIX_ARM_JOBS:-$(quovix_jobs)}"
}
for build in "${builds[@]}"; do
  case $build in
    handheld)
      configure_and_build handheld -DQUOVIX_HANDHELD=ON -DQUOVIX_TESTS=OFF -DQUOVIX_BENCHMARKS=OFF ;;
    port)
      configure_and_build port -DQUOVIX_IGNORE_JOYSTICK=ON -DQUOVIX_TESTS=OFF -DQUOVIX_BENCHMARKS=OFF \
        "-DCMAKE_EXE_LINKER_FLAGS=-static-libstdc++ -static-libgcc" ;;
    tests)
      configure_and_build tests -DQUOVIX_BENCHMARKS=OFF ;;
    *) echo "cross_build: no build called $build" >&2; exit 2 ;;
  esac
  if [ -x "$out/$build/quovix" ]; then
    "${QUOVIX_ARM_TOOLCHAIN_PREFIX:-$triplet-}readelf" -h "$out/$build/quovix" |
      sed -n "s|^ *Machine: *\(.*\)|cross_build: build-$arch/$build/quovix is for \1|p"
  fi
done
